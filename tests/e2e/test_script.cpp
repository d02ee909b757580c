// The script command: its line format and the engine's edge cases as a script shows them.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "Tslctl.h"

namespace e2e {
namespace {

class ScriptTest : public TslctlTest {
 protected:
  void SetUp() override {
    TslctlTest::SetUp();
    // A skip raised in SetUp keeps the test body from running, so the tests below need no check of
    // their own for the engine library.
    if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  }
};

TEST_F(ScriptTest, WritePhoneWithNothingInMemory) {
  // With nothing in memory the write still goes through a full task: state 3 to 6, the error as an
  // event, then 6 back to 3. The failure shows in the exit status once the script has waited for
  // the task.
  const Result r = Script("Initialize\nWritePhone\nwait\n");
  EXPECT_EQ(r.status, 1) << r.err;  // the task failed
  EXPECT_TRUE(InOrder(r.Lines(), {"event StateChanged 3 6",
                                  "event ComError 0x80040071 \"There is no data in Engine's memory or file.\" -1",
                                  "event StateChanged 6 3"}));
}

// Synchronous calls print exactly these lines: events of the call first, then its result.
TEST_F(ScriptTest, SynchronousCallsPrintTheirEventsThenTheirResult) {
  // Each output is compared whole, so one extra event or a changed order fails the case.
  // StateChanged carries the old state and then the new one: ReadFile goes 3 to 5 and back to 3
  // before its result line, even when that result is an error. The first case also shows that a
  // comment and an empty line print nothing.
  const struct {
    const char* script;
    const char* output;
  } cases[] = {
      {"# idle\n\nCancel\n", "Cancel 0x00000000 cancelStarted=false\n"},
      {"State\n", "State 0x00000000 State=3\n"},
      {"ReadFile 105 x.csv\n",
       "event StateChanged 3 5\nevent StateChanged 5 3\nReadFile 0x80004001 ErrorInfo=\"Not implemented\\r\\n\"\n"},
      {"ReadFile 999 x.csv\n",
       "event StateChanged 3 5\nevent StateChanged 5 3\nReadFile 0x80070057 ErrorInfo=\"The parameter is incorrect.\\r\\n\"\n"},
      {"ReadFile phonebook missing.csv\n",
       "event StateChanged 3 5\nevent StateChanged 5 3\nReadFile 0x80070002 ErrorInfo=\"The system cannot find the file "
       "specified.\\r\\n\"\n"},
      {"GetPhoneInfo\n",
       "event StateChanged 3 14\nevent StateChanged 14 3\n"
       "GetPhoneInfo 0x00000000 PhoneId=\"QD-RM2040-0042\" PhoneType=\"RM-2040\" MediaType=5\n"},
      {"Select 100 1\nQuerySupport 150\n",
       "event StateChanged 3 11\nevent StateChanged 11 3\nSelect 0x00000000\n"
       "event StateChanged 3 10\nevent QuerySupportResp 150 150 100\nevent StateChanged 10 3\nQuerySupport 0x00000000\n"},
      {"QueryMemory 0\n", "event StateChanged 3 9\nevent StateChanged 9 3\nQueryMemory 0x00000000\n"},
      {"wait\n", "wait\n"},
  };
  for (const auto& c : cases) {
    const Result r = Script(c.script);
    EXPECT_EQ(r.out, c.output) << c.script << r.err;
  }
  // Cancel with no task running reports cancelStarted=false but returns S_OK, so the script still
  // exits with 0.
  EXPECT_EQ(Script("Cancel\nState\n").status, 0);
  EXPECT_EQ(Script("ReadFile 105 x.csv\n").status, 1);  // a failing HRESULT
}

TEST_F(ScriptTest, WritePhoneWithoutAPhone) {
  // WritePhone itself returns S_OK, because the missing phone is found by the task and reaches the
  // client as a ComError event. GetPhoneInfo also succeeds and gives empty facts. The second
  // removal answers 0x00000001, which is S_FALSE: a success code saying that there was no phone
  // left to remove.
  const Result r = Script("sim remove\nGetPhoneInfo\nWritePhone\nwait\nsim remove\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(InOrder(r.Lines(), {"sim remove 0x00000000", "event DeviceNotify 1",
                                  "GetPhoneInfo 0x00000000 PhoneId=\"\" PhoneType=\"\" MediaType=0",
                                  "event StateChanged 3 6", "WritePhone 0x00000000",
                                  "event ComError 0x80040070 \"Phone was not attached.\" -1", "event StateChanged 6 3",
                                  "wait", "sim remove 0x00000001"}));
}

TEST_F(ScriptTest, SimAttachReturnsOnceTheEngineKnowsThePhone) {
  // The script names the image by a relative path, so the copy is put in the test's own directory.
  const auto legacy = std::filesystem::path(TSL_DEMO_PHONE).parent_path() / "legacy.json";
  std::filesystem::copy_file(legacy, dir_ / "legacy.json");
  const Result r = Script("sim attach legacy.json\nGetPhoneInfo\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // DeviceNotify 1 reports the removal of the phone attached so far and 0 the arrival of the new
  // one. The state change is checked separately below, which leaves open how it falls between
  // these lines.
  EXPECT_TRUE(InOrder(r.Lines(), {"sim attach 0x00000000", "event DeviceNotify 1", "event DeviceNotify 0"}));
  EXPECT_TRUE(InOrder(r.Lines(), {"event StateChanged 14 3"}));
  EXPECT_NE(r.out.find("PhoneType=\"NHX-8\""), std::string::npos) << r.out;
}

// While a task runs only State and Cancel are served; the cancelled task ends with E_ABORT.
TEST_F(ScriptTest, CallsDuringATaskAndCancel) {
  // The delay keeps the read running while the next lines are executed; without it the task could
  // end before State or Cancel gets its turn. The second Cancel is there to meet a cancellation
  // that has already begun.
  const Result r = Script(
      "sim delay 300\nSelect 0 true\nReadPhone\nState\nInitialize\nReadFile 100 x.csv\nCancel\nCancel\nwait\n"
      "State\n");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(InOrder(r.Lines(), {"sim delay 0x00000000", "event StateChanged 3 4", "ReadPhone 0x00000000"}));
  // State answers 4 during the read, while Initialize and ReadFile are refused with E_FAIL. The
  // first Cancel moves the engine from 4 to 12 and the second starts nothing, hence
  // cancelStarted=false. State 3 returns after the abort has been reported.
  EXPECT_TRUE(InOrder(r.Lines(), {"State 0x00000000 State=4", "Initialize 0x80004005 ErrorInfo=\"Unspecified error\\r\\n\"",
                                  "ReadFile 0x80004005 ErrorInfo=\"Unspecified error\\r\\n\"",
                                  "event StateChanged 4 12", "Cancel 0x00000000 cancelStarted=true",
                                  "Cancel 0x00000000 cancelStarted=false",
                                  "event ComError 0x80004004 \"Operation aborted\\r\\n\" -1", "event StateChanged 12 3",
                                  "wait", "State 0x00000000 State=3"}));
  // Refused calls raise no event: nothing comes between their lines but the worker's progress.
  const auto lines = r.Lines();
  const auto state = std::find(lines.begin(), lines.end(), "State 0x00000000 State=4");
  // An ASSERT, because the loop below starts at state + 1, which would lie past the end if the
  // line were missing.
  ASSERT_NE(state, lines.end());
  // The range runs from State's line to the result of ReadFile and so covers both refused calls.
  // Only state changes are ruled out, since progress events of the running read may fall anywhere
  // in between.
  for (auto it = state + 1; it != lines.end() && !it->starts_with("ReadFile"); ++it) {
    EXPECT_FALSE(it->starts_with("event StateChanged")) << *it;
  }
}

TEST_F(ScriptTest, FaultsReachTheEngineAsItemErrors) {
  // The fault makes the IMEI read fail each time with E_FAIL and adapter error 6145. The event
  // carries the adapter error and not the HRESULT, and names item 0, the root of the catalogue.
  const Result r = Script("sim fault IdentityDetails.ReadImei always 0x80004005 6145\nSelect 0 true\nReadPhone\nwait\n");
  EXPECT_TRUE(InOrder(r.Lines(), {"sim fault 0x00000000", "ReadPhone 0x00000000", "wait"}));
  EXPECT_NE(r.out.find("event AdapterError 6145 0"), std::string::npos) << r.out;
}

TEST_F(ScriptTest, MalformedLineStopsTheScript) {
  const Result r = Script("State\nState extra\nCancel\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "State 0x00000000 State=3\n");
  EXPECT_NE(r.err.find("-:2: usage: State"), std::string::npos) << r.err;
}

TEST_F(ScriptTest, ScriptFromAFile) {
  { std::ofstream(dir_ / "s.txt") << "State\n"; }
  // The stream above is a temporary that is closed at the end of its statement, so the text is on
  // disk before the client opens the file.
  Result r = Run({"script", "s.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "State 0x00000000 State=3\n");
  // A script that can't be opened gives status 1, unlike the 2 of a malformed line.
  r = Run({"script", "nothing.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot open nothing.txt"), std::string::npos);
}

// Ctrl-C during a task cancels it, waits for its end and exits with 130.
TEST_F(ScriptTest, InterruptCancelsTheRunningTask) {
  const pid_t pid = Start({"script"}, "sim delay 300\nSelect 0 true\nReadPhone\nwait\nState\n");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The signal has to arrive while the task runs, so the test polls until the result of ReadPhone
  // is printed. The deadline keeps a client that never prints it from hanging the test; the checks
  // after Finish then fail.
  while (OutputSoFar().find("ReadPhone 0x00000000") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGINT);
  const Result r = Finish(pid);
  // 130 is the shell's convention for an end by a signal: 128 plus 2, the number of SIGINT.
  EXPECT_EQ(r.status, 130) << r.err;
  // The interrupt takes the same path as the Cancel command: 4 to 12, E_ABORT as an event, 12 to
  // 3. The wait line is still printed because the client lets the task end first.
  EXPECT_TRUE(InOrder(r.Lines(), {"ReadPhone 0x00000000", "event StateChanged 4 12",
                                  "event ComError 0x80004004 \"Operation aborted\\r\\n\" -1", "event StateChanged 12 3",
                                  "wait"}));
  EXPECT_EQ(r.out.find("State 0x"), std::string::npos);  // the script stops after the task
}

}  // namespace
}  // namespace e2e
