/*
 * Answers the property calls of a profile from the object's own copy of the data, so no phone is
 * needed. Getters and setters pass their operation name and one field of data_ to the helpers of
 * the base class, and setters for numbers and flags add the verdict of a range or flag test. The
 * caller group mask is reached through a separate object that refers back to this one.
 */
#include "qclsim/ProfileObject.h"

#include "qclsim/CallerGroupMask.h"
#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
// These names must match the strings passed by the methods below.
const COperationTable kOperations{
    "Profile.GetName",          "Profile.PutName",          "Profile.GetRingingOption",
    "Profile.PutRingingOption", "Profile.GetRingingTone",   "Profile.PutRingingTone",
    "Profile.GetMessageAlertTone", "Profile.PutMessageAlertTone", "Profile.GetRingingVolume",
    "Profile.PutRingingVolume", "Profile.GetKeyToneVolume", "Profile.PutKeyToneVolume",
    "Profile.GetVibra",         "Profile.PutVibra",         "Profile.GetWarningTones",
    "Profile.PutWarningTones",  "Profile.GetCallerGroupMask",
};

// VARIANT_TRUE is -1, so a plain 1 is not accepted as true.
bool IsFlag(VARIANT_BOOL value) { return value == VARIANT_TRUE || value == VARIANT_FALSE; }
}  // namespace

HRESULT CProfileObject::GetName(BSTR* name) { return GetText("Profile.GetName", name, data_.name); }
// The name is passed on without a test of its own here, unlike the numbers and flags.
HRESULT CProfileObject::PutName(const BSTR& name) { return PutText("Profile.PutName", data_.name, name); }

HRESULT CProfileObject::GetRingingOption(SHORT* option) {
  return GetValue("Profile.GetRingingOption", option, data_.ringingOption);
}
// The test is made on the new value before the helper runs, and the helper receives its result
// along with the field to set.
HRESULT CProfileObject::PutRingingOption(SHORT option) {
  return PutValueIf("Profile.PutRingingOption", data_.ringingOption, option, kRingingOptions.Holds(option));
}
HRESULT CProfileObject::GetRingingTone(SHORT* tone) { return GetValue("Profile.GetRingingTone", tone, data_.ringingTone); }
HRESULT CProfileObject::PutRingingTone(SHORT tone) {
  return PutValueIf("Profile.PutRingingTone", data_.ringingTone, tone, kTones.Holds(tone));
}
HRESULT CProfileObject::GetMessageAlertTone(SHORT* tone) {
  return GetValue("Profile.GetMessageAlertTone", tone, data_.messageAlertTone);
}
// This shares kTones with the ringing tone, so a number accepted for one is accepted for the
// other. The two volumes share kVolumes in the same way.
HRESULT CProfileObject::PutMessageAlertTone(SHORT tone) {
  return PutValueIf("Profile.PutMessageAlertTone", data_.messageAlertTone, tone, kTones.Holds(tone));
}
HRESULT CProfileObject::GetRingingVolume(SHORT* volume) {
  return GetValue("Profile.GetRingingVolume", volume, data_.ringingVolume);
}
HRESULT CProfileObject::PutRingingVolume(SHORT volume) {
  return PutValueIf("Profile.PutRingingVolume", data_.ringingVolume, volume, kVolumes.Holds(volume));
}
HRESULT CProfileObject::GetKeyToneVolume(SHORT* volume) {
  return GetValue("Profile.GetKeyToneVolume", volume, data_.keyToneVolume);
}
HRESULT CProfileObject::PutKeyToneVolume(SHORT volume) {
  return PutValueIf("Profile.PutKeyToneVolume", data_.keyToneVolume, volume, kVolumes.Holds(volume));
}
HRESULT CProfileObject::GetVibra(VARIANT_BOOL* on) { return GetValue("Profile.GetVibra", on, data_.vibra); }
HRESULT CProfileObject::PutVibra(VARIANT_BOOL on) { return PutValueIf("Profile.PutVibra", data_.vibra, on, IsFlag(on)); }
HRESULT CProfileObject::GetWarningTones(VARIANT_BOOL* on) {
  return GetValue("Profile.GetWarningTones", on, data_.warningTones);
}
HRESULT CProfileObject::PutWarningTones(VARIANT_BOOL on) {
  return PutValueIf("Profile.PutWarningTones", data_.warningTones, on, IsFlag(on));
}

// The mask object gets a pointer to this profile, not a copy of the mask. What it changes through
// Mask() is therefore part of the data that WriteProfile later stores.
HRESULT CProfileObject::GetCallerGroupMask(IQclCallerGroupMask** mask) {
  CCall call = Enter("Profile.GetCallerGroupMask", Needs::Nothing);
  if (!ClearOut(mask)) return E_POINTER;
  if (call.Failed()) return call.Result();
  *mask = tsl::com::MakeObject<CCallerGroupMask>(tsl::com::ComPtr<CProfileObject>(this)).Detach();
  return S_OK;
}

}  // namespace tsl::qclsim
