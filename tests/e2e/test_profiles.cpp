// Profiles and the flashlight through tslctl: the demo phone's profiles come back after an erase,
// and a first-generation phone's profiles survive a backup and restore unchanged.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "Tslctl.h"

namespace fs = std::filesystem;

namespace e2e {
namespace {

using ProfilesBackupTest = TslctlTest;

// Object members keep their file order in ordered_json and count in that order when compared, so
// equal results mean the same order as well as the same values. An image with no such section
// gives null, and text that does not parse throws.
nlohmann::ordered_json Profiles(const fs::path& image) {
  std::ifstream in(image);
  return nlohmann::ordered_json::parse(in)["profiles"];
}

TEST_F(ProfilesBackupTest, DemoProfilesAndFlashlightAreBackedUpErasedAndRestored) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  const auto before = Profiles(phone_);
  Result r = Run({"backup", "first", "--items", "profiles"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = BackupLines(Files(dir_ / "first").at("profiles.csv"));
  // rfind from position 0 matches only at the start of the line, and the tab keeps a longer number
  // such as 6010 from counting.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("601\t", 0) == 0; }), 6);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "603\tPIT_FLASHLIGHT\t690\tTRUE\t690\tFALSE\t690\tTRUE"), lines.end());
  // After its number and name, a line holds pairs of number and value: 610 with 6, then 611 with
  // "Family only". The whole line must match, the order of the pairs included.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "601\tPIT_PROFILE\t610\t6\t611\tFamily only\t617\tRM-2040\t615\t0\t614\t1\t616\t5\t612\t10\t613\t3\t"
                      "618\tFALSE\t619\t1\t620\tTRUE"),
            lines.end());

  r = Run({"erase", "--items", "profiles", "--yes", "--no-snapshot"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Without this check, an erase that did nothing would let the comparison after the restore pass.
  EXPECT_NE(Profiles(phone_), before);
  r = Run({"restore", "--yes", "first", "--no-snapshot"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Profiles(phone_), before);
  ASSERT_EQ(Run({"backup", "second", "--items", "profiles"}).status, 0);
  EXPECT_EQ(Files(dir_ / "second").at("profiles.csv"), Files(dir_ / "first").at("profiles.csv"));
}

TEST_F(ProfilesBackupTest, FirstGenerationProfilesSurviveABackupAndRestoreUnchanged) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  fs::copy_file(fs::path(TSL_DEMO_PHONE).parent_path() / "legacy.json", phone_, fs::copy_options::overwrite_existing);
  const auto before = Profiles(phone_);
  Result r = Run({"backup", "old", "--items", "profiles"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(BackupLines(Files(dir_ / "old").at("profiles.csv")).size(), 5u);
  // The second round writes onto the result of the first, so a change that only a repeated restore
  // brings also shows.
  for (int round = 0; round < 2; ++round) {
    r = Run({"restore", "--yes", "old", "--no-snapshot"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Profiles(phone_), before) << "round " << round;
  }
}

}  // namespace
}  // namespace e2e
