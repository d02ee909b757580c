// The phone service: connection medium, and the legacy models' clock.
#pragma once

#include "qcl/QclPhone.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CPhoneService final : public CSimObject<IQclPhoneService, IQclLegacyPhone> {
 public:
  HRESULT GetMediaType(LONG* mediaType, LONG* port) override;
  HRESULT GetDateTime(DATE* value) override;
  HRESULT SetDateTime(DATE value) override;
  // One adapter error for both interfaces, counted as "PhoneService.GetAdapterError".
  HRESULT GetAdapterError(LONG* error) override;
};

}  // namespace tsl::qclsim
