#include "items/settings/CallRegisterLists.h"
#include "items/Pits.h"
#include "items/phonebook/Contact.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_LCS_ENTRY, "PIT_LCS_ENTRY", "PIT_LCS_ENTRY", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CContact), 0},
    {PIT_MCS_ENTRY, "PIT_MCS_ENTRY", "PIT_MCS_ENTRY", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CContact), 0},
    {PIT_RCS_ENTRY, "PIT_RCS_ENTRY", "PIT_RCS_ENTRY", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CContact), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCallRegisterLists, CObjectPhoneItem, kRows)

void CCallRegisterLists::LoadFromCsv(CCsvFile& file) {
  static constexpr CsvRecordKind kKinds[] = {{PIT_LCS_ENTRY}, {PIT_MCS_ENTRY}, {PIT_RCS_ENTRY}};
  LoadCollection(file, kKinds, true);
}
