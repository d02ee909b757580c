// To-dos, notes and voice memos on the simulated phone, driven by the engine's read, write and
// erase tasks as a client drives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "PhoneItemTest.h"
#include "items/Phone.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "platform/text.h"
#include "tsleng/TSLEngineTypes.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using itemtest::Fields;
using itemtest::FieldsOf;
using itemtest::Object;

constexpr char kFailed[] = "-2147467259";   // E_FAIL, as the events print it
constexpr char kNoValue[] = "-2147467261";  // E_POINTER

// A current-model phone image with the given sections (JSON members after the connection).
std::string Image(const std::string& sections, const std::string& productCode = "RM-2040") {
  return R"({"version": 1, "identity": {"productCode": ")" + productCode +
         R"(", "imei": "356938035643809", "phoneId": "T-1"}, "connection": {"networkType": 1, "mediaType": 5}, )" +
         sections + "}";
}

// Each byte gives two lower-case digits, high half first, so 0x1F becomes "1f". The memo tests
// compare this text with the sounds in the saved image, so the case of the digits matters.
std::string Hex(const std::vector<BYTE>& bytes) {
  std::string text;
  for (const BYTE b : bytes) (text += tsl::text::kLowerHexDigits[b >> 4]) += tsl::text::kLowerHexDigits[b & 15];
  return text;
}

// A short sound: a WAV header over a few bytes that tell the sounds apart.
std::vector<BYTE> Sound(BYTE tag, std::size_t length = 60) {
  // The size field of the header stays zero. The filler starts at index 12, so Sound(1) goes on
  // with 13, 14 and Sound(2) with 14, 15; the cast wraps the values past 255 in a long sound. A
  // length under 12 still gives the whole header.
  std::vector<BYTE> bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (std::size_t i = bytes.size(); i < length; ++i) bytes.push_back(static_cast<BYTE>(tag + i));
  return bytes;
}

// Binary mode keeps line-end bytes as they are. A file that is not there gives an empty vector, so
// a comparison with the expected sound fails instead of the read throwing.
std::vector<BYTE> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

class NotesAndMemosTest : public itemtest::PhoneItemTest {
 protected:
  // Keeps the path for Phone() and drops the events of the attach, so that Taken() later reports
  // only what the test itself caused. It does not detach an earlier phone: a test that attaches in
  // a loop has to call Remove() itself.
  void AttachImage(const std::string& json) {
    imagePath = WriteImage(json);
    Attach(imagePath);
    events.Take();
  }

  // The phone image as the simulator has saved it.
  Json Phone() {
    // The flush has to come before the file is opened; without it the parse could see the image as
    // it was before the last write or erase.
    EXPECT_EQ(control->Flush(), S_OK);
    std::ifstream in(imagePath);
    return Json::parse(in);
  }

  CObjectPhoneItem& List(int group, int pit) {
    // Makes a memory first if the engine has none, so a list can be asked for before any read. The
    // list is looked up anew on each call and so belongs to the memory the engine holds at that
    // moment; a reference kept from before a SaveAndLoad must not be used after it.
    if (!engine->GetMemory()) engine->ReplaceMemory();
    return const_cast<CObjectPhoneItem&>(Object(Object(engine->GetMemory()->FindChild(group)).FindChild(pit)));
  }
  CObjectPhoneItem& Todos() { return List(PIT_CALENDARGROUP, PIT_TODOLIST); }
  CObjectPhoneItem& Notes() { return List(PIT_CALENDARGROUP, PIT_NOTES); }
  CObjectPhoneItem& Memos() { return List(PIT_MESSAGES, PIT_MESSAGES_VOICE_MEMOS); }
  // Gives one entry for each child, in child order. A record that was kept without any value shows
  // up as an empty Fields, which is how the failure tables tell a bare record from a missing one.
  std::vector<Fields> Records(CObjectPhoneItem& list) {
    std::vector<Fields> records;
    for (std::size_t i = 0; i < list.GetChildCount(); ++i) records.push_back(FieldsOf(Object(list.GetChild(i))));
    return records;
  }

  // Saves one part of the memory and loads it back into a new memory, as a restore does.
  void SaveAndLoad(int item, const fs::path& file) {
    engine->WriteFile(item, BSTR(Utf8ToUtf16(file.string())));
    // Sits between the save and the load so that what the list holds afterwards can only have come
    // from the file. The callers make their selection again after this.
    engine->Initialize();
    engine->ReadFile(item, BSTR(Utf8ToUtf16(file.string())));
    events.Take();
  }

  std::string imagePath;
};

constexpr char kThreeTodos[] = R"("todo": {"entries": [
    {"priority": 1, "text": "Passport"}, {"priority": 2, "text": "Dentist"}, {"priority": 3, "text": "Plants"}]})";

// ---- to-do list ----

// Writing counts the records and the phone's entries, deletes the entries one by one, then
// adds the records.
TEST_F(NotesAndMemosTest, WritingTwoTodosOverThreeDeletesThreeThenAddsTwo) {
  // Three entries on the phone and two records in memory make the total of 5 in the progress
  // lines: the deletions take the count from 0 to 3, Milk to 4 and Bread to 5.
  AttachImage(Image(kThreeTodos));
  NewMemory();
  AddRecord(Todos(), PIT_TODOLIST_NOTE, {{511, "Milk"}, {512, "2"}});
  // Bread is given no value 512 on purpose: the entry is stored without a priority and is read
  // back with "0".
  AddRecord(Todos(), PIT_TODOLIST_NOTE, {{511, "Bread"}});
  Select({TSL_ENG_ITEM_CALENDAR_TODO});
  // The counter is compared with its value before the write, so calls made earlier do not matter.
  const LONG deletes = CallCount("TodoService.DeleteEntry");
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(CallCount("TodoService.DeleteEntry") - deletes, 3);
  std::vector<std::string> progress;
  for (const std::string& line : Taken("ProgressResp(")) progress.push_back(line);
  // The order of the lines proves the order of the work: all three deletions are counted before
  // the first record. Milk has two values and two lines at 3 before its step to 4; Bread has one
  // value and one line at 4 before its step to 5.
  EXPECT_EQ(progress, (std::vector<std::string>{
                          "ProgressResp(5,0,-1)", "ProgressResp(5,0,200)", "ProgressResp(5,0,260)",  // group, list
                          "ProgressResp(5,1,260)", "ProgressResp(5,2,260)", "ProgressResp(5,3,260)",  // deletions
                          "ProgressResp(5,3,260)",                                                    // the records
                          "ProgressResp(5,3,260)", "ProgressResp(5,3,260)", "ProgressResp(5,4,260)",  // Milk
                          "ProgressResp(5,4,260)", "ProgressResp(5,5,260)",                           // Bread
                      }));
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Records(Todos()), (std::vector<Fields>{{{511, "Milk"}, {512, "2"}}, {{511, "Bread"}, {512, "0"}}}));
}

// Entries of other types are never read, so a restore must not delete them; an erase does.
TEST_F(NotesAndMemosTest, AnEntryOfAnotherTypeSurvivesAWriteButNotAnErase) {
  AttachImage(Image(R"("todo": {"entries": [{"type": 3, "text": "not a to-do"}, {"priority": 1, "text": "Passport"}]})"));
  Select({TSL_ENG_ITEM_CALENDAR_TODO});
  // Only the entry of type 0 becomes a record, so the write that follows knows nothing of the
  // other one and could not put it back.
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Records(Todos()), (std::vector<Fields>{{{511, "Passport"}, {512, "1"}}}));
  ASSERT_EQ(Write(), S_OK);
  // Every entry closes its unit, the one left standing too.
  const std::vector<std::string> progress = Taken("ProgressResp(");
  // Must be an ASSERT: with fewer than two lines the indices below would run past the start of the
  // vector.
  ASSERT_GE(progress.size(), 2u);
  // The total is 3: two entries on the phone and one record. The entry that stays still counts as
  // done, so the record takes the count from 2 to 3. Were its unit left open, the count would
  // stand at 2 after the record.
  EXPECT_EQ(progress[progress.size() - 1], "ProgressResp(3,3,260)");
  EXPECT_EQ(progress[progress.size() - 2], "ProgressResp(3,2,260)");  // the record, not a final catch-up
  // The entry of type 3 keeps location 1. Passport was deleted from location 2 and added there
  // again.
  EXPECT_EQ(Phone()["todo"]["entries"],
            Json::parse(R"([{"location": 1, "type": 3, "priority": 0, "text": "not a to-do"},
                            {"location": 2, "type": 0, "priority": 1, "text": "Passport"}])"));

  // The erase does not look at the type, so the entry that outlived the write goes as well.
  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(Taken("ComError"), std::vector<std::string>{});
  EXPECT_EQ(Phone()["todo"]["entries"], Json::array());
}

TEST_F(NotesAndMemosTest, AnEntryWhoseTypeCannotBeReadIsLeftByAWriteAndReported) {
  AttachImage(Image(R"("todo": {"entries": [{"text": "old one"}, {"text": "old two"}]})"));
  NewMemory();
  AddRecord(Todos(), PIT_TODOLIST_NOTE, {{511, "new"}});
  Select({TSL_ENG_ITEM_CALENDAR_TODO});
  // The fault fires once and so hits the first entry only. "old one" stays because its type is
  // unknown, "old two" is deleted as usual, and "new" is added after the survivor.
  SetFault("TodoEntry.GetType", E_FAIL, 0, 1);
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Taken("ComError"), (std::vector<std::string>{std::string("ComError(") + kFailed + ",260)"}));
  // The fault is used up by now, so this read gets the type of "old one" and shows it as an
  // ordinary to-do.
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Records(Todos()), (std::vector<Fields>{{{511, "old one"}, {512, "0"}}, {{511, "new"}, {512, "0"}}}));
}

// Only the selected values of a record reach the phone, and a refused value leaves the rest.
TEST_F(NotesAndMemosTest, ARefusedTodoValueIsReportedAndTheEntryStillStored) {
  AttachImage(Image(R"("todo": {})"));
  NewMemory();
  CObjectPhoneItem& record = AddRecord(Todos(), PIT_TODOLIST_NOTE, {{511, "Milk"}, {512, "2"}});
  Select({TSL_ENG_ITEM_CALENDAR_TODO});
  SetFault("TodoData.PutText", E_FAIL, 0, 1);
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Taken("ComError"), (std::vector<std::string>{std::string("ComError(") + kFailed + ",260)"}));
  EXPECT_EQ(record.GetStatus(), ITEM_READ);  // the record keeps its status, its values are written
  EXPECT_EQ(record.GetChild(0)->GetStatus(), ITEM_WRITTEN);
  // The priority arrived although the text was refused: one failing value neither stops the values
  // after it nor keeps the entry from being added.
  EXPECT_EQ(Phone()["todo"]["entries"], Json::parse(R"([{"location": 1, "type": 0, "priority": 2, "text": ""}])"));
}

// ---- failures while reading ----

TEST_F(NotesAndMemosTest, ReadFailuresAreReportedForTheirListAndTheReadGoesOnWhereItCan) {
  struct Case {
    const char* operation;
    int item;
    std::vector<Fields> todos, notes;
  } cases[] = {
      {"TodoService.GetLocations", 260, {}, {{{1611, "0"}, {1612, "Wifi"}}, {{1611, "2"}}}},
      {"TodoService.ReadEntry", 260, {}, {{{1611, "0"}, {1612, "Wifi"}}, {{1611, "2"}}}},  // the read stops
      {"TodoEntry.GetData", 260, {{{511, "Dentist"}, {512, "2"}}}, {{{1611, "0"}, {1612, "Wifi"}}, {{1611, "2"}}}},
      {"TodoData.GetText", 260, {{{512, "1"}}, {{511, "Dentist"}, {512, "2"}}}, {{{1611, "0"}, {1612, "Wifi"}}, {{1611, "2"}}}},
      {"NotepadService.GetLocations", 270, {{{511, "Passport"}, {512, "1"}}, {{511, "Dentist"}, {512, "2"}}}, {}},
      {"NotepadService.GetItem", 270, {{{511, "Passport"}, {512, "1"}}, {{511, "Dentist"}, {512, "2"}}}, {}},
      {"NotepadItem.GetType", 270, {{{511, "Passport"}, {512, "1"}}, {{511, "Dentist"}, {512, "2"}}}, {{}, {{1611, "2"}}}},
      {"NoteData.GetText", 270, {{{511, "Passport"}, {512, "1"}}, {{511, "Dentist"}, {512, "2"}}}, {{{1611, "0"}}, {{1611, "2"}}}},
  };
  AttachImage(Image(R"("todo": {"entries": [{"priority": 1, "text": "Passport"}, {"priority": 2, "text": "Dentist"}]},
                       "notepad": {"notes": [{"text": "Wifi"}, {"type": 2}]})"));
  Select({TSL_ENG_ITEM_CALENDAR_TODO, TSL_ENG_ITEM_CALENDAR_NOTE});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    SetFault(c.operation, E_FAIL, 0, 1);
    // The same phone is read again for each case, and the expected lists hold no leftovers: a read
    // has to replace the records of the read before it.
    ASSERT_EQ(Read(), S_OK);
    // Exactly one event is expected, with the item number of the list that failed: 260 for to-dos,
    // 270 for notes.
    EXPECT_EQ(Taken("ComError"), (std::vector<std::string>{"ComError(" + std::string(kFailed) + "," + std::to_string(c.item) + ")"}));
    EXPECT_EQ(Records(Todos()), c.todos);
    EXPECT_EQ(Records(Notes()), c.notes);
    control->ClearFaults();
  }
}

// ---- notes ----

// A note of another type has no text: it is read, saved, loaded and written back without one.
TEST_F(NotesAndMemosTest, NotesGoFromThePhoneToAFileAndBackAsTheyWere) {
  AttachImage(Image(R"("notepad": {"notes": [{"text": "Wifi: lingon42"}, {"location": 5, "type": 2}, {"text": ""}]})"));
  Select({TSL_ENG_ITEM_CALENDAR_NOTE});
  ASSERT_EQ(Read(), S_OK);
  const std::vector<Fields> read = Records(Notes());
  EXPECT_EQ(read, (std::vector<Fields>{{{1611, "0"}, {1612, "Wifi: lingon42"}}, {{1611, "2"}}, {{1611, "0"}, {1612, ""}}}));
  // The whole calendar part is saved, while only its notes were read. The loaded records are
  // compared with the ones read at first further down.
  SaveAndLoad(TSL_ENG_ITEM_CALENDAR, enginetest::SimDir() / "notes.csv");
  Select({TSL_ENG_ITEM_CALENDAR_NOTE});
  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(Phone()["notepad"]["notes"], Json::array());
  // The erase empties the phone but not the memory. This has to hold before the write, which takes
  // its notes from these loaded records.
  ASSERT_EQ(Records(Notes()), read);
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Taken("ComError"), std::vector<std::string>{});
  // Locations are handed out afresh: the note that stood at 5 comes back at 2. The note of type 2
  // has no text member, while the empty text of the third is kept as a text.
  EXPECT_EQ(Phone()["notepad"]["notes"], Json::parse(R"([{"location": 1, "type": 0, "text": "Wifi: lingon42"},
      {"location": 2, "type": 2}, {"location": 3, "type": 0, "text": ""}])"));
}

// A backup may hold a text note without its text, or a note without a type: that note is
// reported and skipped, and the others are written.
TEST_F(NotesAndMemosTest, ANoteThatCannotBeWrittenAsItWasIsReportedAndSkipped) {
  AttachImage(Image(R"("notepad": {"notes": [{"text": "on the phone"}]})"));
  NewMemory();
  // The first note has a type but no text, the second a text but no type; each gives one event
  // with kNoValue. Only the third is complete.
  AddRecord(Notes(), PIT_NOTES_NOTE, {{1611, "0"}});
  AddRecord(Notes(), PIT_NOTES_NOTE, {{1612, "no type"}});
  AddRecord(Notes(), PIT_NOTES_NOTE, {{1611, "0"}, {1612, "kept"}});
  Select({TSL_ENG_ITEM_CALENDAR_NOTE});
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Taken("ComError"), (std::vector<std::string>(2, std::string("ComError(") + kNoValue + ",270)")));
  // The old note is gone and "kept" sits at location 1, so the two skipped notes used up no
  // location.
  EXPECT_EQ(Phone()["notepad"]["notes"], Json::parse(R"([{"location": 1, "type": 0, "text": "kept"}])"));
  // A skipped note keeps the status it had, so the memory still tells which notes did not reach
  // the phone.
  EXPECT_EQ(Notes().GetChild(0)->GetStatus(), ITEM_READ);
  EXPECT_EQ(Notes().GetChild(2)->GetStatus(), ITEM_WRITTEN);
}

TEST_F(NotesAndMemosTest, NoteWriteFailuresAreReportedAndTheNextNoteFollows) {
  // A failed DeleteAll does not stop the write: "old" stays at 1 and the new notes follow at 2 and
  // 3. A failure in Create, SetType or AddItem loses note "one", and "two" takes location 1. A
  // refused text costs only the text, so "one" is stored empty.
  struct Case {
    const char* operation;
    Json notes;
  } cases[] = {
      {"NotepadService.DeleteAll", Json::parse(R"([{"location": 1, "type": 0, "text": "old"},
          {"location": 2, "type": 0, "text": "one"}, {"location": 3, "type": 0, "text": "two"}])")},
      {"NotepadItem.Create", Json::parse(R"([{"location": 1, "type": 0, "text": "two"}])")},
      {"NotepadItem.SetType", Json::parse(R"([{"location": 1, "type": 0, "text": "two"}])")},
      {"NoteData.PutText", Json::parse(R"([{"location": 1, "type": 0, "text": ""}, {"location": 2, "type": 0, "text": "two"}])")},
      {"NotepadService.AddItem", Json::parse(R"([{"location": 1, "type": 0, "text": "two"}])")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // Each case needs a fresh phone, because the write of the case before has changed its notes.
    AttachImage(Image(R"("notepad": {"notes": [{"text": "old"}]})"));
    NewMemory();
    AddRecord(Notes(), PIT_NOTES_NOTE, {{1611, "0"}, {1612, "one"}});
    AddRecord(Notes(), PIT_NOTES_NOTE, {{1611, "0"}, {1612, "two"}});
    Select({TSL_ENG_ITEM_CALENDAR_NOTE});
    SetFault(c.operation, E_FAIL, 0, 1);
    ASSERT_EQ(Write(), S_OK);
    EXPECT_EQ(Taken("ComError"), (std::vector<std::string>{std::string("ComError(") + kFailed + ",270)"}));
    EXPECT_EQ(Phone()["notepad"]["notes"], c.notes);
    // AttachImage does not detach, so the phone has to go before the next case attaches its own.
    Remove();
  }
}

// ---- voice memos ----

class VoiceMemoTest : public NotesAndMemosTest {
 protected:
  void SetUp() override {
    NotesAndMemosTest::SetUp();
    // Each test gets a folder of its own (memos0, memos1 and so on), so the sound files of one
    // test cannot clash with the names another expects.
    backup = enginetest::SimDir() / ("memos" + std::to_string(serial++));
    fs::create_directories(backup);
  }
  // The extra text goes in right after the sound, so it has to begin with a comma, as the record
  // time in the test below does.
  static std::string Memo(const std::string& title, const std::vector<BYTE>& sound, const std::string& extra = "") {
    return R"({"title": ")" + title + R"(", "sound": ")" + Hex(sound) + R"(")" + extra + "}";
  }

  fs::path backup;
  // Static because the fixture is built anew for each test; an ordinary member would start at 0
  // every time.
  static inline int serial = 0;
};

// Two memos titled T are saved to T.WAV and T1.WAV beside the backup, byte for byte; a sound
// file of the person's own stays; erased and written back, the phone has the same memos.
TEST_F(VoiceMemoTest, MemosGoFromThePhoneToSoundFilesAndBack) {
  // The two memos share a title but differ in bytes and length, so a mix-up of T.WAV and T1.WAV
  // cannot go unnoticed.
  const std::vector<BYTE> first = Sound(1), second = Sound(2, 300);
  AttachImage(Image(R"("voiceMemos": [)" +
                    Memo("T", first, R"(, "recordTime": "2024-04-28T17:45:00", "alarm": true, "alarmTime": "2024-05-03T08:30:00")") +
                    ", " + Memo("T", second) + "]"));
  { std::ofstream(backup / "mine.WAV") << "the person's own"; }
  Select({TSL_ENG_ITEM_VOICE_MEMOS});
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Taken("ComError"), std::vector<std::string>{});
  ASSERT_EQ(Memos().GetChildCount(), 2u);
  // The times are turned into month/day/year with a 12-hour clock: 17:45 on 28 April becomes
  // 4/28/2024 5:45:00 PM. The title is not among these fields because it sits in the sample below
  // the memo.
  EXPECT_EQ(FieldsOf(Object(Memos().GetChild(0))),
            (Fields{{1195, "4/28/2024 5:45:00 PM"}, {1196, "true"}, {1197, "5/3/2024 8:30:00 AM"}}));

  SaveAndLoad(TSL_ENG_ITEM_MESSAGES, backup / "messages.csv");
  EXPECT_EQ(FileBytes(backup / "T.WAV"), first);
  EXPECT_EQ(FileBytes(backup / "T1.WAV"), second);
  EXPECT_TRUE(fs::exists(backup / "mine.WAV"));

  Select({TSL_ENG_ITEM_VOICE_MEMOS});
  ASSERT_EQ(Erase(), S_OK);
  // With the phone empty, the memos found after the write can only come from the loaded backup and
  // its sound files.
  EXPECT_EQ(Phone()["voiceMemos"], Json::array());
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Taken("ComError"), std::vector<std::string>{});
  // Numbering starts at 1 again after the erase. The second memo had no times and no alarm; its
  // times come back as 1899-12-30, the zero of the OLE date type.
  EXPECT_EQ(Phone()["voiceMemos"], Json::parse(R"([
      {"id": 1, "title": "T", "recordTime": "2024-04-28T17:45:00", "alarm": true, "alarmTime": "2024-05-03T08:30:00",
       "sound": ")" + Hex(first) + R"("},
      {"id": 2, "title": "T", "recordTime": "1899-12-30T00:00:00", "alarm": false, "alarmTime": "1899-12-30T00:00:00",
       "sound": ")" + Hex(second) + R"("}])"));
}

TEST_F(VoiceMemoTest, WritingDeletesEveryMemoOnThePhoneFirst) {
  AttachImage(Image(R"("voiceMemos": [)" + Memo("old", Sound(1)) + ", " + Memo("older", Sound(2)) + "]"));
  NewMemory();
  // A memo has two levels: the memo item and below it a sample that holds the title. Both have to
  // be added, the memo first. This one has no sound and is still stored.
  auto& memo = static_cast<CObjectPhoneItem&>(*Memos().AddChild(PIT_VOICE_MEMO));
  AddRecord(memo, PIT_VOICE_MEMO_SAMPLE, {{PIT_VOICE_MEMO_SAMPLE_TITLE, "new"}});
  Select({TSL_ENG_ITEM_VOICE_MEMOS});
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Taken("ComError"), std::vector<std::string>{});
  const Json memos = Phone()["voiceMemos"];
  ASSERT_EQ(memos.size(), 1u);
  EXPECT_EQ(memos[0]["title"], "new");
  // The new memo gets id 1, as both old ones were deleted before it was added.
  EXPECT_EQ(memos[0]["id"], 1);
  EXPECT_EQ(memo.GetStatus(), ITEM_WRITTEN);
}

// A memo the phone cannot even make is not lost in silence.
TEST_F(VoiceMemoTest, AMemoObjectThatCannotBeCreatedIsReported) {
  AttachImage(Image(R"("voiceMemos": [])"));
  NewMemory();
  for (const char* title : {"a", "b"}) {
    auto& memo = static_cast<CObjectPhoneItem&>(*Memos().AddChild(PIT_VOICE_MEMO));
    AddRecord(memo, PIT_VOICE_MEMO_SAMPLE, {{PIT_VOICE_MEMO_SAMPLE_TITLE, title}});
  }
  Select({TSL_ENG_ITEM_VOICE_MEMOS});
  // Fires once, for memo "a". The write goes on, so "b" is stored, and the statuses below tell the
  // two apart.
  SetFault("VoiceMemo.Create", E_FAIL, 0, 1);
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Taken("ComError"), (std::vector<std::string>{std::string("ComError(") + kFailed + ",560)"}));
  const Json memos = Phone()["voiceMemos"];
  ASSERT_EQ(memos.size(), 1u);
  EXPECT_EQ(memos[0]["title"], "b");
  EXPECT_NE(Memos().GetChild(0)->GetStatus(), ITEM_WRITTEN);
  EXPECT_EQ(Memos().GetChild(1)->GetStatus(), ITEM_WRITTEN);
}

TEST_F(VoiceMemoTest, MemoReadFailuresAreReportedAndTheOtherMemosRead) {
  struct Case {
    const char* operation;
    // Title and sound make 2 values in a sample. When GetMemo or GetDetails fails, that memo is
    // missing from the list; when GetSound fails, its sample keeps the title alone and counts 1.
    // The record time lies outside the sample, so its failure leaves both at 2.
    std::vector<std::size_t> sampleValues;  // of each memo read
  } cases[] = {
      {"VoiceMemoService.ListMemos", {2, 2}},  // the count fails; the read goes on
      {"VoiceMemoService.GetMemo", {2}},
      {"VoiceMemo.GetDetails", {2}},
      {"VoiceMemoDetails.GetSound", {1, 2}},
      {"VoiceMemoDetails.GetRecordTime", {2, 2}},
  };
  AttachImage(Image(R"("voiceMemos": [)" + Memo("one", Sound(1)) + ", " + Memo("two", Sound(2)) + "]"));
  Select({TSL_ENG_ITEM_VOICE_MEMOS});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    SetFault(c.operation, E_FAIL, 0, 1);
    ASSERT_EQ(Read(), S_OK);
    EXPECT_EQ(Taken("ComError"), (std::vector<std::string>{std::string("ComError(") + kFailed + ",560)"}));
    std::vector<std::size_t> sampleValues;
    for (std::size_t i = 0; i < Memos().GetChildCount(); ++i)
      sampleValues.push_back(Object(Object(Memos().GetChild(i)).FindChild(PIT_VOICE_MEMO_SAMPLE)).GetChildCount());
    EXPECT_EQ(sampleValues, c.sampleValues);
    // Drops a fault that a case did not use up, so that it cannot fire in the next one.
    control->ClearFaults();
  }
}

// ---- legacy models ----

// The to-do and notepad services answer first-generation phones too.
TEST_F(NotesAndMemosTest, ALegacyPhoneKeepsItsTodosAndNotes) {
  AttachImage(Image(std::string(kThreeTodos) + R"(, "notepad": {"notes": [{"text": "Bike lock"}]})", "NHX-8"));
  Select({TSL_ENG_ITEM_CALENDAR_TODO, TSL_ENG_ITEM_CALENDAR_NOTE});
  ASSERT_EQ(Read(), S_OK);
  // Copies, not references into the memory: the second read replaces the records these are
  // compared with.
  const std::vector<Fields> todos = Records(Todos()), notes = Records(Notes());
  EXPECT_EQ(todos.size(), 3u);
  EXPECT_EQ(notes, (std::vector<Fields>{{{1611, "0"}, {1612, "Bike lock"}}}));
  ASSERT_EQ(Write(), S_OK);
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Taken("ComError"), std::vector<std::string>{});
  EXPECT_EQ(Records(Todos()), todos);
  EXPECT_EQ(Records(Notes()), notes);
}

// No model of the table offers voice memos on a legacy phone, so the task here has no engine
// (everything counts as supported and selected): the model alone keeps the memos untouched.
TEST_F(VoiceMemoTest, ALegacyModelHasNoVoiceMemosToCountReadWriteOrErase) {
  AttachImage(Image(R"("voiceMemos": [)" + Memo("old", Sound(1)) + "]", "NHX-8"));
  NewMemory();
  CObjectPhoneItem& memos = Memos();
  // An empty memo in memory gives the write something to count and add, just as the memo on the
  // phone gives the read and the erase something to find. Without them the checks below would
  // prove nothing.
  AddRecord(memos, PIT_VOICE_MEMO, {});
  const LONG lists = CallCount("VoiceMemoService.ListMemos"), adds = CallCount("VoiceMemoService.AddMemo");
  const HRESULT hr = OnWorker([&] {
    CQclServiceCache services;
    CTaskContext ctx(TASK_READ, nullptr, &services);
    ctx.SetPhoneModel("NHX-8");
    // A failed ASSERT here leaves only the lambda, not the test, and the steps below are skipped
    // with it.
    ASSERT_TRUE(ctx.IsLegacyModel());
    memos.CountReadWork(ctx);
    memos.CountEraseWork(ctx);
    memos.CountWriteWork(ctx);
    memos.ReadFromPhone(ctx);
    memos.EraseFromPhone(ctx);
    memos.WriteToPhone(ctx);
    // None of the three counting calls may add to the total, or the progress would wait for work
    // that is not done.
    EXPECT_EQ(ctx.GetProgressTotal(), 0);
  });
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(CallCount("VoiceMemoService.ListMemos"), lists);
  EXPECT_EQ(CallCount("VoiceMemoService.AddMemo"), adds);
  // The read has neither emptied the list in memory nor added the phone's memo to it.
  EXPECT_EQ(memos.GetChildCount(), 1u);
  // The memo on the phone is still there, which covers the erase: the two call counts above watch
  // only listing and adding.
  EXPECT_EQ(Phone()["voiceMemos"].size(), 1u);
}

}  // namespace
