/*
 * Copies the phone's array of flashlight flags into child items and back. Position is the only
 * thing that identifies a flag, so Read adds the children in array order and Write builds its
 * array in child order. The public methods check whether the item applies and run Read or Write
 * under Guarded, which gets the exceptions thrown for bad elements or a failed allocation. An
 * erase does nothing and accordingly counts no work.
 */
#include "items/settings/FlashlightSettings.h"

#include <memory>
#include <vector>

#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "platform/exceptions.h"
#include "platform/safearray.h"
#include "qcl/QclSettings.h"
#include "taskapi/HRException.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_FLASHLIGHT_SETTING, "FlashlightSetting", VT_BOOL, 0, kUnlimited),
    kEndOfMap,
};

// One flag of the phone's array, whose elements are 16-bit (VARIANT_BOOL) or, from some
// phones, 32-bit numbers.
SHORT ElementOf(const SAFEARRAY& array, LONG position) {
  // SafeArrayGetElement takes the array's own index, not a position: with a lower bound of 1,
  // position 0 is index 1.
  const LONG index = array.LBound() + position;
  // Stays the error when the elements are neither 2 nor 4 bytes wide, so an unknown layout throws
  // instead of being misread.
  HRESULT hr = DISP_E_TYPEMISMATCH;
  if (array.ElementSize() == sizeof(SHORT)) {
    SHORT value = 0;
    hr = SafeArrayGetElement(&array, &index, &value);
    if (SUCCEEDED(hr)) return value;
  } else if (array.ElementSize() == sizeof(LONG)) {
    LONG value = 0;
    hr = SafeArrayGetElement(&array, &index, &value);
    if (SUCCEEDED(hr)) return static_cast<SHORT>(value);
  }
  throw CHRException(hr);
}
}  // namespace

IMPLEMENT_PHONE_ITEM(CFlashlightSettings, CObjectPhoneItem, kRows)

void CFlashlightSettings::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

void CFlashlightSettings::CountEraseWork(CTaskContext&) {}

void CFlashlightSettings::CountReadWork(CTaskContext& ctx) { CountUnitIfChosen(ctx); }

void CFlashlightSettings::CountWriteWork(CTaskContext& ctx) { CountUnitIfChosenAndFilled(ctx); }

void CFlashlightSettings::EraseFromPhone(CTaskContext&) {}

void CFlashlightSettings::ReadFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  Guarded(ctx, PIT_FLASHLIGHT, [&] { Read(ctx); });
}

void CFlashlightSettings::Read(CTaskContext& ctx) {
  VARIANT settings;
  if (const HRESULT hr = TaskService<IQclSettingsService>(ctx)->GetFlashlightSettings(&settings); FAILED(hr)) {
    ctx.ReportFailure(hr, PIT_FLASHLIGHT);
    return;
  }
  // A reply without an array adds no children but still counts as read; WriteToPhone then sends
  // nothing, since it requires at least one child.
  if ((settings.vt & VT_ARRAY) && settings.parray) {
    const SAFEARRAY& flags = *settings.parray;
    for (LONG position = 0; position < static_cast<LONG>(flags.Count()); ++position) {
      const SHORT flag = ElementOf(flags, position);
      if (auto* value = AddChildAs<CPropertyPhoneItem>(PIT_FLASHLIGHT_SETTING))
        value->SetShort(flag, ITEM_NEW, S_OK, -1);
    }
  }
  ctx.ReportProgress(PIT_FLASHLIGHT, 1);
  ctx.MarkInMemory(PIT_FLASHLIGHT);
  SetStatus(ITEM_READ);
}

void CFlashlightSettings::WriteToPhone(CTaskContext& ctx) {
  if (!ctx.IsSelected(PIT_FLASHLIGHT) || !ctx.IsSupported(PIT_FLASHLIGHT) || GetChildCount() == 0) return;
  Guarded(ctx, PIT_FLASHLIGHT, [&] { Write(ctx); });
}

void CFlashlightSettings::Write(CTaskContext& ctx) {
  const tsl::com::ComPtr<IQclSettingsService> service = TaskService<IQclSettingsService>(ctx);
  std::vector<const CPropertyPhoneItem*> flags;
  // The order of the children becomes the order of the array, so reordering them would give the
  // flags to other positions.
  for (std::size_t i = 0; i < GetChildCount(); ++i)
    if (GetChild(i)->GetPit() == PIT_FLASHLIGHT_SETTING) flags.push_back(static_cast<const CPropertyPhoneItem*>(GetChild(i)));
  // The phone takes VARIANT_BOOL elements, each -1 or 0.
  std::unique_ptr<SAFEARRAY> array = SafeArrayCreateVector(VT_BOOL, 0, static_cast<ULONG>(flags.size()));
  if (!array) AfxThrowMemoryException();
  for (LONG i = 0; i < static_cast<LONG>(flags.size()); ++i) {
    // Any nonzero value becomes -1: a flag read as 1 from 32-bit elements goes back as
    // VARIANT_TRUE.
    const VARIANT_BOOL flag = flags[static_cast<std::size_t>(i)]->GetShort() != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    if (const HRESULT hr = SafeArrayPutElement(array.get(), &i, &flag); FAILED(hr)) throw CHRException(hr);
  }
  VARIANT settings = VARIANT::Typed(VT_ARRAY | VT_BOOL);
  settings.parray = std::move(array);
  if (const HRESULT hr = service->PutFlashlightSettings(settings); FAILED(hr)) ctx.ReportFailure(hr, PIT_FLASHLIGHT);
  ctx.ReportProgress(PIT_FLASHLIGHT, 1);
  SetStatus(ITEM_WRITTEN);
}
