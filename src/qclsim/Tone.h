// One tone of a tone list: its number and whether it may be used.
#pragma once

#include "qcl/QclTone.h"
#include "qclsim/PhoneSections.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CTone final : public CSimObject<IQclTone> {
 public:
  explicit CTone(CToneSection::Tone tone) : tone_(tone) {}

  HRESULT GetToneId(SHORT* id) override;
  HRESULT GetToneFlag(SHORT* flag) override;
  HRESULT GetAdapterError(LONG* error) override;

 private:
  CToneSection::Tone tone_;
};

}  // namespace tsl::qclsim
