// The commands as a person uses them: usage errors, first use, the phone, the catalogue.
#include <algorithm>
#include <fstream>

#include "Tslctl.h"

namespace e2e {
namespace {

using CliTest = TslctlTest;

TEST_F(CliTest, UsageErrorsExitWithTwoAndTouchNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"bogus"},
      {"backup"},
      {"backup", "dir", "--items", "phonebook,bogus"},
      {"erase", "--items", "contacts"},  // no terminal to confirm on, and no --yes
      {"support", "bogus"},
      {"clock", "set", "tomorrow"},
      {"info", "--frobnicate"},
  };
  for (const auto& args : cases) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2) << args[0] << "\n" << r.err;
    EXPECT_NE(r.err.find("tslctl: "), std::string::npos) << args[0];
  }
  EXPECT_FALSE(std::filesystem::exists(registry_));
  EXPECT_NE(Run({"erase", "--items", "contacts"}).err.find("--yes"), std::string::npos);
}

TEST_F(CliTest, HelpForEveryCommand) {
  for (const char* command : {"info", "backup", "restore", "erase", "support", "memory", "clock", "sim-fit",
                              "register", "unregister", "script"}) {
    const Result r = Run({command, "--help"});
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_NE(r.out.find(std::string("usage: tslctl [options] ") + command), std::string::npos) << r.out;
  }
}

TEST_F(CliTest, FirstUseRegistersOnceAndSaysSo) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  Result r = Run({"info"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("first use: registered"), std::string::npos) << r.err;
  r = Run({"info"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(InOrder(r.Lines(), {"Phone identifier: QD-RM2040-0042", "Product code:     RM-2040",
                                  "Media type:       5 (USB)", "Network type:     1 (GSM)"}));
  // The phone's clock runs on from the image's 12:00:00 while the runs take their time.
  const std::vector<std::string> lines = r.Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("Clock:            2024-05-01 12:0"); }))
      << r.out;

  // Taken away again, the registration comes back by itself.
  ASSERT_EQ(Run({"unregister"}).status, 0);
  r = Run({"info"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("first use: registered"), std::string::npos) << r.err;
}

// A registration made from other module files (an older install, whose registry may lack the
// classes of a newer module) is made again, and says why.
TEST_F(CliTest, ARegistrationOfOtherModuleFilesIsMadeAgain) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  ASSERT_EQ(Run({"info"}).status, 0);
  std::string registry = Read(registry_);
  const std::string value = "\"RegisteredModules\"=\"";
  const std::size_t at = registry.find(value);
  ASSERT_NE(at, std::string::npos) << registry;
  registry.replace(at + value.size(), registry.find('"', at + value.size()) - at - value.size(), "older files");
  { std::ofstream(registry_) << registry; }
  Result r = Run({"info"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("the modules changed since they were registered"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("first use"), std::string::npos) << r.err;
  r = Run({"info"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

// A registry file that does not load is named with its line, and no registration is tried on it.
TEST_F(CliTest, ARegistryFileThatDoesNotLoadIsNamedWithItsLine) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  ASSERT_EQ(Run({"info"}).status, 0);
  { std::ofstream(registry_, std::ios::app) << "\n[HKEY_LOCAL_MACHINE\\Bad]\n\"x\"=hex(1):41\n"; }
  const std::string damaged = Read(registry_);
  const std::size_t badLine = static_cast<std::size_t>(std::count(damaged.begin(), damaged.end(), '\n'));
  for (const char* command : {"info", "register", "unregister"}) {
    const Result r = Run({command});
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_NE(r.err.find("cannot use the registry: " + registry_.string() + ", line " + std::to_string(badLine) +
                         ": UTF-16 text needs an even number of bytes"),
              std::string::npos)
        << command << "\n" << r.err;
    EXPECT_EQ(r.err.find("DllRegisterServer"), std::string::npos) << command << "\n" << r.err;
    EXPECT_EQ(Read(registry_), damaged) << command;
  }
}

TEST_F(CliTest, DefaultPhoneIsAPerUserCopyOfTheDemo) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  const std::vector<std::string> args = {"--phone", "", "clock", "set", "2031-02-03T04:05"};
  Result r = Run(args);  // an empty --phone means the default
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("made the phone"), std::string::npos) << r.err;
  const auto copy = dir_ / "data" / "tessel" / "phone.json";
  ASSERT_TRUE(std::filesystem::exists(copy));
  // The change persists in the copy, not in the shipped demo phone.
  r = Run({"--phone", "", "clock"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 15), "2031-02-03 04:0") << r.out;
  EXPECT_EQ(Run({"clock"}).out.substr(0, 10), "2024-05-01");
}

TEST_F(CliTest, APhoneThatCannotAttachIsNamed) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  std::filesystem::remove(phone_);
  Result r = Run({"info"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot attach the phone " + phone_.string()), std::string::npos) << r.err;

  { std::ofstream(phone_) << R"({"version": 1, "identity": {"imei": 5}})"; }
  r = Run({"info"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("identity"), std::string::npos) << r.err;
}

TEST_F(CliTest, SupportPrintsTheCatalogueTree) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  Result r = Run({"support", "phonebook"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "phonebook (100): supported\n"
            "  contacts (105): supported\n"
            "    contacts-name-number (110): supported\n"
            "    contacts-add-numbers (120): supported\n"
            "    contacts-add-fields (130): supported\n"
            "  callergroups (140): supported\n"
            "  callergroups-icon (145): supported\n"
            "  contacts-sim (150): supported\n");

  // A legacy model lacks items; the tree still shows them, marked.
  const auto legacy = std::filesystem::path(TSL_DEMO_PHONE).parent_path() / "legacy.json";
  std::filesystem::copy_file(legacy, phone_, std::filesystem::copy_options::overwrite_existing);
  r = Run({"support"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.Lines().size(), 49u);
  EXPECT_NE(r.out.find("not supported"), std::string::npos);
}

}  // namespace
}  // namespace e2e
