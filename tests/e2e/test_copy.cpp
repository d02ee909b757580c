// tslctl copy: one phone's data onto another in one run, converted between generations, with
// what did not arrive as it was read named, a snapshot that undoes it, and both phones held.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "Tslctl.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace e2e {
namespace {

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  return cells;
}

// The values of a backup file a person wrote: names, numbers to call, texts (not counts, flags or
// dates, which the phones may convert).
std::multiset<std::string> Texts(const fs::path& file) {
  std::multiset<std::string> texts;
  for (const std::string& line : BackupLines(Read(file))) {
    const std::vector<std::string> cells = Cells(line);
    for (std::size_t i = 3; i < cells.size(); i += 2) {
      const std::string& value = cells[i];
      if (value.starts_with("+") || std::any_of(value.begin(), value.end(), ::islower)) texts.insert(value);
    }
  }
  return texts;
}

// The contacts of a phonebook backup as the phone stores them, sorted.
std::vector<std::string> StoredContacts(const fs::path& file) {
  std::vector<std::string> lines;
  for (const std::string& line : BackupLines(Read(file))) {
    if (line.starts_with("200\t") || line.starts_with("225\t")) lines.push_back(AsStored(line));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The lines of `kind` in a backup file.
std::vector<std::string> LinesOf(const fs::path& file, const std::string& kind) {
  std::vector<std::string> lines;
  for (const std::string& line : BackupLines(Read(file))) {
    if (Cells(line).size() > 1 && Cells(line)[1] == kind) lines.push_back(line);
  }
  return lines;
}

// Whether every record of `kind` in `from` has one of that kind in `to` that holds each of its
// fields, in any order and beside fields of the second phone's own.
::testing::AssertionResult ArrivedWithTheirFields(const fs::path& from, const fs::path& to, const std::string& kind) {
  std::vector<std::multiset<std::string>> arrived;
  for (const std::string& line : LinesOf(to, kind)) {
    const std::vector<std::string> cells = Cells(line);
    std::multiset<std::string>& fields = arrived.emplace_back();
    for (std::size_t i = 2; i + 1 < cells.size(); i += 2) fields.insert(cells[i] + "=" + cells[i + 1]);
  }
  const std::vector<std::string> read = LinesOf(from, kind);
  if (read.empty()) return ::testing::AssertionFailure() << "no " << kind << " in " << from;
  for (const std::string& line : read) {
    const std::vector<std::string> cells = Cells(line);
    const bool found = std::any_of(arrived.begin(), arrived.end(), [&](const std::multiset<std::string>& fields) {
      for (std::size_t i = 2; i + 1 < cells.size(); i += 2) {
        if (!cells[i + 1].empty() && fields.count(cells[i] + "=" + cells[i + 1]) == 0) return false;
      }
      return true;
    });
    if (!found) return ::testing::AssertionFailure() << "did not arrive whole: " << line;
  }
  return ::testing::AssertionSuccess();
}

class CopyTest : public TslctlTest {
 protected:
  void SetUp() override {
    TslctlTest::SetUp();
    if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
    legacy_ = dir_ / "legacy.json";
    fs::copy_file(fs::path(TSL_DEMO_PHONE).parent_path() / "legacy.json", legacy_);
  }
  fs::path legacy_;
};

// The shipped legacy phone onto the demo phone: each part the legacy phone has replaces the demo
// phone's, converted to the current generation; what the demo phone did not take as it was read
// is named, and what the legacy phone has no place for stays on the demo phone.
TEST_F(CopyTest, TheLegacyPhoneArrivesOnTheDemoPhoneConvertedAndWhatChangedIsNamed) {
  ASSERT_EQ(Run({"--phone", legacy_.string(), "backup", "legacy"}).status, 0);
  ASSERT_EQ(Run({"backup", "demo"}).status, 0);
  const std::string legacyImage = Read(legacy_);

  passPhone_ = false;
  const Result r = Run({"copy", "--from", legacy_.string(), "--to", phone_.string(), "--yes"});
  passPhone_ = true;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("error:"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("Copied phonebook, "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("from " + legacy_.string() + " to " + phone_.string()), std::string::npos) << r.out;
  // Conversions the summary names: calendar entries of the first generation's kinds, caller
  // groups and profiles of another product code without their tones, and the SMS fields the
  // current phone does not keep.
  EXPECT_NE(r.out.find("calendar.csv: records read as 2 PIT_CLDR_BIRTHDAY, 1 PIT_CLDR_CALLTO, 1 PIT_CLDR_MEETING, "
                       "1 PIT_CLDR_MESSAGE came back as 2 PIT_CLDR2_BIRTHDAY, 1 PIT_CLDR2_CALLTO, 1 PIT_CLDR2_MEETING, "
                       "1 PIT_CLDR2_MEMO; all their texts arrived"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("phonebook.csv: PIT_CALLERGROUP: 5 of 5 record(s) came back changed: PIT_CALLERGROUP_PHONETYPE (308) changed "
                       "(\"NHX-8\" -> \"RM-2040\"); PIT_CALLERGROUP_RINGINGTONE (303) changed in 4 (\"2\" -> \"0\")"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("profiles.csv: PIT_PROFILE: 5 of 5 record(s) came back changed: PIT_PROFILE_PHONETYPE (617) changed "
                       "(\"NHX-8\" -> \"RM-2040\"); PIT_PROFILE_RINGING_TONE (612) changed in 4 (\"12\" -> \"3\")"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("messages.csv: PIT_MESSAGE_INBOX: 2 of 2 record(s) came back changed: PIT_MESSAGE_VALIDITYFORMAT (1044) dropped"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Left as they were on the second phone, as the first one has none: calendar-reminder, "
                       "phonebook-view-settings, mms-settings, voice-memos, bluetooth-settings"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("saved what the copy replaces in the snapshot "), std::string::npos) << r.err;

  ASSERT_EQ(Run({"backup", "after"}).status, 0);
  // The legacy phone's contacts, and none of the demo phone's own.
  EXPECT_EQ(StoredContacts(dir_ / "after" / "phonebook.csv"), StoredContacts(dir_ / "legacy" / "phonebook.csv"));
  // Its calendar in the current kinds, notes and to-do notes as they were.
  const std::vector<std::string> meetings = LinesOf(dir_ / "after" / "calendar.csv", "PIT_CLDR2_MEETING");
  ASSERT_EQ(meetings.size(), 1u);
  EXPECT_NE(meetings[0].find("\tDentist\t"), std::string::npos) << meetings[0];
  EXPECT_EQ(LinesOf(dir_ / "after" / "calendar.csv", "PIT_NOTES_NOTE"),
            LinesOf(dir_ / "legacy" / "calendar.csv", "PIT_NOTES_NOTE"));
  EXPECT_EQ(LinesOf(dir_ / "after" / "calendar.csv", "PIT_TODOLIST_NOTE"),
            LinesOf(dir_ / "legacy" / "calendar.csv", "PIT_TODOLIST_NOTE"));
  // Its settings, its SMS parameter sets beside what the demo phone keeps of its own, and its
  // welcome text.
  const std::pair<const char*, const char*> settings[] = {
      {"ease-of-use.csv", "PIT_VOICE_MAIL_BOX"}, {"ease-of-use.csv", "PIT_ANY_KEY_ANSWER"},
      {"ease-of-use.csv", "PIT_SMSSETTINGS"},    {"ease-of-use.csv", "PIT_SMSGSMSETTINGS"},
      {"advanced.csv", "PIT_WAP_BOOKMARK"},      {"advanced.csv", "PIT_GPRS_SETTING_GROUP"},
      {"fun.csv", "PIT_WELCOME_SETTINGS"},
  };
  for (const auto& [file, kind] : settings) {
    EXPECT_TRUE(ArrivedWithTheirFields(dir_ / "legacy" / file, dir_ / "after" / file, kind)) << kind;
  }
  // Every text of every part arrived, or the summary names it: nothing is dropped silently.
  for (const auto& [part, bytes] : Files(dir_ / "legacy")) {
    if (!part.ends_with(".csv")) continue;
    const std::multiset<std::string> arrived = Texts(dir_ / "after" / part);
    for (const std::string& text : Texts(dir_ / "legacy" / part)) {
      if (arrived.count(text) == 0) {
        EXPECT_NE(r.out.find("\"" + text + "\""), std::string::npos) << part << ": \"" << text << "\" went silently";
      }
    }
  }
  // What the legacy phone has no place for, the demo phone keeps: its voice memos and Bluetooth.
  EXPECT_TRUE(fs::exists(dir_ / "after" / "Meeting_ Friday.WAV"));
  EXPECT_EQ(LinesOf(dir_ / "after" / "advanced.csv", "PIT_BT_SETTINGS"),
            LinesOf(dir_ / "demo" / "advanced.csv", "PIT_BT_SETTINGS"));
  // The first phone is only read.
  EXPECT_EQ(Read(legacy_), legacyImage);
}

// Onto the legacy phone, which has no place for voice memos: the notes are copied, and the voice
// memos the demo phone holds are named as not copied.
TEST_F(CopyTest, WhatTheSecondPhoneHasNoPlaceForIsNamed) {
  ASSERT_EQ(Run({"backup", "demo"}).status, 0);
  passPhone_ = false;
  const Result r = Run({"copy", "--from", phone_.string(), "--to", legacy_.string(), "--items", "voice-memos,calendar-note",
                        "--yes"});
  passPhone_ = true;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Copied calendar-note from"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Not copied, as the second phone has no place for them: voice-memos"), std::string::npos) << r.out;
  ASSERT_EQ(Run({"--phone", legacy_.string(), "backup", "legacy", "--items", "calendar-note"}).status, 0);
  EXPECT_EQ(LinesOf(dir_ / "legacy" / "calendar.csv", "PIT_NOTES_NOTE"), LinesOf(dir_ / "demo" / "calendar.csv", "PIT_NOTES_NOTE"));
}

// Ctrl-C during the write: the message names the snapshot and the command, and that command gives
// the second phone back what it held before. While the copy runs, both phones are its own.
TEST_F(CopyTest, AnInterruptedCopyIsPutBackByThePrintedCommandAndHoldsBothPhones) {
  // A first phone of 10,000 contacts, written a millisecond each onto the second.
  const fs::path big = dir_ / "big.json";
  WriteJson(big, WithManyContacts(ReadJson(phone_), 10000));
  Json demo = ReadJson(phone_);
  demo["phonebook"]["phone"]["capacity"] = 20000;
  demo["faults"].push_back({{"operation", "PhonebookService.WriteEntry"}, {"delayMs", 1}});
  WriteJson(phone_, demo);
  ASSERT_EQ(Run({"backup", "before"}).status, 0);

  const pid_t pid = Start({"copy", "--from", big.string(), "--items", "phonebook", "--yes"}, "");
  WaitForError("tslctl: writing to ");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ::setenv("TSL_PHONE_LOCK_WAIT_MS", "200", 1);
  const Result first = Run({"--phone", big.string(), "info"});
  const Result second = Run({"info"});
  ::unsetenv("TSL_PHONE_LOCK_WAIT_MS");
  EXPECT_EQ(first.status, 1);
  EXPECT_NE(first.err.find("the phone is in use by another program"), std::string::npos) << first.err;
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("the phone is in use by another program"), std::string::npos) << second.err;
  kill(pid, SIGINT);
  Result r = Finish(pid);
  ASSERT_EQ(r.status, 130) << r.err;
  std::vector<std::string> putBack = CommandAfter(r.err, "to put it back: tslctl ");
  ASSERT_FALSE(putBack.empty()) << r.err;
  putBack.push_back("--yes");

  Json cleared = ReadJson(phone_);
  cleared.erase("faults");
  WriteJson(phone_, cleared);
  ASSERT_EQ(Run({"backup", "between", "--items", "contacts"}).status, 0);
  const std::size_t between = StoredContacts(dir_ / "between" / "phonebook.csv").size();
  EXPECT_GT(between, 1u) << "the copy wrote nothing before Ctrl-C";
  EXPECT_LT(between, 10000u) << "the copy ended before Ctrl-C";

  r = Run(putBack);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Run({"backup", "after"}).status, 0);
  EXPECT_EQ(StoredContacts(dir_ / "after" / "phonebook.csv"), StoredContacts(dir_ / "before" / "phonebook.csv"));
  EXPECT_EQ(LinesOf(dir_ / "after" / "phonebook.csv", "PIT_CALLERGROUP"),
            LinesOf(dir_ / "before" / "phonebook.csv", "PIT_CALLERGROUP"));
}

// An item whose read had errors does not replace the second phone's; the rest is copied.
TEST_F(CopyTest, APartReadWithErrorsIsNotCopiedUnlessAskedTo) {
  const fs::path from = dir_ / "from.json";
  Json image = ReadJson(phone_);
  image["phonebook"]["phone"]["contacts"][0]["fields"][0][1] = "Copied Person";
  image["calendar"]["entries"][0]["fields"]["Subject"] = "Copied entry";
  image["faults"].push_back({{"operation", "PhonebookService.ReadCallerGroup"}, {"adapterError", 6145}, {"times", 1}});
  WriteJson(from, image);
  ASSERT_EQ(Run({"backup", "before"}).status, 0);
  const std::string copied = std::string("C\0o\0p\0i\0e\0d\0 \0", 14);

  Result r = Run({"copy", "--from", from.string(), "--items", "contacts,callergroups,calendar", "--yes"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("not copied: callergroups (read with errors; its data on the second phone stays as it is; "
                       "add --partial to copy what was read of it)"),
            std::string::npos)
      << r.err;
  ASSERT_EQ(Run({"backup", "after"}).status, 0);
  EXPECT_EQ(LinesOf(dir_ / "after" / "phonebook.csv", "PIT_CALLERGROUP"),
            LinesOf(dir_ / "before" / "phonebook.csv", "PIT_CALLERGROUP"));
  EXPECT_NE(Read(dir_ / "after" / "phonebook.csv").find(copied), std::string::npos) << "the contacts were read whole";
  EXPECT_NE(Read(dir_ / "after" / "calendar.csv").find(copied), std::string::npos);

  // With --partial what was read replaces the second phone's all the same.
  r = Run({"copy", "--from", from.string(), "--items", "contacts,callergroups", "--yes", "--partial"});
  EXPECT_EQ(r.status, 1) << r.err;
  ASSERT_EQ(Run({"backup", "partial", "--items", "contacts"}).status, 0);
  EXPECT_NE(Read(dir_ / "partial" / "phonebook.csv").find(copied), std::string::npos);
}

TEST_F(CopyTest, ACopyThatCannotGoAheadChangesNothing) {
  const std::string before = Read(phone_);
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    int status;
    const char* message;
  } cases[] = {
      {"the same phone twice", {"copy", "--from", "phone.json", "--yes"}, "", 2, "name the same phone"},
      {"no terminal to confirm on", {"copy", "--from", "legacy.json"}, "y\n", 2, "refusing to copy without a terminal"},
      {"a first phone that is not there", {"copy", "--from", "none.json", "--yes"}, "", 1, "none.json"},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args, c.input);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << "\n" << r.err;
    EXPECT_EQ(Read(phone_), before) << c.what;
  }
}

}  // namespace
}  // namespace e2e
