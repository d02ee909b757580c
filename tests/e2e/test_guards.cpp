// What the client does beyond the engine to keep a person's data: a manifest that a restore
// checks first, partial backups kept apart from complete ones, and a snapshot before every
// restore or erase that puts the phone back.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "Tslctl.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace e2e {
namespace {

void Write(const fs::path& path, const std::string& bytes) {
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The phonebook lines of a backup as the phone stores them, sorted: what a restore can give back.
std::vector<std::string> StoredContacts(const fs::path& file) {
  std::vector<std::string> lines;
  for (const std::string& line : BackupLines(Read(file))) lines.push_back(AsStored(line));
  std::sort(lines.begin(), lines.end());
  return lines;
}

class GuardTest : public TslctlTest {
 protected:
  void SetUp() override {
    TslctlTest::SetUp();
    if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
    // Names within the phone's limit, so that every restore of this phone is complete.
    Json image = ReadJson(phone_);
    for (Json& contact : image["phonebook"]["phone"]["contacts"]) {
      for (Json& field : contact["fields"]) {
        if (field[0] == 1) field[1] = field[1].get<std::string>().substr(0, 40);
      }
    }
    WriteJson(phone_, image);
    const Result r = Run({"backup", "b"});
    ASSERT_EQ(r.status, 0) << r.err;
  }

  void AddFault(const Json& fault) {
    Json image = ReadJson(phone_);
    image["faults"].push_back(fault);
    WriteJson(phone_, image);
  }
  void ClearFaults() {
    Json image = ReadJson(phone_);
    image.erase("faults");
    WriteJson(phone_, image);
  }
};

// A damaged file stops the restore before the phone is touched, and the message names the file.
TEST_F(GuardTest, ADamagedBackupFileIsRefusedBeforeAnythingReachesThePhone) {
  const std::string good = Read(dir_ / "b" / "phonebook.csv");
  const std::size_t lineEnd = good.find(std::string("\n\0", 2), good.size() / 3);
  ASSERT_NE(lineEnd, std::string::npos);
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x01;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut at a line end", good.substr(0, lineEnd + 2)},
      {"one byte inserted", good.substr(0, 40) + "x" + good.substr(40)},
      {"one bit changed", flipped},
  };
  const std::string phoneBefore = Read(phone_);
  for (const auto& c : cases) {
    Write(dir_ / "b" / "phonebook.csv", c.bytes);
    Result r = Run({"restore", "--yes", "b"});
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find("b/phonebook.csv does not match"), std::string::npos) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find("Nothing was written to the phone"), std::string::npos) << c.what << "\n" << r.err;
    EXPECT_EQ(Read(phone_), phoneBefore) << c.what;
    r = Run({"verify", "b"});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find("phonebook.csv"), std::string::npos) << c.what << "\n" << r.err;
  }
  Write(dir_ / "b" / "phonebook.csv", good);
  EXPECT_EQ(Run({"verify", "b"}).status, 0);
  fs::remove(dir_ / "b" / "phonebook.csv");
  const Result r = Run({"verify", "b"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("phonebook.csv: it is missing"), std::string::npos) << r.err;
}

// A folder without a manifest (an older backup) still restores, after a warning.
TEST_F(GuardTest, ABackupWithoutManifestRestoresAfterAWarning) {
  fs::remove(dir_ / "b" / "backup.json");
  const Result r = Run({"restore", "--yes", "b", "--no-snapshot"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("has no backup.json"), std::string::npos) << r.err;
  EXPECT_NE(Run({"verify", "b"}).status, 0);
}

// A read with errors writes NAME.partial.csv beside the complete backup, which stays as it was;
// a restore takes the partial file only when asked to.
TEST_F(GuardTest, APartialBackupNeverReplacesACompleteOne) {
  const std::string complete = Read(dir_ / "b" / "phonebook.csv");
  const Json manifestBefore = ReadJson(dir_ / "b" / "backup.json");
  AddFault({{"operation", "PhonebookService.ReadEntry"}, {"adapterError", 6145}, {"times", 1}});
  Result r = Run({"backup", "b"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("written as phonebook.partial.csv"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the complete phonebook.csv from before is kept"), std::string::npos) << r.err;
  EXPECT_EQ(Read(dir_ / "b" / "phonebook.csv"), complete);
  ASSERT_TRUE(fs::exists(dir_ / "b" / "phonebook.partial.csv"));
  EXPECT_LT(fs::file_size(dir_ / "b" / "phonebook.partial.csv"), complete.size());
  const Json manifest = ReadJson(dir_ / "b" / "backup.json");
  // The other parts are saved again (their sound files under new names): the phonebook's entry
  // is the one that must stay as it was.
  const auto phonebookEntry = [](const Json& files) {
    for (const Json& file : files)
      if (file["name"] == "phonebook.csv") return file;
    return Json();
  };
  EXPECT_EQ(phonebookEntry(manifest["files"]), phonebookEntry(manifestBefore["files"]));
  EXPECT_FALSE(phonebookEntry(manifest["files"]).is_null());
  ASSERT_EQ(manifest["partial"].size(), 1u);
  EXPECT_EQ(manifest["partial"][0]["name"], "phonebook.partial.csv");
  EXPECT_EQ(Run({"verify", "b"}).status, 0);

  // The restore writes the complete file's contacts, not the partial file's.
  ClearFaults();
  ASSERT_EQ(Run({"erase", "--items", "phonebook", "--yes", "--no-snapshot"}).status, 0);
  r = Run({"restore", "--yes", "b", "--no-snapshot"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Run({"backup", "after"}).status, 0);
  EXPECT_EQ(StoredContacts(dir_ / "after" / "phonebook.csv"), StoredContacts(dir_ / "b" / "phonebook.csv"));
  // With --partial, what the partial read holds is written; the phone's contacts, which it could
  // not read, stay as they are.
  r = Run({"restore", "--yes", "b", "--no-snapshot", "--partial"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("not restored: contacts (the backup could not read it from its phone)"), std::string::npos)
      << r.err;
  ASSERT_EQ(Run({"backup", "after-partial"}).status, 0);
  EXPECT_EQ(StoredContacts(dir_ / "after-partial" / "phonebook.csv"), StoredContacts(dir_ / "after" / "phonebook.csv"));

  // Without its complete file, a partial file is not restored, and the exit status says that the
  // phonebook was left out even while the other parts were written.
  fs::remove(dir_ / "b" / "phonebook.csv");
  fs::remove(dir_ / "b" / "messages.csv");
  fs::remove(dir_ / "b" / "ease-of-use.csv");
  r = Run({"restore", "--yes", "b", "--no-snapshot"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("is a partial backup"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("not restored: phonebook.partial.csv"), std::string::npos) << r.err;
  fs::remove(dir_ / "b" / "calendar.csv");
  fs::remove(dir_ / "b" / "messages.csv");
  fs::remove(dir_ / "b" / "advanced.csv");
  fs::remove(dir_ / "b" / "fun.csv");
  fs::remove(dir_ / "b" / "profiles.csv");
  r = Run({"restore", "--yes", "b", "--no-snapshot"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no backup files in"), std::string::npos) << r.err;
}

// An erase saves what it erases; the printed command puts it back, and only that: the rest of
// the part (the phone's contacts and caller groups beside the SIM's) stays as it was. Snapshots
// are private.
TEST_F(GuardTest, AnEraseCanBeUndoneFromItsSnapshot) {
  for (const char* items : {"phonebook", "contacts-sim"}) {
    SCOPED_TRACE(items);
    Result r = Run({"erase", "--items", items, "--yes"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> args = CommandAfter(r.out, "To undo: tslctl ");
    ASSERT_GE(args.size(), 2u) << r.out;
    const fs::path snapshot = args.back();
    EXPECT_EQ(snapshot.parent_path(), dir_ / "state" / "tessel" / "snapshots");
    EXPECT_EQ(fs::status(snapshot).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(snapshot / "phonebook.csv").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // Run from a script, the printed command needs --yes as any restore does.
    std::vector<std::string> confirmed = args;
    confirmed.push_back("--yes");
    r = Run(confirmed);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(Run({"backup", "after"}).status, 0);
    EXPECT_EQ(StoredContacts(dir_ / "after" / "phonebook.csv"), StoredContacts(dir_ / "b" / "phonebook.csv"));
  }
}

// A snapshot that cannot be read in full stops the restore before it changes anything.
TEST_F(GuardTest, ARestoreWhoseSnapshotFailsChangesNothing) {
  AddFault({{"operation", "PhonebookService.ReadEntry"}, {"adapterError", 6145}, {"times", 1}});
  const std::string phoneBefore = Read(phone_);
  Result r = Run({"restore", "--yes", "b"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("could not be read in full for the snapshot"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing was changed on the phone"), std::string::npos) << r.err;
  EXPECT_EQ(Read(phone_), phoneBefore);
  EXPECT_TRUE(!fs::exists(dir_ / "state" / "tessel" / "snapshots") ||
              fs::is_empty(dir_ / "state" / "tessel" / "snapshots"));
}

// Only the last ten snapshots are kept.
TEST_F(GuardTest, OnlyTheLastTenSnapshotsAreKept) {
  const fs::path root = dir_ / "state" / "tessel" / "snapshots";
  fs::create_directories(root);
  for (int i = 10; i < 22; ++i) fs::create_directory(root / ("200001" + std::to_string(i) + "-000000"));
  ASSERT_EQ(Run({"erase", "--items", "callergroups", "--yes"}).status, 0);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(root)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left.size(), 10u);
  EXPECT_EQ(left.front(), "20000113-000000");  // the three oldest went
  EXPECT_FALSE(left.back().starts_with("2000"));  // the new one stayed
}

// Ctrl-C part way through a restore of 10,000 contacts: the message names the snapshot and the
// command, and that command gives the phone back what it held before.
TEST_F(GuardTest, AnInterruptedRestoreIsPutBackByThePrintedCommand) {
  // A backup of 10,000 contacts, from a phone of its own.
  const fs::path big = dir_ / "big.json";
  WriteJson(big, WithManyContacts(ReadJson(phone_), 10000));
  Result r = Run({"--phone", big.string(), "backup", "big", "--items", "contacts"});
  ASSERT_EQ(r.status, 0) << r.err;

  // Each contact written takes a millisecond, so that the restore is still running when Ctrl-C comes.
  Json demo = ReadJson(phone_);
  demo["phonebook"]["phone"]["capacity"] = 20000;
  WriteJson(phone_, demo);
  AddFault({{"operation", "PhonebookService.WriteEntry"}, {"delayMs", 1}});
  const pid_t pid = Start({"restore", "--yes", "big"}, "");
  WaitForError("saved what the restore replaces");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  kill(pid, SIGINT);
  r = Finish(pid);
  ASSERT_EQ(r.status, 130) << r.err;
  std::vector<std::string> args = CommandAfter(r.err, "to put it back: tslctl ");
  ASSERT_FALSE(args.empty()) << r.err;
  args.push_back("--yes");

  ClearFaults();
  ASSERT_EQ(Run({"backup", "between", "--items", "contacts"}).status, 0);
  const std::size_t between = StoredContacts(dir_ / "between" / "phonebook.csv").size();
  EXPECT_GT(between, 1u) << "the restore wrote nothing before Ctrl-C";
  EXPECT_LT(between, 10000u) << "the restore ended before Ctrl-C";

  r = Run(args);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Run({"backup", "after"}).status, 0);
  EXPECT_EQ(StoredContacts(dir_ / "after" / "phonebook.csv"), StoredContacts(dir_ / "b" / "phonebook.csv"));
}

}  // namespace
}  // namespace e2e
