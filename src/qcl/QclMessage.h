// The message object of the message service, the detail objects that carry a message's values
// by type, and the legacy message object with the legacy message service's error number.
#pragma once

#include "platform/bstr.h"
#include "platform/types.h"
#include "platform/variant.h"
#include "qcl/QclServices.h"

// Message types as the phone numbers them.
inline constexpr LONG QCL_MSG_GSM_DELIVER = 0;
inline constexpr LONG QCL_MSG_GSM_STATUS_REPORT = 1;
inline constexpr LONG QCL_MSG_GSM_SUBMIT = 2;
inline constexpr LONG QCL_MSG_GSM_COMMAND = 3;
inline constexpr LONG QCL_MSG_GSM_PICTURE = 6;
inline constexpr LONG QCL_MSG_TDMA_DELIVER = 32;
inline constexpr LONG QCL_MSG_TDMA_SUBMIT = 33;
inline constexpr LONG QCL_MSG_TDMA_DELIVERY_ACK = 34;
inline constexpr LONG QCL_MSG_TDMA_USER_ACK = 35;
inline constexpr LONG QCL_MSG_TDMA_STATUS_MESSAGE = 36;
inline constexpr LONG QCL_MSG_TDMA_PICTURE = 37;

// The generic interface of a message object: its type, its status, and the detail object that
// holds the values of its type. Putting another type empties the detail values.
struct IQclMessage : IUnknown {
  virtual HRESULT GetDetail(IUnknown** detail) = 0;
  virtual HRESULT GetType(LONG* type) = 0;
  virtual HRESULT PutType(LONG type) = 0;
  virtual HRESULT GetStatus(LONG* status) = 0;
  virtual HRESULT PutStatus(LONG status) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclMessage, "{82C77A6F-8C32-4664-BA14-487483D245AC}")
// A new, empty message object (type 0, status 0) is created by this class identifier.
inline constexpr CLSID CLSID_QclMessage = ::tsl::com::MakeGuid("{523A1325-8D2B-446D-A960-1DC2955EE125}");

// Every detail interface has this one shape; what tells the types apart is the interface
// identifier the detail object answers (only that of its message's type). A value is addressed
// by the slot of its getter (odd, from 3; its setter is the next slot), and each value travels
// in its own width: an accessor of another width, or a slot the type lacks, fails with
// E_INVALIDARG. Byte arrays travel as a VARIANT holding a VT_ARRAY | VT_UI1.
struct IQclMessageDetail : IUnknown {
  virtual HRESULT GetText(LONG slot, BSTR* value) = 0;
  virtual HRESULT PutText(LONG slot, const BSTR& value) = 0;
  virtual HRESULT GetByte(LONG slot, BYTE* value) = 0;
  virtual HRESULT PutByte(LONG slot, BYTE value) = 0;
  virtual HRESULT GetShort(LONG slot, SHORT* value) = 0;
  virtual HRESULT PutShort(LONG slot, SHORT value) = 0;
  virtual HRESULT GetLong(LONG slot, LONG* value) = 0;
  virtual HRESULT PutLong(LONG slot, LONG value) = 0;
  virtual HRESULT GetDate(LONG slot, DATE* value) = 0;
  virtual HRESULT PutDate(LONG slot, DATE value) = 0;
  virtual HRESULT GetBytes(LONG slot, VARIANT* value) = 0;
  virtual HRESULT PutBytes(LONG slot, const VARIANT& value) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};

// The detail interfaces, one per message type.
#define TSL_QCL_MESSAGE_DETAIL(Name, text) \
  struct Name : IQclMessageDetail {};      \
  TSL_INTERFACE_ID(Name, text)
TSL_QCL_MESSAGE_DETAIL(IQclGsmDeliver, "{F082005F-AFB4-4291-AD2A-0A22216C6E6D}")
TSL_QCL_MESSAGE_DETAIL(IQclGsmStatusReport, "{1020E8E0-6B93-4263-A6E7-33F894C173DF}")
TSL_QCL_MESSAGE_DETAIL(IQclGsmSubmit, "{C3184223-7338-4813-B85E-4370AB63187E}")
TSL_QCL_MESSAGE_DETAIL(IQclGsmCommand, "{BCB8A568-2116-4360-B0F8-C8915815A528}")
TSL_QCL_MESSAGE_DETAIL(IQclGsmPicture, "{72181872-F906-4417-8F92-830694E9CB2C}")
TSL_QCL_MESSAGE_DETAIL(IQclTdmaDeliver, "{0893EED6-96F9-4CBB-B631-49838CA4DCBB}")
TSL_QCL_MESSAGE_DETAIL(IQclTdmaSubmit, "{20703B76-88E0-4E49-9BB2-F81EA0147096}")
TSL_QCL_MESSAGE_DETAIL(IQclTdmaDeliveryAck, "{80FA2909-905C-4E61-BBB1-FC9F48187B21}")
TSL_QCL_MESSAGE_DETAIL(IQclTdmaUserAck, "{1C39C146-2D3C-416B-957E-E2087C95995F}")
TSL_QCL_MESSAGE_DETAIL(IQclTdmaStatusMessage, "{16748ED9-D4E1-4D80-8591-9C3C308C95B3}")
TSL_QCL_MESSAGE_DETAIL(IQclTdmaPicture, "{CFB58C10-BFBF-4D43-9F84-8CEB01AA0156}")
#undef TSL_QCL_MESSAGE_DETAIL

// A message of a first-generation model, as the legacy message service hands it out: one
// getter per value, nothing to set. A failed getter leaves its error number with the legacy
// message service (GetLastError).
struct IQclLegacyMessage : IUnknown {
  virtual HRESULT GetValidityFormat(LONG* value) = 0;
  virtual HRESULT GetRelativeValidity(BYTE* value) = 0;
  virtual HRESULT GetDataCoding(BYTE* value) = 0;
  virtual HRESULT GetOtherEndAddress(BSTR* value) = 0;
  virtual HRESULT GetProtocolId(BYTE* value) = 0;
  virtual HRESULT GetScAddress(BSTR* value) = 0;
  // The year as the phone keeps it (two digits on most models); the last part is not used.
  virtual HRESULT GetScTimeStamp(LONG* year, LONG* month, LONG* day, LONG* hour, LONG* minute, LONG* second,
                                 LONG* zone) = 0;
  virtual HRESULT GetStorageStatus(LONG* value) = 0;
  virtual HRESULT GetKind(LONG* value) = 0;  // 0 to 5
  virtual HRESULT GetDataFormat(LONG* value) = 0;
  virtual HRESULT GetText(BSTR* value) = 0;
  virtual HRESULT GetUserDataByte(LONG index, BYTE* value) = 0;        // index from 0
  virtual HRESULT GetUserDataHeaderByte(LONG index, BYTE* value) = 0;  // index from 0
  virtual HRESULT GetMessageReference(BYTE* value) = 0;
  virtual HRESULT GetStatusReportRequest(LONG* value) = 0;
  virtual HRESULT GetReplyPath(LONG* value) = 0;
  virtual HRESULT GetCommandType(BYTE* value) = 0;
  virtual HRESULT GetCommandMessageNumber(BYTE* value) = 0;
  virtual HRESULT GetReportQualifier(LONG* value) = 0;
  virtual HRESULT GetUserDataLength(LONG* value) = 0;
  virtual HRESULT GetUserDataHeaderLength(LONG* value) = 0;
};
TSL_INTERFACE_ID(IQclLegacyMessage, "{D6DB13CD-A83E-4E1C-B079-0D2938AF204C}")

// The legacy message service keeps one error number: that of the last failed call of the
// service or of a message object it handed out.
struct IQclLegacyMessageService : IUnknown {
  virtual HRESULT GetLastError(LONG* error) = 0;
  // memoryFlag 0 is memory 1 (SIM), 1 is memory 2 (phone); index from 1; reserved is 0.
  virtual HRESULT GetMessage(LONG memoryFlag, LONG index, IQclLegacyMessage** message, LONG reserved) = 0;
  virtual HRESULT GetPhoneMemoryCount(LONG* count) = 0;  // memory 2
  virtual HRESULT GetSimMemoryCount(LONG* count) = 0;    // memory 1
  // SMS settings: the reply flags and the parameter sets by index from 1 (their count through
  // IQclLegacySmsSetCount of QclSmsSettings.h); GetAdapterError answers the same number as
  // GetLastError.
  virtual HRESULT GetReplySettings(LONG* confirmationRequest, LONG* replyPath) = 0;
  virtual HRESULT GetSmsSet(LONG index, BSTR* name, BYTE* protocolId, BYTE* dataCoding, BYTE* validity,
                            BSTR* serviceCenter) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
