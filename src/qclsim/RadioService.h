// The radio service: the FM radio's channels and channel sets, worked on in a copy of the
// phone's. Before LoadSettings the copy is the phone's radio as a clear leaves it (its sets,
// every position empty, no channels).
#pragma once

#include <memory>

#include "qcl/QclRadio.h"
#include "qclsim/RadioSection.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CRadioService final : public CSimObject<IQclRadioService> {
 public:
  HRESULT LoadSettings() override;
  HRESULT SaveSettings() override;
  HRESULT ClearSettings() override;
  HRESULT GetChannelCount(SHORT* count) override;
  HRESULT GetChannelSetCount(SHORT* count) override;
  HRESULT GetChannel(SHORT position, IQclRadioChannel** channel) override;
  HRESULT GetChannelSet(SHORT position, IQclRadioChannelSet** set) override;
  HRESULT CreateChannel(IQclRadioChannel** channel) override;

 private:
  // The copy, made on first use; under the model lock.
  RadioData& Copy(CCall& call);

  // Shared with the channel and set objects handed out, which stay views of it.
  std::shared_ptr<RadioData> copy_;
};

}  // namespace tsl::qclsim
