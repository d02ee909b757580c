// A profile object: a copy of one index's profile that answers without a phone; WriteProfile
// stores it back at that index.
#pragma once

#include "qcl/QclProfile.h"
#include "qclsim/ProfileSection.h"
#include "qclsim/ValueObject.h"

namespace tsl::qclsim {

class CProfileObject final : public CValueObject<IQclProfile> {
 public:
  CProfileObject(LONG index, ProfileData data) : index_(index), data_(std::move(data)) {}

  HRESULT GetName(BSTR* name) override;
  HRESULT PutName(const BSTR& name) override;
  HRESULT GetRingingOption(SHORT* option) override;
  HRESULT PutRingingOption(SHORT option) override;
  HRESULT GetRingingTone(SHORT* tone) override;
  HRESULT PutRingingTone(SHORT tone) override;
  HRESULT GetMessageAlertTone(SHORT* tone) override;
  HRESULT PutMessageAlertTone(SHORT tone) override;
  HRESULT GetRingingVolume(SHORT* volume) override;
  HRESULT PutRingingVolume(SHORT volume) override;
  HRESULT GetKeyToneVolume(SHORT* volume) override;
  HRESULT PutKeyToneVolume(SHORT volume) override;
  HRESULT GetVibra(VARIANT_BOOL* on) override;
  HRESULT PutVibra(VARIANT_BOOL on) override;
  HRESULT GetWarningTones(VARIANT_BOOL* on) override;
  HRESULT PutWarningTones(VARIANT_BOOL on) override;
  HRESULT GetCallerGroupMask(IQclCallerGroupMask** mask) override;

  // What WriteProfile stores, and what the mask object changes; used under the model lock.
  LONG Index() const { return index_; }
  const ProfileData& Data() const { return data_; }
  SHORT& Mask() { return data_.callerGroupMask; }

 private:
  LONG index_;
  ProfileData data_;
};

}  // namespace tsl::qclsim
