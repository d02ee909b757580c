#include "qclsim/MessageTypes.h"

#include <algorithm>
#include <array>

#include "qcl/QclMessage.h"
#include "qclsim/PhoneSections.h"

namespace tsl::qclsim {

namespace {

using W = SlotWidth;

// Slot numbers in these tables are odd because the even number after each one is the setter's.
// Slot 3 pairs with setter 4, so an image key "4" is refused for every type.
constexpr MessageSlot kGsmDeliver[] = {{3, W::Text}, {5, W::Text}, {7, W::Text}, {9, W::Byte},
                                       {11, W::Byte}, {13, W::Bytes}, {15, W::Bytes}, {17, W::Date}};
constexpr MessageSlot kGsmStatusReport[] = {{3, W::Text}, {5, W::Text}, {7, W::Bytes}, {9, W::Byte},
                                            {11, W::Date}, {13, W::Date}, {15, W::Byte}};
constexpr MessageSlot kGsmSubmit[] = {{3, W::Text},   {5, W::Text},   {7, W::Text},  {9, W::Byte}, {11, W::Byte},
                                      {13, W::Bytes}, {15, W::Bytes}, {17, W::Byte}, {19, W::Byte}};
constexpr MessageSlot kGsmCommand[] = {{3, W::Text}, {5, W::Text}, {7, W::Text},
                                       {9, W::Byte}, {11, W::Byte}, {13, W::Byte}};
constexpr MessageSlot kGsmPicture[] = {{3, W::Text},  {5, W::Text},  {7, W::Text},  {9, W::Byte},
                                       {11, W::Byte}, {13, W::Date}, {15, W::Short}, {17, W::Byte},
                                       {19, W::Byte}, {21, W::Byte}, {23, W::Bytes}, {25, W::Byte}};
constexpr MessageSlot kTdmaDeliver[] = {{3, W::Long},  {5, W::Long},  {7, W::Long},  {9, W::Byte},  {11, W::Long},
                                        {13, W::Long}, {15, W::Text}, {17, W::Text}, {19, W::Long}, {21, W::Long},
                                        {23, W::Long}, {25, W::Byte}, {27, W::Long}, {29, W::Long}, {31, W::Short},
                                        {33, W::Long}, {35, W::Byte}};
constexpr MessageSlot kTdmaSubmit[] = {{3, W::Long},  {5, W::Long},  {7, W::Long},   {9, W::Byte},  {11, W::Text},
                                       {13, W::Text}, {15, W::Text}, {17, W::Text},  {19, W::Text}, {21, W::Long},
                                       {23, W::Long}, {25, W::Short}, {27, W::Long}, {29, W::Long}, {31, W::Long},
                                       {33, W::Short}, {35, W::Long}, {37, W::Byte}};
constexpr MessageSlot kTdmaDeliveryAck[] = {{3, W::Text}, {5, W::Text}, {7, W::Text}, {9, W::Byte}};
constexpr MessageSlot kTdmaUserAck[] = {{3, W::Text}, {5, W::Text}, {7, W::Text}, {9, W::Byte}, {11, W::Byte}};
constexpr MessageSlot kTdmaStatusMessage[] = {
    {3, W::Long},  {5, W::Long},  {7, W::Long},  {9, W::Byte},  {11, W::Long},  {13, W::Long},
    {15, W::Text}, {17, W::Text}, {19, W::Long}, {21, W::Byte}, {23, W::Text},  {25, W::Text},
    {27, W::Long}, {29, W::Long}, {31, W::Short}, {33, W::Long}, {35, W::Byte}};
constexpr MessageSlot kTdmaPicture[] = {
    {3, W::Long},  {5, W::Long},  {7, W::Long},  {9, W::Byte},  {11, W::Long},  {13, W::Long},  {15, W::Text},
    {17, W::Text}, {19, W::Long}, {21, W::Byte}, {23, W::Text}, {25, W::Text},  {27, W::Long},  {29, W::Long},
    {31, W::Short}, {33, W::Long}, {35, W::Short}, {37, W::Byte}, {39, W::Byte}, {41, W::Byte}, {43, W::Bytes},
    {45, W::Byte}, {47, W::Byte}};

// Each row's span refers to one of the arrays above, which live as long as the program, so the
// pointers returned by FindMessageType and Find stay valid. The count 11 has to change together
// with the rows.
const std::array<MessageTypeInfo, 11> kTypes = {{
    {QCL_MSG_GSM_DELIVER, IID_IQclGsmDeliver, kGsmDeliver},
    {QCL_MSG_GSM_STATUS_REPORT, IID_IQclGsmStatusReport, kGsmStatusReport},
    {QCL_MSG_GSM_SUBMIT, IID_IQclGsmSubmit, kGsmSubmit},
    {QCL_MSG_GSM_COMMAND, IID_IQclGsmCommand, kGsmCommand},
    {QCL_MSG_GSM_PICTURE, IID_IQclGsmPicture, kGsmPicture},
    {QCL_MSG_TDMA_DELIVER, IID_IQclTdmaDeliver, kTdmaDeliver},
    {QCL_MSG_TDMA_SUBMIT, IID_IQclTdmaSubmit, kTdmaSubmit},
    {QCL_MSG_TDMA_DELIVERY_ACK, IID_IQclTdmaDeliveryAck, kTdmaDeliveryAck},
    {QCL_MSG_TDMA_USER_ACK, IID_IQclTdmaUserAck, kTdmaUserAck},
    {QCL_MSG_TDMA_STATUS_MESSAGE, IID_IQclTdmaStatusMessage, kTdmaStatusMessage},
    {QCL_MSG_TDMA_PICTURE, IID_IQclTdmaPicture, kTdmaPicture},
}};

std::string DateText(DATE date) {
  const std::string text = FormatImageTime(date);
  return text.empty() ? "1899-12-30T00:00:00" : text;
}

DATE DateOf(const CImageNode& node, const std::string& key) {
  const std::optional<DATE> date = ParseImageTime(node.String(key));
  if (!date) node.Fail(key, "expected a date \"YYYY-MM-DDTHH:MM:SS\"");
  return *date;
}

}  // namespace

const MessageSlot* MessageTypeInfo::Find(LONG slot) const {
  const auto it = std::ranges::find(slots, slot, &MessageSlot::slot);
  return it == slots.end() ? nullptr : &*it;
}

const MessageTypeInfo* FindMessageType(LONG type) {
  const auto it = std::ranges::find(kTypes, type, &MessageTypeInfo::type);
  return it == kTypes.end() ? nullptr : &*it;
}

// The type tag has to match exactly and nothing is converted: a VT_I2 holding 5 does not fit a
// Long slot. A byte value without an array is refused too, so "no bytes" has to be an array of
// zero elements.
bool FitsWidth(const VARIANT& value, SlotWidth width) {
  switch (width) {
    case SlotWidth::Text: return value.vt == VT_BSTR;
    case SlotWidth::Byte: return value.vt == VT_UI1;
    case SlotWidth::Short: return value.vt == VT_I2;
    case SlotWidth::Long: return value.vt == VT_I4;
    case SlotWidth::Date: return value.vt == VT_DATE;
    case SlotWidth::Bytes: return value.vt == (VT_ARRAY | VT_UI1) && value.parray != nullptr;
  }
  return false;
}

// Each result carries the type FitsWidth asks for at the same width, which is why Bytes gets a
// zero-length array and not a null one.
VARIANT EmptyValue(SlotWidth width) {
  switch (width) {
    case SlotWidth::Text: return VARIANT(BSTR(u""));
    case SlotWidth::Byte: return VARIANT(BYTE{0});
    case SlotWidth::Short: return VARIANT(SHORT{0});
    case SlotWidth::Long: return VARIANT(LONG{0});
    case SlotWidth::Date: return VARIANT::FromDate(0);
    case SlotWidth::Bytes: return VARIANT(SafeArrayCreateVector(VT_UI1, 0, 0));
  }
  return VARIANT();
}

// The record is built locally and an error leaves by exception, so a caller never receives a
// half-filled one. A type number outside the table is accepted as long as no values come with it;
// the first key under "values" then fails.
MessageRecord LoadMessageRecord(const CImageNode& node) {
  node.ExpectObject({"type", "status", "values"});
  MessageRecord record;
  // The lower bound is written as a subtraction because 0x80000000 does not fit a 32-bit int and
  // would become unsigned, making its negation positive.
  record.type = node.Integer("type", -0x7FFFFFFF - 1, 0x7FFFFFFF);
  record.status = node.Has("status") ? node.Integer("status", -0x7FFFFFFF - 1, 0x7FFFFFFF) : 0;
  if (!node.Has("values")) return record;
  const CImageNode values = node.Child("values");
  if (!values.Value().is_object()) values.FailHere("expected an object");
  const MessageTypeInfo* info = FindMessageType(record.type);
  for (const auto& [key, json] : values.Value().items()) {
    char* end = nullptr;
    const long slot = std::strtol(key.c_str(), &end, 10);
    // The whole key must be a number: for "3x" the parse stops at the "x" and the key is refused.
    // An empty key needs its own test, since it also leaves end at the terminator. The code below
    // dereferences found, so it relies on Fail not returning.
    const MessageSlot* found = info != nullptr && *end == '\0' && !key.empty() ? info->Find(slot) : nullptr;
    if (found == nullptr) values.Fail(key, "not a slot of this message type");
    VARIANT value;
    switch (found->width) {
      case SlotWidth::Text: value = VARIANT(BSTR(Utf8ToUtf16(values.String(key)))); break;
      // The range is checked before the cast, so 256 is refused here and does not wrap to 0.
      case SlotWidth::Byte: value = VARIANT(static_cast<BYTE>(values.Integer(key, 0, 255))); break;
      case SlotWidth::Short: value = VARIANT(static_cast<SHORT>(values.Integer(key, -32768, 32767))); break;
      case SlotWidth::Long:
        value = VARIANT(static_cast<LONG>(values.Integer(key, -0x7FFFFFFF - 1, 0x7FFFFFFF)));
        break;
      case SlotWidth::Date: value = VARIANT::FromDate(DateOf(values, key)); break;
      case SlotWidth::Bytes: {
        const CImageNode bytes = values.Child(key);
        // This must come before the array is created, because size() also answers for other JSON
        // kinds: an object with two members would give 2.
        if (!json.is_array()) bytes.FailHere("expected an array of bytes");
        auto array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(json.size()));
        for (LONG i = 0; i < static_cast<LONG>(json.size()); ++i) {
          const Json& element = json[static_cast<std::size_t>(i)];
          // The integer test comes first so that get<long>() is not tried on a string or an
          // object. The failure is raised on the item, so that it belongs to the offending element
          // and not to the whole list.
          if (!element.is_number_integer() || element.get<long>() < 0 || element.get<long>() > 255)
            bytes.Item(static_cast<std::size_t>(i)).FailHere("expected a byte (0 to 255)");
          const BYTE b = static_cast<BYTE>(element.get<long>());
          SafeArrayPutElement(array.get(), &i, &b);
        }
        value = VARIANT(std::move(array));
        break;
      }
    }
    record.values[slot] = std::move(value);
  }
  return record;
}

Json SaveMessageRecord(const MessageRecord& record) {
  Json values = Json::object();
  for (const auto& [slot, value] : record.values) {
    const std::string key = std::to_string(slot);
    switch (value.vt) {
      case VT_BSTR: values[key] = Utf16ToUtf8(value.bstrVal.str()); break;
      case VT_UI1: values[key] = value.bVal; break;
      case VT_I2: values[key] = value.iVal; break;
      case VT_I4: values[key] = value.lVal; break;
      case VT_DATE: values[key] = DateText(value.date); break;
      // Whatever is left is written as a byte list. A null array gives [], the same as an array of
      // zero elements, and loads back as the latter.
      default: {
        Json bytes = Json::array();
        for (LONG i = 0; value.parray && i < static_cast<LONG>(value.parray->Count()); ++i) {
          BYTE b = 0;
          SafeArrayGetElement(value.parray.get(), &i, &b);
          bytes.push_back(b);
        }
        values[key] = std::move(bytes);
      }
    }
  }
  return Json{{"type", record.type}, {"status", record.status}, {"values", std::move(values)}};
}

}  // namespace tsl::qclsim
