// The main job: back up, erase, restore, back up again.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <map>
#include <sstream>

#include "Tslctl.h"

namespace fs = std::filesystem;

namespace e2e {
namespace {

std::size_t CountLines(const std::vector<std::string>& lines, const std::string& pit) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(pit + "\t", 0) == 0; }));
}

using BackupTest = TslctlTest;

// A backup of the demo phone restored after an erase gives the phone the same contacts, groups
// and settings again, the contacts as the phone stores them; a second round changes nothing more.
TEST_F(BackupTest, BackupEraseRestoreBackupGivesTheSameData) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  Result r = Run({"backup", "first"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("wrote to first"), std::string::npos) << r.out;
  const auto first = Files(dir_ / "first");
  ASSERT_TRUE(first.count("phonebook.csv"));
  const std::vector<std::string> backedUp = BackupLines(first.at("phonebook.csv"));
  EXPECT_EQ(CountLines(backedUp, "200"), 12u);
  EXPECT_EQ(CountLines(backedUp, "225"), 6u);
  EXPECT_EQ(CountLines(backedUp, "300"), 5u);
  // Messages of every folder, the own folders and the SIM memory; the restore below must give
  // the same file back.
  ASSERT_TRUE(first.count("messages.csv"));
  const std::vector<std::string> messages = BackupLines(first.at("messages.csv"));
  for (const auto& [pit, count] : {std::pair{"1020", 4u}, std::pair{"1021", 1u}, std::pair{"1022", 2u},
                                   std::pair{"1023", 2u}, std::pair{"1006", 2u}, std::pair{"1025", 3u}})
    EXPECT_EQ(CountLines(messages, pit), count) << pit;
  // The ease-of-use settings, the call registers in the phone's order.
  ASSERT_TRUE(first.count("ease-of-use.csv"));
  const std::vector<std::string> settings = BackupLines(first.at("ease-of-use.csv"));
  for (const char* line : {"702\tPIT_VOICE_MAIL_BOX\t720\t+358401000100", "705\tPIT_ANY_KEY_ANSWER\t770\tTRUE",
                           "790\tPIT_PB_VIEW_SETTINGS\t791\t2",
                           "1500\tPIT_MMS\t1501\t2\t1502\t0\t1503\tFALSE\t1504\tTRUE"})
    EXPECT_NE(std::find(settings.begin(), settings.end(), line), settings.end()) << line;
  EXPECT_EQ(CountLines(settings, "761") + CountLines(settings, "762") + CountLines(settings, "763"), 9u);
  const auto firstDialled = std::find_if(settings.begin(), settings.end(), [](const std::string& l) { return l.rfind("761\t", 0) == 0; });
  ASSERT_NE(firstDialled, settings.end());
  EXPECT_EQ(*firstDialled, "761\tPIT_LCS_ENTRY\t210\t+358401234567\t202\tAnna Berg");

  r = Run({"erase", "--items", "phone", "--yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Run({"backup", "erased"}).status, 0);
  EXPECT_NE(Files(dir_ / "erased"), first) << "the erase left the phone as it was";
  // The to-dos and notes go into the calendar's file, the memos into the messages' file with
  // their sounds beside it; the erase took them all.
  const std::vector<std::string> calendar = BackupLines(first.at("calendar.csv"));
  EXPECT_EQ(CountLines(calendar, "510"), 3u);
  EXPECT_EQ(CountLines(calendar, "1610"), 3u);
  EXPECT_EQ(CountLines(messages, "1191"), 2u);
  EXPECT_EQ(first.at("Shopping list.WAV").substr(0, 4), "RIFF");
  EXPECT_TRUE(first.count("Meeting_ Friday.WAV"));
  const auto erased = Files(dir_ / "erased");
  for (const auto& [name, text] : erased) EXPECT_EQ(name.find(".WAV"), std::string::npos) << name;
  // (An erased part has no records to save: its file is not written.)
  const auto records = [&](const char* file, const char* pit) {
    return erased.count(file) ? CountLines(BackupLines(erased.at(file)), pit) : 0u;
  };
  EXPECT_EQ(records("calendar.csv", "510") + records("calendar.csv", "1610") + records("messages.csv", "1191"), 0u);

  // The demo phone holds only what it accepts: everything goes back at the first attempt.
  r = Run({"restore", "--yes", "first"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
  ASSERT_EQ(Run({"backup", "second"}).status, 0);
  const auto second = Files(dir_ / "second");
  ASSERT_EQ(second.size(), first.size());
  for (const auto& [name, text] : first) {
    if (name != "phonebook.csv") {
      EXPECT_EQ(second.at(name), text) << name;
    }
  }
  const std::vector<std::string> restored = BackupLines(second.at("phonebook.csv"));
  ASSERT_EQ(restored.size(), backedUp.size());
  for (std::size_t i = 0; i < backedUp.size(); ++i) EXPECT_EQ(AsStored(restored[i]), AsStored(backedUp[i])) << i;

  ASSERT_EQ(Run({"erase", "--items", "phone", "--yes"}).status, 0);
  ASSERT_EQ(Run({"restore", "--yes", "second"}).status, 0);
  ASSERT_EQ(Run({"backup", "third"}).status, 0);
  EXPECT_EQ(Files(dir_ / "third"), second);

  r = Run({"memory", "first"});
  ASSERT_EQ(r.status, 0) << r.err;
  // A file marks the records it holds; the groups above them are never marked themselves.
  for (const char* item : {"    contacts (105): in memory", "    callergroups (140): in memory", "    contacts-sim (150): in memory"})
    EXPECT_NE(r.out.find(item), std::string::npos) << r.out;
}

// A name longer than the phone now takes is refused until it is cut to fit: the restore says so,
// in its error lines and its exit status, and the phone keeps the shortened name.
TEST_F(BackupTest, ANameThePhoneRefusesIsRestoredShortenedAndSaysSo) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  fs::copy_file(TSL_E2E_PHONES "/long-name.json", phone_, fs::copy_options::overwrite_existing);
  ASSERT_EQ(Run({"backup", "first"}).status, 0);
  ASSERT_EQ(Run({"erase", "--items", "contacts", "--yes"}).status, 0);
  const Result r = Run({"restore", "--yes", "first"});
  EXPECT_EQ(r.status, 1) << r.err;
  std::size_t refusals = 0;
  for (std::size_t at = r.err.find("adapter error 6147"); at != std::string::npos; at = r.err.find("adapter error 6147", at + 1))
    ++refusals;
  EXPECT_EQ(refusals, 7u) << r.err;  // 27 characters, of which the memory takes 20
  EXPECT_NE(r.err.find("some data was not written to the phone in full"), std::string::npos) << r.err;
  ASSERT_EQ(Run({"backup", "second"}).status, 0);
  std::vector<std::string> restored;
  for (const std::string& line : BackupLines(Files(dir_ / "second").at("phonebook.csv")))
    if (line.rfind("200\t", 0) == 0) restored.push_back(AsStored(line));
  EXPECT_EQ(restored, (std::vector<std::string>{"200 202=Anna Berg 210=+358401234567",
                                                "200 202=Regional Office Swit 214=+35898765432"}));
}

// Whatever the read of the demo phone gives, no file is written but the listed item's.
TEST_F(BackupTest, BackupWritesOnlyTheListedItemsFile) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  const Result r = Run({"backup", "b", "--items", "calendar"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& [name, text] : Files(dir_ / "b")) EXPECT_EQ(name, "calendar.csv");
}

// Ctrl-C during the read cancels it, and a cancelled read overwrites no earlier backup.
TEST_F(BackupTest, InterruptedBackupWritesNothing) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  fs::create_directory(dir_ / "b");
  { std::ofstream(dir_ / "b" / "phonebook.csv") << "precious"; }
  {
    std::ofstream(phone_) << R"({"version": 1,
      "identity": {"productCode": "RM-2040", "imei": "356938035643809", "phoneId": "QD-RM2040-0042"},
      "connection": {"networkType": 1, "mediaType": 5},
      "faults": [{"operation": "*", "delayMs": 300}]})";
  }
  const pid_t pid = Start({"backup", "b"}, "");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGINT);
  const Result r = Finish(pid);
  EXPECT_EQ(r.status, 130) << r.err;
  EXPECT_NE(r.err.find("nothing written to b"), std::string::npos) << r.err;
  EXPECT_EQ(Files(dir_ / "b").at("phonebook.csv"), "precious");
}

// The backup's folder is made before the phone is read: a folder that cannot be made is found at
// once, and folders made for a read that then fails are taken away again. Without its image the
// phone cannot be read, which shows which came first.
TEST_F(BackupTest, TheFolderIsMadeBeforeTheReadAndTakenAwayWhenTheReadFails) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  ASSERT_EQ(Run({"info"}).status, 0);
  fs::remove(phone_);
  { std::ofstream(dir_ / "plain") << "a file, not a folder"; }
  Result r = Run({"backup", "plain/b"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("cannot create plain/b"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("cannot attach the phone"), std::string::npos) << r.err;

  fs::create_directory(dir_ / "kept");
  for (const char* folder : {"new/deeper/b", "kept/b"}) {
    r = Run({"backup", folder});
    EXPECT_EQ(r.status, 1) << folder << "\n" << r.err;
    EXPECT_NE(r.err.find("cannot attach the phone"), std::string::npos) << folder << "\n" << r.err;
  }
  EXPECT_FALSE(fs::exists(dir_ / "new"));
  EXPECT_FALSE(fs::exists(dir_ / "kept" / "b"));
  EXPECT_TRUE(fs::is_directory(dir_ / "kept")) << "a folder that was there stays";
}

// A field the phone fails to give is reported, the rest is backed up as a partial file, and the
// exit status says that the backup is not complete.
TEST_F(BackupTest, ABackupWithItemErrorsSaysSoInItsExitStatus) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  std::string image;
  {
    std::ifstream in(phone_);
    image.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t end = image.rfind('}');
  ASSERT_NE(end, std::string::npos);
  image.insert(end, R"(, "faults": [{"operation": "PhonebookEntry.GetFieldText", "adapterError": 6100, "times": 1}])");
  { std::ofstream(phone_) << image; }
  const Result r = Run({"backup", "b"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("adapter error 6100"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("some data was not read from the phone in full"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("1 error(s)"), std::string::npos) << r.out;
  EXPECT_TRUE(Files(dir_ / "b").count("phonebook.partial.csv"));
  EXPECT_FALSE(Files(dir_ / "b").count("phonebook.csv"));
}

// A folder without backup files fails whatever would load it, naming the files looked for.
TEST_F(BackupTest, AFolderWithoutBackupFilesFailsAndNamesTheFilesLookedFor) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  fs::create_directory(dir_ / "empty");
  { std::ofstream(dir_ / "empty" / "notes.txt") << "not a backup"; }
  for (const char* command : {"restore", "memory"}) {
    SCOPED_TRACE(command);
    const Result r = Run({command, "empty"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no backup files in empty (looked for phonebook.csv, calendar.csv, profiles.csv, "
                         "ease-of-use.csv, messages.csv, advanced.csv, fun.csv)"),
              std::string::npos)
        << r.err;
  }
  // A folder that is not there, or a file in its place, is named as such and nothing else is said.
  { std::ofstream(dir_ / "plain") << "a file"; }
  for (const char* command : {"restore", "memory"}) {
    for (const auto& [folder, said] : {std::pair{"missing", "tslctl: no folder missing\n"},
                                       std::pair{"plain", "tslctl: plain is not a folder\n"}}) {
      SCOPED_TRACE(std::string(command) + " " + folder);
      const Result r = Run({command, folder});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, said);
    }
  }
}

}  // namespace
}  // namespace e2e
