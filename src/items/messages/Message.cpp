#include "items/messages/Message.h"

#include <vector>

#include "taskapi/TaskContext.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "items/messages/MessageTypeTable.h"
#include "platform/exceptions.h"
#include "platform/oledate.h"
#include "qcl/QclMessage.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_MESSAGE_FOLDER_ID, "sms_message_folderid", VT_I4, 1, 1),
    VALUE_ROW(PIT_MESSAGE_MEMORY, "sms_message_memory", VT_I4, 1, 1),
    VALUE_ROW(PIT_MESSAGE_TYPE, "sms_message_type", VT_I4, 1, 1),
    VALUE_ROW(PIT_MESSAGE_STATUS, "sms_status", VT_I4, 1, 1),
    VALUE_ROW(PIT_MESSAGE_MESSAGE, "sms_message", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_MESSAGE_TITLE, "PIT_MESSAGE_TITLE", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_MESSAGE_DATAFORMAT, "PIT_MESSAGE_DATAFORMAT", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_DATACODING, "PIT_MESSAGE_DATACODING", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_PROTOCOLID, "PIT_MESSAGE_PROTOCOLID", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_SCADDRESS, "PIT_MESSAGE_SCADDRESS", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_MESSAGE_SCTIMESTAMP, "PIT_MESSAGE_SCTIMESTAMP", VT_DATE, 0, 1),
    VALUE_ROW(PIT_MESSAGE_TIMEZONE, "PIT_MESSAGE_TIMEZONE", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_MESSAGE_REPLYPATH, "PIT_MESSAGE_REPLYPATH", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_VALIDITYFORMAT, "PIT_MESSAGE_VALIDITYFORMAT", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_VALIDITYRELATIVE, "PIT_MESSAGE_VALIDITYRELATIVE", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_OTHERENDADDRESS, "PIT_MESSAGE_OTHERENDADDRESS", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_MESSAGE_STORAGESTATUS, "PIT_MESSAGE_STORAGESTATUS", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_USERDATA, "PIT_MESSAGE_USERDATA", VT_ARRAY | VT_UI1, 0, 1),
    VALUE_ROW(PIT_MESSAGE_USERDATAHEADER, "PIT_MESSAGE_USERDATA", VT_ARRAY | VT_UI1, 0, 1),
    VALUE_ROW(PIT_MESSAGE_MSGREFERENCE, "PIT_MESSAGE_MSGREFERENCE", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_STATUSREPORTREQ, "PIT_MESSAGE_STATUSREPORTREQ", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_CMDTYPE, "PIT_MESSAGE_CMDTYPE", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_CMDMSGNUMBER, "PIT_MESSAGE_CMDMSGNUMBER", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_REPORTQUALIFER, "PIT_MESSAGE_REPORTQUALIFER", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_USERDATALEN, "PIT_MESSAGE_USERDATALEN", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_USERDATAHEADERLEN, "PIT_MESSAGE_USERDATAHEADERLEN", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_TEMPLATENUMBER, "PIT_MESSAGE_TEMPLATENUMBER", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_PARAMETERINDICATORS, "PIT_MESSAGE_PARAMETERINDICATORS", VT_ARRAY | VT_UI1, 0, 1),
    VALUE_ROW(PIT_MESSAGE_SMSSTATUS, "PIT_MESSAGE_SMSSTATUS", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_DISCHARGETIME, "PIT_MESSAGE_DISCHARGETIME", VT_DATE, 0, 1),
    VALUE_ROW(PIT_MESSAGE_MORESMSTOSEND, "PIT_MESSAGE_MORESMSTOSEND", VT_BOOL, 0, 1),
    VALUE_ROW(PIT_MESSAGE_BITMAPDATA, "PIT_MESSAGE_BITMAPDATA", VT_ARRAY | VT_UI1, 0, 1),
    VALUE_ROW(PIT_MESSAGE_BITMAPHEIGHT, "PIT_MESSAGE_BITMAPHEIGHT", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_BITMAPWIDTH, "PIT_MESSAGE_BITMAPWIDTH", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_BITMAPDEPTH, "PIT_MESSAGE_BITMAPDEPTH", VT_I4, 0, 1),
    // Picture messages carry one more value after their bitmap; kept so that it goes back.
    VALUE_ROW(PIT_MESSAGE_BITMAPEXTRA, "PIT_MESSAGE_BITMAPEXTRA", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_PRIVACY, "PIT_MESSAGE_PRIVACY", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_URGENCY, "PIT_MESSAGE_URGENCY", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_UPDATESTATUS, "PIT_MESSAGE_UPDATESTATUS", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_ACKREQUEST, "PIT_MESSAGE_ACKREQUEST", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_VALIDITY, "PIT_MESSAGE_VALIDITY", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_DISPINDICATOR, "PIT_MESSAGE_DISPINDICATOR", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_PITCHINDICATOR, "PIT_MESSAGE_PITCHINDICATOR", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_CADENCE, "PIT_MESSAGE_CADENCE", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_DURATATION, "PIT_MESSAGE_DURATATION", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_ACKTIME, "PIT_MESSAGE_ACKTIME", VT_DATE, 0, 1),
    VALUE_ROW(PIT_MESSAGE_ORIGINATORADDRESS, "PIT_MESSAGE_ORIGINATORADDRESS", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_MESSAGE_DESTINATIONADDRESS, "PIT_MESSAGE_DESTINATIONADDRESS", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_MESSAGE_USERRESPONSECODE, "PIT_MESSAGE_USERRESPONSECODE", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_DT_ZONE, "message_delivery_time_timezone", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_DT_DAYLIGHT_SAVING, "message_delivery_time_daylight_saving", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_DT_MINUTES, "message_delivery_time_minutes", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_DT_SECONDS, "message_delivery_time_seconds", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_VPT_ZONE, "message_validity_period_time_timezone", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_VPT_DAYLIGHT_SAVING, "message_validity_period_time_daylight_saving", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_VPT_MINUTES, "message_validity_period_time_minutes", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_VPT_SECONDS, "message_validity_period_time_seconds", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_MCT_ZONE, "message_mc_time_timezone", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_MCT_DAYLIGHT_SAVING, "message_mc_time_daylight_saving", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_MCT_MINUTES, "message_mc_time_minutes", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_MCT_SECONDS, "message_mc_time_seconds", VT_I4, 0, 1),
    VALUE_ROW(PIT_MESSAGE_CALLBACK_NUMBER, "message_callback_number", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_MESSAGE_CALLBACK_NAME, "message_callback_name", VT_BSTR, 0, 1),
    kEndOfMap,
};

using tsl::com::ComPtr;

// The numbers of a legacy message, in the order they are read, each with its PIT.
struct LegacyNumber {
  int pit;
  HRESULT (*get)(IQclLegacyMessage& message, LONG& value);
};

// Wraps one getter in a plain function with the signature of LegacyNumber::get. The getter is a
// template argument rather than a parameter, so each table line gets a function of its own and
// needs no stored member pointer.
template <class T, HRESULT (IQclLegacyMessage::*Getter)(T*)>
HRESULT LegacyGet(IQclLegacyMessage& message, LONG& value) {
  T raw{};
  const HRESULT hr = (message.*Getter)(&raw);
  value = static_cast<LONG>(raw);  // 8-bit values are unsigned
  return hr;
}

constexpr LegacyNumber kLegacyNumbers[] = {
    {PIT_MESSAGE_VALIDITYFORMAT, &LegacyGet<LONG, &IQclLegacyMessage::GetValidityFormat>},
    {PIT_MESSAGE_VALIDITYRELATIVE, &LegacyGet<BYTE, &IQclLegacyMessage::GetRelativeValidity>},
    {PIT_MESSAGE_DATACODING, &LegacyGet<BYTE, &IQclLegacyMessage::GetDataCoding>},
    {PIT_MESSAGE_PROTOCOLID, &LegacyGet<BYTE, &IQclLegacyMessage::GetProtocolId>},
    {PIT_MESSAGE_STORAGESTATUS, &LegacyGet<LONG, &IQclLegacyMessage::GetStorageStatus>},
    {PIT_MESSAGE_DATAFORMAT, &LegacyGet<LONG, &IQclLegacyMessage::GetDataFormat>},
    {PIT_MESSAGE_MSGREFERENCE, &LegacyGet<BYTE, &IQclLegacyMessage::GetMessageReference>},
    {PIT_MESSAGE_STATUSREPORTREQ, &LegacyGet<LONG, &IQclLegacyMessage::GetStatusReportRequest>},
    {PIT_MESSAGE_REPLYPATH, &LegacyGet<LONG, &IQclLegacyMessage::GetReplyPath>},
    {PIT_MESSAGE_CMDTYPE, &LegacyGet<BYTE, &IQclLegacyMessage::GetCommandType>},
    {PIT_MESSAGE_CMDMSGNUMBER, &LegacyGet<BYTE, &IQclLegacyMessage::GetCommandMessageNumber>},
    {PIT_MESSAGE_REPORTQUALIFER, &LegacyGet<LONG, &IQclLegacyMessage::GetReportQualifier>},
    {PIT_MESSAGE_USERDATALEN, &LegacyGet<LONG, &IQclLegacyMessage::GetUserDataLength>},
    {PIT_MESSAGE_USERDATAHEADERLEN, &LegacyGet<LONG, &IQclLegacyMessage::GetUserDataHeaderLength>},
};

// A byte array longer than this cannot be a message's: its length is a failed read.
constexpr LONG kMaxLegacyBytes = 65535;

// Gives the service's own number for the last failure, which the callers pass to
// ReportAdapterError. The result of GetLastError is not looked at: if it fails without writing, -1
// is what gets reported.
LONG LastErrorOf(IQclLegacyMessageService& service) {
  LONG error = -1;
  service.GetLastError(&error);
  return error;
}

}  // namespace

IMPLEMENT_PHONE_ITEM(CMessage, CObjectPhoneItem, kRows)

void CMessage::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

// The cast is unchecked, so this must only be used with PITs whose child is a CPropertyPhoneItem,
// as the four fixed ones are.
int CMessage::GetFixed(int pit) const {
  const auto* child = static_cast<const CPropertyPhoneItem*>(FindChild(pit));
  return child ? child->GetLong() : 0;
}

// Overwrites the value of a child that exists and creates none. A second call therefore replaces
// the first, unlike SetTitle, where the first value stays.
void CMessage::SetFixed(int pit, int value) {
  if (auto* child = static_cast<CPropertyPhoneItem*>(FindChild(pit))) SetRead(*child, value);
}

BSTR CMessage::GetTitle() const {
  const auto* child = static_cast<const CPropertyPhoneItem*>(FindChild(PIT_MESSAGE_TITLE));
  return child ? child->GetString() : BSTR(u"");
}

void CMessage::SetTitle(const BSTR& title) {
  if (CPropertyPhoneItem* child = AddChildAs<CPropertyPhoneItem>(PIT_MESSAGE_TITLE)) SetRead(*child, title);
}

// Maps between the two families of types by the network of the phone. A GSM submit on a TDMA phone
// gives the TDMA submit, while -1 marks a type without a counterpart. The default branches pass
// the type through, which covers types the network uses itself; a number the type table does not
// know passes too and is turned away by WriteToQclMessage, which finds no row for it.
int CMessage::TypeForPhone(CTaskContext& ctx) {
  const int type = GetMessageType();
  const bool gsm = ctx.IsGsmPhone();
  const bool tdma = ctx.IsTdmaPhone();
  // A phone that reports both networks gets the type as it is; this must come first, or the GSM
  // branch would convert its TDMA types.
  if (gsm && tdma) return type;
  if (gsm) {
    switch (type) {
      case QCL_MSG_TDMA_DELIVER: return QCL_MSG_GSM_DELIVER;
      case QCL_MSG_TDMA_SUBMIT: return QCL_MSG_GSM_SUBMIT;
      case QCL_MSG_TDMA_DELIVERY_ACK: return QCL_MSG_GSM_STATUS_REPORT;
      case QCL_MSG_TDMA_USER_ACK: return -1;
      // This makes a second way into GSM submit beside TDMA submit, so the mapping cannot be
      // reversed: the other branch turns a GSM submit into a TDMA submit.
      case QCL_MSG_TDMA_STATUS_MESSAGE: return QCL_MSG_GSM_SUBMIT;
      default: return type;
    }
  }
  if (tdma) {
    switch (type) {
      case QCL_MSG_GSM_DELIVER: return QCL_MSG_TDMA_DELIVER;
      case QCL_MSG_GSM_STATUS_REPORT: return QCL_MSG_TDMA_DELIVERY_ACK;
      case QCL_MSG_GSM_SUBMIT: return QCL_MSG_TDMA_SUBMIT;
      case QCL_MSG_GSM_COMMAND: return -1;
      case QCL_MSG_GSM_PICTURE: return -1;
      default: return type;
    }
  }
  return -1;
}

// The type must be read first, because it selects the table row that tells what the detail object
// holds. Each failure up to that object ends the read, and what was set before stays: when the
// status fails, the record already has its new type.
void CMessage::ReadFromQclMessage(CTaskContext& ctx, IUnknown* object) {
  const ComPtr<IQclMessage> message = QueryQclInterface<IQclMessage>(object);
  const int own = GetPit();
  LONG type = 0;
  if (const HRESULT hr = message->GetType(&type); FAILED(hr)) return ctx.ReportFailure(hr, own);
  SetMessageType(type);
  LONG status = 0;
  if (const HRESULT hr = message->GetStatus(&status); FAILED(hr)) return ctx.ReportFailure(hr, own);
  SetMessageStatus(status);
  ComPtr<IUnknown> detail;
  if (const HRESULT hr = message->GetDetail(&detail); FAILED(hr)) return ctx.ReportFailure(hr, own);
  const MessageTypeRow* row = FindMessageTypeRow(type);
  // A type without a row is not reported; the record then holds type and status but no detail
  // values.
  if (!row) return;
  // The object comes as a bare IUnknown; the row asks it for the interface of this type and
  // returns it as the common base, so one loop serves every type.
  const ComPtr<IQclMessageDetail> values = row->queryDetail(detail.Get());
  ReadDetailValues(ctx, *row, *values);
}

// Walks the table row, not the record, so the calls reach the phone in the order the table lists.
// One failed value is reported under its own PIT and the rest are still read.
void CMessage::ReadDetailValues(CTaskContext& ctx, const MessageTypeRow& type, IQclMessageDetail& detail) {
  for (const MessageValue& value : type.values) {
    // Calls the getter; on success the value goes into a new child. A value the message holds
    // already (the status of types 36 and 37) is not added twice.
    const auto read = [&]<class T>(HRESULT (IQclMessageDetail::*getter)(LONG, T*), auto store) {
      // T follows from the getter passed in, so one lambda serves text, numbers, dates and byte
      // arrays; only the store step differs.
      T got{};
      const HRESULT hr = (detail.*getter)(value.slot, &got);
      if (SUCCEEDED(hr))
        if (CPropertyPhoneItem* child = AddChildAs<CPropertyPhoneItem>(value.pit)) store(*child, got);
      return hr;
    };
    // Integers of every width are kept as 32 bits: bytes zero-extended, 16-bit values sign-extended.
    const auto number = [](CPropertyPhoneItem& c, auto n) { SetRead(c, static_cast<LONG>(n)); };
    HRESULT hr = S_OK;
    switch (value.width) {
      case QclValueWidth::Text:
        hr = read(&IQclMessageDetail::GetText, [](CPropertyPhoneItem& c, BSTR& t) { SetRead(c, t); });
        break;
      case QclValueWidth::Byte: hr = read(&IQclMessageDetail::GetByte, number); break;
      case QclValueWidth::Short: hr = read(&IQclMessageDetail::GetShort, number); break;
      case QclValueWidth::Long: hr = read(&IQclMessageDetail::GetLong, number); break;
      case QclValueWidth::Date:
        hr = read(&IQclMessageDetail::GetDate, [](CPropertyPhoneItem& c, DATE d) { SetRead(c, d); });
        break;
      case QclValueWidth::Bytes:
        hr = read(&IQclMessageDetail::GetBytes,
                  [](CPropertyPhoneItem& c, VARIANT& v) { c.SetVariant(std::move(v), ITEM_READ, S_OK, -1); });
        break;
    }
    if (FAILED(hr)) ctx.ReportFailure(hr, value.pit);
  }
}

// Fails as a whole only up to the detail object. From there on a value that cannot be written is
// reported and the message still counts as ready to store, so true does not mean that each value
// went in. A failed interface query throws instead of giving false.
bool CMessage::WriteToQclMessage(CTaskContext& ctx, IUnknown* object) {
  const ComPtr<IQclMessage> message = QueryQclInterface<IQclMessage>(object);
  const int own = GetPit();
  // Only the phone's object gets the mapped type; the record keeps its own.
  const int type = TypeForPhone(ctx);
  const MessageTypeRow* row = FindMessageTypeRow(type);
  // A type this phone cannot take would reach it as an empty message: it is not stored at all.
  if (!row) {
    ctx.ReportComError(_com_error(E_FAIL), own);
    return false;
  }
  HRESULT hr = message->PutType(type);
  // Each step runs only if the one before succeeded, so hr holds the first failure and one report
  // is enough.
  if (SUCCEEDED(hr)) hr = message->PutStatus(GetMessageStatus());
  ComPtr<IUnknown> detail;
  if (SUCCEEDED(hr)) hr = message->GetDetail(&detail);
  if (FAILED(hr)) {
    ctx.ReportFailure(hr, own);
    return false;
  }
  const ComPtr<IQclMessageDetail> values = row->queryDetail(detail.Get());
  WriteDetailValues(ctx, *row, *values);
  return true;
}

// Walks the children and looks each one up by PIT in the row of the type being written, which is
// how a converted message finds its new slots. A TDMA submit read with its message reference in
// slot 37 writes it to slot 19 as a GSM submit; its privacy value has no place there and is left
// out.
void CMessage::WriteDetailValues(CTaskContext& ctx, const MessageTypeRow& type, IQclMessageDetail& detail) {
  const int own = GetPit();
  for (std::size_t i = 0; i < GetChildCount(); ++i) {
    CPhoneItem* child = GetChild(i);
    const MessageValue* value = type.Find(child->GetPit());
    if (!value || !child->IsKindOf(RUNTIME_CLASS(CPropertyPhoneItem))) continue;
    const auto& item = static_cast<const CPropertyPhoneItem&>(*child);
    // A value that cannot be converted to its width is reported, and the next one goes on.
    Guarded(ctx, own, [&] {
      HRESULT hr = S_OK;
      switch (value->width) {
        case QclValueWidth::Text: hr = detail.PutText(value->slot, item.GetString()); break;
        // The casts undo the widening done on reading: 255 goes out as the byte 0xFF, and on the
        // next line -1 as the 16-bit 0xFFFF.
        case QclValueWidth::Byte: hr = detail.PutByte(value->slot, static_cast<BYTE>(item.GetLong())); break;
        case QclValueWidth::Short: hr = detail.PutShort(value->slot, static_cast<SHORT>(item.GetLong())); break;
        case QclValueWidth::Long: hr = detail.PutLong(value->slot, item.GetLong()); break;
        case QclValueWidth::Date: hr = detail.PutDate(value->slot, item.GetDouble()); break;
        case QclValueWidth::Bytes: hr = detail.PutBytes(value->slot, item.GetVariant()); break;
      }
      if (FAILED(hr)) ctx.ReportFailure(hr, own);
    });
  }
}

// No failed getter ends the read: each part is tried whatever happened to the one before, and a
// failed part just leaves its values unset. The type the record had before survives only if the
// kind is unreadable or outside 0 to 5.
void CMessage::FillFromLegacyMessage(CTaskContext& ctx, IQclLegacyMessage& message, IQclLegacyMessageService& service) {
  const int own = GetPit();
  const auto readText = [&](HRESULT (IQclLegacyMessage::*getter)(BSTR*), int pit) {
    BSTR text;
    if (const HRESULT hr = (message.*getter)(&text); FAILED(hr))
      ctx.ReportFailure(hr, pit);
    else if (CPropertyPhoneItem* child = AddChildAs<CPropertyPhoneItem>(pit))
      SetRead(*child, text);
  };
  readText(&IQclLegacyMessage::GetText, PIT_MESSAGE_MESSAGE);
  readText(&IQclLegacyMessage::GetScAddress, PIT_MESSAGE_SCADDRESS);

  // The kind tells the type and which end the other-end address is. When it cannot be read the
  // type stays as it is and the read goes on.
  LONG kind = 0;
  if (FAILED(message.GetKind(&kind))) {
    ctx.ReportAdapterError(LastErrorOf(service), own);
  } else if (kind == 0) {
    SetMessageType(QCL_MSG_GSM_DELIVER);
    readText(&IQclLegacyMessage::GetOtherEndAddress, PIT_MESSAGE_ORIGINATORADDRESS);
  } else if (kind >= 1 && kind <= 3) {
    // Kinds 1 to 3 are type numbers already, so kind 2 is stored as type 2.
    SetMessageType(kind);
    readText(&IQclLegacyMessage::GetOtherEndAddress, PIT_MESSAGE_DESTINATIONADDRESS);
  } else if (kind == 4 || kind == 5) {
    SetMessageType(QCL_MSG_GSM_DELIVER);
  }

  for (const LegacyNumber& number : kLegacyNumbers) {
    LONG value = 0;
    if (const HRESULT hr = number.get(message, value); FAILED(hr))
      ctx.ReportFailure(hr, number.pit);
    else if (CPropertyPhoneItem* child = AddChildAs<CPropertyPhoneItem>(number.pit))
      SetRead(*child, value);
  }
  ReadLegacyBytes(ctx, message, service, false);
  ReadLegacyBytes(ctx, message, service, true);
  ReadLegacyTimeStamp(ctx, message, service);
}

// The flag picks getters and PITs together, so data and header follow the same steps: length,
// range check, bytes, child. The bytes go to a vector first and the SAFEARRAY is built only when
// all of them have arrived.
void CMessage::ReadLegacyBytes(CTaskContext& ctx, IQclLegacyMessage& message, IQclLegacyMessageService& service,
                               bool header) {
  const int lengthPit = header ? PIT_MESSAGE_USERDATAHEADERLEN : PIT_MESSAGE_USERDATALEN;
  const int dataPit = header ? PIT_MESSAGE_USERDATAHEADER : PIT_MESSAGE_USERDATA;
  LONG length = 0;
  if (FAILED(header ? message.GetUserDataHeaderLength(&length) : message.GetUserDataLength(&length))) {
    ctx.ReportAdapterError(LastErrorOf(service), GetPit());
    return;
  }
  // When the number list has added this length already, no second child is made and the first
  // value stays.
  if (CPropertyPhoneItem* child = AddChildAs<CPropertyPhoneItem>(lengthPit)) SetRead(*child, length);
  if (length == 0) return;
  // The length comes from the phone: one that no message can have is a failed read, not an
  // allocation of its size.
  if (length < 0 || length > kMaxLegacyBytes) {
    // A length of 65535 still passes and 65536 ends here, reported under the array's PIT while the
    // length child is kept.
    ctx.ReportComError(_com_error(E_INVALIDARG), dataPit);
    return;
  }
  std::vector<BYTE> bytes(static_cast<std::size_t>(length));
  for (LONG i = 0; i < length; ++i) {
    BYTE& b = bytes[static_cast<std::size_t>(i)];
    // A byte that cannot be read drops the whole array.
    if (FAILED(header ? message.GetUserDataHeaderByte(i, &b) : message.GetUserDataByte(i, &b))) return;
  }
  std::unique_ptr<SAFEARRAY> array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(length));
  if (!array) AfxThrowMemoryException();
  void* data = nullptr;
  // Locks the array for direct access until SafeArrayUnaccessData; copying bytes cannot throw, so
  // nothing can leave between the two calls.
  if (FAILED(SafeArrayAccessData(array.get(), &data))) _com_issue_error(E_UNEXPECTED);
  std::copy(bytes.begin(), bytes.end(), static_cast<BYTE*>(data));
  SafeArrayUnaccessData(array.get());
  if (CPropertyPhoneItem* child = AddChildAs<CPropertyPhoneItem>(dataPit)) SetRead(*child, array.get(), VT_ARRAY | VT_UI1);
}

// Widens the year before building the date: 5 becomes 2005, 79 becomes 2079 and 80 becomes 1980,
// while negative years and those from 100 up pass unchanged. A failed getter leaves the record
// without a time stamp child, whereas parts that make no date still give one.
void CMessage::ReadLegacyTimeStamp(CTaskContext& ctx, IQclLegacyMessage& message, IQclLegacyMessageService& service) {
  LONG year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, unused = 0;
  if (FAILED(message.GetScTimeStamp(&year, &month, &day, &hour, &minute, &second, &unused))) {
    ctx.ReportAdapterError(LastErrorOf(service), GetPit());
    return;
  }
  // Two-digit years: 80 to 99 are the last century's, so 99 is 1999, not 2099. The phones that
  // stamp two digits kept the years 1980 to 2079, and no message of theirs is from after 2079.
  if (year >= 0 && year < 80) year += 2000;
  else if (year >= 80 && year < 100) year += 1900;
  // Parts that make no date (a message without a time stamp has zeros) give day 0.
  const COleDateTime stamp(year, month, day, hour, minute, second);
  if (CPropertyPhoneItem* child = AddChildAs<CPropertyPhoneItem>(PIT_MESSAGE_SCTIMESTAMP)) SetRead(*child, stamp.m_dt);
}
