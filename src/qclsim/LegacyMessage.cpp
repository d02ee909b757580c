/*
 * Converts a legacy message between JSON and a record, and gives out the record's fields through
 * COM getters. Loading checks the JSON and fills a fresh record, saving writes the same member
 * names back, and GetData and SetData tie the two to the message object. The getters open a CCall
 * on the shared number of LegacyMessageLastError and ask for no phone model, as they read just the
 * object's own record. Most run through Get; the time stamp and the byte getters, with more
 * outputs or an index, open their call themselves.
 */
#include "qclsim/LegacyMessage.h"

#include "qclsim/MessageTypes.h"
#include "qclsim/OperationTable.h"

#include <utility>

namespace tsl::qclsim {

namespace {

// GetLastError is listed with the message getters because that service method is defined at the
// end of this file.
const COperationTable kOperations{
    "LegacyMessage.GetValidityFormat",     "LegacyMessage.GetRelativeValidity",
    "LegacyMessage.GetDataCoding",         "LegacyMessage.GetOtherEndAddress",
    "LegacyMessage.GetProtocolId",         "LegacyMessage.GetScAddress",
    "LegacyMessage.GetScTimeStamp",        "LegacyMessage.GetStorageStatus",
    "LegacyMessage.GetKind",               "LegacyMessage.GetDataFormat",
    "LegacyMessage.GetText",               "LegacyMessage.GetUserDataByte",
    "LegacyMessage.GetUserDataHeaderByte", "LegacyMessage.GetMessageReference",
    "LegacyMessage.GetStatusReportRequest", "LegacyMessage.GetReplyPath",
    "LegacyMessage.GetCommandType",        "LegacyMessage.GetCommandMessageNumber",
    "LegacyMessage.GetReportQualifier",    "LegacyMessage.GetUserDataLength",
    "LegacyMessage.GetUserDataHeaderLength", "LegacyMessageService.GetLastError",
};

// Reads an optional array of bytes; a missing member gives an empty vector. [0, 255] loads as two
// bytes, while [0, 256] fails at its second item. The code counts on FailHere not returning, since
// the bad element would otherwise be pushed.
std::vector<BYTE> BytesOf(const CImageNode& node, std::string_view key) {
  std::vector<BYTE> bytes;
  if (!node.Has(key)) return bytes;
  const CImageNode list = node.Child(key);
  if (!list.Value().is_array()) list.FailHere("expected an array of bytes");
  for (std::size_t i = 0; i < list.Value().size(); ++i) {
    const Json& element = list.Value()[i];
    // The type test stands first so that get<long> is asked of integers alone.
    if (!element.is_number_integer() || element.get<long>() < 0 || element.get<long>() > 255)
      list.Item(i).FailHere("expected a byte (0 to 255)");
    bytes.push_back(static_cast<BYTE>(element.get<long>()));
  }
  return bytes;
}

// The lowest 32-bit value is built by subtraction because 2147483648 does not fit an int, so it
// cannot be had by negating an int literal. The two bounds keep the casts to LONG exact.
constexpr long kMinLong = -0x7FFFFFFF - 1;
constexpr long kMaxLong = 0x7FFFFFFF;

}  // namespace

// One static number for all message objects and the service, given by reference so that each CCall
// works on the same variable. An error left by a message can therefore still be read from the
// service after that message is released.
LONG& LegacyMessageLastError() {
  static LONG error = 0;
  return error;
}

// Builds a record from JSON in which each member may be missing. A new field needs its name in the
// list here, a line below and a member in SaveLegacyMessageRecord.
LegacyMessageRecord LoadLegacyMessageRecord(const CImageNode& node) {
  node.ExpectObject({"validityFormat", "relativeValidity", "dataCoding", "otherEndAddress", "protocolId",
                     "scAddress", "scTimeStamp", "storageStatus", "kind", "dataFormat", "text", "userData",
                     "userDataHeader", "messageReference", "statusReportRequest", "replyPath", "commandType",
                     "commandMessageNumber", "reportQualifier", "userDataLength", "userDataHeaderLength"});
  LegacyMessageRecord r;
  // A missing member counts as 0, so the record cannot tell it from a 0 that was written out.
  const auto number = [&](std::string_view key, long min, long max) {
    return static_cast<LONG>(node.OptionalInteger(key, min, max).value_or(0));
  };
  // The range given to number makes the cast lossless: 255 passes, 256 is outside it.
  const auto byte = [&](std::string_view key) { return static_cast<BYTE>(number(key, 0, 255)); };
  const auto text = [&](std::string_view key) {
    return node.Has(key) ? Utf8ToUtf16(node.String(key)) : std::u16string();
  };
  r.validityFormat = number("validityFormat", kMinLong, kMaxLong);
  r.relativeValidity = byte("relativeValidity");
  r.dataCoding = byte("dataCoding");
  r.otherEndAddress = text("otherEndAddress");
  r.protocolId = byte("protocolId");
  r.scAddress = text("scAddress");
  if (node.Has("scTimeStamp")) {
    const CImageNode parts = node.Child("scTimeStamp");
    // The time stamp is taken whole or not at all: a list of six numbers is refused, not filled
    // up. If the member is missing, the array stays as the record was constructed.
    if (!parts.Value().is_array() || parts.Value().size() != r.scTimeStamp.size())
      parts.FailHere("expected an array of seven numbers");
    for (std::size_t i = 0; i < r.scTimeStamp.size(); ++i) {
      if (!parts.Value()[i].is_number_integer()) parts.Item(i).FailHere("expected a number");
      // Just the integer type is checked, so a month of 13 is kept as given.
      r.scTimeStamp[i] = parts.Value()[i].get<LONG>();
    }
  }
  r.storageStatus = number("storageStatus", kMinLong, kMaxLong);
  r.kind = number("kind", kMinLong, kMaxLong);
  r.dataFormat = number("dataFormat", kMinLong, kMaxLong);
  r.text = text("text");
  r.userData = BytesOf(node, "userData");
  r.userDataHeader = BytesOf(node, "userDataHeader");
  r.messageReference = byte("messageReference");
  r.statusReportRequest = number("statusReportRequest", kMinLong, kMaxLong);
  r.replyPath = number("replyPath", kMinLong, kMaxLong);
  r.commandType = byte("commandType");
  r.commandMessageNumber = byte("commandMessageNumber");
  r.reportQualifier = number("reportQualifier", kMinLong, kMaxLong);
  // The told length may differ from the bytes held. With userData [1, 2, 3] a missing length
  // becomes 3, while a given 10 stays 10 and index 3 is still refused by ByteAt. The bytes must be
  // loaded before this line, as the fallback counts them; the header length below follows the same
  // rule.
  r.userDataLength = node.Has("userDataLength") ? number("userDataLength", kMinLong, kMaxLong)
                                                : static_cast<LONG>(r.userData.size());
  r.userDataHeaderLength = node.Has("userDataHeaderLength") ? number("userDataHeaderLength", kMinLong, kMaxLong)
                                                            : static_cast<LONG>(r.userDataHeader.size());
  return r;
}

// Writes each member the loader knows, empty ones and zeros too. The lengths are thus written out
// even when they were derived on loading, so whoever then edits userData in the saved text must
// change userDataLength as well.
Json SaveLegacyMessageRecord(const LegacyMessageRecord& r) {
  return Json{{"validityFormat", r.validityFormat},
              {"relativeValidity", r.relativeValidity},
              {"dataCoding", r.dataCoding},
              {"otherEndAddress", Utf16ToUtf8(r.otherEndAddress)},
              {"protocolId", r.protocolId},
              {"scAddress", Utf16ToUtf8(r.scAddress)},
              {"scTimeStamp", r.scTimeStamp},
              {"storageStatus", r.storageStatus},
              {"kind", r.kind},
              {"dataFormat", r.dataFormat},
              {"text", Utf16ToUtf8(r.text)},
              {"userData", r.userData},
              {"userDataHeader", r.userDataHeader},
              {"messageReference", r.messageReference},
              {"statusReportRequest", r.statusReportRequest},
              {"replyPath", r.replyPath},
              {"commandType", r.commandType},
              {"commandMessageNumber", r.commandMessageNumber},
              {"reportQualifier", r.reportQualifier},
              {"userDataLength", r.userDataLength},
              {"userDataHeaderLength", r.userDataHeaderLength}};
}

// The field comes as a callable and not as a value, which leaves it to Answer whether it is read
// at all. T is the type of the out pointer, so the same path serves LONG, BYTE and BSTR.
template <class T, class Make>
HRESULT CLegacyMessage::Get(const char* operation, T* out, Make make) {
  CCall call(operation, Needs::Nothing, LegacyMessageLastError());
  return Answer(call, out, make);
}

HRESULT CLegacyMessage::GetValidityFormat(LONG* value) {
  return Get("LegacyMessage.GetValidityFormat", value, [&] { return record_.validityFormat; });
}
HRESULT CLegacyMessage::GetRelativeValidity(BYTE* value) {
  return Get("LegacyMessage.GetRelativeValidity", value, [&] { return record_.relativeValidity; });
}
HRESULT CLegacyMessage::GetDataCoding(BYTE* value) {
  return Get("LegacyMessage.GetDataCoding", value, [&] { return record_.dataCoding; });
}
HRESULT CLegacyMessage::GetOtherEndAddress(BSTR* value) {
  // The record keeps a std::u16string; the BSTR is made from it when the lambda runs. GetScAddress
  // and GetText work the same way.
  return Get("LegacyMessage.GetOtherEndAddress", value, [&] { return BSTR(record_.otherEndAddress); });
}
HRESULT CLegacyMessage::GetProtocolId(BYTE* value) {
  return Get("LegacyMessage.GetProtocolId", value, [&] { return record_.protocolId; });
}
HRESULT CLegacyMessage::GetScAddress(BSTR* value) {
  return Get("LegacyMessage.GetScAddress", value, [&] { return BSTR(record_.scAddress); });
}

// Has seven outputs where Get takes one, so it enters the call and checks the pointers itself.
HRESULT CLegacyMessage::GetScTimeStamp(LONG* year, LONG* month, LONG* day, LONG* hour, LONG* minute, LONG* second,
                                       LONG* zone) {
  CCall call("LegacyMessage.GetScTimeStamp", Needs::Nothing, LegacyMessageLastError());
  if (call.Failed()) return call.Result();
  // The order must match the record's array: element 0 is the year, element 6 the zone. The copy
  // loop runs over the array's size, so this list must be at least as long.
  LONG* const outs[] = {year, month, day, hour, minute, second, zone};
  // All pointers are tested before the first write, so one null among them leaves the others'
  // targets untouched.
  for (LONG* out : outs)
    if (out == nullptr) return E_POINTER;
  for (std::size_t i = 0; i < record_.scTimeStamp.size(); ++i) *outs[i] = record_.scTimeStamp[i];
  return S_OK;
}

HRESULT CLegacyMessage::GetStorageStatus(LONG* value) {
  return Get("LegacyMessage.GetStorageStatus", value, [&] { return record_.storageStatus; });
}
HRESULT CLegacyMessage::GetKind(LONG* value) {
  return Get("LegacyMessage.GetKind", value, [&] { return record_.kind; });
}
HRESULT CLegacyMessage::GetDataFormat(LONG* value) {
  return Get("LegacyMessage.GetDataFormat", value, [&] { return record_.dataFormat; });
}
HRESULT CLegacyMessage::GetText(BSTR* value) {
  return Get("LegacyMessage.GetText", value, [&] { return BSTR(record_.text); });
}

// Shared by the two byte getters, which open the call under their own operation name and pass it
// in. The index starts at 0: with three bytes 0 to 2 are answered, and -1 or 3 is a bad argument.
// An empty vector refuses each index.
HRESULT CLegacyMessage::ByteAt(CCall& call, const std::vector<BYTE>& bytes, LONG index, BYTE* value) {
  if (call.Failed()) return call.Result();
  // Returned directly and not through call.Fail, unlike the bad index below.
  if (value == nullptr) return E_POINTER;
  // The phone has the bytes it has, whatever length it tells.
  if (index < 0 || static_cast<std::size_t>(index) >= bytes.size())
    return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  *value = bytes[static_cast<std::size_t>(index)];
  return S_OK;
}

HRESULT CLegacyMessage::GetUserDataByte(LONG index, BYTE* value) {
  CCall call("LegacyMessage.GetUserDataByte", Needs::Nothing, LegacyMessageLastError());
  return ByteAt(call, record_.userData, index, value);
}
HRESULT CLegacyMessage::GetUserDataHeaderByte(LONG index, BYTE* value) {
  CCall call("LegacyMessage.GetUserDataHeaderByte", Needs::Nothing, LegacyMessageLastError());
  return ByteAt(call, record_.userDataHeader, index, value);
}

HRESULT CLegacyMessage::GetMessageReference(BYTE* value) {
  return Get("LegacyMessage.GetMessageReference", value, [&] { return record_.messageReference; });
}
HRESULT CLegacyMessage::GetStatusReportRequest(LONG* value) {
  return Get("LegacyMessage.GetStatusReportRequest", value, [&] { return record_.statusReportRequest; });
}
HRESULT CLegacyMessage::GetReplyPath(LONG* value) {
  return Get("LegacyMessage.GetReplyPath", value, [&] { return record_.replyPath; });
}
HRESULT CLegacyMessage::GetCommandType(BYTE* value) {
  return Get("LegacyMessage.GetCommandType", value, [&] { return record_.commandType; });
}
HRESULT CLegacyMessage::GetCommandMessageNumber(BYTE* value) {
  return Get("LegacyMessage.GetCommandMessageNumber", value, [&] { return record_.commandMessageNumber; });
}
HRESULT CLegacyMessage::GetReportQualifier(LONG* value) {
  return Get("LegacyMessage.GetReportQualifier", value, [&] { return record_.reportQualifier; });
}
// Gives the told length, which may be more or less than the number of bytes GetUserDataByte can
// return.
HRESULT CLegacyMessage::GetUserDataLength(LONG* value) {
  return Get("LegacyMessage.GetUserDataLength", value, [&] { return record_.userDataLength; });
}
HRESULT CLegacyMessage::GetUserDataHeaderLength(LONG* value) {
  return Get("LegacyMessage.GetUserDataHeaderLength", value, [&] { return record_.userDataHeaderLength; });
}

// As a message object's raw view: no phone operation.
HRESULT CLegacyMessage::GetData(BSTR* json) {
  return SaveRecordText(json, [&] { return SaveLegacyMessageRecord(record_); });
}

HRESULT CLegacyMessage::SetData(const BSTR& json) {
  // The loader is not given the present record and starts from a fresh one, so a member left out
  // of the text yields its default and not the former value.
  return LoadRecordText(json, record_, &LoadLegacyMessageRecord);
}

HRESULT CLegacyMessageService::GetLastError(LONG* error) {
  CCall call("LegacyMessageService.GetLastError", Needs::Nothing, LegacyMessageLastError());
  // The number is read inside the lambda, after the call has been entered and while it still
  // lives, and not before it.
  return Answer(call, error, [&] { return LegacyMessageLastError(); });
}

}  // namespace tsl::qclsim
