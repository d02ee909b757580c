#include "items/settings/FlashlightSettings.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_FLASHLIGHT_SETTING, "FlashlightSetting", VT_BOOL, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CFlashlightSettings, CObjectPhoneItem, kRows)

void CFlashlightSettings::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }
