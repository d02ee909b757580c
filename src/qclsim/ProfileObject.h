// A profile object: a copy of one index's profile that answers without a phone; WriteProfile
// stores it back at that index.
#pragma once

#include <string_view>

#include "qcl/QclProfile.h"
#include "qclsim/ProfileSection.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CProfileObject final : public CSimObject<IQclProfile> {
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
  template <class T>
  HRESULT Get(std::string_view operation, const T& field, T* out);
  HRESULT PutNumber(std::string_view operation, SHORT& field, SHORT value, ProfileRange range);
  // A flag is VARIANT_TRUE or VARIANT_FALSE; anything else is refused.
  HRESULT PutFlag(std::string_view operation, VARIANT_BOOL& field, VARIANT_BOOL value);

  LONG index_;
  ProfileData data_;
};

}  // namespace tsl::qclsim
