#include "items/advanced/BluetoothSettings.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_BT_ACTIVATION_STATE, "bluetooth_active", VT_BOOL, 0, kUnlimited),
    VALUE_ROW(PIT_BT_VISIBILITY_STATE, "bluetooth_visibility", VT_I4, 0, kUnlimited),
    VALUE_ROW(PIT_BT_DEVICE_NAME, "bluetooth_devicename", VT_BSTR, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CBluetoothSettings, CObjectPhoneItem, kRows)

void CBluetoothSettings::LoadFromCsv(CCsvFile& file) { LoadSingleSetting(file); }
