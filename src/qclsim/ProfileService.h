// The profile service: the phone's profiles by index, on current models.
#pragma once

#include "qcl/QclProfile.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CProfileService final : public CSimObject<IQclProfileService> {
 public:
  HRESULT ReadProfile(LONG index, IQclProfile** profile) override;
  HRESULT WriteProfile(IQclProfile* profile) override;
};

}  // namespace tsl::qclsim
