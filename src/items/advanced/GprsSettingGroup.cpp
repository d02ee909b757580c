/*
 * Copies one GPRS group's two names and active set value between a phone object and child values.
 * These functions change only the object they are given; the caller fetches it beforehand and
 * hands it back with SetActiveGroup or StoreGroup afterwards.
 */
#include "items/advanced/GprsSettingGroup.h"

#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "items/advanced/QclFields.h"
#include "qcl/QclGprs.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_GPRS_SG_ACCESS_POINT_NAME, "PIT_GPRS_SG_ACCESS_POINT_NAME", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_GPRS_SG_SET_NAME, "PIT_GPRS_SG_SET_NAME", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_GPRS_SG_ACTIVE_SET_VALUE, "PIT_GPRS_SG_ACTIVE_SET_VALUE", VT_I4, 0, kUnlimited),
    kEndOfMap,
};

using G = IQclGprsGroup;
// Serves the read only. WriteQclField would pass an active set value above 4 through, so the write
// picks its setters by PIT.
constexpr QclField<G> kFields[] = {
    TextField<G>(PIT_GPRS_SG_ACCESS_POINT_NAME, &G::GetAccessPointName, &G::SetAccessPointName),
    TextField<G>(PIT_GPRS_SG_SET_NAME, &G::GetSetName, &G::SetSetName),
    ByteField<G>(PIT_GPRS_SG_ACTIVE_SET_VALUE, &G::GetActiveSetValue, &G::SetActiveSetValue),
};

// The phone knows active set values 0 to 4; any other becomes 0.
constexpr LONG kMaxActiveSetValue = 4;
}  // namespace

IMPLEMENT_PHONE_ITEM(CGprsSettingGroup, CObjectPhoneItem, kRows)

void CGprsSettingGroup::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

void CGprsSettingGroup::ReadFromQclGprsGroup(CTaskContext& ctx, IQclGprsGroup& object) {
  for (const auto& field : kFields)
    if (const HRESULT hr = ReadQclField(*this, object, field); FAILED(hr)) ctx.ReportFailure(hr, field.pit);
  ctx.MarkInMemory(GetPit());
  SetStatus(ITEM_READ);
}

void CGprsSettingGroup::WriteToQclGprsGroup(CTaskContext& ctx, IQclGprsGroup& object) {
  // Every child of a value is put in turn: the phone keeps the last.
  for (std::size_t i = 0; i < GetChildCount(); ++i) {
    auto& value = static_cast<CPropertyPhoneItem&>(*GetChild(i));
    const int pit = value.GetPit();
    if (!ctx.IsChosen(pit)) continue;
    Guarded(ctx, GetPit(), [&] {
      // Stays in place for a PIT that matches none of the three tests, so such a child is reported
      // and not marked as written.
      HRESULT hr = E_UNEXPECTED;
      if (pit == PIT_GPRS_SG_ACCESS_POINT_NAME) hr = object.SetAccessPointName(value.GetString());
      if (pit == PIT_GPRS_SG_SET_NAME) hr = object.SetSetName(value.GetString());
      if (pit == PIT_GPRS_SG_ACTIVE_SET_VALUE) {
        // The low 8 bits are taken before the limit is tested: 259 becomes 3 and is kept, while 7
        // and -1 (255) become 0.
        const LONG low = value.GetLong() & 0xFF;
        hr = object.SetActiveSetValue(static_cast<BYTE>(low > kMaxActiveSetValue ? 0 : low));
      }
      if (FAILED(hr))
        ctx.ReportFailure(hr, GetPit());
      else
        value.SetStatus(ITEM_WRITTEN);
    });
  }
}

// Filling the array makes all three puts before any result is looked at, so one refused value does
// not keep the others from being reset.
void ResetGprsGroup(CTaskContext& ctx, IQclGprsGroup& object) {
  const std::pair<int, HRESULT> puts[] = {
      {PIT_GPRS_SG_ACCESS_POINT_NAME, object.SetAccessPointName(BSTR(u""))},
      {PIT_GPRS_SG_SET_NAME, object.SetSetName(BSTR(u""))},
      {PIT_GPRS_SG_ACTIVE_SET_VALUE, object.SetActiveSetValue(0)},
  };
  for (const auto& [pit, hr] : puts)
    if (FAILED(hr)) ctx.ReportFailure(hr, pit);
}
