// The phone service: connection medium, and the legacy models' clock and settings.
#pragma once

#include "qcl/QclPhone.h"
#include "qcl/QclSettings.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CPhoneService final : public CSimObject<IQclPhoneService, IQclLegacyPhone, IQclLegacySettings> {
 public:
  HRESULT GetMediaType(LONG* mediaType, LONG* port) override;
  HRESULT GetDateTime(DATE* value) override;
  HRESULT SetDateTime(DATE value) override;
  HRESULT GetAnyKeyAnswer(SHORT* value) override;
  HRESULT GetWelcomeText(BSTR* text) override;
  // One adapter error for all three interfaces, counted as "PhoneService.GetAdapterError".
  HRESULT GetAdapterError(LONG* error) override;
};

}  // namespace tsl::qclsim
