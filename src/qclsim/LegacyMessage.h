// A message of a first-generation model: its raw fields, read one getter at a time. Its
// failures leave their error number with the legacy message service.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "qcl/QclMessage.h"
#include "qclsim/ImageNode.h"
#include "qclsim/QclSimMessages.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

struct LegacyMessageRecord {
  LONG validityFormat = 0;
  BYTE relativeValidity = 0;
  BYTE dataCoding = 0;
  std::u16string otherEndAddress;
  BYTE protocolId = 0;
  std::u16string scAddress;
  std::array<LONG, 7> scTimeStamp{};  // year as kept (two digits), month, day, hour, minute, second, zone
  LONG storageStatus = 0;
  LONG kind = 0;
  LONG dataFormat = 0;
  std::u16string text;
  std::vector<BYTE> userData;
  std::vector<BYTE> userDataHeader;
  BYTE messageReference = 0;
  LONG statusReportRequest = 0;
  LONG replyPath = 0;
  BYTE commandType = 0;
  BYTE commandMessageNumber = 0;
  LONG reportQualifier = 0;
  // The lengths the phone tells; they need not match the bytes it has (the byte getters fail
  // past those).
  LONG userDataLength = 0;
  LONG userDataHeaderLength = 0;
};

// The image form: an object of the fields above by their names; the lengths default to the
// byte arrays' sizes.
LegacyMessageRecord LoadLegacyMessageRecord(const CImageNode& node);
Json SaveLegacyMessageRecord(const LegacyMessageRecord& record);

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

class CLegacyMessageService final : public CSimObject<IQclLegacyMessageService> {
 public:
  HRESULT GetLastError(LONG* error) override;
};

}  // namespace tsl::qclsim
