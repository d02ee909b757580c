// The tone service: the phone's list of ringing tones.
#pragma once

#include "qcl/QclTone.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CToneService final : public CSimObject<IQclToneService> {
 public:
  HRESULT GetToneList(IQclToneList** list) override;
  HRESULT GetAdapterError(LONG* error) override;
};

}  // namespace tsl::qclsim
