// A channel set object: a view of one set of the radio service's copy. It answers without a
// phone; a position outside the set is refused with 7702.
#pragma once

#include <memory>

#include "qcl/QclRadio.h"
#include "qclsim/RadioSection.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CRadioChannelSet final : public CSimObject<IQclRadioChannelSet> {
 public:
  CRadioChannelSet(std::shared_ptr<RadioData> copy, SHORT number) : copy_(std::move(copy)), number_(number) {}

  HRESULT GetIndex(SHORT* index) override;
  HRESULT GetCount(SHORT* count) override;
  HRESULT GetName(BSTR* name) override;
  HRESULT GetChannel(SHORT position, SHORT* index) override;
  HRESULT SetChannel(SHORT position, SHORT index) override;

 private:
  // The set's position, or null once the call is failed.
  BYTE* Position(CCall& call, SHORT position);
  RadioSetData& Set() { return copy_->sets.at(static_cast<std::size_t>(number_)); }

  std::shared_ptr<RadioData> copy_;
  SHORT number_;  // sets are never added or removed, so the number stays valid
};

}  // namespace tsl::qclsim
