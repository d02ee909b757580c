// The identity service: product code, IMEI and the legacy models' phone identifier.
#pragma once

#include "qcl/QclCalendar.h"
#include "qcl/QclIdentity.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CIdentityService final : public CSimObject<IQclIdentityService, IQclIdentityDetails, IQclCapabilities> {
 public:
  HRESULT ReadProductCode(BSTR* productCode) override;
  HRESULT ReadImei(BSTR* imei) override;
  HRESULT ReadPhoneId(BSTR* phoneId) override;
  // What a first-generation phone can do; only the legacy calendar's capability is known.
  HRESULT QueryCapability(LONG capability, SHORT* flag) override;
  // One adapter error for all three interfaces, counted as "IdentityService.GetAdapterError".
  HRESULT GetAdapterError(LONG* error) override;
};

}  // namespace tsl::qclsim
