#include "items/advanced/WAPBearer.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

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
}  // namespace

IMPLEMENT_PHONE_ITEM(CWAPBearer, CObjectPhoneItem, kRows)

void CWAPBearer::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

void CWAPBearer::SetSettingGroupIfMissing(int group) {
  if (FindChild(PIT_WB_SETTING_GROUP)) return;
  if (auto* value = static_cast<CPropertyPhoneItem*>(AddChild(PIT_WB_SETTING_GROUP))) value->SetLong(group, ITEM_READ, S_OK, -1);
}
