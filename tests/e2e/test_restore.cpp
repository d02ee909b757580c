// A restore writes exactly what its backup holds: the phone keeps every item the backup did not
// hold, asks before it replaces, and can add to what the phone holds instead of replacing it.
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "Tslctl.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace e2e {
namespace {

using RestoreTest = TslctlTest;

// The image without what a run may change of its own accord (the clock runs on), and without the
// parts at `changed` (JSON pointers).
Json Without(Json image, const std::vector<std::string>& changed) {
  image.erase("clock");
  for (const std::string& pointer : changed) {
    const Json::json_pointer p(pointer);
    image[p.parent_pointer()].erase(p.back());
  }
  return image;
}

// Which section of the image differs, for a readable failure.
std::string Differences(const Json& before, const Json& after) {
  std::string text;
  for (const auto& [key, value] : before.items()) {
    if (!after.contains(key) || after[key] != value) text += " " + key;
  }
  return text.empty() ? "none" : text;
}

std::vector<std::string> ContactNames(const Json& contacts) {
  std::vector<std::string> names;
  for (const Json& contact : contacts) {
    for (const Json& field : contact["fields"]) {
      if (field[0] == 1) names.push_back(field[1].get<std::string>());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each way of restoring a backup of less than the whole phone leaves everything else as it was.
TEST_F(RestoreTest, ARestoreLeavesWhatTheBackupDidNotHold) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  const Json original = ReadJson(phone_);
  struct Case {
    std::vector<std::string> backup;  // the backup's arguments after its folder
    std::vector<std::string> written;  // what the restore may change: the backup's own items
  };
  const Case cases[] = {
      {{"--items", "wap-settings"}, {"/wap/groups", "/wap/activeGroup"}},
      {{"--items", "welcome-text"}, {"/settings/welcomeText"}},
      {{"--items", "sms-settings"}, {"/smsSettings"}},
      // A contact's group marks the caller groups as read; their names, tones and icons are not
      // in such a backup, and its contacts keep their groups.
      {{"--items", "contacts"}, {"/phonebook/phone"}},
      {{"--items", "contacts,callergroups"}, {"/phonebook/phone", "/phonebook/callerGroups"}},
  };
  for (const Case& c : cases) {
    const std::string label = c.backup.back();
    SCOPED_TRACE(label);
    WriteJson(phone_, original);
    std::vector<std::string> args = {"backup", label};
    args.insert(args.end(), c.backup.begin(), c.backup.end());
    ASSERT_EQ(Run(args).status, 0);
    const Result r = Run({"restore", label, "--yes"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("To undo: "), std::string::npos) << "a restore that changed the phone says how to undo it";
    const Json after = ReadJson(phone_);
    EXPECT_EQ(Without(after, c.written), Without(original, c.written))
        << "changed:" << Differences(Without(original, c.written), Without(after, c.written));
  }
  // The contacts came back with their caller groups.
  const Json contacts = ReadJson(phone_)["phonebook"]["phone"]["contacts"];
  std::size_t grouped = 0;
  for (const Json& contact : contacts) {
    for (const Json& field : contact["fields"]) grouped += field[0] == 16 ? 1 : 0;
  }
  EXPECT_EQ(grouped, 6u);
}

// A backup made on a first-generation phone holds no voice memos: the demo phone keeps its own.
TEST_F(RestoreTest, AFirstGenerationBackupLeavesTheDemoPhonesVoiceMemos) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  const Json demo = ReadJson(phone_);
  fs::copy_file(fs::path(TSL_E2E_PHONES).parent_path().parent_path().parent_path() / "data" / "phones" / "legacy.json",
                dir_ / "legacy.json");
  ASSERT_EQ(Run({"--phone", (dir_ / "legacy.json").string(), "backup", "old"}).status, 0);
  const Result r = Run({"restore", "old", "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  const Json after = ReadJson(phone_);
  EXPECT_EQ(after["voiceMemos"], demo["voiceMemos"]);
  EXPECT_EQ(after["phonebook"]["phone"]["contacts"].size(), 4u) << "the legacy phone's four contacts replaced the demo's";

  // Onto its own phone, the backup names what that model only reads instead of failing on it.
  const Result own = Run({"--phone", (dir_ / "legacy.json").string(), "restore", "old", "--yes"});
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_NE(own.out.find("not written: this model's phonebook, calendar-memo"), std::string::npos) << own.out;
  EXPECT_EQ(own.err.find("error"), std::string::npos) << own.err;
}

// A part whose phone-memory read failed restores with --partial everything it did read; the
// phone's own contacts, which it could not read, stay.
TEST_F(RestoreTest, APartialBackupNeverEmptiesWhatItCouldNotRead) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  const Json demo = ReadJson(phone_);
  Json faulty = demo;
  faulty["faults"] = Json::array({{{"operation", "PhonebookService.ReadEntry"}, {"adapterError", 6100}, {"times", 1}}});
  WriteJson(dir_ / "faulty.json", faulty);
  ASSERT_EQ(Run({"--phone", (dir_ / "faulty.json").string(), "backup", "b", "--items", "phonebook"}).status, 1);
  ASSERT_TRUE(fs::exists(dir_ / "b" / "phonebook.partial.csv"));
  const Result r = Run({"restore", "b", "--partial", "--items", "phonebook", "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("not restored: contacts (the backup could not read it from its phone)"), std::string::npos)
      << r.err;
  EXPECT_EQ(ReadJson(phone_)["phonebook"]["phone"], demo["phonebook"]["phone"]);
}

// An item the backup does not hold is never emptied by accident: naming it is refused, and
// --erase-missing says that emptying it is meant.
TEST_F(RestoreTest, AnItemTheBackupDoesNotHoldIsRefusedUnlessItsEraseIsAskedFor) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  ASSERT_EQ(Run({"backup", "b", "--items", "welcome-text"}).status, 0);
  const std::string before = Read(phone_);
  Result r = Run({"restore", "b", "--items", "fm-radio-settings", "--yes"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("does not hold fm-radio-settings"), std::string::npos) << r.err;
  EXPECT_EQ(Read(phone_), before);

  r = Run({"restore", "b", "--items", "fun-functions", "--erase-missing", "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("erased fm-radio-settings"), std::string::npos) << r.out;
  EXPECT_TRUE(ReadJson(phone_)["radio"]["channels"].empty());
}

// Nothing changes before the person agreed: without a terminal a restore needs --yes, --dry-run
// names what it would replace with the counts, and on a terminal "no" is an answer.
TEST_F(RestoreTest, ARestoreAsksFirstAndADryRunChangesNothing) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  ASSERT_EQ(Run({"backup", "b", "--items", "contacts-sim"}).status, 0);
  Json image = ReadJson(phone_);
  image["phonebook"]["sim"]["contacts"].erase(0);
  WriteJson(phone_, image);
  const std::string before = Read(phone_);

  Result r = Run({"restore", "b"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("refusing to restore without a terminal"), std::string::npos) << r.err;

  r = Run({"restore", "b", "--dry-run"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("contacts-sim: 5 on the phone will be replaced by 6 from the backup"), std::string::npos) << r.out;

  // The same question on a terminal, answered no.
  const std::string command = "cd '" + dir_.string() + "' && XDG_STATE_HOME=state XDG_DATA_HOME=data TSL_PHONE_WAIT_MAX_MS=1 "
                              "script -qec \"" TSLCTL_PATH " --registry registry.reg --phone phone.json restore b\" "
                              "/dev/null < answer > asked 2>&1";
  { std::ofstream(dir_ / "answer") << "n\n"; }
  EXPECT_NE(std::system(command.c_str()), 0);
  const std::string asked = Read(dir_ / "asked");
  EXPECT_NE(asked.find("contacts-sim: 5 on the phone will be replaced by 6 from the backup"), std::string::npos) << asked;
  EXPECT_NE(asked.find("Nothing restored."), std::string::npos) << asked;

  EXPECT_EQ(Read(phone_), before);
  EXPECT_FALSE(fs::exists(dir_ / "state" / "tessel" / "snapshots") &&
               !fs::is_empty(dir_ / "state" / "tessel" / "snapshots"))
      << "a change that did not go ahead keeps no snapshot";
}

// Erase and copy name what they would change in a dry run, and change nothing.
TEST_F(RestoreTest, EraseAndCopyDryRunsNameWhatTheyWouldChangeAndChangeNothing) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  const std::string before = Read(phone_);
  Result r = Run({"erase", "--items", "contacts-sim,wap-bookmarks", "--dry-run"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("contacts-sim: 6 on the phone will be erased"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("wap-bookmarks: 4 on the phone will be erased"), std::string::npos) << r.out;

  Json other = ReadJson(phone_);
  other["phonebook"]["sim"]["contacts"].erase(0);
  WriteJson(dir_ / "other.json", other);
  r = Run({"copy", "--from", (dir_ / "other.json").string(), "--items", "contacts-sim", "--dry-run"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("contacts-sim: 6 on " + phone_.string() + " will be replaced by 5 from " +
                       (dir_ / "other.json").string()),
            std::string::npos)
      << r.out;
  EXPECT_EQ(Read(phone_), before);
}

// An imported file added to the phone: the phone keeps its contacts, SIM contacts and caller
// groups, gains the cards, and a second --add finds them there already.
TEST_F(RestoreTest, AddBringsImportedCardsOntoThePhoneBesideItsOwn) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  const Json demo = ReadJson(phone_);
  {
    std::ofstream(dir_ / "cards.vcf") << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Nils Olsson\r\nN:Olsson;Nils;;;\r\n"
                                         "TEL:+46 70-111 22 33\r\nEND:VCARD\r\n"
                                         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna Berg\r\nN:Berg;Anna;;;\r\n"
                                         "TEL;TYPE=CELL:+358401234567\r\nEND:VCARD\r\n";
  }
  ASSERT_EQ(Run({"import", "cards.vcf", "i"}).status, 0);
  EXPECT_EQ(Run({"restore", "i", "--add", "--no-snapshot", "--yes"}).status, 2) << "--add always takes its snapshot";

  Result r = Run({"restore", "i", "--add", "--yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("contacts: 1 added from the backup, 1 already on the phone"), std::string::npos) << r.out;
  Json after = ReadJson(phone_);
  std::vector<std::string> expected = ContactNames(demo["phonebook"]["phone"]["contacts"]);
  expected.push_back("Nils Olsson");
  // The phone gives a name's line break back as a space.
  std::replace(expected.begin(), expected.end(), std::string("Greta\nHolm"), std::string("Greta Holm"));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ContactNames(after["phonebook"]["phone"]["contacts"]), expected);
  EXPECT_EQ(after["phonebook"]["sim"], demo["phonebook"]["sim"]);
  EXPECT_EQ(after["phonebook"]["callerGroups"], demo["phonebook"]["callerGroups"]);
  // What the write cannot carry back of the phone's own contacts is named.
  EXPECT_NE(r.out.find("PIT_CONTACT_VM_PASSWORD (207) dropped"), std::string::npos) << r.out;

  // The phone stores the number without its spaces and dashes: it is the same card.
  r = Run({"restore", "i", "--add", "--yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("contacts: 0 added from the backup, 2 already on the phone"), std::string::npos) << r.out;
  EXPECT_EQ(ReadJson(phone_)["phonebook"]["phone"]["contacts"].size(), expected.size());
}

// Each change that went ahead is listed among the snapshots, newest first, with the command
// that puts it back.
TEST_F(RestoreTest, SnapshotsListsWhatEachChangeSavedNewestFirst) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  ASSERT_EQ(Run({"erase", "--items", "welcome-text", "--yes"}).status, 0);
  ASSERT_EQ(Run({"erase", "--items", "wap-bookmarks", "--yes"}).status, 0);
  const Result r = Run({"snapshots"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::size_t bookmarks = r.out.find("before erase  RM-2040 (QD-RM2040-0042): wap-bookmarks");
  const std::size_t welcome = r.out.find("before erase  RM-2040 (QD-RM2040-0042): welcome-text");
  ASSERT_NE(bookmarks, std::string::npos) << r.out;
  ASSERT_NE(welcome, std::string::npos) << r.out;
  EXPECT_LT(bookmarks, welcome) << r.out;
  EXPECT_NE(r.out.find("restore --items wap-bookmarks"), std::string::npos) << r.out;
}

// The printed undo line is safe to paste: a folder named like a command stays one word.
TEST_F(RestoreTest, ThePrintedUndoLineQuotesItsPathsForTheShell) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  const fs::path odd = dir_ / "odd dir;echo INJECTED 'q'";
  fs::create_directory(odd);
  fs::copy_file(phone_, odd / "phone.json");
  const Result r = Run({"--phone", (odd / "phone.json").string(), "erase", "--items", "welcome-text", "--yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::size_t at = r.out.find("To undo: tslctl ");
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string line = r.out.substr(at + 16, r.out.find('\n', at) - at - 16);
  { std::ofstream(dir_ / "words.sh") << "printf '[%s]\\n' " << line << "\n"; }
  const std::string command = "sh '" + (dir_ / "words.sh").string() + "' > '" + (dir_ / "words").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string words = Read(dir_ / "words");
  EXPECT_NE(words.find("[--phone]\n[" + (odd / "phone.json").string() + "]\n[restore]"), std::string::npos) << words;
  EXPECT_EQ(words.find("INJECTED\n"), std::string::npos) << words;
}

}  // namespace
}  // namespace e2e
