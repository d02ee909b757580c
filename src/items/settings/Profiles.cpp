#include "items/settings/Profiles.h"
#include "items/Pits.h"
#include "items/settings/FlashlightSettings.h"
#include "items/settings/Profile.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_PROFILE, "PIT_PROFILE", "PIT_PROFILE", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CProfile), 0},
    {PIT_FLASHLIGHT, "PIT_FLASHLIGHT", "PIT_FLASHLIGHT", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CFlashlightSettings), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CProfiles, CObjectPhoneItem, kRows)

void CProfiles::LoadFromCsv(CCsvFile& file) {
  static constexpr CsvRecordKind kKinds[] = {{PIT_PROFILE}, {PIT_FLASHLIGHT, true}};
  LoadCollection(file, kKinds);
}
