// The welcome text and the FM radio through the client: backup, erase and restore of the demo
// phone give it back the same text, channels (the one in no set too) and sets.
#include <algorithm>

#include "Tslctl.h"

namespace e2e {
namespace {

using FunTest = TslctlTest;

long CountStarting(const std::vector<std::string>& lines, const std::string& start) {
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

TEST_F(FunTest, BackupEraseRestoreGiveThePhoneTheSameWelcomeTextAndRadio) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  Result r = Run({"backup", "first", "--items", "700"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto first = Files(dir_ / "first");
  ASSERT_TRUE(first.count("fun.csv"));
  const std::vector<std::string> lines = BackupLines(first.at("fun.csv"));
  EXPECT_EQ(CountStarting(lines, "901\t"), 1);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("Hello Anna") != std::string::npos; }));
  EXPECT_EQ(CountStarting(lines, "1201\t"), 4);  // the channel in no set among them
  EXPECT_EQ(CountStarting(lines, "1202\t"), 2);

  r = Run({"erase", "--items", "700", "--yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Run({"backup", "erased", "--items", "700"}).status, 0);
  const std::vector<std::string> erased = BackupLines(Files(dir_ / "erased").at("fun.csv"));
  EXPECT_EQ(CountStarting(erased, "1201\t"), 0);
  EXPECT_FALSE(std::any_of(erased.begin(), erased.end(),
                           [](const std::string& line) { return line.find("Hello Anna") != std::string::npos; }));

  r = Run({"restore", "--yes", "first"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Run({"backup", "second", "--items", "700"}).status, 0);
  EXPECT_EQ(Files(dir_ / "second"), first);
}

}  // namespace
}  // namespace e2e
