// The erase, read and write tasks on the simulated phone, run on a worker thread as the COM
// object runs them.
#include <gtest/gtest.h>

#include "SimPhone.h"
#include "items/Phone.h"
#include "tsleng/TSLEngineIds.h"
#include "tsleng/TSLEngineTypes.h"

namespace {

using enginetest::SimPhoneTest;

// Each test starts with demo.json attached and the events of attaching already taken, so the event
// lists compared below hold only what the test itself causes.
class PhoneTaskTest : public SimPhoneTest {
 protected:
  void SetUp() override {
    SimPhoneTest::SetUp();
    Attach(CopyImage("demo.json"));
    events.Take();
  }
};

TEST_F(PhoneTaskTest, AReadWithNothingSelectedReportsNoWorkAndLeavesAnEmptyMemory) {
  engine->ReplaceMemory();
  // Marked before the read so that the empty answer to QueryMemory(0) means something: the read
  // has dropped a mark that was there.
  engine->MarkInMemory(PIT_CONTACT);
  ASSERT_EQ(OnWorker([&] { engine->ReadPhone(); }), S_OK);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"ProgressResp(0,0,-1)"}));
  engine->QueryMemory(0);
  EXPECT_EQ(events.Take(), std::vector<std::string>{});
  EXPECT_EQ(ProductCodeInMemory(), "RM-2040");  // the identity is read whatever is selected
}

TEST_F(PhoneTaskTest, AReadWithEverythingSelectedFillsThePhonesIdentity) {
  engine->Select(0, true);
  ASSERT_EQ(OnWorker([&] { engine->ReadPhone(); }), S_OK);
  EXPECT_EQ(ImeiInMemory(), "356938035643809");
  EXPECT_EQ(ProductCodeInMemory(), "RM-2040");
  CString code;
  EXPECT_EQ(engine->GetMemoryProductCode(code), "RM-2040");
  const std::vector<std::string> lines = events.Take();
  ASSERT_FALSE(lines.empty());
  // Only the shape of the first event is fixed, not its total: it begins with "ProgressResp(" and
  // its last six characters are ",0,-1)", which means nothing has been counted as done yet.
  EXPECT_EQ(lines.front().rfind("ProgressResp(", 0), 0u) << lines.front();
  EXPECT_EQ(lines.front().substr(lines.front().size() - 6), ",0,-1)");
}

TEST_F(PhoneTaskTest, AReadWithoutAPhoneKeepsTheOldMemory) {
  // A first read fills the memory, so that the failing read further down has something it could
  // lose.
  ASSERT_EQ(OnWorker([&] { engine->ReadPhone(); }), S_OK);
  engine->MarkInMemory(PIT_CONTACT);
  Remove();
  events.Take();
  EXPECT_EQ(OnWorker([&] { engine->ReadPhone(); }), TSL_E_PHONE_NOT_ATTACHED);
  EXPECT_EQ(ProductCodeInMemory(), "RM-2040");
  // The mark set before the phone was removed is still answered, so the failed read kept the marks
  // as well as the values.
  engine->QueryMemory(TSL_ENG_ITEM_CONTACTS);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"QueryMemoryResp(105,105,100)"}));
}

TEST_F(PhoneTaskTest, EveryTaskNeedsAPhoneAndAWriteNeedsMemoryToo) {
  engine->Initialize();
  // After Initialize there is no memory, so a write with the phone attached fails for want of
  // data. Once the phone is removed the same write reports the missing phone instead, although the
  // memory is still missing: the phone is the first thing asked for.
  EXPECT_EQ(OnWorker([&] { engine->WritePhone(); }), TSL_E_NO_DATA);
  Remove();
  EXPECT_EQ(OnWorker([&] { engine->WritePhone(); }), TSL_E_PHONE_NOT_ATTACHED);
  EXPECT_EQ(OnWorker([&] { engine->ErasePhone(); }), TSL_E_PHONE_NOT_ATTACHED);
  // An erase that fails for want of a phone creates no root. The next test shows that one with a
  // phone attached does.
  EXPECT_EQ(engine->GetMemory(), nullptr);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"DeviceNotify(1)"}));
}

TEST_F(PhoneTaskTest, AnEraseWithoutMemoryWorksFromAnEmptyRoot) {
  engine->Initialize();
  ASSERT_EQ(OnWorker([&] { engine->ErasePhone(); }), S_OK);
  ASSERT_NE(engine->GetMemory(), nullptr);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"ProgressResp(0,0,-1)"}));
}

TEST_F(PhoneTaskTest, AWriteLeavesTheMemoryAsItWas) {
  ASSERT_EQ(OnWorker([&] { engine->ReadPhone(); }), S_OK);
  const CPhone* before = engine->GetMemory();
  events.Take();
  ASSERT_EQ(OnWorker([&] { engine->WritePhone(); }), S_OK);
  // The address is compared, not just the contents: a write must work on the memory object that is
  // there and not put a new one in its place.
  EXPECT_EQ(engine->GetMemory(), before);
  EXPECT_EQ(ProductCodeInMemory(), "RM-2040");
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"ProgressResp(0,0,-1)"}));
}

// The client cancels from its handler of the first event the read raises, while the identity
// is being read in the counting pass.
TEST_F(PhoneTaskTest, ACancelDuringCountingEndsTheTaskBeforeAnyProgress) {
  engine->Select(0, true);
  // The last argument limits the fault to one call. The second read below therefore gets the IMEI
  // without the fault being cleared.
  SetFault("IdentityDetails.ReadImei", E_FAIL, 6145, 1);
  events.onEvent = [&](const std::string& line) {
    if (line.rfind("AdapterError", 0) == 0) engine->RequestCancel();
  };
  EXPECT_EQ(OnWorker([&] { engine->ReadPhone(); }), E_ABORT);
  events.onEvent = nullptr;
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"AdapterError(6145,0)"}));
  EXPECT_EQ(ImeiInMemory(), "");
  // The request was consumed: the next read runs to its end.
  EXPECT_EQ(OnWorker([&] { engine->ReadPhone(); }), S_OK);
  EXPECT_EQ(ImeiInMemory(), "356938035643809");
}

}  // namespace
