// The phone service: connection medium, and the legacy models' clock, settings and profiles.
#pragma once

#include <string_view>

#include "qcl/QclPhone.h"
#include "qcl/QclProfile.h"
#include "qcl/QclSettings.h"
#include "qclsim/ProfileSection.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CPhoneService final
    : public CSimObject<IQclPhoneService, IQclLegacyPhone, IQclLegacySettings, IQclLegacyProfile> {
 public:
  HRESULT GetMediaType(LONG* mediaType, LONG* port) override;
  HRESULT GetDateTime(DATE* value) override;
  HRESULT SetDateTime(DATE value) override;
  HRESULT GetAnyKeyAnswer(SHORT* value) override;
  HRESULT GetWelcomeText(BSTR* text) override;
  // Legacy profiles.
  HRESULT EnumProfile(LONG index, LONG* nameLength, BSTR* name) override;
  HRESULT SetName(LONG index, const BSTR& name) override;
  HRESULT GetRingingOption(LONG index, SHORT* option) override;
  HRESULT SetRingingOption(LONG index, SHORT option) override;
  HRESULT GetRingingTone(LONG index, SHORT* tone) override;
  HRESULT SetRingingTone(LONG index, SHORT tone) override;
  HRESULT GetRingingVolume(LONG index, SHORT* volume) override;
  HRESULT SetRingingVolume(LONG index, SHORT volume) override;
  HRESULT GetMessageAlertTone(LONG index, SHORT* tone) override;
  HRESULT SetMessageAlertTone(LONG index, SHORT tone) override;
  HRESULT GetCallerGroupMask(LONG index, SHORT* mask) override;
  HRESULT SetCallerGroupMask(LONG index, SHORT mask) override;
  HRESULT GetKeyToneVolume(LONG index, SHORT* volume) override;
  HRESULT GetWarningTones(LONG index, SHORT* on) override;
  // One adapter error for all four interfaces, counted as "PhoneService.GetAdapterError".
  HRESULT GetAdapterError(LONG* error) override;

 private:
  // The legacy profile at the index, or null once the call failed: past the last profile with
  // the end of the enumeration, in a gap between profiles as an unknown index.
  ProfileData* LegacyProfile(CCall& call, LONG index);
  HRESULT GetProfileValue(std::string_view operation, LONG index, SHORT ProfileData::*field, SHORT* out);
  HRESULT SetProfileValue(std::string_view operation, LONG index, SHORT ProfileData::*field, SHORT value,
                          ProfileRange range);
};

}  // namespace tsl::qclsim
