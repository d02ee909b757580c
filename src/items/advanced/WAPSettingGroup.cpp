#include "items/advanced/WAPSettingGroup.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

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
}  // namespace

IMPLEMENT_PHONE_ITEM(CWAPSettingGroup, CObjectPhoneItem, kRows)

void CWAPSettingGroup::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }
