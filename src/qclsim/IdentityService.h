// The identity service: product code, IMEI and the legacy models' phone identifier.
#pragma once

#include "qcl/QclIdentity.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CIdentityService final : public CSimObject<IQclIdentityService, IQclIdentityDetails> {
 public:
  HRESULT ReadProductCode(BSTR* productCode) override;
  HRESULT ReadImei(BSTR* imei) override;
  HRESULT ReadPhoneId(BSTR* phoneId) override;
  // One adapter error for both interfaces, counted as "IdentityService.GetAdapterError".
  HRESULT GetAdapterError(LONG* error) override;
};

}  // namespace tsl::qclsim
