// The MMS settings object: a copy of the phone's MMS settings that answers without a phone;
// PutSettings stores it.
#pragma once

#include "qcl/QclMms.h"
#include "qclsim/MmsSection.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CMmsSettings final : public CSimObject<IQclMmsSettings> {
 public:
  explicit CMmsSettings(const MmsValues& values) : values_(values) {}

  HRESULT GetAllowMms(LONG* value) override;
  HRESULT SetAllowMms(LONG value) override;
  HRESULT GetIncomingMms(LONG* value) override;
  HRESULT SetIncomingMms(LONG value) override;
  HRESULT GetAllowAdverts(SHORT* value) override;
  HRESULT SetAllowAdverts(SHORT value) override;
  HRESULT GetSaveSentMessages(SHORT* value) override;
  HRESULT SetSaveSentMessages(SHORT value) override;

  // What PutSettings stores; read under the model lock.
  const MmsValues& Values() const { return values_; }

 private:
  template <class T>
  HRESULT Get(std::string_view operation, const T& field, T* out);
  template <class T>
  HRESULT Set(std::string_view operation, T& field, T value);
  // A flag is VARIANT_TRUE or VARIANT_FALSE; anything else is refused.
  HRESULT SetFlag(std::string_view operation, SHORT& field, SHORT value);

  MmsValues values_;
};

}  // namespace tsl::qclsim
