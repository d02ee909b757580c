// Creation of classes registered in-process, the class factory template, the running state,
// apartments and the free-threaded marshaler. Classes not in the class table fall through to
// the test registry that test_com_server.cpp sets up for the whole program.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/com.h"
#include "platform/module.h"

namespace {

using tsl::com::ComPtr;

// In Thing this counts the calls to Run, so a test can tell plain creation (0) from creation
// followed by OleRun (1).
struct IThing : IUnknown {
  virtual int Runs() = 0;
};
TSL_INTERFACE_ID(IThing, "{0B2C4E10-3333-4A00-8000-000000000001}")

struct INotThere : IUnknown {};
// None of the classes in this file answers to this interface, so asking for it has to end in
// E_NOINTERFACE or an empty pointer.
TSL_INTERFACE_ID(INotThere, "{0B2C4E10-3333-4A00-8000-000000000002}")

constexpr CLSID kThingClass = tsl::com::MakeGuid("{0B2C4E10-3333-4A00-8000-0000000000C1}");

// What the next Thing does while it is made, and how many are alive.
struct ThingControl {
  // Goes up only when a constructor completes and down in the destructor. The fixture expects it
  // back at 0 after each test, so a leaked object fails the test that leaked it.
  int live = 0;
  bool throwInConstructor = false;
  HRESULT finalConstruct = S_OK;
} control;

// An object whose creation and destruction the tests can count, and whose making they can spoil in
// two places through control: in the constructor by an exception, or afterwards by a failing
// FinalConstruct.
class Thing final : public tsl::com::Object<IThing, IRunnableObject> {
 public:
  Thing() {
    // Must come before the count goes up: no destructor runs for an object whose constructor
    // threw, so a later throw would leave live one too high. The already built moduleLock_ is
    // still destroyed.
    if (control.throwInConstructor) throw std::runtime_error("refused");
    ++control.live;
  }
  ~Thing() override { --control.live; }
  // Runs on a complete object, so a failure here must lead to the destructor, unlike a throw from
  // the constructor.
  HRESULT FinalConstruct() { return control.finalConstruct; }

  int Runs() override { return runs_; }
  HRESULT GetRunningClass(CLSID* clsid) override {
    *clsid = kThingClass;
    return S_OK;
  }
  HRESULT Run(IBindCtx*) override {
    ++runs_;
    return S_OK;
  }
  BOOL IsRunning() override { return runs_ > 0; }
  HRESULT LockRunning(BOOL, BOOL) override { return S_OK; }
  HRESULT SetContainedObject(BOOL) override { return S_OK; }

 private:
  // Ties the module's lock count to the object's life: one living Thing adds exactly one to
  // ModuleLockCount.
  tsl::com::ModuleLockHolder moduleLock_;
  int runs_ = 0;
};

class ClassTableTest : public ::testing::Test {
 protected:
  // control is shared by the whole file, and a test may end with a failure still switched on, as
  // FailedConstructionDestroysTheNewObject does with throwInConstructor.
  void SetUp() override { control = {}; }
  // Runs after the test body's local pointers are gone, so any object still counted here has lost
  // a reference. A test that revokes the class itself must set cookie_ to 0.
  void TearDown() override {
    if (cookie_ != 0) {
      EXPECT_EQ(CoRevokeClassObject(cookie_), S_OK);
    }
    EXPECT_EQ(control.live, 0);
  }
  // The local factory pointer goes when this returns; from then on the registration alone keeps
  // the factory alive.
  void Register(DWORD clsContext, DWORD flags = REGCLS_MULTIPLEUSE) {
    const auto factory = tsl::com::MakeObject<tsl::com::ClassFactory<Thing>>();
    ASSERT_EQ(CoRegisterClassObject(kThingClass, factory.Get(), clsContext, flags, &cookie_), S_OK);
    ASSERT_NE(cookie_, 0u);
  }
  // Passes the raw result on and also checks, for every failing call, that the out pointer was set
  // to null. It starts non-null so that an untouched pointer shows.
  static HRESULT Create(DWORD clsContext, ComPtr<IThing>& thing, IUnknown* outer = nullptr) {
    void* raw = &control;  // must be cleared on failure
    const HRESULT hr = CoCreateInstance(kThingClass, outer, clsContext, IID_IThing, &raw);
    if (FAILED(hr)) {
      EXPECT_EQ(raw, nullptr);
    }
    // Takes over the reference that came with the pointer, without adding one. After a failure
    // that is null, which leaves thing empty.
    thing.Attach(static_cast<IThing*>(raw));
    return hr;
  }

  DWORD cookie_ = 0;
};

TEST_F(ClassTableTest, CreatesRegisteredClassUntilRevoked) {
  ComPtr<IThing> thing;
  EXPECT_EQ(Create(CLSCTX_ALL, thing), REGDB_E_CLASSNOTREG);
  Register(CLSCTX_INPROC_SERVER);
  ComPtr<IThing> first, second;
  EXPECT_EQ(Create(CLSCTX_ALL, first), S_OK);
  EXPECT_EQ(Create(CLSCTX_INPROC_SERVER, second), S_OK);
  EXPECT_EQ(control.live, 2);
  EXPECT_FALSE(tsl::com::IsSameObject(first.Get(), second.Get()));
  // Only the contexts it was registered for find it.
  EXPECT_EQ(Create(CLSCTX_LOCAL_SERVER, thing), REGDB_E_CLASSNOTREG);

  EXPECT_EQ(CoRevokeClassObject(cookie_), S_OK);
  EXPECT_EQ(CoRevokeClassObject(cookie_), CO_E_OBJNOTREG);
  // Keeps TearDown from revoking a second time, which would give CO_E_OBJNOTREG and fail the test.
  cookie_ = 0;
  EXPECT_EQ(Create(CLSCTX_ALL, thing), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(first->Runs(), 0);  // objects made before live on
}

TEST_F(ClassTableTest, SingleUseClassIsHandedOutOnce) {
  Register(CLSCTX_INPROC_SERVER, REGCLS_SINGLEUSE);
  ComPtr<IThing> thing;
  EXPECT_EQ(Create(CLSCTX_ALL, thing), S_OK);
  // The first creation used the registration up, yet its cookie stays valid: TearDown still
  // expects S_OK from revoking it.
  EXPECT_EQ(Create(CLSCTX_ALL, thing), REGDB_E_CLASSNOTREG);
}

TEST_F(ClassTableTest, RefusesBadArguments) {
  DWORD cookie = 0;
  const auto factory = tsl::com::MakeObject<tsl::com::ClassFactory<Thing>>();
  EXPECT_EQ(CoRegisterClassObject(kThingClass, nullptr, CLSCTX_ALL, REGCLS_MULTIPLEUSE, &cookie), E_INVALIDARG);
  EXPECT_EQ(CoRegisterClassObject(kThingClass, factory.Get(), 0, REGCLS_MULTIPLEUSE, &cookie), E_INVALIDARG);
  EXPECT_EQ(cookie, 0u);
  // The class has to be known from here on, so that the refusals below come from the arguments and
  // not from a missing class.
  Register(CLSCTX_ALL);
  EXPECT_EQ(CoCreateInstance(kThingClass, nullptr, CLSCTX_ALL, IID_IThing, nullptr), E_POINTER);
  void* out = nullptr;
  EXPECT_EQ(CoGetClassObject(kThingClass, 0, nullptr, IID_IClassFactory, &out), E_INVALIDARG);
  // The cookie's address is only a convenient non-null value for a parameter that has to be null.
  EXPECT_EQ(CoGetClassObject(kThingClass, CLSCTX_ALL, &cookie, IID_IClassFactory, &out), E_INVALIDARG);
  EXPECT_EQ(out, nullptr);
  // The class is found here but its object lacks the interface. TearDown then sees that no object
  // was left behind.
  EXPECT_EQ(CoCreateInstance(kThingClass, nullptr, CLSCTX_ALL, IID_INotThere, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST_F(ClassTableTest, FactoryRefusesAggregationAndCountsModuleLocks) {
  Register(CLSCTX_INPROC_SERVER);
  // Taken after registering, so anything the registration itself might hold is part of the
  // baseline.
  const long before = tsl::com::ModuleLockCount();
  ComPtr<IThing> outer, thing;
  ASSERT_EQ(Create(CLSCTX_ALL, outer), S_OK);
  EXPECT_EQ(Create(CLSCTX_ALL, thing, outer.Get()), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(control.live, 1);  // the refused one was never made
  EXPECT_EQ(tsl::com::ModuleLockCount(), before + 1);
  EXPECT_EQ(tsl::com::ModuleCanUnloadNow(), S_FALSE);

  void* raw = nullptr;
  ASSERT_EQ(CoGetClassObject(kThingClass, CLSCTX_ALL, nullptr, IID_IClassFactory, &raw), S_OK);
  ComPtr<IClassFactory> factory;
  factory.Attach(static_cast<IClassFactory*>(raw));
  outer.Reset();
  // The factory pointer is still held here, so a plain reference to a factory does not count as a
  // module lock; only LockServer and living objects do.
  EXPECT_EQ(tsl::com::ModuleLockCount(), before);
  // Locks add up: two calls give before + 2, and it takes two unlocks to come back to before.
  factory->LockServer(TRUE);
  factory->LockServer(TRUE);
  EXPECT_EQ(tsl::com::ModuleLockCount(), before + 2);
  factory->LockServer(FALSE);
  factory->LockServer(FALSE);
  EXPECT_EQ(tsl::com::ModuleLockCount(), before);
}

TEST_F(ClassTableTest, FailedConstructionDestroysTheNewObject) {
  Register(CLSCTX_INPROC_SERVER);
  const long before = tsl::com::ModuleLockCount();
  ComPtr<IThing> thing;
  // Here the object is fully built, then refused: live goes to 1 and back to 0, and the caller
  // gets this very result.
  control.finalConstruct = E_ACCESSDENIED;
  EXPECT_EQ(Create(CLSCTX_ALL, thing), E_ACCESSDENIED);
  EXPECT_EQ(control.live, 0);
  control.finalConstruct = S_OK;
  control.throwInConstructor = true;
  // Whatever the constructor throws, here a runtime_error, reaches the caller as E_OUTOFMEMORY; no
  // exception leaves CoCreateInstance.
  EXPECT_EQ(Create(CLSCTX_ALL, thing), E_OUTOFMEMORY);
  EXPECT_EQ(tsl::com::ModuleLockCount(), before);
}

TEST_F(ClassTableTest, CreateInstanceRunsTheObjectAndThrowsOnFailure) {
  Register(CLSCTX_INPROC_SERVER);
  const ComPtr<IThing> thing = tsl::com::CreateInstance<IThing>(kThingClass);
  EXPECT_EQ(thing->Runs(), 1);
  const ComPtr<IThing> byName = tsl::com::CreateInstance<IThing>(tsl::com::GuidToString(kThingClass));
  EXPECT_EQ(byName->Runs(), 1);

  // Turns the thrown _com_error back into its result, so the failures can be compared in one line
  // each; S_OK means nothing was thrown.
  auto resultOf = [](auto create) {
    try {
      create();
    } catch (const _com_error& e) {
      return e.Error();
    }
    return S_OK;
  };
  EXPECT_EQ(resultOf([] { tsl::com::CreateInstance<INotThere>(kThingClass); }), E_NOINTERFACE);
  EXPECT_EQ(resultOf([] { tsl::com::CreateInstance<IThing>(IID_IThing); }), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(resultOf([] { tsl::com::CreateInstance<IThing>("{0B2C4E10-3333"); }), CO_E_CLASSSTRING);
  // Only thing and byName remain; an object made for the INotThere request must not survive it.
  EXPECT_EQ(control.live, 2);
}

TEST(OleRun, RunsWhatIsRunnableAndPassesTheRest) {
  control = {};
  const ComPtr<Thing> runnable = tsl::com::MakeObject<Thing>();
  EXPECT_EQ(OleRun(static_cast<IThing*>(runnable.Get())), S_OK);
  EXPECT_EQ(runnable->Runs(), 1);

  class Plain final : public tsl::com::Object<IThing> {
    int Runs() override { return 0; }
  };
  // Plain offers no IRunnableObject, which OleRun treats as nothing to do and not as an error.
  EXPECT_EQ(OleRun(tsl::com::MakeObject<Plain>().Get()), S_OK);
  EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);
}

TEST(Apartment, CountsInitialisationPerThread) {
  auto onNewThread = [](auto body) { std::thread(body).join(); };
  onNewThread([] {
    // The count goes 1, 2, stays 2 at the refused change of mode, then 1 and 0 with the two
    // OleUninitialize calls. Only at 0 may the thread choose the other mode.
    EXPECT_EQ(OleInitialize(nullptr), S_OK);
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    // Another thread starts from nothing.
    std::thread([] { EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK); }).join();
    OleUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);  // one left
    OleUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
    CoUninitialize();  // one too many does no harm
    // S_OK and not S_FALSE shows that the surplus CoUninitialize left the count at 0 and not below
    // it.
    EXPECT_EQ(OleInitialize(nullptr), S_OK);
  });
}

// An object that aggregates the free-threaded marshaler, as a free-threaded object does.
class Aggregator final : public tsl::com::Object<IThing> {
 public:
  explicit Aggregator(int& live) : live_(live) { ++live_; }
  ~Aggregator() override { --live_; }
  HRESULT Init() { return CoCreateFreeThreadedMarshaler(static_cast<IThing*>(this), &marshaler_); }
  int Runs() override { return 0; }

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override {
    // Asks the marshaler's own IUnknown, which hands out an IMarshal whose references count on
    // this object.
    return iid == IID_IMarshal ? marshaler_->QueryInterface(iid, out) : E_NOINTERFACE;
  }

 private:
  int& live_;
  // The marshaler's inner IUnknown, which keeps its own count. Holding it therefore makes no cycle
  // with the outer object.
  ComPtr<IUnknown> marshaler_;
};

TEST(FreeThreadedMarshaler, AggregatedMarshalerKeepsTheOuterIdentity) {
  int live = 0;
  {
    const ComPtr<Aggregator> outer = tsl::com::MakeObject<Aggregator>(live);
    ASSERT_EQ(outer->Init(), S_OK);
    const ComPtr<IUnknown> identity = outer.As<IThing>().As<IUnknown>();
    const ComPtr<IMarshal> marshal = outer.As<IThing>().As<IMarshal>();
    ASSERT_TRUE(marshal);
    // COM compares objects by their IUnknown, so the aggregated interface must lead back to the
    // outer object's.
    EXPECT_EQ(marshal.As<IUnknown>(), identity);
    EXPECT_TRUE(marshal.As<IThing>());
    EXPECT_FALSE(marshal.As<INotThere>());
    // The marshal pointer's references are the outer object's.
    marshal->AddRef();
    // Three pointers hold the object; the AddRef through marshal makes four, and this Release
    // through outer brings it back to 3. It only balances because both reach the same count.
    EXPECT_EQ(outer->Release(), 3u);  // outer, identity, marshal
  }
  EXPECT_EQ(live, 0);  // and releasing them ends the outer object, and with it the marshaler
}

TEST(FreeThreadedMarshaler, StandsAloneWithoutAnOuterObject) {
  ComPtr<IUnknown> inner;
  ASSERT_EQ(CoCreateFreeThreadedMarshaler(nullptr, &inner), S_OK);
  const ComPtr<IMarshal> marshal = inner.As<IMarshal>();
  ASSERT_TRUE(marshal);
  // With no outer object the marshaler is its own identity.
  EXPECT_EQ(marshal.As<IUnknown>(), inner);
  EXPECT_EQ(CoCreateFreeThreadedMarshaler(nullptr, nullptr), E_INVALIDARG);
}

}  // namespace
