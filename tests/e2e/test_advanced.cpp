// WAP, GPRS and Bluetooth settings through the client: backup, erase and restore of the demo
// phone, and the bearer login values never shown.
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "Tslctl.h"

namespace fs = std::filesystem;

namespace e2e {
namespace {

using AdvancedTest = TslctlTest;

// The demo phone's bearer login values: they travel in advanced.csv and nowhere else.
constexpr const char* kSecrets[] = {"Gx7-demo-pw", "Off1ce-pw"};

bool HasLine(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& line : lines)
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

TEST_F(AdvancedTest, BackupEraseRestoreGiveThePhoneTheSameSettingsAndNeverShowTheLogins) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  std::vector<Result> runs;
  auto run = [&](const std::vector<std::string>& args, const std::string& input = "") {
    runs.push_back(Run(args, input));
    return runs.back();
  };
  Result r = run({"backup", "first", "--items", "600"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto first = Files(dir_ / "first");
  ASSERT_TRUE(first.count("advanced.csv"));
  const std::vector<std::string> lines = BackupLines(first.at("advanced.csv"));
  for (const char* kind : {"801\t", "810\t", "820\t", "840\t", "1309\t", "1310\t", "1410\t"})
    EXPECT_TRUE(HasLine(lines, kind)) << kind;
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  for (const char* secret : kSecrets) EXPECT_NE(all.find(secret), std::string::npos) << secret;

  ASSERT_EQ(run({"erase", "--items", "600", "--yes"}).status, 0) << runs.back().err;
  ASSERT_EQ(run({"backup", "erased", "--items", "600"}).status, 0);
  EXPECT_NE(Files(dir_ / "erased"), first);
  r = run({"restore", "--yes", "first"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(run({"backup", "second", "--items", "600"}).status, 0);
  EXPECT_EQ(Files(dir_ / "second"), first);
  EXPECT_EQ(run({"memory", "first"}).status, 0);

  // A restore whose every password put fails reports errors, and still names no login value.
  {
    nlohmann::ordered_json image = nlohmann::ordered_json::parse(std::ifstream(phone_));
    image["faults"].push_back({{"operation", "WapBearer.SetPassword"}});
    std::ofstream(phone_) << image.dump(2);
  }
  EXPECT_EQ(run({"restore", "--yes", "first", "--no-snapshot"}).status, 1);
  run({"script"}, "Select 600 true\nReadPhone\nwait\nWriteFile 600 s.csv\nWritePhone\nwait\n");

  for (const Result& each : runs)
    for (const char* secret : kSecrets) {
      EXPECT_EQ(each.out.find(secret), std::string::npos) << each.out;
      EXPECT_EQ(each.err.find(secret), std::string::npos) << each.err;
    }
}

// A restore onto a phone with fewer WAP and GPRS groups names each group it could not write.
TEST_F(AdvancedTest, GroupsThePhoneHasNoPlaceForAreNamed) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  ASSERT_EQ(Run({"backup", "b", "--items", "wap-settings,gprs-setting-groups"}).status, 0);
  {
    nlohmann::ordered_json image = nlohmann::ordered_json::parse(std::ifstream(phone_));
    image["wap"]["groups"].erase(2);
    image["wap"]["groups"].erase(1);
    image["gprs"]["groups"].erase(1);
    std::ofstream(phone_) << image.dump(2);
  }
  const Result r = Run({"restore", "--yes", "--no-snapshot", "b"});
  EXPECT_EQ(r.status, 1);
  for (const char* line :
       {"wap-settings (610): WAP setting group 1 \"Office\" (bearer type 1) was not written, the phone has 1 group(s)",
        "wap-settings (610): WAP setting group 2 \"News\" (bearer type 2) was not written, the phone has 1 group(s)",
        "gprs-setting-groups (670): GPRS setting group 1 \"MMS\" was not written, the phone has 1 group(s)"})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
}

}  // namespace
}  // namespace e2e
