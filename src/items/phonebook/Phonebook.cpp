#include "items/phonebook/Phonebook.h"
#include "items/Pits.h"
#include "items/phonebook/CallerGroups.h"
#include "items/phonebook/Contacts.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_PHONEBOOK_CONTACTS, "PIT_PHONEBOOK_CONTACTS", "contacts", VT_ITEM, 1, 1, RUNTIME_CLASS(CContacts), 0},
    {PIT_PHONEBOOK_CALLERGROUPS, "PIT_PHONEBOOK_CALLERGROUPS", "callergroups", VT_ITEM, 1, 1, RUNTIME_CLASS(CCallerGroups), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CPhonebook, CObjectPhoneItem, kRows)

void CPhonebook::ReadFromPhone(CTaskContext& ctx) { ReadGroupFromPhone(ctx); }

void CPhonebook::WriteToPhone(CTaskContext& ctx) { WriteGroupToPhone(ctx); }

void CPhonebook::EraseFromPhone(CTaskContext& ctx) { EraseGroupFromPhone(ctx); }
