/*
 * Moves the settings of one WAP bearer between the phone's bearer object, child values and a CSV
 * record. Which values exist depends on the bearer type: WithDetail picks the detail interface and
 * the matching field table, and reading, writing and resetting hand it a lambda that walks that
 * table. Session type, bearer type and group number are kept beside the settings, because a write
 * looks the phone's bearer up by session and type. The puts change the bearer object and
 * StoreBearer must follow: the write does this itself, while ResetQclBearer leaves it to its
 * caller.
 */
#include "items/advanced/WAPBearer.h"

#include <span>

#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "items/advanced/QclFields.h"
#include "qcl/QclWap.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_WB_SETTING_GROUP, "bearer_setting_group", VT_I4, 0, 1),
    VALUE_ROW(PIT_WSG_SESSION_TYPE, "wsg_session_type", VT_I4, 0, 1),
    VALUE_ROW(PIT_WSG_BEARER_TYPE, "wsg_bearer_type", VT_I4, 0, 1),
    VALUE_ROW(PIT_WB_DEST_ADDRESS, "bearer_dest_address", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_WB_GW_ADDRESS, "bearer_gw_address", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_WB_AUTH_TYPE, "bearer_auth_type", VT_I4, 0, 1),
    VALUE_ROW(PIT_WB_LOGINTYPE, "bearer_login_type", VT_I4, 0, 1),
    VALUE_ROW(PIT_WB_DATA_CALL_TYPE, "bearer_data_call_type", VT_I4, 0, 1),
    VALUE_ROW(PIT_WB_ANALOG_CALL_SPEED, "bearer_analog_call_speed", VT_I4, 0, 1),
    VALUE_ROW(PIT_WB_ISDN_CALL_SPEED, "bearer_isdn_call_speed", VT_I4, 0, 1),
    VALUE_ROW(PIT_WB_POST_DIAL_WINDOW, "bearer_post_dial_window", VT_I4, 0, 1),
    VALUE_ROW(PIT_WB_USER_NAME, "bearer_user_name", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_WB_PASSWORD, "bearer_password", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_WB_CONTEXT_OPEN_TYPE, "bearer_context_open_type", VT_I4, 0, 1),
    VALUE_ROW(PIT_WB_DEST_ADDRESS_TYPE, "bearer_dest_address_type", VT_I4, 0, 1),
    kEndOfMap,
};

// Each bearer type's values in the order the phone is asked for them.
using B0 = IQclWapBearerType0;
using B14 = IQclWapBearerType14;
using B2 = IQclWapBearerType2;
using B3 = IQclWapBearerType3;
constexpr QclField<B0> kType0[] = {
    TextField<B0>(PIT_WB_DEST_ADDRESS, &B0::GetDestAddress, &B0::SetDestAddress),
    TextField<B0>(PIT_WB_GW_ADDRESS, &B0::GetGatewayAddress, &B0::SetGatewayAddress),
};
constexpr QclField<B14> kType14[] = {
    TextField<B14>(PIT_WB_DEST_ADDRESS, &B14::GetDestAddress, &B14::SetDestAddress),
    TextField<B14>(PIT_WB_GW_ADDRESS, &B14::GetGatewayAddress, &B14::SetGatewayAddress),
    LongField<B14>(PIT_WB_AUTH_TYPE, &B14::GetAuthType, &B14::SetAuthType),
    LongField<B14>(PIT_WB_DATA_CALL_TYPE, &B14::GetDataCallType, &B14::SetDataCallType),
    LongField<B14>(PIT_WB_ANALOG_CALL_SPEED, &B14::GetAnalogCallSpeed, &B14::SetAnalogCallSpeed),
    LongField<B14>(PIT_WB_ISDN_CALL_SPEED, &B14::GetIsdnCallSpeed, &B14::SetIsdnCallSpeed),
    TextField<B14>(PIT_WB_USER_NAME, &B14::GetUserName, &B14::SetUserName),
    TextField<B14>(PIT_WB_PASSWORD, &B14::GetPassword, &B14::SetPassword),
    LongField<B14>(PIT_WB_LOGINTYPE, &B14::GetLoginType, &B14::SetLoginType),
    LongField<B14>(PIT_WB_POST_DIAL_WINDOW, &B14::GetPostDialWindow, &B14::SetPostDialWindow),
};
constexpr QclField<B2> kType2[] = {
    TextField<B2>(PIT_WB_DEST_ADDRESS, &B2::GetDestAddress, &B2::SetDestAddress),
    TextField<B2>(PIT_WB_GW_ADDRESS, &B2::GetGatewayAddress, &B2::SetGatewayAddress),
    LongField<B2>(PIT_WB_DEST_ADDRESS_TYPE, &B2::GetDestAddressType, &B2::SetDestAddressType),
};
constexpr QclField<B3> kType3[] = {
    TextField<B3>(PIT_WB_DEST_ADDRESS, &B3::GetDestAddress, &B3::SetDestAddress),
    TextField<B3>(PIT_WB_GW_ADDRESS, &B3::GetGatewayAddress, &B3::SetGatewayAddress),
    LongField<B3>(PIT_WB_AUTH_TYPE, &B3::GetAuthType, &B3::SetAuthType),
    TextField<B3>(PIT_WB_USER_NAME, &B3::GetUserName, &B3::SetUserName),
    TextField<B3>(PIT_WB_PASSWORD, &B3::GetPassword, &B3::SetPassword),
    LongField<B3>(PIT_WB_CONTEXT_OPEN_TYPE, &B3::GetContextOpenType, &B3::SetContextOpenType),
    LongField<B3>(PIT_WB_LOGINTYPE, &B3::GetLoginType, &B3::SetLoginType),
};

// The detail interface D of a bearer object, null when it has none; any other failure of the
// query is a broken object.
template <class D>
tsl::com::ComPtr<D> Detail(IQclWapBearer& bearer) {
  void* raw = nullptr;
  const HRESULT hr = bearer.QueryInterface(tsl::com::InterfaceId<D>, &raw);
  if (hr == E_NOINTERFACE) return nullptr;
  if (FAILED(hr)) _com_issue_error(hr);
  // A query that succeeds without giving a pointer would look like a missing interface to the
  // caller, so it throws too.
  if (raw == nullptr) _com_issue_error(E_POINTER);
  tsl::com::ComPtr<D> detail;
  // Attach takes over the reference QueryInterface has already added; adding another here would
  // leak the object.
  detail.Attach(static_cast<D*>(raw));
  return detail;
}

// Binds one detail interface to its table. `work` meets a different interface type for each D, so
// it has to be generic. False means that it has not run at all.
template <class D, class Field, std::size_t N, class Work>
bool RunWith(IQclWapBearer& bearer, const Field (&fields)[N], Work& work) {
  const tsl::com::ComPtr<D> detail = Detail<D>(bearer);
  if (!detail) return false;
  work(*detail, std::span(fields));
  return true;
}

// Runs work(detail, fields) with the detail interface and the value table of the bearer type;
// false for a type that has none (5) or a bearer object without it.
template <class Work>
bool WithDetail(IQclWapBearer& bearer, LONG type, Work work) {
  // Types 1 and 4 share one interface and table. Outside 0 to 4 the bearer object is not even
  // queried.
  switch (type) {
    case 0: return RunWith<B0>(bearer, kType0, work);
    case 1:
    case 4: return RunWith<B14>(bearer, kType14, work);
    case 2: return RunWith<B2>(bearer, kType2, work);
    case 3: return RunWith<B3>(bearer, kType3, work);
    default: return false;
  }
}

// A missing value reads as 0, which is also a real session, bearer type and group number, so a
// record without a bearer type is written as type 0.
LONG LongOf(const CObjectPhoneItem& item, int pit) {
  const auto* value = static_cast<const CPropertyPhoneItem*>(item.FindChild(pit));
  return value ? value->GetLong() : 0;
}

void AddNumber(CObjectPhoneItem& item, int pit, LONG number) {
  if (auto* value = item.AddChildAs<CPropertyPhoneItem>(pit)) SetRead(*value, number);
}
}  // namespace

IMPLEMENT_PHONE_ITEM(CWAPBearer, CObjectPhoneItem, kRows)

void CWAPBearer::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

// A number that is already there stays even if it differs from `group`, so a CSV record's own
// group wins.
void CWAPBearer::SetSettingGroupIfMissing(int group) {
  if (FindChild(PIT_WB_SETTING_GROUP)) return;
  if (auto* value = static_cast<CPropertyPhoneItem*>(AddChild(PIT_WB_SETTING_GROUP))) value->SetLong(group, ITEM_READ, S_OK, -1);
}

int CWAPBearer::GetSettingGroup() const { return LongOf(*this, PIT_WB_SETTING_GROUP); }

// Session, type and group come from the caller, as the bearer object is not asked for them.
// WithDetail's answer is ignored: a type without a table still counts as read.
void CWAPBearer::ReadFromQclBearer(CTaskContext& ctx, LONG session, LONG type, int group, IQclWapBearer& bearer) {
  AddNumber(*this, PIT_WB_SETTING_GROUP, group);
  AddNumber(*this, PIT_WSG_SESSION_TYPE, session);
  AddNumber(*this, PIT_WSG_BEARER_TYPE, type);
  WithDetail(bearer, type, [&](auto& detail, auto fields) {
    for (const auto& field : fields) {
      if (const HRESULT hr = ReadQclField(*this, detail, field); FAILED(hr)) {
        SetResult(GetStatus(), hr, -1);
        ctx.ReportFailure(hr, field.pit);
      }
    }
  });
  ctx.MarkInMemory(PIT_WAP_BEARER);
  SetStatus(ITEM_READ);
}

void CWAPBearer::WriteBearerToPhone(CTaskContext& ctx, bool& failed) {
  failed = false;
  if (!ctx.IsChosen(PIT_WAP_BEARER)) return;
  const LONG session = LongOf(*this, PIT_WSG_SESSION_TYPE);
  const LONG type = LongOf(*this, PIT_WSG_BEARER_TYPE);
  // A bearer type the model lacks counts as written and not as failed, so it does not keep its
  // group from becoming the active one.
  if (!ctx.IsWapBearerEnabled(type)) {
    SetStatus(ITEM_WRITTEN);
    return;
  }
  // The left side of the || runs first, so the `failed` at the end is the value the lambda has
  // set. The result is true when an exception cut the work short or when getting or storing
  // failed; a rejected field alone is reported but leaves it false.
  failed = !Guarded(ctx, PIT_WAP_BEARER, [&] {
    const tsl::com::ComPtr<IQclWapService> wap = TaskService<IQclWapService>(ctx);
    tsl::com::ComPtr<IQclWapBearer> bearer;
    HRESULT hr = wap->GetBearer(session, type, &bearer);
    if (SUCCEEDED(hr)) {
      const bool hasValues = WithDetail(Required(bearer), type, [&](auto& detail, auto fields) {
        for (const auto& field : fields) {
          const HRESULT put = WriteQclField(detail, field, static_cast<const CPropertyPhoneItem*>(FindChild(field.pit)));
          if (FAILED(put)) ctx.ReportFailure(put, field.pit);
        }
      });
      // A type without values (5) has nothing to store.
      if (!hasValues) return;
      // The puts above changed the bearer object; this call hands it to the phone, even when some
      // of them failed.
      hr = wap->StoreBearer(bearer.Get());
    }
    if (FAILED(hr)) {
      failed = true;
      ctx.ReportFailure(hr, PIT_WAP_BEARER);
    }
    SetStatus(ITEM_WRITTEN);
  }) || failed;
}

// True tells the caller that the type has a table and its puts were tried, not that they all
// worked; the caller then stores the object.
bool ResetQclBearer(CTaskContext& ctx, LONG type, IQclWapBearer& bearer) {
  return WithDetail(bearer, type, [&](auto& detail, auto fields) {
    for (const auto& field : fields) {
      // The values a reset leaves: no texts, ISDN speed and login type 1, context open type 1.
      const int pit = field.pit;
      // For type 3 this gives auth type 0, context open type 1 and login type 1. The bearer tables
      // hold just text and long fields, so the two branches below cover them.
      LONG number = 0;
      if (pit == PIT_WB_ISDN_CALL_SPEED || pit == PIT_WB_LOGINTYPE || pit == PIT_WB_CONTEXT_OPEN_TYPE) number = 1;
      HRESULT hr;
      if (field.setText)
        hr = (detail.*field.setText)(BSTR(u""));
      else
        hr = (detail.*field.setLong)(number);
      if (FAILED(hr)) ctx.ReportFailure(hr, PIT_WAP_BEARER);
    }
  });
}
