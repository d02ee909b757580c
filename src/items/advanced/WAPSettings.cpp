#include "items/advanced/WAPSettings.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/advanced/WAPBearer.h"
#include "items/advanced/WAPSettingGroup.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_WAP_ACTIVE_GROUP, "PIT_WAP_ACTIVE_GROUP", "wap_active_group", VT_I4, 1, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_WAP_SETTING_GROUP, "PIT_WAP_SETTING_GROUP", "wap_setting_group", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CWAPSettingGroup), 0},
    {PIT_WAP_BEARER, "PIT_WAP_BEARER", "wsg_bearer", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CWAPBearer), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CWAPSettings, CObjectPhoneItem, kRows)
