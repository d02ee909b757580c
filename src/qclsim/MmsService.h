// The MMS service: the phone's MMS settings, on current models.
#pragma once

#include "qcl/QclMms.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CMmsService final : public CSimObject<IQclMmsService> {
 public:
  HRESULT GetSettings(IQclMmsSettings** settings) override;
  HRESULT PutSettings(IQclMmsSettings* settings) override;
};

}  // namespace tsl::qclsim
