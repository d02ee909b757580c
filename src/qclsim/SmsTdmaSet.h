// A TDMA message parameter set as the SMS settings interface hands it out: a copy that answers
// without a phone; PutParameterSet stores it.
#pragma once

#include "qcl/QclSmsSettings.h"
#include "qclsim/SimObject.h"
#include "qclsim/SmsSettingsSection.h"

namespace tsl::qclsim {

class CSmsTdmaSet final : public CSimObject<IQclSmsTdmaSet> {
 public:
  explicit CSmsTdmaSet(SmsTdmaSet values) : values_(std::move(values)) {}

  HRESULT GetPrivacy(LONG* value) override;
  HRESULT PutPrivacy(LONG value) override;
  HRESULT GetUrgency(LONG* value) override;
  HRESULT PutUrgency(LONG value) override;
  HRESULT GetUpdateStatus(LONG* value) override;
  HRESULT PutUpdateStatus(LONG value) override;
  HRESULT GetAckRequest(BYTE* value) override;
  HRESULT PutAckRequest(LONG value) override;
  HRESULT GetName(BSTR* name) override;
  HRESULT PutName(const BSTR& name) override;

  // What PutParameterSet stores; read under the model lock.
  const SmsTdmaSet& Values() const { return values_; }

 private:
  SmsTdmaSet values_;
};

}  // namespace tsl::qclsim
