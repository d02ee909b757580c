#include "items/phonebook/CallerGroups.h"
#include "items/Pits.h"
#include "items/phonebook/CallerGroup.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_CALLERGROUP, "PIT_CALLERGROUP", "callergroup", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CCallerGroup), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCallerGroups, CObjectPhoneItem, kRows)

void CCallerGroups::LoadFromCsv(CCsvFile& file) {
  static constexpr CsvRecordKind kKinds[] = {{PIT_CALLERGROUP}};
  LoadCollection(file, kKinds);
}
