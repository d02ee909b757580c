// The to-do list, the notepad and the voice memos of the simulated phone.
#include "SimFixture.h"
#include "platform/com.h"
#include "qcl/QclNotepad.h"
#include "qcl/QclTodo.h"
#include "qcl/QclVoiceMemo.h"

namespace qclsim_test {
namespace {

using Json = nlohmann::ordered_json;

// Takes the to-do list, the notepad and the voice memos through a full cycle: a small image is
// attached, the services change it, and the saved file is read back as JSON. Tests pass only the
// sections they need, and a helper adds the identity and connection around them. The fixture
// remembers the image's path when attaching, so attaching has to come before reading the saved
// state. Where a service call is refused, the HRESULT is mostly followed by a check of the adapter
// error, which names the cause.
std::vector<LONG> Numbers(const VARIANT& list) {
  std::vector<LONG> numbers;
  EXPECT_TRUE(list.vt & VT_ARRAY);
  // A variant can be marked as an array and hold none; that counts as an empty list.
  if (!list.parray) return numbers;
  for (LONG i = 0; i < static_cast<LONG>(list.parray->Count()); ++i) {
    LONG n = 0;
    SHORT s = 0;
    // SafeArrayGetElement copies as many bytes as an element has, so 16-bit elements go into a
    // SHORT and are widened afterwards. Read straight into the LONG, they would fill only half of
    // it.
    if (list.parray->Vartype() == VT_I2) {
      SafeArrayGetElement(list.parray.get(), &i, &s);
      n = s;
    } else {
      SafeArrayGetElement(list.parray.get(), &i, &n);
    }
    numbers.push_back(n);
  }
  return numbers;
}

// The legacy flag changes only the product code, which is enough for the phone to count as a
// first-generation one.
Json Phone(Json sections, bool legacy = false) {
  Json image = {{"version", 1},
                {"identity", {{"productCode", legacy ? "NHX-8" : "RM-2040"}, {"imei", ""}, {"phoneId", "T"}}},
                {"connection", {{"networkType", 1}, {"mediaType", 5}}}};
  // Sections are assigned by key, so one named like a default section would replace it.
  for (auto& [key, value] : sections.items()) image[key] = value;
  return image;
}

class NotesAndMemos : public SimTest {
 protected:
  void Attach(const Json& image) {
    path_ = WriteImage("notes.json", image);
    AttachImage(path_);
  }
  // Flushes first, because the file may not yet hold the latest changes.
  Json Saved() {
    EXPECT_EQ(control_->Flush(), S_OK);
    return ReadJson(path_);
  }
  std::string path_;
};

// The list counts and lists entries of every type; a new entry takes the lowest free
// location; a full list refuses.
TEST_F(NotesAndMemos, TheTodoListKeepsEntriesAtLocations) {
  // The second entry gives no location and takes 3, the one after its predecessor's 2. That leaves
  // location 1 free for the entry written below.
  Attach(Phone({{"todo", {{"capacity", 3}, {"entries", Json::parse(R"([{"location": 2, "type": 4}, {"text": "b"}])")}}}}));
  const auto todo = Service<IQclTodoService>(CLSID_QclTodoService);
  SHORT count = 0;
  ASSERT_EQ(todo->GetCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  VARIANT locations;
  ASSERT_EQ(todo->GetLocations(&locations), S_OK);
  EXPECT_EQ(Numbers(locations), (std::vector<LONG>{2, 3}));

  ComPtr<IQclTodoEntry> entry;
  ASSERT_EQ(todo->CreateEntry(&entry), S_OK);
  ComPtr<IQclTodoData> data;
  ASSERT_EQ(entry->GetData(&data), S_OK);
  ASSERT_EQ(data->PutText(BSTR(u"new")), S_OK);
  ASSERT_EQ(data->PutPriority(2), S_OK);
  LONG location = 0;
  ASSERT_EQ(todo->WriteEntry(entry.Get(), &location), S_OK);
  EXPECT_EQ(location, 1);
  // Writing the same object again asks for another location instead of updating the first. All
  // three are taken by now, so the list refuses.
  EXPECT_EQ(todo->WriteEntry(entry.Get(), &location), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(todo), QCL_ERROR_TODO_FULL);

  ASSERT_EQ(todo->DeleteEntry(0, 2), S_OK);
  // The first deletion emptied location 2, so repeating it finds no entry.
  EXPECT_EQ(todo->DeleteEntry(0, 2), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(todo), QCL_ERROR_TODO_NO_ENTRY);
  // The saved form spells out what the image left out: entry "b" now has type 0 and priority 0.
  EXPECT_EQ(Saved()["todo"], Json::parse(R"({"capacity": 3, "entries": [
      {"location": 1, "type": 0, "priority": 2, "text": "new"}, {"location": 3, "type": 0, "priority": 0, "text": "b"}]})"));
}

// The item the engine adds is made on its own by ProgID; a note of another type keeps no text.
TEST_F(NotesAndMemos, NotesAreAddedFromItemsMadeByProgIdAndDeletedAllAtOnce) {
  Attach(Phone({{"notepad", {{"notes", Json::parse(R"([{"text": "old"}])")}}}}));
  const auto notepad = Service<IQclNotepadService>(CLSID_QclNotepadService);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(kQclNotepadItemProgId, &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_QclNotepadItem);
  // Frees location 1, which "old" held, so the notes added next are numbered from 1.
  ASSERT_EQ(notepad->DeleteAll(0), S_OK);
  // Both notes are given a text, but the saved notes show it only for type 0.
  for (const LONG type : {0, 2}) {
    const auto item = Create<IQclNotepadItem>(clsid);
    ASSERT_EQ(item->SetType(type), S_OK);
    ComPtr<IQclNoteData> data;
    ASSERT_EQ(item->GetData(&data), S_OK);
    ASSERT_EQ(data->PutText(BSTR(u"text")), S_OK);
    LONG location = 0;
    ASSERT_EQ(notepad->AddItem(item.Get(), &location), S_OK);
  }
  VARIANT locations;
  ASSERT_EQ(notepad->GetLocations(0, &locations), S_OK);
  EXPECT_EQ(Numbers(locations), (std::vector<LONG>{1, 2}));
  ComPtr<IQclNotepadItem> read;
  EXPECT_EQ(notepad->GetItem(3, &read), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(notepad), QCL_ERROR_NO_SUCH_NOTE);
  EXPECT_EQ(Saved()["notepad"]["notes"],
            Json::parse(R"([{"location": 1, "type": 0, "text": "text"}, {"location": 2, "type": 2}])"));

  // Set only after the items above were made, so the fault meets just the creation that follows.
  control_->SetFault(BSTR(u"NotepadItem.Create"), 1, E_FAIL, 0);
  ComPtr<IQclNotepadItem> refused;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IQclNotepadItem, reinterpret_cast<void**>(&refused)), E_FAIL);
  EXPECT_FALSE(refused);
}

TEST_F(NotesAndMemos, VoiceMemosTakeTheLowestFreeIdentifierAndKeepTheirDetails) {
  // Identifier 2 is taken, so the two memos added below get 1 and then 3.
  Attach(Phone({{"voiceMemos", Json::parse(R"([{"id": 2, "title": "two", "sound": "52494646"}])")}}));
  const auto memos = Service<IQclVoiceMemoService>(CLSID_QclVoiceMemoService);
  const auto memo = Create<IQclVoiceMemo>(CLSID_QclVoiceMemo);
  ComPtr<IUnknown> object;
  ASSERT_EQ(memo->GetDetails(&object), S_OK);
  const auto details = object.As<IQclVoiceMemoDetails>();
  ASSERT_TRUE(details);
  std::unique_ptr<SAFEARRAY> bytes = SafeArrayCreateVector(VT_UI1, 0, 3);
  for (LONG i = 0; i < 3; ++i) {
    // The bytes are A0, A1 and A2, which the saved image shows as "a0a1a2".
    const BYTE b = static_cast<BYTE>(0xA0 + i);
    SafeArrayPutElement(bytes.get(), &i, &b);
  }
  // The array moves into the variant, which owns it from here on; the local pointer is empty
  // afterwards.
  ASSERT_EQ(details->PutSound(VARIANT(std::move(bytes))), S_OK);
  ASSERT_EQ(details->PutTitle(BSTR(u"one")), S_OK);
  ASSERT_EQ(details->PutRecordTime(MakeDate(2024, 4, 28, 17, 45, 0)), S_OK);
  ASSERT_EQ(details->PutAlarmStatus(VARIANT_TRUE), S_OK);
  SHORT id = 0;
  ASSERT_EQ(memos->AddMemo(memo.Get(), &id), S_OK);
  EXPECT_EQ(id, 1);
  // Adding the same object again makes a second memo with an identifier of its own.
  ASSERT_EQ(memos->AddMemo(memo.Get(), &id), S_OK);
  EXPECT_EQ(id, 3);

  VARIANT ids;
  ASSERT_EQ(memos->ListMemos(QCL_VOICE_MEMO_LIST, &ids), S_OK);
  // Memo identifiers are 16 bits wide, unlike the values that Numbers reads as LONG.
  EXPECT_EQ(ids.parray->Vartype(), VT_I2);
  EXPECT_EQ(Numbers(ids), (std::vector<LONG>{1, 2, 3}));
  EXPECT_EQ(memos->ListMemos(2, &ids), E_INVALIDARG);
  EXPECT_EQ(AdapterErrorOf(memos), QCLSIM_ERROR_BAD_ARGUMENT);
  ASSERT_EQ(memos->DeleteMemo(QCL_VOICE_MEMO_LIST, 3), S_OK);
  ComPtr<IUnknown> gone;
  EXPECT_EQ(memos->GetMemo(3, &gone), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(memos), QCL_ERROR_NO_SUCH_MEMO);

  const Json saved = Saved()["voiceMemos"];
  ASSERT_EQ(saved.size(), 2u);
  // No alarm time was set, so it is saved as 1899-12-30, the day on which automation dates count
  // zero.
  EXPECT_EQ(saved[0], Json::parse(R"({"id": 1, "title": "one", "recordTime": "2024-04-28T17:45:00", "alarm": true,
                                      "alarmTime": "1899-12-30T00:00:00", "sound": "a0a1a2"})"));
  EXPECT_EQ(saved[1]["sound"], "52494646");
}

// The to-do and notepad services answer first-generation phones; the voice memos do not.
TEST_F(NotesAndMemos, ALegacyPhoneHasTodosAndNotesButNoVoiceMemos) {
  Attach(Phone({{"todo", {{"entries", Json::parse(R"([{"text": "a"}])")}}}}, true));
  SHORT count = 0;
  EXPECT_EQ(Service<IQclTodoService>(CLSID_QclTodoService)->GetCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  VARIANT list;
  EXPECT_EQ(Service<IQclNotepadService>(CLSID_QclNotepadService)->GetLocations(0, &list), S_OK);
  const auto memos = Service<IQclVoiceMemoService>(CLSID_QclVoiceMemoService);
  // The service object itself can be had on a legacy phone; the refusal comes only with the call.
  EXPECT_EQ(memos->ListMemos(QCL_VOICE_MEMO_LIST, &list), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(memos), QCLSIM_ERROR_NOT_SUPPORTED);
}

}  // namespace
}  // namespace qclsim_test
