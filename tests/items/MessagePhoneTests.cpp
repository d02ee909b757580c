// The message record on the simulated phone's message objects: every value of every type to
// and from its slot, the type a phone of each network takes, failures, and legacy messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "BackupFiles.h"
#include "Fakes.h"
#include "SimPhone.h"
#include "taskapi/TaskContext.h"
#include "items/Phone.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/messages/Message.h"
#include "platform/com.h"
#include "platform/exceptions.h"
#include "qcl/QclMessage.h"
#include "qclsim/QclSimMessages.h"

namespace {

using tsl::com::ComPtr;

// Which accessor pair of the detail object moves a value. Distinct, AtSlot and PutSlot each switch
// on it, so a new width needs a case in all three. Short and Byte travel as LONG inside a VARIANT
// and are narrowed only at the call.
enum class W { Text, Byte, Short, Long, Date, Bytes };

// Ties a slot number of the detail object to the pit of the message's child that holds the same
// value. A pit has no fixed slot: 1033 is at slot 7 in type 0 and at slot 15 in type 32, so
// neither number can be derived from the other.
struct Slot {
  LONG slot;
  int pit;
  W width;
};

// The iid is the interface that the detail object answers to when the message has this type. The
// slot order counts: type 0 starts with slot 7 and type 32 has slot 25 before 21, and the tests
// compare the children in that order.
struct TypeCase {
  LONG type;
  IID iid;
  std::vector<Slot> slots;  // in the order a read adds them
};

// Written from the message types' description, independently of the engine's and the
// simulator's tables.
const std::vector<TypeCase>& Types() {
  // Built once and kept for the run, so the references that TypeNumbered and the loops hold stay
  // valid. A changed order within a row fails ValuesPutOnThePhoneAreReadInTheirWidthsAndOrder,
  // which compares complete lists.
  static const std::vector<TypeCase> types = {
      {0, IID_IQclGsmDeliver,
       {{7, 1033, W::Text}, {3, 1040, W::Text}, {5, 1080, W::Text}, {9, 1038, W::Byte}, {11, 1039, W::Byte},
        {17, 1041, W::Date}, {13, 1049, W::Bytes}, {15, 1048, W::Bytes}}},
      {1, IID_IQclGsmStatusReport,
       {{3, 1040, W::Text}, {5, 1081, W::Text}, {7, 1059, W::Bytes}, {9, 1055, W::Byte}, {11, 1041, W::Date},
        {13, 1060, W::Date}, {15, 1050, W::Byte}}},
      {2, IID_IQclGsmSubmit,
       {{7, 1033, W::Text}, {3, 1040, W::Text}, {5, 1081, W::Text}, {9, 1038, W::Byte}, {11, 1039, W::Byte},
        {13, 1049, W::Bytes}, {15, 1048, W::Bytes}, {17, 1045, W::Byte}, {19, 1050, W::Byte}}},
      {3, IID_IQclGsmCommand,
       {{3, 1081, W::Text}, {5, 1040, W::Text}, {7, 1033, W::Text}, {9, 1039, W::Byte}, {11, 1052, W::Byte},
        {13, 1050, W::Byte}}},
      {6, IID_IQclGsmPicture,
       {{3, 1040, W::Text}, {5, 1080, W::Text}, {7, 1033, W::Text}, {9, 1038, W::Byte}, {11, 1039, W::Byte},
        {13, 1041, W::Date}, {15, 1058, W::Short}, {17, 1064, W::Byte}, {19, 1065, W::Byte}, {21, 1066, W::Byte},
        {23, 1063, W::Bytes}, {25, 1067, W::Byte}}},
      {32, IID_IQclTdmaDeliver,
       {{3, 1070, W::Long}, {5, 1071, W::Long}, {7, 1072, W::Long}, {9, 1073, W::Byte}, {11, 1074, W::Long},
        {13, 1075, W::Long}, {15, 1033, W::Text}, {17, 1080, W::Text}, {19, 1076, W::Long}, {25, 1079, W::Byte},
        {21, 1077, W::Long}, {23, 1078, W::Long}, {27, 1083, W::Long}, {29, 1084, W::Long}, {31, 1085, W::Short},
        {33, 1086, W::Long}, {35, 1050, W::Byte}}},
      {33, IID_IQclTdmaSubmit,
       {{3, 1070, W::Long}, {5, 1071, W::Long}, {7, 1072, W::Long}, {9, 1073, W::Byte}, {11, 1033, W::Text},
        {13, 1081, W::Text}, {15, 1080, W::Text}, {17, 1095, W::Text}, {19, 1096, W::Text}, {21, 1083, W::Long},
        {23, 1084, W::Long}, {25, 1085, W::Short}, {27, 1086, W::Long}, {29, 1087, W::Long}, {31, 1088, W::Long},
        {33, 1089, W::Short}, {35, 1090, W::Long}, {37, 1050, W::Byte}}},
      {34, IID_IQclTdmaDeliveryAck, {{3, 1033, W::Text}, {5, 1081, W::Text}, {7, 1080, W::Text}, {9, 1050, W::Byte}}},
      {35, IID_IQclTdmaUserAck,
       {{3, 1033, W::Text}, {5, 1081, W::Text}, {7, 1080, W::Text}, {9, 1082, W::Byte}, {11, 1050, W::Byte}}},
      {36, IID_IQclTdmaStatusMessage,
       {{3, 1070, W::Long}, {5, 1071, W::Long}, {7, 1072, W::Long}, {9, 1073, W::Byte}, {11, 1074, W::Long},
        {13, 1075, W::Long}, {15, 1033, W::Text}, {17, 1080, W::Text}, {19, 1036, W::Long}, {21, 1082, W::Byte},
        {23, 1095, W::Text}, {25, 1096, W::Text}, {27, 1091, W::Long}, {29, 1092, W::Long}, {31, 1093, W::Short},
        {33, 1094, W::Long}, {35, 1050, W::Byte}}},
      {37, IID_IQclTdmaPicture,
       {{3, 1070, W::Long}, {5, 1071, W::Long}, {7, 1072, W::Long}, {9, 1073, W::Byte}, {11, 1074, W::Long},
        {13, 1075, W::Long}, {15, 1033, W::Text}, {17, 1080, W::Text}, {19, 1036, W::Long}, {21, 1082, W::Byte},
        {23, 1095, W::Text}, {25, 1096, W::Text}, {27, 1091, W::Long}, {29, 1092, W::Long}, {31, 1093, W::Short},
        {33, 1094, W::Long}, {35, 1058, W::Short}, {37, 1064, W::Byte}, {39, 1065, W::Byte}, {41, 1066, W::Byte},
        {43, 1063, W::Bytes}, {45, 1067, W::Byte}, {47, 1050, W::Byte}}},
  };
  return types;
}

// Returns a reference into the static table. A number that isn't listed, such as 9, throws and so
// fails the test, where a default row would let it pass with no slots to check.
const TypeCase& TypeNumbered(LONG type) {
  for (const TypeCase& t : Types())
    if (t.type == type) return t;
  throw std::invalid_argument("no such type");
}

// The caller owns the array and passes it on by moving the pointer into a VARIANT. An empty list
// gives an array of no elements.
std::unique_ptr<SAFEARRAY> ByteArray(std::initializer_list<BYTE> bytes) {
  auto array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  LONG i = 0;
  for (BYTE b : bytes) {
    // SafeArrayPutElement takes the index and the element by address and copies the byte, so a
    // loop variable will do as the source.
    SafeArrayPutElement(array.get(), &i, &b);
    ++i;
  }
  return array;
}

// A value of its own for every slot: bytes above 127 and negative 16-bit numbers, so that a
// wrong extension shows.
VARIANT Distinct(const Slot& s) {
  // Slot 9 as a byte is 137, which a signed reading would turn into -119. Slot 15 as a short is
  // -75, which an unsigned one would turn into 65461. A long starts at 103000 for slot 3, too
  // large for 16 bits. The date's .25 is six in the morning, so a lost time of day shows, and the
  // zero inside the byte array shows a copy that stops at a null.
  switch (s.width) {
    case W::Text: return VARIANT(BSTR(Utf8ToUtf16("text " + std::to_string(s.slot))));
    case W::Byte: return VARIANT(LONG{128 + s.slot});
    case W::Short: return VARIANT(LONG{-60 - s.slot});
    case W::Long: return VARIANT(LONG{100000 + 1000 * s.slot});
    case W::Date: return VARIANT::FromDate(45000.25 + s.slot);
    case W::Bytes: return VARIANT(ByteArray({static_cast<BYTE>(s.slot), 0, 255}));
  }
  return VARIANT();
}

// A value as comparable text.
std::string Text(const VARIANT& v) {
  // Byte arrays are spelled out first, because they aren't left to the string conversion below:
  // 13, 0, 255 becomes "bytes 13 0 255". A null array pointer gives plain "bytes".
  if (v.vt == (VT_ARRAY | VT_UI1)) {
    std::string text = "bytes";
    for (LONG i = 0; v.parray && i < static_cast<LONG>(v.parray->Count()); ++i) {
      BYTE b = 0;
      SafeArrayGetElement(v.parray.get(), &i, &b);
      text += " " + std::to_string(b);
    }
    return text;
  }
  // Dates are written as their number, so the result doesn't hang on a locale's date format. The
  // prefix keeps a date apart from a plain number of the same value: 45017.25 gives "date
  // 45017.250000".
  if (v.vt == VT_DATE) return "date " + std::to_string(v.date);
  // The other types are compared by their string form, so an integer matches whatever integer type
  // holds it. A type that can't be converted shows as its vt number.
  VARIANT text;
  if (FAILED(VariantChangeType(&text, &v, 0, VT_BSTR))) return "vt " + std::to_string(v.vt);
  return Utf16ToUtf8(text.bstrVal.str());
}

// Keeps the children's order and any duplicates, so comparing two results checks sequence and
// count as well as the values. The cast requires that the message's children are
// CPropertyPhoneItem objects.
std::vector<std::pair<int, std::string>> Fields(const CMessage& message) {
  std::vector<std::pair<int, std::string>> fields;
  for (std::size_t i = 0; i < message.GetChildCount(); ++i) {
    const auto& value = static_cast<const CPropertyPhoneItem&>(*message.GetChild(i));
    fields.emplace_back(value.GetPit(), Text(value.GetVariant()));
  }
  return fields;
}

// What the phone holds at a slot, read through the width's own accessor.
VARIANT AtSlot(IQclMessageDetail& detail, const Slot& s) {
  // Starts as a failure so that a width without a case is caught by the check at the end.
  HRESULT hr = E_FAIL;
  VARIANT out;
  // Narrow values are widened to LONG here: BYTE fills with zeros and SHORT keeps its sign, which
  // matches the LONG values that Distinct makes. The two can then be compared through Text.
  switch (s.width) {
    case W::Text: { BSTR v; hr = detail.GetText(s.slot, &v); out = VARIANT(v); break; }
    case W::Byte: { BYTE v = 0; hr = detail.GetByte(s.slot, &v); out = VARIANT(LONG{v}); break; }
    case W::Short: { SHORT v = 0; hr = detail.GetShort(s.slot, &v); out = VARIANT(LONG{v}); break; }
    case W::Long: { LONG v = 0; hr = detail.GetLong(s.slot, &v); out = VARIANT(v); break; }
    case W::Date: { DATE v = 0; hr = detail.GetDate(s.slot, &v); out = VARIANT::FromDate(v); break; }
    case W::Bytes: hr = detail.GetBytes(s.slot, &out); break;
  }
  // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning void.
  EXPECT_EQ(hr, S_OK) << "slot " << s.slot;
  return out;
}

// The counterpart of AtSlot. The casts undo the widening of Distinct, so 137 goes out as the BYTE
// 137 and -75 as the SHORT -75. A failed ASSERT leaves only this function, and the calling test
// carries on.
void PutSlot(IQclMessageDetail& detail, const Slot& s, const VARIANT& v) {
  HRESULT hr = E_FAIL;
  switch (s.width) {
    case W::Text: hr = detail.PutText(s.slot, v.bstrVal); break;
    case W::Byte: hr = detail.PutByte(s.slot, static_cast<BYTE>(v.lVal)); break;
    case W::Short: hr = detail.PutShort(s.slot, static_cast<SHORT>(v.lVal)); break;
    case W::Long: hr = detail.PutLong(s.slot, v.lVal); break;
    case W::Date: hr = detail.PutDate(s.slot, v.date); break;
    case W::Bytes: hr = detail.PutBytes(s.slot, v); break;
  }
  ASSERT_EQ(hr, S_OK) << "slot " << s.slot;
}

// Holds a message tree on one side and hands out simulated message objects on the other. A test
// fills a CMessage, writes it to an object and then looks at the object through Detail or Data, or
// reads it into a second CMessage. Errors met on the way end up in host, where the tests compare
// them as pairs of code and pit.
class MessageTest : public enginetest::SimPhoneTest {
 protected:
  // A context of a phone of this network type (1 GSM, 2 TDMA, 5 both, 0 neither).
  CTaskContext& Context(int networkType) {
    // Replaces the context of an earlier call, which leaves references to that one dangling. Tests
    // that use *ctx rely on a call to Context before it in the same test.
    ctx = std::make_unique<CTaskContext>(TASK_WRITE, &host, &cache);
    ctx->networkType = networkType;
    return *ctx;
  }
  // Messages pile up in the same tree, so a test can hold an original and its copy at once. The
  // list pit matters for errors: failures of the message as a whole are reported with it.
  CMessage& NewMessage(int listPit = PIT_MESSAGE_INBOX) {
    auto& message = static_cast<CMessage&>(*messages.AddChild(listPit));
    return message;
  }
  // A child that already has the pit gets the new value instead of a second child beside it.
  // AValueThatCannotBeConvertedIsReportedAndTheOthersGoOn uses this to swap one value of a filled
  // message.
  static void Put(CMessage& message, int pit, const VARIANT& value) {
    auto* child = static_cast<CPropertyPhoneItem*>(message.FindChild(pit));
    if (!child) child = static_cast<CPropertyPhoneItem*>(message.AddChild(pit));
    ASSERT_NE(child, nullptr) << pit;
    child->SetVariant(value, ITEM_READ, S_OK, -1);
  }
  // A message of the type holding every value of the type, the fixed ones first.
  CMessage& FilledMessage(const TypeCase& type) {
    // The children follow the order of the type's slots, which is the order a read adds them in.
    // That lets a test compare the message with its copy by Fields alone.
    CMessage& message = NewMessage();
    message.SetMessageType(type.type);
    message.SetMessageStatus(7);
    for (const Slot& s : type.slots) Put(message, s.pit, Distinct(s));
    return message;
  }
  static ComPtr<IQclMessage> NewQclMessage() { return tsl::com::CreateInstance<IQclMessage>(CLSID_QclMessage); }
  // The object's type has to be put before this call, since the detail object answers only to the
  // interface of its type. A new object has type 0.
  static ComPtr<IQclMessageDetail> Detail(const ComPtr<IQclMessage>& message, const IID& iid) {
    ComPtr<IUnknown> detail;
    EXPECT_EQ(message->GetDetail(&detail), S_OK);
    void* raw = nullptr;
    EXPECT_EQ(detail->QueryInterface(iid, &raw), S_OK);
    // QueryInterface has already counted a reference for raw, so it is attached and not assigned;
    // an additional AddRef would leak the object.
    ComPtr<IQclMessageDetail> typed;
    // The detail interfaces are IQclMessageDetail in all but their identifier.
    typed.Attach(static_cast<IQclMessageDetail*>(static_cast<IQclGsmDeliver*>(raw)));
    return typed;
  }
  // The simulator's own JSON view of a message, with type, status and values. It shows what was
  // really stored, including slots that a read wouldn't ask for.
  static std::string Data(const ComPtr<IUnknown>& object) {
    BSTR json;
    EXPECT_EQ(object.As<IQclSimMessageData>()->GetData(&json), S_OK);
    return Utf16ToUtf8(json.str());
  }

  // The order of these members is needed. The context keeps a pointer to host, so it must be
  // destroyed first, and messages is looked up in phone, so phone must be constructed before it.
  // Members are destroyed in reverse order of declaration.
  FakeHost host;
  std::unique_ptr<CTaskContext> ctx;
  CPhone phone;
  CObjectPhoneItem& messages = static_cast<CObjectPhoneItem&>(*phone.FindChild(PIT_MESSAGES));
};

using Reports = std::vector<std::pair<HRESULT, int>>;

// Checks the slots on the object before reading it back, so a mistake made alike in writing and
// reading can't cancel itself out.
TEST_F(MessageTest, EveryValueOfEveryTypeGoesToItsSlotAndComesBackUnchanged) {
  for (const TypeCase& type : Types()) {
    SCOPED_TRACE("type " + std::to_string(type.type));
    // FilledMessage has given slot 19 of types 36 and 37 the value 100000 + 1000 * 19 = 119000.
    // The status set next is the same number, so the slot check below holds for that slot too.
    CMessage& original = FilledMessage(type);
    // Types 36 and 37 carry the status among their values: the message's own goes there.
    original.SetMessageStatus(type.type >= 36 ? 100000 + 1000 * 19 : 7);
    // Network type 5 takes both families of types, so no message is converted on its way and the
    // type number must come back as it was.
    const ComPtr<IQclMessage> object = NewQclMessage();
    ASSERT_TRUE(original.WriteToQclMessage(Context(5), object.Get()));

    LONG number = -1;
    ASSERT_EQ(object->GetType(&number), S_OK);
    EXPECT_EQ(number, type.type);
    ASSERT_EQ(object->GetStatus(&number), S_OK);
    EXPECT_EQ(number, original.GetMessageStatus());
    const ComPtr<IQclMessageDetail> detail = Detail(object, type.iid);
    // Read with the table's widths and not the engine's, so a value stored through a wrong
    // accessor or at a neighbouring slot fails here.
    for (const Slot& s : type.slots) EXPECT_EQ(Text(AtSlot(*detail, s)), Text(Distinct(s))) << "slot " << s.slot;

    CMessage& read = NewMessage();
    read.ReadFromQclMessage(*ctx, object.Get());
    EXPECT_EQ(Fields(read), Fields(original));
  }
  // The host gathers reports over the whole loop, so this one check covers the writes and reads of
  // all types.
  EXPECT_EQ(host.comErrors, Reports{});
}

// The engine only reads here; the values are put through the detail object directly. That tests
// its reading apart from its writing.
TEST_F(MessageTest, ValuesPutOnThePhoneAreReadInTheirWidthsAndOrder) {
  for (const TypeCase& type : Types()) {
    SCOPED_TRACE("type " + std::to_string(type.type));
    const ComPtr<IQclMessage> object = NewQclMessage();
    // The type comes before the detail, because it decides which interface the detail object
    // answers to.
    ASSERT_EQ(object->PutType(type.type), S_OK);
    ASSERT_EQ(object->PutStatus(3), S_OK);
    const ComPtr<IQclMessageDetail> detail = Detail(object, type.iid);
    // A message begins with these four children. Folder id and memory are 0 here, while type and
    // status come from the message object.
    std::vector<std::pair<int, std::string>> expected = {
        {PIT_MESSAGE_FOLDER_ID, "0"}, {PIT_MESSAGE_MEMORY, "0"}, {PIT_MESSAGE_TYPE, std::to_string(type.type)},
        {PIT_MESSAGE_STATUS, "3"}};
    for (const Slot& s : type.slots) {
      // For types 36 and 37 this stores 119000 as the detail's status, while the message object
      // says 3. The read must give 3, at its place among the first four children.
      PutSlot(*detail, s, Distinct(s));
      // The status of types 36 and 37 is the message interface's, whatever the detail says.
      if (s.pit != PIT_MESSAGE_STATUS) expected.emplace_back(s.pit, Text(Distinct(s)));
    }
    CMessage& read = NewMessage();
    // The context is GSM for the TDMA types as well: reading keeps the type it finds, and
    // conversion belongs to writing.
    read.ReadFromQclMessage(Context(1), object.Get());
    EXPECT_EQ(Fields(read), expected);
  }
  EXPECT_EQ(host.comErrors, Reports{});
}

// An expected type of -1 means that a phone of this network has no type to take the message as.
struct Conversion {
  int networkType;
  std::vector<std::pair<int, int>> types;  // message type -> type for the phone
};

TEST_F(MessageTest, TheTypeFollowsThePhonesNetwork) {
  // GSM and TDMA types map onto each other, such as 1 to 34 and 33 to 2, but not always both ways:
  // on GSM 36 becomes 2, yet on TDMA 2 becomes 33. Type 37 stays 37 on GSM, and so does the
  // unlisted 9, so a result other than -1 doesn't prove that the type exists. Network 6 gives the
  // same results as 1 for the types tried.
  const std::vector<Conversion> cases = {
      {1, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {6, 6}, {32, 0}, {33, 2}, {34, 1}, {35, -1}, {36, 2}, {37, 37}, {9, 9}}},
      {6, {{32, 0}, {35, -1}, {37, 37}}},
      {2, {{0, 32}, {1, 34}, {2, 33}, {3, -1}, {6, -1}, {32, 32}, {33, 33}, {35, 35}, {36, 36}, {37, 37}}},
      {5, {{0, 0}, {3, 3}, {6, 6}, {32, 32}, {35, 35}, {37, 37}}},
      {0, {{0, -1}, {32, -1}, {37, -1}}},
  };
  for (const Conversion& c : cases) {
    CTaskContext& context = Context(c.networkType);
    for (const auto& [type, expected] : c.types) {
      CMessage& message = NewMessage();
      message.SetMessageType(type);
      EXPECT_EQ(message.TypeForPhone(context), expected) << "network " << c.networkType << ", type " << type;
    }
  }
}

TEST_F(MessageTest, AConvertedMessageCarriesOnlyTheValuesBothTypesShare) {
  // A message of type from, written for this network, must arrive as type to and hold the pits in
  // kept and no others.
  struct Case {
    int networkType;
    LONG from, to;
    std::vector<int> kept;
  };
  // Each kept list is the overlap of two rows in Types. For 36 to 2 that is only 1033 and 1050:
  // type 36 has an originator address, 1080, but type 2 has a destination address, 1081, and one
  // isn't turned into the other.
  const std::vector<Case> cases = {
      {2, 0, 32, {PIT_MESSAGE_MESSAGE, PIT_MESSAGE_ORIGINATORADDRESS}},
      {2, 2, 33, {PIT_MESSAGE_MESSAGE, PIT_MESSAGE_DESTINATIONADDRESS, PIT_MESSAGE_MSGREFERENCE}},
      {2, 1, 34, {PIT_MESSAGE_DESTINATIONADDRESS, PIT_MESSAGE_MSGREFERENCE}},
      {1, 32, 0, {PIT_MESSAGE_MESSAGE, PIT_MESSAGE_ORIGINATORADDRESS}},
      {1, 33, 2, {PIT_MESSAGE_MESSAGE, PIT_MESSAGE_DESTINATIONADDRESS, PIT_MESSAGE_MSGREFERENCE}},
      {1, 34, 1, {PIT_MESSAGE_DESTINATIONADDRESS, PIT_MESSAGE_MSGREFERENCE}},
      {1, 36, 2, {PIT_MESSAGE_MESSAGE, PIT_MESSAGE_MSGREFERENCE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.from));
    CMessage& message = FilledMessage(TypeNumbered(c.from));
    const ComPtr<IQclMessage> object = NewQclMessage();
    ASSERT_TRUE(message.WriteToQclMessage(Context(c.networkType), object.Get()));
    CMessage& read = NewMessage();
    read.ReadFromQclMessage(*ctx, object.Get());
    EXPECT_EQ(read.GetMessageType(), c.to);
    // Compared with the source message and not with Distinct, because the slot numbers differ
    // between the two types.
    for (int pit : c.kept) {
      const auto* value = static_cast<const CPropertyPhoneItem*>(read.FindChild(pit));
      ASSERT_NE(value, nullptr) << pit;
      EXPECT_EQ(Text(value->GetVariant()), Text(static_cast<CPropertyPhoneItem*>(message.FindChild(pit))->GetVariant()));
    }
    // Only those values reached the phone.
    const std::string data = Data(object);
    // Counts the JSON members by the quote and colon that end each key. The search starts 9
    // characters after the start of "values", which is 8 characters long with its quotes, so that
    // key's own colon isn't counted. The texts of Distinct don't contain the sequence.
    std::size_t values = 0;
    for (std::size_t at = data.find("\":", data.find("\"values\"") + 9); at != std::string::npos;
         at = data.find("\":", at + 1))
      ++values;
    EXPECT_EQ(values, c.kept.size()) << data;
  }
  EXPECT_EQ(host.comErrors, Reports{});
}

TEST_F(MessageTest, ATypeThePhoneCannotTakeIsReportedOnceAndNotStored) {
  // The first four pairs have no type for their network, and 99 is refused even by a phone that
  // takes both families.
  const std::vector<std::pair<int, LONG>> cases = {{1, 35}, {2, 3}, {2, 6}, {0, 0}, {5, 99}};
  for (const auto& [network, type] : cases) {
    SCOPED_TRACE("network " + std::to_string(network) + ", type " + std::to_string(type));
    // Reports would otherwise add up from case to case, and the check for exactly one would fail
    // from the second on.
    host.comErrors.clear();
    CMessage& message = NewMessage(PIT_MESSAGE_OUTBOX);
    message.SetMessageType(static_cast<int>(type));
    Put(message, PIT_MESSAGE_MESSAGE, VARIANT(BSTR(u"lost?")));
    const ComPtr<IQclMessage> object = NewQclMessage();
    EXPECT_FALSE(message.WriteToQclMessage(Context(network), object.Get()));
    // The outbox is used so that the pit in the report shows it comes from the message's own list
    // and isn't a fixed inbox.
    EXPECT_EQ(host.comErrors, (Reports{{E_FAIL, PIT_MESSAGE_OUTBOX}}));
    // This is the state of a new object: neither type nor status was put before the message was
    // given up.
    EXPECT_EQ(Data(object), R"({"type":0,"status":0,"values":{}})");
  }
}

TEST_F(MessageTest, APhoneThatRefusesTypeStatusOrDetailGetsNothingStored) {
  // These three calls are the ones a message can't do without. A failure of any of them makes the
  // write return false with a single report, unlike a failed value, which the next test covers.
  for (const char* operation : {"Message.PutType", "Message.PutStatus", "Message.GetDetail"}) {
    SCOPED_TRACE(operation);
    host.comErrors.clear();
    SetFault(operation, E_ACCESSDENIED, 5, 1);
    CMessage& message = FilledMessage(TypeNumbered(2));
    EXPECT_FALSE(message.WriteToQclMessage(Context(1), NewQclMessage().Get()));
    EXPECT_EQ(host.comErrors, (Reports{{E_ACCESSDENIED, PIT_MESSAGE_INBOX}}));
  }
}

TEST_F(MessageTest, AFailedSetterIsReportedForTheMessageAndTheOthersGoOn) {
  // The fault hits one call only, so the protocol id, the next byte in slot order, gets through.
  SetFault("MessageDetail.PutByte", E_ACCESSDENIED, 5, 1);  // the first byte: data coding
  CMessage& message = FilledMessage(TypeNumbered(2));
  const ComPtr<IQclMessage> object = NewQclMessage();
  EXPECT_TRUE(message.WriteToQclMessage(Context(1), object.Get()));
  // A value that can't be written is reported with the pit of the message's list. A value that
  // can't be read is reported with its own pit, as ReadFailuresAreReportedWithTheValuesPit shows.
  EXPECT_EQ(host.comErrors, (Reports{{E_ACCESSDENIED, PIT_MESSAGE_INBOX}}));
  const ComPtr<IQclMessageDetail> detail = Detail(object, IID_IQclGsmSubmit);
  // A slot that was never stored reads as 0 with S_OK, so 0 here means that the value 137 didn't
  // arrive.
  EXPECT_EQ(Text(AtSlot(*detail, {9, 1038, W::Byte})), "0");
  EXPECT_EQ(Text(AtSlot(*detail, {11, 1039, W::Byte})), Text(Distinct({11, 1039, W::Byte})));
}

TEST_F(MessageTest, AValueThatCannotBeConvertedIsReportedAndTheOthersGoOn) {
  CMessage& message = FilledMessage(TypeNumbered(2));
  // Replaces the number 137 with a text that has no numeric form, so the failure arises in the
  // conversion and not on the phone.
  Put(message, PIT_MESSAGE_DATACODING, VARIANT(BSTR(u"not a number")));
  const ComPtr<IQclMessage> object = NewQclMessage();
  EXPECT_TRUE(message.WriteToQclMessage(Context(1), object.Get()));
  EXPECT_EQ(host.comErrors, (Reports{{DISP_E_TYPEMISMATCH, PIT_MESSAGE_INBOX}}));
  // Slot 19 is the last of type 2, so its value, 147, proves that the write went on to the end.
  EXPECT_EQ(Text(AtSlot(*Detail(object, IID_IQclGsmSubmit), {19, 1050, W::Byte})),
            Text(Distinct({19, 1050, W::Byte})));
}

// One object is read three times, with a failure at a different stage each time: a single value,
// the detail object, and the type.
TEST_F(MessageTest, ReadFailuresAreReportedWithTheValuesPit) {
  const ComPtr<IQclMessage> object = NewQclMessage();
  CMessage& original = FilledMessage(TypeNumbered(0));
  ASSERT_TRUE(original.WriteToQclMessage(Context(1), object.Get()));

  SetFault("MessageDetail.GetByte", E_ACCESSDENIED, 5, 1);  // the first byte: data coding
  CMessage& read = NewMessage();
  read.ReadFromQclMessage(*ctx, object.Get());
  EXPECT_EQ(host.comErrors, (Reports{{E_ACCESSDENIED, PIT_MESSAGE_DATACODING}}));
  // A failed value leaves no child at all, so it can't be mistaken for a value of 0.
  EXPECT_EQ(read.FindChild(PIT_MESSAGE_DATACODING), nullptr);
  EXPECT_NE(read.FindChild(PIT_MESSAGE_PROTOCOLID), nullptr);

  // Without its detail object a message keeps type and status and nothing else.
  host.comErrors.clear();
  SetFault("Message.GetDetail", E_ACCESSDENIED, 5, 1);
  CMessage& bare = NewMessage();
  bare.ReadFromQclMessage(*ctx, object.Get());
  EXPECT_EQ(host.comErrors, (Reports{{E_ACCESSDENIED, PIT_MESSAGE_INBOX}}));
  // Type 0 and status 7 come from the message object itself and survive the loss of the detail.
  EXPECT_EQ(Fields(bare), (std::vector<std::pair<int, std::string>>{
                              {PIT_MESSAGE_FOLDER_ID, "0"}, {PIT_MESSAGE_MEMORY, "0"}, {PIT_MESSAGE_TYPE, "0"},
                              {PIT_MESSAGE_STATUS, "7"}}));

  // A failed type ends the read at once.
  host.comErrors.clear();
  SetFault("Message.GetType", E_ACCESSDENIED, 5, 1);
  // Taken before the read, because the reads above have called GetStatus already. An unchanged
  // count shows that nothing was asked after the failed type.
  const LONG statusCalls = CallCount("Message.GetStatus");
  NewMessage().ReadFromQclMessage(*ctx, object.Get());
  EXPECT_EQ(host.comErrors, (Reports{{E_ACCESSDENIED, PIT_MESSAGE_INBOX}}));
  EXPECT_EQ(CallCount("Message.GetStatus"), statusCalls);
}

TEST_F(MessageTest, AnObjectWithoutTheInterfaceThrows) {
  // A detail object answers only its own type's interface.
  const ComPtr<IQclMessage> object = NewQclMessage();
  // The new object has type 0, so its detail refuses the interface of type 32 and sets the pointer
  // to null.
  ComPtr<IUnknown> detail;
  ASSERT_EQ(object->GetDetail(&detail), S_OK);
  void* raw = nullptr;
  EXPECT_EQ(detail->QueryInterface(IID_IQclTdmaDeliver, &raw), E_NOINTERFACE);
  EXPECT_EQ(raw, nullptr);

  // A legacy message has no IQclMessage interface. That is raised as an exception with E_POINTER
  // and not reported through the host, so a caller has to be ready to catch it.
  const auto legacy = tsl::com::CreateInstance<IUnknown>(CLSID_QclSimLegacyMessage);
  try {
    NewMessage().ReadFromQclMessage(Context(1), legacy.Get());
    ADD_FAILURE() << "no exception";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), E_POINTER);
  }
}

// Legacy messages.

class LegacyMessageTest : public MessageTest {
 protected:
  // A legacy message of the phone with these fields (its JSON members).
  static ComPtr<IQclLegacyMessage> LegacyMessage(const std::string& members) {
    // The braces are added here, so callers pass bare members such as "kind": 2. SetData belongs
    // to the simulator and replaces the state a phone would deliver.
    auto message = tsl::com::CreateInstance<IQclLegacyMessage>(CLSID_QclSimLegacyMessage);
    EXPECT_EQ(message.As<IQclSimMessageData>()->SetData(BSTR(Utf8ToUtf16("{" + members + "}"))), S_OK) << members;
    return message;
  }
  CMessage& Fill(const std::string& members) {
    CMessage& message = NewMessage();
    const auto service = tsl::com::CreateInstance<IQclLegacyMessageService>(CLSID_QclLegacyMessageService);
    // The temporary message lives until the end of this statement, which covers the whole call.
    message.FillFromLegacyMessage(Context(1), *LegacyMessage(members), *service);
    return message;
  }
  // "none" marks an absent child, which is different from a child with an empty text.
  static std::string ValueOf(const CMessage& message, int pit) {
    const auto* child = static_cast<const CPropertyPhoneItem*>(message.FindChild(pit));
    return child ? Text(child->GetVariant()) : "none";
  }
};

TEST_F(LegacyMessageTest, EveryFieldIsRead) {
  // Several numbers lie above 127, such as 200, 241 and 255, so a byte read as signed would come
  // back negative.
  const CMessage& message = Fill(R"("kind": 0, "text": "hello", "scAddress": "+100", "otherEndAddress": "+200",
      "validityFormat": 2, "relativeValidity": 200, "dataCoding": 241, "protocolId": 127, "storageStatus": 3,
      "dataFormat": 4, "messageReference": 255, "statusReportRequest": 1, "replyPath": 6, "commandType": 130,
      "commandMessageNumber": 131, "reportQualifier": 9, "userData": [1, 2, 3], "userDataHeader": [5, 6],
      "scTimeStamp": [5, 6, 7, 8, 9, 10, 0])");
  // The user data lengths, 3 and 2, come from the arrays, since the members give none. Year 5 of
  // the time stamp becomes 2005, and its seventh number doesn't appear in the date.
  EXPECT_EQ(Fields(message), (std::vector<std::pair<int, std::string>>{
                                 {PIT_MESSAGE_FOLDER_ID, "0"},
                                 {PIT_MESSAGE_MEMORY, "0"},
                                 {PIT_MESSAGE_TYPE, "0"},
                                 {PIT_MESSAGE_STATUS, "0"},
                                 {PIT_MESSAGE_MESSAGE, "hello"},
                                 {PIT_MESSAGE_SCADDRESS, "+100"},
                                 {PIT_MESSAGE_ORIGINATORADDRESS, "+200"},
                                 {PIT_MESSAGE_VALIDITYFORMAT, "2"},
                                 {PIT_MESSAGE_VALIDITYRELATIVE, "200"},
                                 {PIT_MESSAGE_DATACODING, "241"},
                                 {PIT_MESSAGE_PROTOCOLID, "127"},
                                 {PIT_MESSAGE_STORAGESTATUS, "3"},
                                 {PIT_MESSAGE_DATAFORMAT, "4"},
                                 {PIT_MESSAGE_MSGREFERENCE, "255"},
                                 {PIT_MESSAGE_STATUSREPORTREQ, "1"},
                                 {PIT_MESSAGE_REPLYPATH, "6"},
                                 {PIT_MESSAGE_CMDTYPE, "130"},
                                 {PIT_MESSAGE_CMDMSGNUMBER, "131"},
                                 {PIT_MESSAGE_REPORTQUALIFER, "9"},
                                 {PIT_MESSAGE_USERDATALEN, "3"},
                                 {PIT_MESSAGE_USERDATAHEADERLEN, "2"},
                                 {PIT_MESSAGE_USERDATA, "bytes 1 2 3"},
                                 {PIT_MESSAGE_USERDATAHEADER, "bytes 5 6"},
                                 {PIT_MESSAGE_SCTIMESTAMP, Text(VARIANT::FromDate(COleDateTime(2005, 6, 7, 8, 9, 10)))},
                             }));
  EXPECT_EQ(host.comErrors, Reports{});
  EXPECT_EQ(host.adapterErrors, Reports{});
}

TEST_F(LegacyMessageTest, TheKindGivesTypeAndAddress) {
  // Kinds 0 to 3 become the type of the same number; other kinds fall back to type 0 and lose the
  // address. An address pit of 0 equals neither of the two pits checked below, so both are
  // expected to be "none".
  const std::vector<std::tuple<int, std::string, int>> cases = {
      {0, "0", PIT_MESSAGE_ORIGINATORADDRESS}, {1, "1", PIT_MESSAGE_DESTINATIONADDRESS},
      {2, "2", PIT_MESSAGE_DESTINATIONADDRESS}, {3, "3", PIT_MESSAGE_DESTINATIONADDRESS},
      {4, "0", 0}, {5, "0", 0}, {9, "0", 0}};
  for (const auto& [kind, type, addressPit] : cases) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    const CMessage& message = Fill(R"("otherEndAddress": "+300", "kind": )" + std::to_string(kind));
    EXPECT_EQ(ValueOf(message, PIT_MESSAGE_TYPE), type);
    EXPECT_EQ(ValueOf(message, PIT_MESSAGE_ORIGINATORADDRESS), addressPit == PIT_MESSAGE_ORIGINATORADDRESS ? "+300" : "none");
    EXPECT_EQ(ValueOf(message, PIT_MESSAGE_DESTINATIONADDRESS), addressPit == PIT_MESSAGE_DESTINATIONADDRESS ? "+300" : "none");
  }
}

TEST_F(LegacyMessageTest, TwoDigitYearsFallIntoTheirCentury) {
  // Years 0 to 79 count from 2000 and 80 to 99 from 1900, so 79 is 2079 and 80 is 1980. From 100
  // on the year is taken as it stands; 100 is also the earliest year that COleDateTime can hold.
  const std::vector<std::pair<int, int>> years = {{0, 2000}, {5, 2005}, {79, 2079}, {80, 1980}, {99, 1999},
                                                  {100, 100}, {2003, 2003}};
  for (const auto& [kept, year] : years) {
    const CMessage& message = Fill(R"("scTimeStamp": [)" + std::to_string(kept) + ", 12, 31, 23, 59, 58, 0]");
    EXPECT_EQ(ValueOf(message, PIT_MESSAGE_SCTIMESTAMP),
              Text(VARIANT::FromDate(COleDateTime(year, 12, 31, 23, 59, 58))))
        << kept;
  }
}

TEST_F(LegacyMessageTest, UserDataNeedsEveryByteAndALengthAMessageCanHave) {
  struct Case {
    std::string members;
    std::string length, data;
    Reports reported;
  };
  // The length is kept as the phone gave it, even when the data is dropped. A length of 2 cuts
  // three bytes down to two, and a length of 10 with three bytes gives no data instead of a
  // partial array. Only the lengths -1 and 65536 are reported, with the pit of the user data.
  const std::vector<Case> cases = {
      {R"("userDataLength": 10, "userData": [1, 2, 3])", "10", "none", {}},  // the 4th byte fails
      {R"("userDataLength": 0, "userData": [1, 2, 3])", "0", "none", {}},
      {R"("userDataLength": 2, "userData": [1, 2, 3])", "2", "bytes 1 2", {}},
      {R"("userDataLength": -1)", "-1", "none", {{E_INVALIDARG, PIT_MESSAGE_USERDATA}}},
      {R"("userDataLength": 65536)", "65536", "none", {{E_INVALIDARG, PIT_MESSAGE_USERDATA}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    host.comErrors.clear();
    const CMessage& message = Fill(c.members);
    EXPECT_EQ(ValueOf(message, PIT_MESSAGE_USERDATALEN), c.length);
    EXPECT_EQ(ValueOf(message, PIT_MESSAGE_USERDATA), c.data);
    EXPECT_EQ(host.comErrors, c.reported);
    // Never cleared in this loop, so it must stay empty over all the cases. The byte that fails in
    // the first one is in neither list.
    EXPECT_EQ(host.adapterErrors, Reports{});
  }
}

TEST_F(LegacyMessageTest, FailuresAreReportedWithTheServicesErrorOrTheValuesPit) {
  // The third argument is the service's own error number. The two E_FAIL faults are reported by
  // that number, 6001 and 6002, with the list's pit. The two E_ACCESSDENIED faults are reported by
  // their HRESULT with the value's pit, and 6003 and 6004 appear nowhere.
  SetFault("LegacyMessage.GetKind", E_FAIL, 6001, 1);
  SetFault("LegacyMessage.GetScTimeStamp", E_FAIL, 6002, 1);
  SetFault("LegacyMessage.GetText", E_ACCESSDENIED, 6003, 1);
  SetFault("LegacyMessage.GetDataCoding", E_ACCESSDENIED, 6004, 1);
  const CMessage& message = Fill(R"("kind": 2, "text": "t", "dataCoding": 1, "protocolId": 2)");
  EXPECT_EQ(host.adapterErrors, (Reports{{6001, PIT_MESSAGE_INBOX}, {6002, PIT_MESSAGE_INBOX}}));
  EXPECT_EQ(host.comErrors, (Reports{{E_ACCESSDENIED, PIT_MESSAGE_MESSAGE}, {E_ACCESSDENIED, PIT_MESSAGE_DATACODING}}));
  // The kind was 2, but since it couldn't be read the type stays 0. Reading still goes on to the
  // later fields, as the protocol id shows.
  EXPECT_EQ(ValueOf(message, PIT_MESSAGE_TYPE), "0");
  EXPECT_EQ(ValueOf(message, PIT_MESSAGE_PROTOCOLID), "2");
  EXPECT_EQ(ValueOf(message, PIT_MESSAGE_SCTIMESTAMP), "none");
}

// The backup file.

TEST(MessageBackup, AnAcknowledgementTimeSavedAsANumberLoadsBack) {
  ScratchDir dir;
  CPhone phone;
  auto& message = static_cast<CMessage&>(*Object(phone, {PIT_MESSAGES}).AddChild(PIT_MESSAGE_INBOX));
  // Type 32 has an acknowledgement time, held as a long in its slot, which is why a number is
  // saved here where the time stamp is a date.
  message.SetMessageType(32);
  static_cast<CPropertyPhoneItem&>(*message.AddChild(PIT_MESSAGE_ACKTIME)).SetLong(200, ITEM_READ, S_OK, -1);
  static_cast<CPropertyPhoneItem&>(*message.AddChild(PIT_MESSAGE_SCTIMESTAMP))
      .SetDouble(45000.5, ITEM_READ, S_OK, -1);
  SaveTo(phone, PIT_MESSAGES, dir.File("messages.csv"));

  CPhone loaded;
  LoadFrom(loaded, PIT_MESSAGES, dir.File("messages.csv"));
  // The time stamp went in as the double 45000.5 and must come back typed as a date, while the
  // acknowledgement time must still be the number 200.
  const auto& back = static_cast<const CMessage&>(Child(Object(loaded, {PIT_MESSAGES}), 1));
  EXPECT_EQ(Value(back, PIT_MESSAGE_ACKTIME)->GetLong(), 200);
  EXPECT_EQ(Value(back, PIT_MESSAGE_SCTIMESTAMP)->GetVariant().vt, VT_DATE);

  // Only that row takes a number in place of a date.
  WriteBytes(dir.File("bad.csv"), BackupBytes({u"1020\tPIT_MESSAGE_INBOX\t1041\t200"}));
  // A fresh phone, so that nothing loaded before can affect the result. The row gives 1041, which
  // is a date in Types, the number 200, and the load must end in a CFileException.
  CPhone refused;
  try {
    LoadFrom(refused, PIT_MESSAGES, dir.File("bad.csv"));
    ADD_FAILURE() << "loaded";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_lOsError, 13);
  }
}

}  // namespace
