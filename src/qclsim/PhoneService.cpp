#include "qclsim/PhoneService.h"

#include "platform/oledate.h"
#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
// Holds the operation names used below with Enter and AdapterError, spelled exactly as they are
// there. A method added to the service needs its name in both places.
const COperationTable kOperations{
    "PhoneService.GetMediaType",
    "LegacyPhone.GetDateTime",
    "LegacyPhone.SetDateTime",
    "LegacySettings.GetAnyKeyAnswer",
    "LegacySettings.GetWelcomeText",
    // Legacy profiles.
    "LegacyProfile.EnumProfile",
    "LegacyProfile.SetName",
    "LegacyProfile.GetRingingOption",
    "LegacyProfile.SetRingingOption",
    "LegacyProfile.GetRingingTone",
    "LegacyProfile.SetRingingTone",
    "LegacyProfile.GetRingingVolume",
    "LegacyProfile.SetRingingVolume",
    "LegacyProfile.GetMessageAlertTone",
    "LegacyProfile.SetMessageAlertTone",
    "LegacyProfile.GetCallerGroupMask",
    "LegacyProfile.SetCallerGroupMask",
    "LegacyProfile.GetKeyToneVolume",
    "LegacyProfile.GetWarningTones",
    "PhoneService.GetAdapterError",
};
}  // namespace

HRESULT CPhoneService::GetMediaType(LONG* mediaType, LONG* port) {
  CCall call = Enter("PhoneService.GetMediaType");
  if (call.Failed()) return call.Result();
  // Both pointers are tested before either is written, so a call with one null pointer leaves the
  // other output untouched. A call that has already failed reports its own result before this
  // test.
  if (mediaType == nullptr || port == nullptr) return E_POINTER;
  const CConnectionSection& connection = call.Phone().Get<CConnectionSection>();
  *mediaType = connection.mediaType;
  *port = connection.port;
  return S_OK;
}

// The value is the running clock, so two reads can differ without a SetDateTime between them.
HRESULT CPhoneService::GetDateTime(DATE* value) {
  CCall call = Enter("LegacyPhone.GetDateTime", Needs::LegacyModel);
  if (call.Failed()) return call.Result();
  if (value == nullptr) return E_POINTER;
  *value = call.Phone().Get<CClockSection>().Now();
  return S_OK;
}

HRESULT CPhoneService::SetDateTime(DATE value) {
  CCall call = Enter("LegacyPhone.SetDateTime", Needs::LegacyModel);
  return SetClock(call, value);
}

HRESULT CPhoneService::GetAnyKeyAnswer(SHORT* value) {
  CCall call = Enter("LegacySettings.GetAnyKeyAnswer", Needs::LegacyModel);
  // Answer receives the read as a function, so the settings are not looked up here, ahead of its
  // handling of the call and the pointer.
  return Answer(call, value, [&] { return call.Phone().Get<CSettingsSection>().anyKeyAnswer; });
}

HRESULT CPhoneService::GetWelcomeText(BSTR* text) {
  CCall call = Enter("LegacySettings.GetWelcomeText", Needs::LegacyModel);
  return Answer(call, text, [&] { return BSTR(call.Phone().Get<CSettingsSection>().welcomeText); });
}

// Callers test only for null and then return call.Result(), so every null here must come with a
// failed call. The pointer leads into the profile section itself, and writing through it changes
// the phone.
ProfileData* CPhoneService::LegacyProfile(CCall& call, LONG index) {
  if (call.Failed()) return nullptr;
  CProfileSection& profiles = call.Phone().Get<CProfileSection>();
  ProfileData* profile = profiles.Find(index);
  // Tells the end of an enumeration from a hole in it. If End() is 4 and no profile has index 2,
  // then 4 gives QCL_ERROR_NO_SUCH_PROFILE, while 2 or -1 gives QCLSIM_ERROR_BAD_ARGUMENT. A
  // caller counting upwards can thus step over a hole and stop at the end.
  if (profile == nullptr) call.Fail(index >= profiles.End() ? QCL_ERROR_NO_SUCH_PROFILE : QCLSIM_ERROR_BAD_ARGUMENT);
  return profile;
}

HRESULT CPhoneService::EnumProfile(LONG index, LONG* nameLength, BSTR* name) {
  CCall call = Enter("LegacyProfile.EnumProfile", Needs::LegacyModel);
  const ProfileData* profile = LegacyProfile(call, index);
  if (profile == nullptr) return call.Result();
  // The profile is looked up first, so a bad index is reported even when the pointers are null.
  if (nameLength == nullptr || name == nullptr) return E_POINTER;
  *nameLength = static_cast<LONG>(profile->name.size());
  *name = BSTR(profile->name);
  return S_OK;
}

HRESULT CPhoneService::SetName(LONG index, const BSTR& name) {
  CCall call = Enter("LegacyProfile.SetName", Needs::LegacyModel);
  ProfileData* profile = LegacyProfile(call, index);
  if (profile == nullptr) return call.Result();
  profile->name = name.str();
  call.Phone().Get<CProfileSection>().Changed();
  return call.Changed();
}

// The member pointer picks the SHORT to read, so the getters below differ in nothing but the
// operation name and the field.
HRESULT CPhoneService::GetProfileValue(std::string_view operation, LONG index, SHORT ProfileData::*field, SHORT* out) {
  CCall call = Enter(operation, Needs::LegacyModel);
  const ProfileData* profile = LegacyProfile(call, index);
  if (profile == nullptr) return call.Result();
  if (out == nullptr) return E_POINTER;
  *out = profile->*field;
  return S_OK;
}

HRESULT CPhoneService::SetProfileValue(std::string_view operation, LONG index, SHORT ProfileData::*field, SHORT value,
                                       ProfileRange range) {
  CCall call = Enter(operation, Needs::LegacyModel);
  ProfileData* profile = LegacyProfile(call, index);
  if (profile == nullptr) return call.Result();
  if (!range.Holds(value)) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  profile->*field = value;
  call.Phone().Get<CProfileSection>().Changed();
  return call.Changed();
}

HRESULT CPhoneService::GetRingingOption(LONG index, SHORT* option) {
  return GetProfileValue("LegacyProfile.GetRingingOption", index, &ProfileData::ringingOption, option);
}
HRESULT CPhoneService::SetRingingOption(LONG index, SHORT option) {
  return SetProfileValue("LegacyProfile.SetRingingOption", index, &ProfileData::ringingOption, option, kRingingOptions);
}
HRESULT CPhoneService::GetRingingTone(LONG index, SHORT* tone) {
  return GetProfileValue("LegacyProfile.GetRingingTone", index, &ProfileData::ringingTone, tone);
}
HRESULT CPhoneService::SetRingingTone(LONG index, SHORT tone) {
  return SetProfileValue("LegacyProfile.SetRingingTone", index, &ProfileData::ringingTone, tone, kTones);
}
HRESULT CPhoneService::GetRingingVolume(LONG index, SHORT* volume) {
  return GetProfileValue("LegacyProfile.GetRingingVolume", index, &ProfileData::ringingVolume, volume);
}
HRESULT CPhoneService::SetRingingVolume(LONG index, SHORT volume) {
  return SetProfileValue("LegacyProfile.SetRingingVolume", index, &ProfileData::ringingVolume, volume, kVolumes);
}
HRESULT CPhoneService::GetMessageAlertTone(LONG index, SHORT* tone) {
  return GetProfileValue("LegacyProfile.GetMessageAlertTone", index, &ProfileData::messageAlertTone, tone);
}
// Shares the kTones range with SetRingingTone, so a change to that range affects both.
HRESULT CPhoneService::SetMessageAlertTone(LONG index, SHORT tone) {
  return SetProfileValue("LegacyProfile.SetMessageAlertTone", index, &ProfileData::messageAlertTone, tone, kTones);
}
HRESULT CPhoneService::GetCallerGroupMask(LONG index, SHORT* mask) {
  return GetProfileValue("LegacyProfile.GetCallerGroupMask", index, &ProfileData::callerGroupMask, mask);
}
HRESULT CPhoneService::SetCallerGroupMask(LONG index, SHORT mask) {
  return SetProfileValue("LegacyProfile.SetCallerGroupMask", index, &ProfileData::callerGroupMask, mask, kMasks);
}
// Key tone volume and warning tones can be read through this service but not set.
HRESULT CPhoneService::GetKeyToneVolume(LONG index, SHORT* volume) {
  return GetProfileValue("LegacyProfile.GetKeyToneVolume", index, &ProfileData::keyToneVolume, volume);
}
HRESULT CPhoneService::GetWarningTones(LONG index, SHORT* on) {
  return GetProfileValue("LegacyProfile.GetWarningTones", index, &ProfileData::warningTones, on);
}

HRESULT CPhoneService::GetAdapterError(LONG* error) { return AdapterError("PhoneService.GetAdapterError", error); }

}  // namespace tsl::qclsim
