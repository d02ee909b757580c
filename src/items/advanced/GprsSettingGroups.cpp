#include "items/advanced/GprsSettingGroups.h"
#include "items/Pits.h"
#include "items/advanced/GprsSettingGroup.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_GPRS_ACTIVE_SETTING_GROUP, "PIT_GPRS_ACTIVE_SETTING_GROUP", "gprs_active_setting_group", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CGprsSettingGroup), 0},
    {PIT_GPRS_SETTING_GROUP, "PIT_GPRS_SETTING_GROUP", "gprs_setting_group", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CGprsSettingGroup), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CGprsSettingGroups, CObjectPhoneItem, kRows)

void CGprsSettingGroups::LoadFromCsv(CCsvFile& file) {
  static constexpr CsvRecordKind kKinds[] = {{PIT_GPRS_ACTIVE_SETTING_GROUP}, {PIT_GPRS_SETTING_GROUP}};
  LoadCollection(file, kKinds, true);
}
