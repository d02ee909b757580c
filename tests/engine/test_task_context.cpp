/*
 * Checks the task context through which the erase, read and write tasks count progress, report
 * errors, notice a cancel and ask about the phone's model. The context passes its calls on to a
 * host; FakeHost answers from its fields and records calls as lines of text in order, and with a
 * null host the context answers defaults. RequestCancel only leaves a request behind, and the next
 * cancellation point takes it and throws CCancelException. SetPhoneModel turns a product code into
 * a model number, and the legacy, trait and feature queries go by that number.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "Fixtures.h"
#include "platform/threads.h"
#include "taskapi/CancelException.h"
#include "taskapi/PhoneWait.h"
#include "taskapi/ProductCodes.h"

namespace {

using enginetest::FakeHost;

class TaskContextTest : public ::testing::Test {
 protected:
  FakeHost host;
  // Declared after host, whose address it takes, so that it is destroyed first.
  CTaskContext ctx{TASK_WRITE, &host, nullptr};
};

TEST_F(TaskContextTest, StartsWithNoModelAndNoProgress) {
  EXPECT_EQ(ctx.phoneModel, -1);
  EXPECT_EQ(ctx.networkType, 0);
  EXPECT_EQ(ctx.kind, TASK_WRITE);
  EXPECT_EQ(ctx.GetProgressTotal(), 0);
  EXPECT_EQ(ctx.GetProgressCurrent(), 0);
  EXPECT_FALSE(ctx.IsLegacyModel());
  EXPECT_TRUE(ctx.IsFeatureAvailable(2));
}

TEST_F(TaskContextTest, ProgressNeverPassesTheTotal) {
  EXPECT_EQ(ctx.AddToProgressTotal(10), 10);
  // The recorded lines give total, current and item. Of a total of 10, the first report takes 7;
  // the second asks for 5 but is cut to the 3 that are left, giving "10 10"; the third adds 0 and
  // still reaches the host.
  ctx.ReportProgress(202, 7);
  ctx.ReportProgress(202, 5);  // only 3 left
  ctx.ReportProgress(100, 0);  // announces the item only
  EXPECT_EQ(ctx.GetProgressCurrent(), 10);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"Progress 10 7 202", "Progress 10 10 202", "Progress 10 10 100"}));
  ctx.ResetProgress();
  EXPECT_EQ(ctx.GetProgressTotal(), 0);
  EXPECT_EQ(ctx.GetProgressCurrent(), 0);
}

// Each service that is a cancellation point throws once per request and then works again.
TEST_F(TaskContextTest, EachCancellationPointConsumesOneRequest) {
  CString text;
  const std::pair<const char*, std::function<void()>> points[] = {
      {"AddToProgressTotal", [&] { ctx.AddToProgressTotal(1); }},
      {"ReportProgress", [&] { ctx.ReportProgress(202, 1); }},
      {"ReportAdapterError", [&] { ctx.ReportAdapterError(5, 202); }},
      {"ReportComError", [&] { ctx.ReportComError(_com_error(E_FAIL), 202); }},
      {"ReportFailure", [&] { ctx.ReportFailure(E_FAIL, 202); }},
      {"GetPhoneType", [&] { ctx.GetPhoneType(text); }},
      {"GetSimCapacity", [&] { ctx.GetSimCapacity(); }},
      {"CheckCancel", [&] { ctx.CheckCancel(); }},
  };
  for (const auto& [name, call] : points) {
    ctx.RequestCancel();
    EXPECT_THROW(call(), CCancelException) << name;
    EXPECT_NO_THROW(call()) << name;
  }
}

TEST_F(TaskContextTest, QueriesAndMarksAreNoCancellationPoints) {
  ctx.RequestCancel();
  ctx.IsSelected(202);
  ctx.IsSupported(202);
  ctx.MarkInMemory(202);
  // The throw shows that the request is still pending: the three calls above neither threw nor
  // used it up.
  EXPECT_THROW(ctx.CheckCancel(), CCancelException);
}

TEST_F(TaskContextTest, ResetProgressDropsAPendingCancel) {
  ctx.RequestCancel();
  // A request made before the reset is lost, so a task has to reset before the point from which a
  // client's cancel must count.
  ctx.ResetProgress();
  EXPECT_NO_THROW(ctx.CheckCancel());
}

TEST_F(TaskContextTest, ACancelFromAnotherThreadReachesTheWorker) {
  std::thread client([this] { ctx.RequestCancel(); });
  // Joined before the check, so the request has surely been made and the test does not depend on
  // timing.
  client.join();
  EXPECT_THROW(ctx.AddToProgressTotal(1), CCancelException);
}

TEST_F(TaskContextTest, ServicesForwardToTheEngine) {
  host.selected = true;
  host.supported = false;
  host.simCapacity = 150;
  EXPECT_TRUE(ctx.IsSelected(202));
  EXPECT_FALSE(ctx.IsSupported(202));
  // Selected but not supported is not chosen: selection alone is not enough.
  EXPECT_FALSE(ctx.IsChosen(202));
  EXPECT_EQ(ctx.GetSimCapacity(), 150);
  ctx.MarkInMemory(225);
  ctx.ReportAdapterError(6147, 202);
  ctx.ReportComError(_com_error(E_ACCESSDENIED), 300);
  // The selection and support queries leave no line in FakeHost, so only the other four calls
  // appear, in the order they were made.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"SimCapacity", "InMemory 225", "AdapterError 6147 202",
                                                  "ComError " + std::to_string(E_ACCESSDENIED) + " 300"}));
}

TEST_F(TaskContextTest, ReportFailureCarriesTheThreadsErrorObject) {
  tsl::com::ComPtr<ICreateErrorInfo> create;
  ASSERT_EQ(CreateErrorInfo(&create), S_OK);
  create->SetDescription(u"refused");
  // The error object belongs to the calling thread. ReportFailure must therefore run on the thread
  // where the failure happened, before another call there replaces the object.
  SetErrorInfo(0, create.As<IErrorInfo>().Get());
  ctx.ReportFailure(E_FAIL, 1000);
  ASSERT_TRUE(host.lastErrorInfo);
  BSTR text;
  host.lastErrorInfo->GetDescription(&text);
  EXPECT_EQ(text.str(), u"refused");

  ctx.ReportFailure(E_ABORT, 1000);  // the object was taken: none is left
  EXPECT_FALSE(host.lastErrorInfo);
  EXPECT_EQ(host.calls.back(), "ComError " + std::to_string(E_ABORT) + " 1000");
}

// The cap shortens a long pause for the phone and leaves short ones alone; it never makes one nothing.
TEST(PhoneWait, TheSettingCapsEveryPause) {
  // A cap of "20" cuts 2000 to 20 and leaves 5 as it is, and "0" still leaves 1. Text that is no
  // number and a negative number count as no cap at all. A pause of 0 stays 0, so the lower limit
  // of 1 applies only to pauses that were asked for.
  struct Case {
    const char* cap;
    DWORD asked;
    DWORD lasts;
  } cases[] = {{nullptr, 2000, 2000}, {"20", 2000, 20}, {"20", 5, 5}, {"0", 2000, 1},
               {"x", 2000, 2000},     {"-5", 2000, 2000}, {"20", 0, 0}};
  for (const Case& c : cases) {
    if (c.cap) ::setenv(kPhoneWaitMaxVariable, c.cap, 1);
    else ::unsetenv(kPhoneWaitMaxVariable);
    EXPECT_EQ(PhoneWaitLength(c.asked), c.lasts) << (c.cap ? c.cap : "unset") << " " << c.asked;
  }
  ::unsetenv(kPhoneWaitMaxVariable);
}

TEST(PhoneWait, ACancelEndsTheWait) {
  CTaskContext ctx(TASK_WRITE, nullptr, nullptr);
  ctx.RequestCancel();
  // The request is already pending here, so the wait ends without another thread. The second wait
  // below begins with none pending and has to be woken.
  EXPECT_THROW(WaitForPhone(ctx, 60000), CCancelException);
  std::thread cancel([&] {
    Sleep(50);
    ctx.RequestCancel();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(WaitForPhone(ctx, 60000), CCancelException);
  cancel.join();
  // Half of the 60 seconds asked for: wide enough for a slow machine, yet short enough to show
  // that the wait was cut off.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(TaskContextDefaults, WithoutAnEngineServicesAnswerDefaults) {
  CTaskContext ctx(TASK_ERASE, nullptr, nullptr);
  // Not empty to begin with, so that the empty answer below cannot be the passed string left
  // untouched.
  CString text = "stale";
  EXPECT_TRUE(ctx.IsSelected(202));
  EXPECT_TRUE(ctx.IsSupported(202));
  EXPECT_FALSE(ctx.GetSimCapacity());
  EXPECT_EQ(ctx.GetPhoneType(text), "");
  ctx.SetPhoneModel("RM-2040");
  EXPECT_EQ(ctx.GetPhoneType(text), "RM-2040");
  ctx.AddToProgressTotal(2);
  EXPECT_EQ(ctx.ReportProgress(202, 1), 1);
  EXPECT_NO_THROW(ctx.ReportAdapterError(1, 202));
  EXPECT_NO_THROW(ctx.MarkInMemory(202));
}

TEST(TaskContextModels, NetworkTypePredicates) {
  // The two predicates are not opposites: type 5 is both, and types 0, 3 and 7 are neither. Code
  // that needs one of them must ask for it and not conclude it from the other.
  const struct {
    int networkType;
    bool gsm;
    bool tdma;
  } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, false, false},
               {5, true, true},   {6, true, false}, {7, false, false}};
  for (const auto& c : cases) {
    CTaskContext ctx(TASK_READ, nullptr, nullptr);
    ctx.networkType = c.networkType;
    EXPECT_EQ(ctx.IsGsmPhone(), c.gsm) << c.networkType;
    EXPECT_EQ(ctx.IsTdmaPhone(), c.tdma) << c.networkType;
  }
}

TEST(TaskContextModels, ProductCodeTableGivesEachModelNumberOnce) {
  // The sets drop duplicates. Forty different numbers with 1 as the lowest and 40 as the highest
  // leave no gap, and with forty different codes each number belongs to exactly one code.
  std::set<int> numbers;
  std::set<std::string> codes;
  for (const ProductCodeEntry& entry : kProductCodes) {
    numbers.insert(entry.modelNumber);
    codes.insert(entry.productCode);
    CTaskContext ctx(TASK_READ, nullptr, nullptr);
    ctx.SetPhoneModel(entry.productCode);
    EXPECT_EQ(ctx.phoneModel, entry.modelNumber) << entry.productCode;
  }
  EXPECT_EQ(numbers.size(), 40u);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 40);
  EXPECT_EQ(codes.size(), 40u);
}

TEST(TaskContextModels, LegacyAndLimitedModels) {
  const std::set<int> legacy = {1, 2, 3, 5, 6, 7, 8, 14, 15, 16, 17, 18, 38, 39};
  const std::set<int> fewFields = {19, 21}, shortFolders = {20, 22, 23}, noView2 = {22, 25};
  CTaskContext ctx(TASK_READ, nullptr, nullptr);
  // Runs from -1, the number of an unknown model, to 41, one past the highest in the table, so
  // that numbers without a model are shown to have no traits.
  for (int model = -1; model <= 41; ++model) {
    ctx.phoneModel = model;
    EXPECT_EQ(ctx.IsLegacyModel(), legacy.contains(model)) << model;
    EXPECT_EQ(ctx.HasTrait(kModelFewContactFields), fewFields.contains(model)) << model;
    EXPECT_EQ(ctx.HasTrait(kModelShortFolderNames), shortFolders.contains(model)) << model;
    EXPECT_EQ(ctx.HasTrait(kModelNoPhonebookView2), noView2.contains(model)) << model;
    // Of the numbers tried, only models 1 to 3 lack feature 2. An unknown model counts as having
    // it.
    EXPECT_EQ(ctx.IsFeatureAvailable(2), model < 1 || model > 3) << model;
    EXPECT_TRUE(ctx.IsFeatureAvailable(1)) << model;
  }
  // The lookup is exact: lower case or a trailing blank finds nothing. The context still holds 41
  // from the loop above, so -1 also shows that an unknown code resets the number and does not keep
  // the old one.
  for (const char* unknown : {"", "rm-2040", "RM-2040 ", "RM-9999"}) {
    ctx.SetPhoneModel(unknown);
    EXPECT_EQ(ctx.phoneModel, -1) << unknown;
  }
  ctx.SetPhoneModel("NHX-8");
  EXPECT_TRUE(ctx.IsLegacyModel());
  ctx.SetPhoneModel("RM-2040");
  EXPECT_FALSE(ctx.IsLegacyModel());
}

}  // namespace
