/*
 * Picks the name, first number and group out of a stored contact in the constructor and keeps them
 * as members, from which the getters answer, so later changes to the contact do not reach an entry
 * already made.
 */
#include "qclsim/LegacyPhonebookEntry.h"

#include <utility>

#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "LegacyPhonebookEntry.GetName",
    "LegacyPhonebookEntry.GetNumber",
    "LegacyPhonebookEntry.GetGroup",
    "LegacyPhonebookEntry.GetAdapterError",
};
}  // namespace

namespace {

// The field types of phone numbers.
bool IsNumberField(LONG type) { return (type >= 7 && type <= 14) || type == 17 || type == 18; }

}  // namespace

// The flags, not empty members, decide what came first: with an empty name field followed by one
// holding "Ann", the name stays empty. Number fields of types 9, 7 and 18 in that order give the
// text of type 9, as position counts and not the type's value.
CLegacyPhonebookEntry::CLegacyPhonebookEntry(const EntryView& entry) {
  bool named = false, numbered = false, grouped = false;
  for (const ContactField& field : entry) {
    if (field.type == QCL_FIELD_NAME && !std::exchange(named, true)) name_ = field.text;
    if (IsNumberField(field.type) && !std::exchange(numbered, true)) number_ = field.text;
    if (field.type == QCL_FIELD_GROUP && !std::exchange(grouped, true)) group_ = field.number;
  }
}

HRESULT CLegacyPhonebookEntry::GetName(BSTR* name) {
  CCall call = Enter("LegacyPhonebookEntry.GetName", Needs::Nothing);
  return Answer(call, name, [&] { return BSTR(name_); });
}

HRESULT CLegacyPhonebookEntry::GetNumber(BSTR* number) {
  CCall call = Enter("LegacyPhonebookEntry.GetNumber", Needs::Nothing);
  return Answer(call, number, [&] { return BSTR(number_); });
}

HRESULT CLegacyPhonebookEntry::GetGroup(LONG* group) {
  CCall call = Enter("LegacyPhonebookEntry.GetGroup", Needs::Nothing);
  return Answer(call, group, [&] { return group_; });
}

HRESULT CLegacyPhonebookEntry::GetAdapterError(LONG* error) {
  return AdapterError("LegacyPhonebookEntry.GetAdapterError", error);
}

}  // namespace tsl::qclsim
