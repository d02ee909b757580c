// A copy of the phone's tone list, and one tone of it.
#pragma once

#include <vector>

#include "qcl/QclTone.h"
#include "qclsim/PhoneSections.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CToneList final : public CSimObject<IQclToneList> {
 public:
  explicit CToneList(std::vector<CToneSection::Tone> tones) : tones_(std::move(tones)) {}

  HRESULT GetToneCount(LONG* count) override;
  HRESULT GetTone(LONG position, IQclTone** tone) override;
  HRESULT GetAdapterError(LONG* error) override;

 private:
  std::vector<CToneSection::Tone> tones_;
};

}  // namespace tsl::qclsim
