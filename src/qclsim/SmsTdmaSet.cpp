/*
 * Reads and edits a private copy of one TDMA parameter set, with or without a phone attached. Each
 * method enters a call, which holds the model lock while values_ is read or changed and can still
 * fail through a due fault. The copy reaches the phone when CSmsSettings::PutParameterSet stores
 * Values().
 */
#include "qclsim/SmsTdmaSet.h"

#include "qclsim/OperationTable.h"
#include "qclsim/SetFields.h"

namespace tsl::qclsim {

namespace {
// Spelled as in the Enter calls below, since faults and delays go by name.
const COperationTable kOperations{
    "SmsTdmaSet.GetPrivacy",      "SmsTdmaSet.PutPrivacy",    "SmsTdmaSet.GetUrgency",
    "SmsTdmaSet.PutUrgency",      "SmsTdmaSet.GetUpdateStatus", "SmsTdmaSet.PutUpdateStatus",
    "SmsTdmaSet.GetAckRequest",   "SmsTdmaSet.PutAckRequest", "SmsTdmaSet.GetName",
    "SmsTdmaSet.PutName",
};
}  // namespace

// A failed call is reported before a null pointer, and *value is then untouched.
HRESULT CSmsTdmaSet::GetPrivacy(LONG* value) {
  CCall call = Enter("SmsTdmaSet.GetPrivacy", Needs::Nothing);
  return Answer(call, value, [&] { return values_.privacy; });
}
HRESULT CSmsTdmaSet::PutPrivacy(LONG value) {
  CCall call = Enter("SmsTdmaSet.PutPrivacy", Needs::Nothing);
  return StoreField(call, values_.privacy, value);
}
HRESULT CSmsTdmaSet::GetUrgency(LONG* value) {
  CCall call = Enter("SmsTdmaSet.GetUrgency", Needs::Nothing);
  return Answer(call, value, [&] { return values_.urgency; });
}
HRESULT CSmsTdmaSet::PutUrgency(LONG value) {
  CCall call = Enter("SmsTdmaSet.PutUrgency", Needs::Nothing);
  return StoreField(call, values_.urgency, value);
}
HRESULT CSmsTdmaSet::GetUpdateStatus(LONG* value) {
  CCall call = Enter("SmsTdmaSet.GetUpdateStatus", Needs::Nothing);
  return Answer(call, value, [&] { return values_.updateStatus; });
}
HRESULT CSmsTdmaSet::PutUpdateStatus(LONG value) {
  CCall call = Enter("SmsTdmaSet.PutUpdateStatus", Needs::Nothing);
  return StoreField(call, values_.updateStatus, value);
}
HRESULT CSmsTdmaSet::GetAckRequest(BYTE* value) {
  CCall call = Enter("SmsTdmaSet.GetAckRequest", Needs::Nothing);
  return Answer(call, value, [&] { return values_.ackRequest; });
}
// This field is a BYTE, unlike the three LONG fields above, hence StoreByte and not StoreField.
HRESULT CSmsTdmaSet::PutAckRequest(LONG value) {
  CCall call = Enter("SmsTdmaSet.PutAckRequest", Needs::Nothing);
  return StoreByte(call, values_.ackRequest, value);
}
HRESULT CSmsTdmaSet::GetName(BSTR* name) {
  CCall call = Enter("SmsTdmaSet.GetName", Needs::Nothing);
  return Answer(call, name, [&] { return BSTR(values_.name); });
}
HRESULT CSmsTdmaSet::PutName(const BSTR& name) {
  CCall call = Enter("SmsTdmaSet.PutName", Needs::Nothing);
  return StoreText(call, values_.name, name);
}

}  // namespace tsl::qclsim
