#include "items/advanced/AdvancedSettings.h"
#include "items/Pits.h"
#include "items/advanced/BluetoothSettings.h"
#include "items/advanced/GprsSettingGroups.h"
#include "items/advanced/WAPBookmarks.h"
#include "items/advanced/WAPSettings.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_WAP_SETTINGS, "PIT_WAP_SETTINGS", "wap_settings", VT_ITEM, 1, 1, RUNTIME_CLASS(CWAPSettings), 0},
    {PIT_WAP_BOOKMARKS, "PIT_WAP_BOOKMARKS", "wap_bookmarks", VT_ITEM, 1, 1, RUNTIME_CLASS(CWAPBookmarks), 0},
    {PIT_GPRS_SETTING_GROUPS, "PIT_GPRS_SETTING_GROUPS", "gprs_setting_groups", VT_ITEM, 1, 1, RUNTIME_CLASS(CGprsSettingGroups), 0},
    {PIT_BT_SETTINGS, "PIT_BT_SETTINGS", "bluetooth_settings", VT_ITEM, 1, 1, RUNTIME_CLASS(CBluetoothSettings), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CAdvancedSettings, CObjectPhoneItem, kRows)

void CAdvancedSettings::ReadFromPhone(CTaskContext& ctx) { ReadGroupFromPhone(ctx); }

void CAdvancedSettings::WriteToPhone(CTaskContext& ctx) { WriteGroupToPhone(ctx); }

void CAdvancedSettings::EraseFromPhone(CTaskContext& ctx) { EraseGroupFromPhone(ctx); }
