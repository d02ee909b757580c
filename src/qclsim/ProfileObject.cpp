#include "qclsim/ProfileObject.h"

#include "qclsim/CallerGroupMask.h"
#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "Profile.GetName",          "Profile.PutName",          "Profile.GetRingingOption",
    "Profile.PutRingingOption", "Profile.GetRingingTone",   "Profile.PutRingingTone",
    "Profile.GetMessageAlertTone", "Profile.PutMessageAlertTone", "Profile.GetRingingVolume",
    "Profile.PutRingingVolume", "Profile.GetKeyToneVolume", "Profile.PutKeyToneVolume",
    "Profile.GetVibra",         "Profile.PutVibra",         "Profile.GetWarningTones",
    "Profile.PutWarningTones",  "Profile.GetCallerGroupMask",
};
}  // namespace

template <class T>
HRESULT CProfileObject::Get(std::string_view operation, const T& field, T* out) {
  CCall call = Enter(operation, Needs::Nothing);
  return Answer(call, out, [&] { return field; });
}

HRESULT CProfileObject::PutNumber(std::string_view operation, SHORT& field, SHORT value, ProfileRange range) {
  CCall call = Enter(operation, Needs::Nothing);
  if (call.Failed()) return call.Result();
  if (!range.Holds(value)) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  field = value;
  return S_OK;
}

HRESULT CProfileObject::PutFlag(std::string_view operation, VARIANT_BOOL& field, VARIANT_BOOL value) {
  CCall call = Enter(operation, Needs::Nothing);
  if (call.Failed()) return call.Result();
  if (value != VARIANT_TRUE && value != VARIANT_FALSE) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  field = value;
  return S_OK;
}

HRESULT CProfileObject::GetName(BSTR* name) {
  CCall call = Enter("Profile.GetName", Needs::Nothing);
  return Answer(call, name, [&] { return BSTR(data_.name); });
}

HRESULT CProfileObject::PutName(const BSTR& name) {
  CCall call = Enter("Profile.PutName", Needs::Nothing);
  if (call.Failed()) return call.Result();
  data_.name = name.str();
  return S_OK;
}

HRESULT CProfileObject::GetRingingOption(SHORT* option) {
  return Get("Profile.GetRingingOption", data_.ringingOption, option);
}
HRESULT CProfileObject::PutRingingOption(SHORT option) {
  return PutNumber("Profile.PutRingingOption", data_.ringingOption, option, kRingingOptions);
}
HRESULT CProfileObject::GetRingingTone(SHORT* tone) { return Get("Profile.GetRingingTone", data_.ringingTone, tone); }
HRESULT CProfileObject::PutRingingTone(SHORT tone) {
  return PutNumber("Profile.PutRingingTone", data_.ringingTone, tone, kTones);
}
HRESULT CProfileObject::GetMessageAlertTone(SHORT* tone) {
  return Get("Profile.GetMessageAlertTone", data_.messageAlertTone, tone);
}
HRESULT CProfileObject::PutMessageAlertTone(SHORT tone) {
  return PutNumber("Profile.PutMessageAlertTone", data_.messageAlertTone, tone, kTones);
}
HRESULT CProfileObject::GetRingingVolume(SHORT* volume) {
  return Get("Profile.GetRingingVolume", data_.ringingVolume, volume);
}
HRESULT CProfileObject::PutRingingVolume(SHORT volume) {
  return PutNumber("Profile.PutRingingVolume", data_.ringingVolume, volume, kVolumes);
}
HRESULT CProfileObject::GetKeyToneVolume(SHORT* volume) {
  return Get("Profile.GetKeyToneVolume", data_.keyToneVolume, volume);
}
HRESULT CProfileObject::PutKeyToneVolume(SHORT volume) {
  return PutNumber("Profile.PutKeyToneVolume", data_.keyToneVolume, volume, kVolumes);
}
HRESULT CProfileObject::GetVibra(VARIANT_BOOL* on) { return Get("Profile.GetVibra", data_.vibra, on); }
HRESULT CProfileObject::PutVibra(VARIANT_BOOL on) { return PutFlag("Profile.PutVibra", data_.vibra, on); }
HRESULT CProfileObject::GetWarningTones(VARIANT_BOOL* on) {
  return Get("Profile.GetWarningTones", data_.warningTones, on);
}
HRESULT CProfileObject::PutWarningTones(VARIANT_BOOL on) {
  return PutFlag("Profile.PutWarningTones", data_.warningTones, on);
}

HRESULT CProfileObject::GetCallerGroupMask(IQclCallerGroupMask** mask) {
  CCall call = Enter("Profile.GetCallerGroupMask", Needs::Nothing);
  if (!ClearOut(mask)) return E_POINTER;
  if (call.Failed()) return call.Result();
  *mask = tsl::com::MakeObject<CCallerGroupMask>(tsl::com::ComPtr<CProfileObject>(this)).Detach();
  return S_OK;
}

}  // namespace tsl::qclsim
