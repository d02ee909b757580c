/*
 * Gives the group its four child objects through a table handed to the phone item macro. The class
 * adds no behaviour of its own, so the work lies in the base class and the children.
 */
#include "items/advanced/AdvancedSettings.h"
#include "items/Pits.h"
#include "items/advanced/BluetoothSettings.h"
#include "items/advanced/GprsSettingGroups.h"
#include "items/advanced/WAPBookmarks.h"
#include "items/advanced/WAPSettings.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_WAP_SETTINGS, "wap_settings", CWAPSettings, 1, 1),
    OBJECT_ROW(PIT_WAP_BOOKMARKS, "wap_bookmarks", CWAPBookmarks, 1, 1),
    OBJECT_ROW(PIT_GPRS_SETTING_GROUPS, "gprs_setting_groups", CGprsSettingGroups, 1, 1),
    OBJECT_ROW(PIT_BT_SETTINGS, "bluetooth_settings", CBluetoothSettings, 1, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CAdvancedSettings, CGroupPhoneItem, kRows)
