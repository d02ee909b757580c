#include "items/phonebook/Contacts.h"
#include "items/Pits.h"
#include "items/phonebook/Contact.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_CONTACT, "PIT_CONTACT", "contact", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CContact), 0},
    {PIT_CONTACT_SIM, "PIT_CONTACT_SIM", "PIT_CONTACT_SIM", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CContact), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CContacts, CObjectPhoneItem, kRows)

void CContacts::LoadFromCsv(CCsvFile& file) {
  static constexpr CsvRecordKind kKinds[] = {{PIT_CONTACT}, {PIT_CONTACT_SIM}};
  LoadCollection(file, kKinds);
}
