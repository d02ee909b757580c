// A channel object: a view of one channel of the radio service's copy, found by its index.
// It answers without a phone; a channel the copy no longer has is refused with 7702.
#pragma once

#include <memory>

#include "qcl/QclRadio.h"
#include "qclsim/RadioSection.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CRadioChannel final : public CSimObject<IQclRadioChannel> {
 public:
  CRadioChannel(std::shared_ptr<RadioData> copy, SHORT index) : copy_(std::move(copy)), index_(index) {}

  HRESULT GetIndex(SHORT* index) override;
  HRESULT GetName(BSTR* name) override;
  HRESULT SetName(const BSTR& name) override;
  HRESULT GetFrequency(float* frequency) override;
  HRESULT SetFrequency(float frequency) override;
  HRESULT GetStereo(VARIANT_BOOL* stereo) override;
  HRESULT GetRds(VARIANT_BOOL* rds) override;

 private:
  // The channel, or null once the call is failed.
  RadioChannelData* Channel(CCall& call);
  template <class T, class Get>
  HRESULT Read(std::string_view operation, T* out, Get get);
  template <class Put>
  HRESULT Write(std::string_view operation, Put put);

  std::shared_ptr<RadioData> copy_;
  SHORT index_;
};

}  // namespace tsl::qclsim
