/*
 * Lets a client read and edit the fields of one phonebook entry held in the object itself, so
 * these calls ask for Needs::Nothing and change no phonebook. SelectField sets a position counted
 * from 1, and GetFieldType, GetFieldText and GetFieldNumber read the field there by way of
 * Selected. DeleteField drops the selection, so a client must select again before the next read.
 */
#include "qclsim/PhonebookEntry.h"

#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "PhonebookEntry.GetFieldCount",
    "PhonebookEntry.SelectField",
    "PhonebookEntry.GetFieldType",
    "PhonebookEntry.GetFieldText",
    "PhonebookEntry.GetFieldNumber",
    "PhonebookEntry.DeleteField",
    "PhonebookEntry.AddField",
    "PhonebookEntry.SetStorage",
    "PhonebookEntry.SetMemory",
    "PhonebookEntry.GetAdapterError",
};
}  // namespace

std::optional<ContactField> CPhonebookEntry::Selected(CCall& call) {
  if (call.Failed()) return std::nullopt;
  // With two fields, 1 and 2 are accepted; 0, the state of a new entry and after a deletion, fails
  // the call. The position becomes an index from 0 further down.
  if (selected_ < 1 || selected_ > static_cast<LONG>(fields_.FieldCount())) {
    call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
    return std::nullopt;
  }
  return fields_.View()[static_cast<std::size_t>(selected_ - 1)];
}

HRESULT CPhonebookEntry::GetFieldCount(LONG* count) {
  CCall call = Enter("PhonebookEntry.GetFieldCount", Needs::Nothing);
  return Answer(call, count, [&] { return static_cast<LONG>(fields_.FieldCount()); });
}

HRESULT CPhonebookEntry::SelectField(LONG index) {
  CCall call = Enter("PhonebookEntry.SelectField", Needs::Nothing);
  if (call.Failed()) return call.Result();
  // A refused index leaves the earlier selection in force.
  if (index < 1 || index > static_cast<LONG>(fields_.FieldCount())) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  selected_ = index;
  return S_OK;
}

HRESULT CPhonebookEntry::GetFieldType(LONG* type) {
  CCall call = Enter("PhonebookEntry.GetFieldType", Needs::Nothing);
  const std::optional<ContactField> field = Selected(call);
  // The function dereferences field, which is empty after a failed call. It relies on Answer not
  // running it in that case.
  return Answer(call, type, [&] { return field->type; });
}

HRESULT CPhonebookEntry::GetFieldText(BSTR* text) {
  CCall call = Enter("PhonebookEntry.GetFieldText", Needs::Nothing);
  const std::optional<ContactField> field = Selected(call);
  return Answer(call, text, [&] {
    // A numeric field has no text of its own, so its number is given in decimal: 42 reads as "42".
    return QclIsNumericField(field->type) ? BSTR(Utf8ToUtf16(std::to_string(field->number))) : BSTR(field->text);
  });
}

HRESULT CPhonebookEntry::GetFieldNumber(LONG* number) {
  CCall call = Enter("PhonebookEntry.GetFieldNumber", Needs::Nothing);
  const std::optional<ContactField> field = Selected(call);
  // The test for a field comes first because without a selection there is none to look at; Answer
  // then returns the failure Selected has set.
  if (field && !QclIsNumericField(field->type)) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  return Answer(call, number, [&] { return field->number; });
}

HRESULT CPhonebookEntry::DeleteField(LONG index) {
  CCall call = Enter("PhonebookEntry.DeleteField", Needs::Nothing);
  if (call.Failed()) return call.Result();
  if (index < 1 || index > static_cast<LONG>(fields_.FieldCount())) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  fields_.EraseField(static_cast<std::size_t>(index - 1));
  // Erasing shifts the positions behind the field, so a kept selection could point at a different
  // field. It is dropped even when the erased field was not the selected one.
  selected_ = 0;
  return S_OK;
}

HRESULT CPhonebookEntry::AddField(LONG type, const BSTR& text, LONG number) {
  CCall call = Enter("PhonebookEntry.AddField", Needs::Nothing);
  if (call.Failed()) return call.Result();
  if (type < 0 || type > 255) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  // The field's type decides what it keeps, as on the phone.
  if (QclIsNumericField(type)) {
    // The text argument is ignored for a numeric type, just as the number is replaced by 0 for a
    // text type. The selection stays as it was.
    fields_.Add(type, {}, number);
  } else {
    fields_.Add(type, text.str(), 0);
  }
  return S_OK;
}

HRESULT CPhonebookEntry::SetStorage(LONG storage) {
  CCall call = Enter("PhonebookEntry.SetStorage", Needs::Nothing);
  if (call.Failed()) return call.Result();
  // Any value is taken here without a check, as in SetMemory.
  storage_ = storage;
  return S_OK;
}

HRESULT CPhonebookEntry::SetMemory(LONG memory) {
  CCall call = Enter("PhonebookEntry.SetMemory", Needs::Nothing);
  if (call.Failed()) return call.Result();
  memory_ = memory;
  return S_OK;
}

HRESULT CPhonebookEntry::GetAdapterError(LONG* error) { return AdapterError("PhonebookEntry.GetAdapterError", error); }

}  // namespace tsl::qclsim
