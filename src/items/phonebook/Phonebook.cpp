/*
 * Gives the phonebook group its two children, the contacts and the caller groups; the working
 * behaviour comes from the base class.
 */
#include "items/phonebook/Phonebook.h"
#include "items/Pits.h"
#include "items/phonebook/CallerGroups.h"
#include "items/phonebook/Contacts.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_PHONEBOOK_CONTACTS, "contacts", CContacts, 1, 1),
    OBJECT_ROW(PIT_PHONEBOOK_CALLERGROUPS, "callergroups", CCallerGroups, 1, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CPhonebook, CGroupPhoneItem, kRows)
