#include "items/advanced/GprsSettingGroups.h"
#include "items/Pits.h"
#include "items/advanced/GprsSettingGroup.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_GPRS_ACTIVE_SETTING_GROUP, "gprs_active_setting_group", CGprsSettingGroup, 0, kUnlimited),
    OBJECT_ROW(PIT_GPRS_SETTING_GROUP, "gprs_setting_group", CGprsSettingGroup, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CGprsSettingGroups, CObjectPhoneItem, kRows)

void CGprsSettingGroups::LoadFromCsv(CCsvFile& file) {
  LoadCollection(file, true);
}
