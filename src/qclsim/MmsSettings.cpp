/*
 * Answers reads and writes on the settings copy held in values_. The public methods only pick a
 * field and an operation name; Get, Set and SetFlag do the work, and each enters the call with
 * Needs::Nothing because no phone is involved.
 */
#include "qclsim/MmsSettings.h"

#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "MmsSettings.GetAllowMms",
    "MmsSettings.SetAllowMms",
    "MmsSettings.GetIncomingMms",
    "MmsSettings.SetIncomingMms",
    "MmsSettings.GetAllowAdverts",
    "MmsSettings.SetAllowAdverts",
    "MmsSettings.GetSaveSentMessages",
    "MmsSettings.SetSaveSentMessages",
};
}  // namespace

template <class T>
HRESULT CMmsSettings::Get(std::string_view operation, const T& field, T* out) {
  CCall call = Enter(operation, Needs::Nothing);
  return Answer(call, out, [&] { return field; });
}

// Stores any value unchecked, so only the two LONG settings use it; the flags go through SetFlag.
template <class T>
HRESULT CMmsSettings::Set(std::string_view operation, T& field, T value) {
  CCall call = Enter(operation, Needs::Nothing);
  // The field is written only after this check, so a failed call leaves the old value in place.
  if (call.Failed()) return call.Result();
  field = value;
  return S_OK;
}

HRESULT CMmsSettings::SetFlag(std::string_view operation, SHORT& field, SHORT value) {
  CCall call = Enter(operation, Needs::Nothing);
  if (call.Failed()) return call.Result();
  // VARIANT_TRUE is -1, so a caller passing 1 for true is refused and the field keeps its value.
  if (value != VARIANT_TRUE && value != VARIANT_FALSE) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  field = value;
  return S_OK;
}

HRESULT CMmsSettings::GetAllowMms(LONG* value) { return Get("MmsSettings.GetAllowMms", values_.allowMms, value); }
HRESULT CMmsSettings::SetAllowMms(LONG value) { return Set("MmsSettings.SetAllowMms", values_.allowMms, value); }
HRESULT CMmsSettings::GetIncomingMms(LONG* value) {
  return Get("MmsSettings.GetIncomingMms", values_.incomingMms, value);
}
HRESULT CMmsSettings::SetIncomingMms(LONG value) {
  return Set("MmsSettings.SetIncomingMms", values_.incomingMms, value);
}
HRESULT CMmsSettings::GetAllowAdverts(SHORT* value) {
  return Get("MmsSettings.GetAllowAdverts", values_.allowAdverts, value);
}
HRESULT CMmsSettings::SetAllowAdverts(SHORT value) {
  return SetFlag("MmsSettings.SetAllowAdverts", values_.allowAdverts, value);
}
HRESULT CMmsSettings::GetSaveSentMessages(SHORT* value) {
  return Get("MmsSettings.GetSaveSentMessages", values_.saveSentMessages, value);
}
HRESULT CMmsSettings::SetSaveSentMessages(SHORT value) {
  return SetFlag("MmsSettings.SetSaveSentMessages", values_.saveSentMessages, value);
}

}  // namespace tsl::qclsim
