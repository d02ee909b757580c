// A GSM message parameter set as the SMS settings interface hands it out: a copy that answers
// without a phone; PutParameterSet stores it.
#pragma once

#include "qcl/QclSmsSettings.h"
#include "qclsim/SimObject.h"
#include "qclsim/SmsSettingsSection.h"

namespace tsl::qclsim {

class CSmsGsmSet final : public CSimObject<IQclSmsGsmSet> {
 public:
  explicit CSmsGsmSet(SmsGsmSet values) : values_(std::move(values)) {}

  HRESULT GetName(BSTR* name) override;
  HRESULT PutName(const BSTR& name) override;
  HRESULT GetDestinationAddress(BSTR* address) override;
  HRESULT PutDestinationAddress(const BSTR& address) override;
  HRESULT GetServiceCenter(BSTR* number) override;
  HRESULT PutServiceCenter(const BSTR& number) override;
  HRESULT GetProtocolId(BYTE* value) override;
  HRESULT PutProtocolId(LONG value) override;
  HRESULT GetDataCoding(BYTE* value) override;
  HRESULT PutDataCoding(LONG value) override;
  HRESULT GetValidityPeriod(BYTE* value) override;
  HRESULT PutValidityPeriod(LONG value) override;

  // What PutParameterSet stores; read under the model lock.
  const SmsGsmSet& Values() const { return values_; }

 private:
  SmsGsmSet values_;
};

}  // namespace tsl::qclsim
