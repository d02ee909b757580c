/*
 * Tests the engine core with in-process doubles for the terminal manager and the phonebook
 * service. The doubles are registered as COM classes, so the engine finds them by its ordinary way
 * of creating services, and a private registry supplies the support flags. Calls go into the
 * engine directly, through a task context or through the sink it subscribed with the terminal
 * manager; what comes out is read from the recorded events. Phone item numbers go in and catalogue
 * numbers come out. The later tests cover whether the contacts in memory fit on the SIM.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "Fixtures.h"
#include "engine/Engine.h"
#include "taskapi/HRException.h"
#include "items/Phone.h"
#include "tsleng/TSLEngineIds.h"

namespace {

using enginetest::FakePhonebook;
using enginetest::FakeTerminalManager;
using enginetest::kSupportKey;
using enginetest::RecordingEvents;
using enginetest::ScopedClass;
using enginetest::ScopedRegistry;

// Only CHRException becomes a return value; another exception passes through and fails the test.
// S_OK means that nothing was thrown.
HRESULT ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const CHRException& e) {
    return e.Error();
  }
  return S_OK;
}

class EngineTest : public ::testing::Test {
 protected:
  // First member, so the private registry is in place before the classes are registered and goes
  // away last. The engine isn't a member here, because some tests must set up the doubles or the
  // registry before it is constructed.
  ScopedRegistry registry;
  tsl::com::ComPtr<FakeTerminalManager> manager = tsl::com::MakeObject<FakeTerminalManager>();
  ScopedClass terminalClass{CLSID_QclTerminalManager, static_cast<IQclTerminalManager*>(manager.Get())};
  tsl::com::ComPtr<FakePhonebook> phonebook = tsl::com::MakeObject<FakePhonebook>();
  ScopedClass phonebookClass{CLSID_QclPhonebookService, static_cast<IQclPhonebookService*>(phonebook.Get())};
  CQclServiceCache cache;
  RecordingEvents events;
};

TEST_F(EngineTest, SubscribesAtConstructionAndUnsubscribesAtDestruction) {
  {
    CEngine engine(nullptr, &cache);
    EXPECT_EQ(manager->started, 1);
    EXPECT_EQ(manager->stopped, 0);
    // ASSERT, since the next line calls through the sink. A signal change must be accepted even
    // though this engine has no events object.
    ASSERT_TRUE(manager->sink);
    EXPECT_EQ(manager->sink->OnSignalChanged(1, 2), S_OK);
  }
  EXPECT_EQ(manager->stopped, 1);
  EXPECT_FALSE(manager->sink);  // unadvised with the cookie of the advise
}

TEST_F(EngineTest, AFailedSubscriptionFailsTheConstruction) {
  manager->adviseResult = CONNECT_E_ADVISELIMIT;
  try {
    CEngine engine(&events, &cache);
    ADD_FAILURE() << "constructed without a subscription";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), CONNECT_E_ADVISELIMIT);
  }
  // The subscription is made before notifications are started, so a failed Advise leaves nothing
  // that would have to be stopped.
  EXPECT_EQ(manager->started, 0);
}

TEST(EngineConstructionTest, FailsWithoutATerminalManager) {
  // Uses no fixture, because EngineTest would register the very class that must be absent here.
  ScopedRegistry registry;  // no class of the terminal manager anywhere
  CQclServiceCache cache;
  try {
    CEngine engine(nullptr, &cache);
    ADD_FAILURE() << "constructed without a terminal manager";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), REGDB_E_CLASSNOTREG);
  }
}

TEST_F(EngineTest, NullEventsAreAllowedEverywhere) {
  CEngine engine(nullptr, &cache);
  EXPECT_TRUE(engine.Select(0, true));
  engine.SetInMemory(202);
  EXPECT_TRUE(engine.QueryMemory(0));
  EXPECT_TRUE(engine.QuerySupport(100));
  engine.OnAdapterError(5, 202);
  engine.OnComError(_com_error(E_FAIL), 202);
  engine.OnPhoneRemoved();
  // The context uses the engine as its host, as a task does. Item 902 has no catalogue number, and
  // that is found before anyone asks whether there is a listener.
  CTaskContext ctx(TASK_READ, &engine, &cache);
  EXPECT_EQ(ErrorOf([&] { engine.OnProgress(ctx, 902); }), TSL_E_NOT_ENGINE_ITEM);  // mapped even without events
}

TEST_F(EngineTest, QueriesRaiseTheirEventsInCatalogueOrder) {
  CEngine engine(&events, &cache);
  EXPECT_TRUE(engine.QueryMemory(0));
  EXPECT_TRUE(events.Lines().empty());
  // Marked in the reverse of the reporting order: the phone items 202, 101, 100 and 0 come back as
  // catalogue items 0, 100, 105 and 110, parents first.
  for (int pit : {202, 101, 100, 0}) engine.SetInMemory(pit);
  EXPECT_TRUE(engine.QueryMemory(0));
  EXPECT_EQ(events.Lines(), (std::vector<std::string>{"QueryMemoryResp(0,0,-1)", "QueryMemoryResp(0,100,0)",
                                                    "QueryMemoryResp(0,105,100)", "QueryMemoryResp(0,110,105)"}));
  events.Take();
  EXPECT_TRUE(engine.QuerySupport(700));
  EXPECT_EQ(events.Lines(), (std::vector<std::string>{"QuerySupportResp(700,700,0)", "QuerySupportResp(700,710,700)",
                                                    "QuerySupportResp(700,780,700)"}));
  EXPECT_FALSE(engine.QuerySupport(701));
  EXPECT_FALSE(engine.IsValidItem(701));
  EXPECT_TRUE(engine.IsValidItem(255));
}

TEST_F(EngineTest, TaskServicesReachTheCatalogueThroughTheItemMap) {
  CEngine engine(&events, &cache);
  engine.Select(150, true);
  bool out = false;
  // Phone item 225 belongs to catalogue item 150, which was selected above; 202 belongs to one
  // that wasn't. The second call also shows that out is overwritten with false.
  EXPECT_TRUE(engine.QuerySelected(225, out));
  EXPECT_TRUE(out);
  EXPECT_TRUE(engine.QuerySelected(202, out));
  EXPECT_FALSE(out);
  EXPECT_EQ(ErrorOf([&] { engine.QuerySelected(902, out); }), TSL_E_NOT_ENGINE_ITEM);

  CTaskContext ctx(TASK_READ, &engine, &cache);
  // A total of 4 and a step of 1 come out as ProgressResp(4,1,510), with phone item 1001 turned
  // into 510. The mapping doesn't follow the numbers: 1004 becomes 530 and 1003 becomes 540.
  ctx.AddToProgressTotal(4);
  ctx.ReportProgress(1001, 1);
  ctx.ReportAdapterError(6147, 1004);
  ctx.ReportComError(_com_error(E_ACCESSDENIED), 1003);
  EXPECT_EQ(events.Lines(), (std::vector<std::string>{"ProgressResp(4,1,510)", "AdapterError(6147,530)",
                                                    "ComError(" + std::to_string(E_ACCESSDENIED) + ",540)"}));
  EXPECT_EQ(ErrorOf([&] { ctx.IsSelected(902); }), TSL_E_NOT_ENGINE_ITEM);
}

TEST_F(EngineTest, InitializeClearsSelectionAndMemoryAndReloadsSupport) {
  // Lists just items 0 and 100 as supported. After the flags are loaded, the items that aren't
  // listed no longer answer a support query.
  registry.Import("[" + kSupportKey + "]\n\"0\"=dword:00000001\n\"100\"=dword:00000001\n");
  CEngine engine(&events, &cache);
  engine.Select(0, true);
  // Creates an empty memory, to which the next call adds one record; Initialize has to drop both.
  engine.ReplaceMemory();
  engine.MarkInMemory(225);
  EXPECT_TRUE(engine.Initialize());  // no phone yet: the model key of the empty product code
  EXPECT_EQ(ErrorOf([&] { engine.IsWrittenToSim(150); }), TSL_E_NO_DATA);
  // Starts as true so that the false below must come from the query.
  bool selected = true;
  engine.QuerySelected(0, selected);
  EXPECT_FALSE(selected);
  engine.QueryMemory(0);
  engine.QuerySupport(0);
  // The memory query before it added no line, which shows that the marks are gone. Of the whole
  // tree only the two listed items answer.
  EXPECT_EQ(events.Lines(), (std::vector<std::string>{"QuerySupportResp(0,0,-1)", "QuerySupportResp(0,100,0)"}));
}

TEST_F(EngineTest, PhoneInfoIsEmptyBeforeAnyPhoneAndNeedsAMediaTypePointer) {
  CEngine engine(&events, &cache);
  // The strings and the number start with values of their own, so the checks show that all three
  // are overwritten when there is no phone.
  CString id = "x", type = "y";
  int media = 7;
  engine.GetPhoneInfo(id, type, &media);
  EXPECT_EQ(id, "");
  EXPECT_EQ(type, "");
  EXPECT_EQ(media, 0);
  EXPECT_EQ(ErrorOf([&] { engine.GetPhoneInfo(id, type, nullptr); }), E_POINTER);
}

TEST_F(EngineTest, RemovalClearsThePhoneFactsAndNotifies) {
  CEngine engine(&events, &cache);
  ASSERT_TRUE(manager->sink);
  // Calls the sink as the terminal manager would when the phone goes away. The engine passes it on
  // as DeviceNotify(1).
  EXPECT_EQ(manager->sink->OnPhoneRemoved(), S_OK);
  EXPECT_EQ(events.Lines(), (std::vector<std::string>{"DeviceNotify(1)"}));
}

TEST_F(EngineTest, MemoryProductCodeIsEmptyWithoutMemory) {
  CEngine engine(nullptr, &cache);
  // Starts with old text to show that the call clears it. A memory just created has no product
  // code either, so the second answer is the same.
  CString code = "stale";
  EXPECT_EQ(engine.GetMemoryProductCode(code), "");
  engine.ReplaceMemory();
  EXPECT_EQ(engine.GetMemoryProductCode(code), "");
}

// Starts each test with three records of phone item 225, which count for catalogue item 150, the
// contacts on the SIM. The engine is a member here and is constructed after those of the base
// class, so it finds the doubles already registered.
class SimUsageTest : public EngineTest {
 protected:
  void SetUp() override {
    engine.ReplaceMemory();
    for (int i = 0; i < 3; ++i) engine.MarkInMemory(225);
  }
  CEngine engine{&events, &cache};
};

TEST_F(SimUsageTest, SimContactsFitExactlyUpToTheCapacity) {
  phonebook->simCapacity = 3;
  // Three records against a capacity of 3 still fit; the fourth makes it 4 against 3 and the
  // answer false. Too little room is a normal answer and raises no event.
  EXPECT_TRUE(engine.IsWrittenToSim(150));
  engine.MarkInMemory(225);
  EXPECT_FALSE(engine.IsWrittenToSim(150));
  EXPECT_EQ(phonebook->calls.back(), (std::pair<LONG, LONG>{QCL_PB_SIM_MEMORY, QCL_PB_SIM_STORAGE}));
  EXPECT_TRUE(events.Lines().empty());
}

TEST_F(SimUsageTest, OtherItemsAreNeverWrittenToTheSimButNeedRecords) {
  // The record of phone item 200 gives catalogue item 105 something to write, so the answer is a
  // plain false. 110 has no record and the call throws. Neither needs the phone.
  engine.MarkInMemory(200);
  EXPECT_FALSE(engine.IsWrittenToSim(105));
  EXPECT_EQ(ErrorOf([&] { engine.IsWrittenToSim(110); }), TSL_E_NO_DATA);
  EXPECT_TRUE(phonebook->calls.empty());
}

TEST_F(SimUsageTest, NoMemoryIsNoData) {
  engine.Initialize();
  EXPECT_EQ(ErrorOf([&] { engine.IsWrittenToSim(150); }), TSL_E_NO_DATA);
}

TEST_F(SimUsageTest, AFailingPhoneReportsItsAdapterErrorForTheSimItem) {
  phonebook->result = E_FAIL;
  phonebook->adapterError = 6152;
  // An error of the phone doesn't reach the caller as an exception: the answer is false, and the
  // adapter error read afterwards is raised as an event for item 150.
  EXPECT_FALSE(engine.IsWrittenToSim(150));
  EXPECT_EQ(events.Lines(), (std::vector<std::string>{"AdapterError(6152,150)"}));
}

TEST_F(SimUsageTest, AnUnsupportedSimAsksNoPhone) {
  // The engine already exists when the flag is imported, so the support table has to be loaded
  // again for it to count.
  registry.Import("[" + kSupportKey + "]\n\"150\"=dword:00000000\n");
  engine.Catalogue().LoadSupport("");
  EXPECT_FALSE(engine.IsWrittenToSim(150));
  EXPECT_TRUE(phonebook->calls.empty());
}

TEST_F(SimUsageTest, PhoneItemsAskForTheCapacityThroughTheirTasksServices) {
  phonebook->simCapacity = 10;
  CTaskContext ctx(TASK_WRITE, &engine, &cache);
  EXPECT_EQ(ctx.GetSimCapacity(), 10);
  // Constructing the context and reading the capacity has led to a single request for the
  // phonebook service.
  EXPECT_EQ(phonebookClass.Created(), 1);
  phonebook->result = E_FAIL;
  phonebook->adapterError = 6152;
  // A failed call gives an empty optional and not a capacity of 0, and reports the adapter error
  // in the same way as IsWrittenToSim.
  EXPECT_FALSE(ctx.GetSimCapacity());
  EXPECT_EQ(events.Lines(), (std::vector<std::string>{"AdapterError(6152,150)"}));
}

TEST_F(SimUsageTest, AnotherThreadUsesServicesOfItsOwn) {
  phonebook->simCapacity = 5;
  EXPECT_TRUE(engine.IsWrittenToSim(150));
  EXPECT_TRUE(engine.IsWrittenToSim(150));
  EXPECT_EQ(phonebookClass.Created(), 1);  // the creating thread's cache keeps its service
  bool fits = false;
  // The new thread can't use the service cached by the first one and requests another, which
  // raises the count from 1 to 2. The factory hands out the same double, so the capacity is again
  // 5 and the three records fit. fits is read after the join.
  std::thread other([&] { fits = engine.IsWrittenToSim(150); });
  other.join();
  EXPECT_TRUE(fits);
  EXPECT_EQ(phonebookClass.Created(), 2);
}

}  // namespace
