// Message objects and legacy message objects: their image form, and what the phone refuses.
#include <fstream>
#include <iterator>

#include "SimFixture.h"
#include "qcl/QclMessage.h"
#include "qcl/QclMessages.h"
#include "qclsim/QclSimMessages.h"

namespace qclsim_test {
namespace {

using Json = nlohmann::ordered_json;

// Checks message objects from two sides: their JSON image form, set and read through
// IQclSimMessageData, and their numbered slots, reached through typed detail objects. The slot
// numbers are the keys under "values" in the JSON, so a value set on one side can be read on the
// other. The helpers carry JSON across the UTF-16 boundary and ask a message for one particular
// detail interface. One test instead attaches a whole phone and compares the message folders in
// the file it saves.
class Messages : public SimTest {
 protected:
  static HRESULT SetData(const ComPtr<IUnknown>& object, const std::string& json) {
    return object.As<IQclSimMessageData>()->SetData(BSTR(Utf8ToUtf16(json)));
  }
  static std::string Data(const ComPtr<IUnknown>& object) {
    BSTR json;
    EXPECT_EQ(object.As<IQclSimMessageData>()->GetData(&json), S_OK);
    return Utf16ToUtf8(json.str());
  }
  // Gives null when the detail object does not offer the requested interface, which is how the
  // tests see that a message is of another type.
  static ComPtr<IQclMessageDetail> Detail(const ComPtr<IQclMessage>& message, const IID& iid) {
    ComPtr<IUnknown> detail;
    EXPECT_EQ(message->GetDetail(&detail), S_OK);
    void* raw = nullptr;
    if (FAILED(detail->QueryInterface(iid, &raw))) return nullptr;
    ComPtr<IQclMessageDetail> typed;
    // QueryInterface has already counted this reference, so Attach takes it over without adding
    // another; an extra one would keep the object alive for good.
    typed.Attach(static_cast<IQclMessageDetail*>(static_cast<IQclGsmDeliver*>(raw)));
    return typed;
  }
};

TEST_F(Messages, TheImageFormKeepsEveryWidth) {
  const auto message = Create<IQclMessage>(CLSID_QclMessage);
  // One value for each kind of slot: a text, a byte at its maximum of 255, a time, a negative
  // 16-bit number and a list of bytes.
  const std::string json =
      R"({"type":6,"status":-3,"values":{"3":"+4477","9":255,"13":"2024-05-06T07:08:09","15":-60,"23":[0,128,255]}})";
  ASSERT_EQ(SetData(message, json), S_OK);
  // Compared as text, so the order of the members and the compact spelling have to survive as well
  // as the values.
  EXPECT_EQ(Data(message), json);

  const ComPtr<IQclMessageDetail> detail = Detail(message, IID_IQclGsmPicture);
  ASSERT_TRUE(detail);
  SHORT minutes = 0;
  EXPECT_EQ(detail->GetShort(15, &minutes), S_OK);
  EXPECT_EQ(minutes, -60);
  BYTE coding = 0;
  EXPECT_EQ(detail->GetByte(9, &coding), S_OK);
  EXPECT_EQ(coding, 255);
  // A slot left out reads as empty.
  BSTR text(u"x");
  // The variable starts as "x", so a call that succeeded without writing its result would fail the
  // next check.
  EXPECT_EQ(detail->GetText(7, &text), S_OK);
  EXPECT_EQ(text.str(), u"");
}

// The message folders are written as text of their own: what the image held, titles and texts
// that need escapes included, comes back as it was, and as compact JSON text.
TEST_F(Messages, SavedFoldersReadAsTheImageHeldThem) {
  // Mixes characters with short escapes, a control character without one, DEL, and UTF-8 sequences
  // of two and four bytes. The space after \x01 is needed: without it the hex escape would swallow
  // the "de" of "del".
  const std::string tricky = "Quote \" back \\ slash\ttab\r\nbell\x01 del\x7f \xc3\x85sa \xf0\x9f\x98\x80";
  Json image = DemoImage();
  Json& messages = image["messages"];
  messages["legacy"] = {{"sim", {nullptr}}, {"phone", Json::array()}};
  messages["folders"][0]["name"] = tricky;
  // A reference into the image, so what is added or erased through it also changes the messages
  // used later as the expected value.
  Json& inbox = messages["folders"][1]["phone"];
  inbox[0]["title"] = tricky;
  inbox[1]["message"]["values"]["7"] = tricky;
  // Gone at the change that makes the phone save.
  inbox.push_back({{"location", 9}, {"message", {{"type", 0}, {"status", 1}, {"values", Json::object()}}}});
  const std::string path = WriteImage("messages.json", image);
  AttachImage(path);
  auto service = Create<IQclMessageService>(CLSID_QclMessageService);
  // The inbox is folder 2 here, though it has index 1 in the list. Deleting the entry at location
  // 9 is the change that gives Flush something to save.
  ASSERT_EQ(service.As<IQclMessageStore>()->DeleteMessage(QCL_MSG_MEMORY_PHONE, 2, 9), S_OK);
  service.Reset();
  ASSERT_EQ(control_->Flush(), S_OK);

  // Takes the same entry out of the expected value, which then matches what the phone should still
  // hold.
  inbox.erase(inbox.size() - 1);
  const Json saved = ReadJson(path);
  EXPECT_EQ(saved["messages"], messages);
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Writing the parsed file out again gives the library's compact spelling. Equality therefore
  // shows that spacing and escapes agree byte for byte, with one newline at the end.
  EXPECT_EQ(text, saved.dump() + "\n");
}

TEST_F(Messages, ABadMessageIsRefusedWhole) {
  const auto message = Create<IQclMessage>(CLSID_QclMessage);
  const std::string good = R"({"type":0,"status":1,"values":{"3":"+1"}})";
  // A known good state comes first, so that a bad image applied in part would be visible.
  ASSERT_EQ(SetData(message, good), S_OK);
  // Some values lie outside their slot's width, such as 256 for a byte or 40000 for a 16-bit
  // number. Others name a slot, type or member that does not fit, or are no JSON.
  for (const char* bad : {
           R"({"type":0,"values":{"4":"setter slot"}})",
           R"({"type":0,"values":{"19":"slot of no type 0 value"}})",
           R"({"type":0,"values":{"9":256}})",
           R"({"type":0,"values":{"9":"text for a byte"}})",
           R"({"type":0,"values":{"17":"2024-13-01T00:00:00"}})",
           R"({"type":0,"values":{"13":[1,300]}})",
           R"({"type":32,"values":{"31":40000}})",
           R"({"type":99,"values":{"3":"no such type"}})",
           R"({"type":0,"colour":"red"})",
           R"(not json)",
       }) {
    EXPECT_EQ(SetData(message, bad), E_INVALIDARG) << bad;
    // The message is shared by all the cases, so it is compared after each one; otherwise a
    // leftover could not be traced to its cause.
    EXPECT_EQ(Data(message), good) << bad;
  }
}

TEST_F(Messages, DetailObjectsAnswerOnlyTheirTypeInItsWidths) {
  const auto message = Create<IQclMessage>(CLSID_QclMessage);
  ASSERT_EQ(message->PutType(QCL_MSG_TDMA_DELIVER), S_OK);
  EXPECT_FALSE(Detail(message, IID_IQclGsmDeliver));
  const ComPtr<IQclMessageDetail> detail = Detail(message, IID_IQclTdmaDeliver);
  ASSERT_TRUE(detail);
  BYTE b = 0;
  EXPECT_EQ(detail->GetByte(15, &b), E_INVALIDARG);  // the text
  EXPECT_EQ(AdapterErrorOf(detail), QCLSIM_ERROR_BAD_ARGUMENT);
  EXPECT_EQ(detail->PutLong(37, 1), E_INVALIDARG);  // past the last slot
  EXPECT_EQ(detail->PutBytes(3, VARIANT(LONG{1})), E_INVALIDARG);
  // Stores a value that is accepted, so the empty values after the change of type prove that
  // something was cleared.
  EXPECT_EQ(detail->PutShort(31, -60), S_OK);

  // Another type empties the values, and the old detail object no longer answers.
  ASSERT_EQ(message->PutType(QCL_MSG_TDMA_SUBMIT), S_OK);
  SHORT s = 0;
  // The same slot and width worked before the type changed, so the refusal comes from the change
  // alone.
  EXPECT_EQ(detail->GetShort(31, &s), E_INVALIDARG);
  EXPECT_EQ(Data(message), R"({"type":33,"status":0,"values":{}})");
}

TEST_F(Messages, LegacyBytesEndWithTheDataWhateverTheLengthSays) {
  const auto message = Create<IQclLegacyMessage>(CLSID_QclSimLegacyMessage);
  // The stated length of 10 disagrees with the three bytes on purpose.
  ASSERT_EQ(SetData(message, R"({"userDataLength":10,"userData":[7,8,9],"userDataHeader":[1],"kind":2})"), S_OK);
  LONG length = 0;
  EXPECT_EQ(message->GetUserDataLength(&length), S_OK);
  EXPECT_EQ(length, 10);
  EXPECT_EQ(message->GetUserDataHeaderLength(&length), S_OK);
  EXPECT_EQ(length, 1);  // the array's size when not given
  BYTE b = 0;
  EXPECT_EQ(message->GetUserDataByte(2, &b), S_OK);
  EXPECT_EQ(b, 9);
  // Index 3 is below the stated length but past the last byte, which is at index 2. The data sets
  // the limit, not the length.
  EXPECT_EQ(message->GetUserDataByte(3, &b), E_INVALIDARG);
  const auto service = Create<IQclLegacyMessageService>(CLSID_QclLegacyMessageService);
  LONG error = 0;
  // The cause of the message object's failure is read from the service, a separate object created
  // only after the failure.
  EXPECT_EQ(service->GetLastError(&error), S_OK);
  EXPECT_EQ(error, QCLSIM_ERROR_BAD_ARGUMENT);

  // The image form comes back with every field.
  const std::string data = Data(message);
  EXPECT_NE(data.find(R"("kind":2)"), std::string::npos) << data;
  EXPECT_NE(data.find(R"("userData":[7,8,9])"), std::string::npos) << data;
  EXPECT_EQ(SetData(message, R"({"scTimeStamp":[1,2,3]})"), E_INVALIDARG);
}

}  // namespace
}  // namespace qclsim_test
