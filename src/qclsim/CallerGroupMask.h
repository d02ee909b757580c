// The caller-group mask of a profile object: it changes that profile object, whose reference
// it holds.
#pragma once

#include "qcl/QclProfile.h"
#include "qclsim/ValueObject.h"

namespace tsl::qclsim {

class CProfileObject;

class CCallerGroupMask final : public CValueObject<IQclCallerGroupMask> {
 public:
  explicit CCallerGroupMask(tsl::com::ComPtr<CProfileObject> profile) : profile_(std::move(profile)) {}

  HRESULT GetMask(SHORT* mask) override;
  HRESULT PutMask(SHORT mask) override;

 private:
  tsl::com::ComPtr<CProfileObject> profile_;
};

}  // namespace tsl::qclsim
