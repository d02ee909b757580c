/*
 * Copies one WAP setting group between a phone object, a CSV record and child values. One field
 * table drives both directions, so a field is read and written under the same identifier. A
 * failing field is reported and the rest go on; after the puts, StoreSettingGroup files the object
 * under the group number and bearer type.
 */
#include "items/advanced/WAPSettingGroup.h"

#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "items/advanced/QclFields.h"
#include "qcl/QclWap.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_WSG_NAME, "wsg_name", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_WSG_HOMEPAGE, "wsg_homepage", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_WSG_SESSION_SECURITY, "wsg_session_security", VT_I4, 0, 1),
    VALUE_ROW(PIT_WSG_SESSION_TYPE, "wsg_session_type", VT_I4, 0, 1),
    VALUE_ROW(PIT_WSG_BEARER_TYPE, "wsg_bearer_type", VT_I4, 0, 1),
    VALUE_ROW(PIT_WSG_ACTIVE_CL_BEARER, "wsg_active_cl_bearer", VT_I4, 0, 1),
    VALUE_ROW(PIT_WSG_ACTIVE_CO_BEARER, "wsg_active_co_bearer", VT_I4, 0, 1),
    VALUE_ROW(PIT_WSG_STATUS, "wsg_status", VT_I4, 0, 1),
    kEndOfMap,
};

using G = IQclWapSettingGroup;
// In the order of the rows, which is the order the phone is asked in.
constexpr QclField<G> kFields[] = {
    TextField<G>(PIT_WSG_NAME, &G::GetName, &G::SetName),
    TextField<G>(PIT_WSG_HOMEPAGE, &G::GetHomepage, &G::SetHomepage),
    LongField<G>(PIT_WSG_SESSION_SECURITY, &G::GetSessionSecurity, &G::SetSessionSecurity),
    LongField<G>(PIT_WSG_SESSION_TYPE, &G::GetSessionType, &G::SetSessionType),
    LongField<G>(PIT_WSG_BEARER_TYPE, &G::GetBearerType, &G::SetBearerType),
    ByteField<G>(PIT_WSG_ACTIVE_CL_BEARER, &G::GetActiveClBearer, &G::SetActiveClBearer),
    ByteField<G>(PIT_WSG_ACTIVE_CO_BEARER, &G::GetActiveCoBearer, &G::SetActiveCoBearer),
    LongField<G>(PIT_WSG_STATUS, &G::GetStatus, &G::SetStatus),
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CWAPSettingGroup, CObjectPhoneItem, kRows)

void CWAPSettingGroup::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

// 0 is also a real bearer type, so a group without the value is checked and stored as type 0.
LONG CWAPSettingGroup::GetBearerType() const {
  const auto* value = static_cast<const CPropertyPhoneItem*>(FindChild(PIT_WSG_BEARER_TYPE));
  return value ? value->GetLong() : 0;
}

void CWAPSettingGroup::ReadFromQclGroup(CTaskContext& ctx, IQclWapSettingGroup& object) {
  for (const auto& field : kFields) {
    if (const HRESULT hr = ReadQclField(*this, object, field); FAILED(hr)) {
      SetResult(GetStatus(), hr, -1);
      ctx.ReportFailure(hr, field.pit);
    }
  }
  ctx.MarkInMemory(PIT_WAP_SETTING_GROUP);
  SetStatus(ITEM_READ);
}

bool CWAPSettingGroup::WriteToQclGroup(CTaskContext& ctx, BYTE group, IQclWapSettingGroup& object) {
  // The type comes from the item rather than from the phone's object, and serves both the model
  // check and the store.
  const LONG bearerType = GetBearerType();
  // Nothing was tried, so nothing failed: the caller goes on to the group's bearers and may count
  // the group as written whole.
  if (!ctx.IsWapBearerEnabled(bearerType)) return true;
  return Guarded(ctx, PIT_WAP_SETTING_GROUP, false, [&] {
    const tsl::com::ComPtr<IQclWapService> wap = TaskService<IQclWapService>(ctx);
    bool worked = true;
    for (const auto& field : kFields) {
      const HRESULT hr = WriteQclField(object, field, static_cast<const CPropertyPhoneItem*>(FindChild(field.pit)));
      if (FAILED(hr)) {
        worked = false;
        ctx.ReportFailure(hr, field.pit);
      }
    }
    // The store runs even after a rejected field. If just the name fails, the group is stored with
    // its other values and the answer is false.
    if (const HRESULT hr = wap->StoreSettingGroup(group, bearerType, &object); FAILED(hr)) {
      ctx.ReportFailure(hr, PIT_WAP_SETTING_GROUP);
      return false;
    }
    return worked;
  });
}
