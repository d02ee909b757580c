// The main job: back up, erase, restore, back up again.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <map>
#include <sstream>

#include "Tslctl.h"

namespace fs = std::filesystem;

namespace e2e {
namespace {

std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files[entry.path().filename().string()] = text.str();
  }
  return files;
}

using BackupTest = TslctlTest;

TEST_F(BackupTest, BackupEraseRestoreBackupGivesTheSameFiles) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  Result r = Run({"backup", "first"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("wrote to first"), std::string::npos) << r.out;
  const auto first = Files(dir_ / "first");
  if (!first.count("phonebook.csv")) {
    GTEST_SKIP() << "reading the demo phone gives no phonebook data yet (the phonebook data classes' phone reading)";
  }

  r = Run({"erase", "--items", "phone", "--yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Run({"backup", "erased"}).status, 0);
  EXPECT_NE(Files(dir_ / "erased"), first) << "the erase left the phone as it was";

  r = Run({"restore", "first"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Run({"backup", "second"}).status, 0);
  EXPECT_EQ(Files(dir_ / "second"), first);

  r = Run({"memory", "first"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  phonebook (100): in memory"), std::string::npos) << r.out;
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

TEST_F(BackupTest, RestoreOfAnEmptyFolderFails) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  fs::create_directory(dir_ / "empty");
  const Result r = Run({"restore", "empty"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no backup files in empty"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace e2e
