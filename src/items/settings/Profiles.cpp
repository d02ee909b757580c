#include "items/settings/Profiles.h"
#include "items/Pits.h"
#include "items/settings/FlashlightSettings.h"
#include "items/settings/Profile.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_PROFILE, "PIT_PROFILE", CProfile, 0, kUnlimited),
    OBJECT_ROW(PIT_FLASHLIGHT, "PIT_FLASHLIGHT", CFlashlightSettings, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CProfiles, CObjectPhoneItem, kRows)

void CProfiles::LoadFromCsv(CCsvFile& file) {
  static constexpr CsvRecordKind kKinds[] = {{PIT_PROFILE}, {PIT_FLASHLIGHT, true}};
  LoadCollection(file, false, kKinds);
}
