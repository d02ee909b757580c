// One program at a time talks to a phone: a second one waits for it, or is told the phone is in
// use; what either reports as done is on the phone afterwards. And a failure while the phone
// attaches is shown and fails the run.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Tslctl.h"

namespace e2e {
namespace {

constexpr char kInUse[] = "the phone is in use by another program";

class OneClientTest : public TslctlTest {
 protected:
  std::string PhoneText() const {
    std::ifstream in(phone_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A run that did its work, or was refused because the other had the phone.
  static ::testing::AssertionResult DoneOrRefused(const Result& r) {
    if (r.status == 0 || (r.status == 1 && r.err.find(kInUse) != std::string::npos))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "exit " << r.status << ": " << r.err;
  }
};

TEST_F(OneClientTest, ARestoreAndAClockSetAtOnceLoseNothing) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  ASSERT_EQ(Run({"backup", "b", "--items", "contacts-sim"}).status, 0);
  int bothDone = 0;
  for (int round = 1; round <= 20; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(Run({"erase", "--items", "contacts-sim", "--yes"}).status, 0);
    ASSERT_EQ(PhoneText().find("Pizza Napoli"), std::string::npos);
    char date[32];
    std::snprintf(date, sizeof date, "2030-01-%02dT10:00", round);
    const pid_t restore = Start({"restore", "--yes", "b", "--items", "contacts-sim"}, "");
    const pid_t clock = Start({"clock", "set", date}, "");
    const Result restored = Finish(restore);
    const Result set = Finish(clock);
    EXPECT_TRUE(DoneOrRefused(restored));
    EXPECT_TRUE(DoneOrRefused(set));
    const std::string phone = PhoneText();
    if (restored.status == 0) {
      EXPECT_NE(phone.find("Pizza Napoli"), std::string::npos) << "the restore was lost";
    }
    if (set.status == 0) {
      EXPECT_NE(phone.find(std::string("\"") + date), std::string::npos) << "the clock set was lost";
    }
    bothDone += restored.status == 0 && set.status == 0;
  }
  // The phone is free again within the wait, so the two take turns rather than fail.
  EXPECT_GT(bothDone, 0);
}

TEST_F(OneClientTest, ASecondProgramIsToldThePhoneIsInUse) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  const pid_t holder = Start({"script"}, "GetPhoneInfo\nsleep 3000\n");
  while (OutputSoFar().find("GetPhoneInfo 0x00000000") == std::string::npos) usleep(10000);
  ::setenv("TSL_PHONE_LOCK_WAIT_MS", "200", 1);
  const Result second = Run({"clock", "set", "2031-01-01T00:00"});
  ::unsetenv("TSL_PHONE_LOCK_WAIT_MS");
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find(kInUse), std::string::npos) << second.err;
  EXPECT_EQ(Finish(holder).status, 0);
  EXPECT_EQ(PhoneText().find("2031-01-01"), std::string::npos);
}

// The phone's identifier or media type that cannot be read leaves "" or 0 in the answers, so the
// failure itself must be seen.
TEST_F(OneClientTest, AFailureWhileThePhoneAttachesIsShownAndFailsTheRun) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  std::string image = PhoneText();
  image.insert(image.rfind('}'), R"(, "faults": [{"operation": "PhoneService.GetMediaType", "adapterError": 6010}])");
  { std::ofstream(phone_) << image; }
  Result r = Run({"info"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("adapter error 6010"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("Media type:       0"), std::string::npos) << r.out;

  r = Script("GetPhoneInfo\n");
  EXPECT_TRUE(InOrder(r.Lines(), {"event AdapterError 6010 -1", "GetPhoneInfo 0x00000000 PhoneId=\"QD-RM2040-0042\" "
                                                                "PhoneType=\"RM-2040\" MediaType=0"}));

  // The backup itself is whole, and the exit status still tells of the failure.
  r = Run({"backup", "b", "--items", "contacts-sim"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("wrote to b"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace e2e
