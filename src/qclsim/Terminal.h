// The current terminal the terminal manager hands out.
#pragma once

#include "qcl/QclTerminal.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CTerminal final : public CSimObject<IQclTerminal> {
 public:
  HRESULT GetIdentifier(BSTR* identifier) override;
  HRESULT GetNetworkType(LONG* networkType) override;
};

}  // namespace tsl::qclsim
