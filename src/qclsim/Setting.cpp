/*
 * Holds one setting's value and lets the caller read or change it through the accessors of its own
 * kind, number or text. The kind is fixed when the object is made. Changes stay in this object
 * until it is passed to the settings service's SetSetting.
 */
#include "qclsim/Setting.h"

#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "Setting.GetValue",
    "Setting.SetValue",
    "Setting.GetTextValue",
    "Setting.SetTextValue",
};
}  // namespace

bool CSetting::IsKind(CCall& call, bool text) {
  // A call that failed earlier keeps its first error and is not given the wrong-kind one.
  if (call.Failed()) return false;
  if (value_.isText != text) {
    call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
    return false;
  }
  return true;
}

HRESULT CSetting::GetValue(SHORT* value) {
  CCall call = Enter("Setting.GetValue", Needs::Nothing);
  // The result can be dropped: for the wrong kind IsKind has failed the call, and Answer is given
  // that same call.
  IsKind(call, false);
  return Answer(call, value, [&] { return value_.number; });
}

HRESULT CSetting::SetValue(SHORT value) {
  CCall call = Enter("Setting.SetValue", Needs::Nothing);
  if (!IsKind(call, false)) return call.Result();
  value_.number = value;
  return S_OK;
}

HRESULT CSetting::GetTextValue(BSTR* text) {
  CCall call = Enter("Setting.GetTextValue", Needs::Nothing);
  IsKind(call, true);
  return Answer(call, text, [&] { return BSTR(value_.text); });
}

HRESULT CSetting::SetTextValue(const BSTR& text) {
  CCall call = Enter("Setting.SetTextValue", Needs::Nothing);
  if (!IsKind(call, true)) return call.Result();
  value_.text = text.str();
  return S_OK;
}

}  // namespace tsl::qclsim
