// A message of a first-generation model: its raw fields, read one getter at a time. Its
// failures leave their error number with the legacy message service.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "qcl/QclMessage.h"
#include "qcl/QclSmsSettings.h"
#include "qclsim/ImageNode.h"
#include "qclsim/MessageRecords.h"
#include "qclsim/QclSimMessages.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {


// The legacy message service's error number, kept for the whole phone; under the model lock.
LONG& LegacyMessageLastError();

class CLegacyMessage final : public CSimObject<IQclLegacyMessage, IQclSimMessageData> {
 public:
  CLegacyMessage() = default;
  explicit CLegacyMessage(LegacyMessageRecord record) : record_(std::move(record)) {}

  HRESULT GetValidityFormat(LONG* value) override;
  HRESULT GetRelativeValidity(BYTE* value) override;
  HRESULT GetDataCoding(BYTE* value) override;
  HRESULT GetOtherEndAddress(BSTR* value) override;
  HRESULT GetProtocolId(BYTE* value) override;
  HRESULT GetScAddress(BSTR* value) override;
  HRESULT GetScTimeStamp(LONG* year, LONG* month, LONG* day, LONG* hour, LONG* minute, LONG* second,
                         LONG* zone) override;
  HRESULT GetStorageStatus(LONG* value) override;
  HRESULT GetKind(LONG* value) override;
  HRESULT GetDataFormat(LONG* value) override;
  HRESULT GetText(BSTR* value) override;
  HRESULT GetUserDataByte(LONG index, BYTE* value) override;
  HRESULT GetUserDataHeaderByte(LONG index, BYTE* value) override;
  HRESULT GetMessageReference(BYTE* value) override;
  HRESULT GetStatusReportRequest(LONG* value) override;
  HRESULT GetReplyPath(LONG* value) override;
  HRESULT GetCommandType(BYTE* value) override;
  HRESULT GetCommandMessageNumber(BYTE* value) override;
  HRESULT GetReportQualifier(LONG* value) override;
  HRESULT GetUserDataLength(LONG* value) override;
  HRESULT GetUserDataHeaderLength(LONG* value) override;
  HRESULT GetData(BSTR* json) override;
  HRESULT SetData(const BSTR& json) override;

 private:
  // Every getter: enter the call; a failure goes to the service's error number.
  template <class T, class Make>
  HRESULT Get(const char* operation, T* out, Make make);
  static HRESULT ByteAt(CCall& call, const std::vector<BYTE>& bytes, LONG index, BYTE* value);

  LegacyMessageRecord record_;
};

class CLegacyMessageService final : public CSimObject<IQclLegacyMessageService, IQclLegacySmsSetCount> {
 public:
  HRESULT GetLastError(LONG* error) override;
  HRESULT GetMessage(LONG memoryFlag, LONG index, IQclLegacyMessage** message, LONG reserved) override;
  HRESULT GetPhoneMemoryCount(LONG* count) override;
  HRESULT GetSimMemoryCount(LONG* count) override;
  HRESULT GetReplySettings(LONG* confirmationRequest, LONG* replyPath) override;
  HRESULT GetSmsSet(LONG index, BSTR* name, BYTE* protocolId, BYTE* dataCoding, BYTE* validity,
                    BSTR* serviceCenter) override;
  HRESULT GetSetCount(LONG* count) override;
  // The service's one error number for both interfaces, as GetLastError answers it.
  HRESULT GetAdapterError(LONG* error) override;
};

}  // namespace tsl::qclsim
