// SMS settings through the client: the demo phone's flags and GSM sets go into ease-of-use.csv,
// and an erase and a restore give the phone the same settings and sets; the dual phone keeps
// both kinds of sets.
#include <fstream>

#include <nlohmann/json.hpp>

#include "Tslctl.h"

namespace fs = std::filesystem;

namespace e2e {
namespace {

using SmsSettingsTest = TslctlTest;

// The ordered JSON type keeps the members in file order, and its comparison takes that order into
// account. Two images are therefore equal here only if the section's members also stand in the
// same order.
nlohmann::ordered_json SmsOf(const fs::path& image) {
  std::ifstream in(image);
  return nlohmann::ordered_json::parse(in)["smsSettings"];
}

// Picks the lines whose first field starts with 73, 74 or 75, that is the 730 settings, the 740
// GSM sets and the 750 TDMA sets. File order is kept, so the expected lists check the order of the
// sets too.
std::vector<std::string> SmsLines(const std::string& file) {
  std::vector<std::string> lines;
  for (const std::string& line : BackupLines(file))
    if (line.rfind("73", 0) == 0 || line.rfind("74", 0) == 0 || line.rfind("75", 0) == 0) lines.push_back(line);
  return lines;
}

TEST_F(SmsSettingsTest, BackupEraseRestoreGiveThePhoneTheSameSettingsAndSets) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  struct Case {
    const char* image;
    std::vector<std::string> lines;  // the SMS lines of ease-of-use.csv
  } cases[] = {
      {"demo.json",
       {"730\tPIT_SMSSETTINGS\t731\tFALSE\t732\tTRUE\t733\tFALSE\t734\tTRUE",
        "740\tPIT_SMSGSMSETTINGS\t741\tText\t742\t\t743\t+358405202000\t744\t0\t745\t0\t746\t167",
        "740\tPIT_SMSGSMSETTINGS\t741\tE-mail\t742\t+358405202999\t743\t+358405202000\t744\t50\t745\t0\t746\t169",
        "740\tPIT_SMSGSMSETTINGS\t741\tFax\t742\t\t743\t+358405202000\t744\t34\t745\t0\t746\t143"}},
      {"dual.json",
       {"730\tPIT_SMSSETTINGS\t731\tTRUE\t732\tFALSE\t733\tTRUE\t734\tFALSE",
        "740\tPIT_SMSGSMSETTINGS\t741\tText\t742\t\t743\t+358405202000\t744\t0\t745\t0\t746\t167",
        "740\tPIT_SMSGSMSETTINGS\t741\tPaging\t742\t\t743\t+358405202000\t744\t38\t745\t0\t746\t173",
        "750\tPIT_SMSTDMASETTINGS\t755\tPrivate\t754\t1\t751\t1\t753\t0\t752\t0",
        "750\tPIT_SMSTDMASETTINGS\t755\tEmergency\t754\t1\t751\t0\t753\t1\t752\t3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    fs::copy_file(fs::path(TSL_DEMO_PHONE).parent_path() / c.image, phone_, fs::copy_options::overwrite_existing);
    const auto before = SmsOf(phone_);
    const fs::path backup = std::string("b-") + c.image;
    Result r = Run({"backup", backup.string(), "--items", "sms-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SmsLines(Files(dir_ / backup).at("ease-of-use.csv")), c.lines);

    r = Run({"erase", "--items", "sms-settings", "--yes"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(SmsOf(phone_), before) << "the erase cleared no service centre";
    r = Run({"restore", "--yes", backup.string(), "--items", "sms-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SmsOf(phone_), before);
  }
}

}  // namespace
}  // namespace e2e
