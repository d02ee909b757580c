#include "items/settings/CallRegisterLists.h"
#include "items/Pits.h"
#include "items/phonebook/Contact.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_LCS_ENTRY, "PIT_LCS_ENTRY", CContact, 0, kUnlimited),
    OBJECT_ROW(PIT_MCS_ENTRY, "PIT_MCS_ENTRY", CContact, 0, kUnlimited),
    OBJECT_ROW(PIT_RCS_ENTRY, "PIT_RCS_ENTRY", CContact, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCallRegisterLists, CObjectPhoneItem, kRows)

void CCallRegisterLists::LoadFromCsv(CCsvFile& file) {
  LoadCollection(file, true);
}
