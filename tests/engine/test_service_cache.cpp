/*
 * Runs CQclServiceCache against fake services registered as COM classes. The cache creates a
 * service when its slot is first asked for, runs it, checks that it answers the slot's interface,
 * and holds it until the cache is destroyed. ScopedClass counts the creations, which tells a kept
 * service from a newly created one, and ScopedRegistry holds the entries for slots that are found
 * by ProgID. A step that fails throws its HRESULT as a _com_error and leaves the slot to be tried
 * again.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "taskapi/QclServiceCache.h"

namespace {

using enginetest::FakePhonebook;
using enginetest::ScopedClass;
using enginetest::ScopedRegistry;

// A service that must be run before use and answers one chosen interface.
class RunnableService final : public tsl::com::Object<IRunnableObject> {
 public:
  explicit RunnableService(IID answers) : answers_(answers) {}
  HRESULT GetRunningClass(CLSID*) override { return E_NOTIMPL; }
  // The call is counted before the result is given, so a refused run counts too, and IsRunning
  // answers TRUE from the first call on, whatever Run returned.
  HRESULT Run(IBindCtx*) override {
    ++runs;
    return runResult;
  }
  BOOL IsRunning() override { return runs > 0; }
  HRESULT LockRunning(BOOL, BOOL) override { return S_OK; }
  HRESULT SetContainedObject(BOOL) override { return S_OK; }

  int runs = 0;
  HRESULT runResult = S_OK;

 protected:
  // Hands out the object's plain IUnknown pointer for the chosen interface. The object does not
  // implement that interface, so tests may compare the pointer but must not call the service's
  // methods through it. The AddRef belongs to the pointer handed out, as COM requires.
  HRESULT QueryOther(REFIID iid, void** out) override {
    if (iid != answers_) return E_NOINTERFACE;
    *out = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }

 private:
  IID answers_;
};

TEST(ServiceCacheTest, CreatesAServiceOnFirstUseAndKeepsIt) {
  const auto phonebook = tsl::com::MakeObject<FakePhonebook>();
  ScopedClass registered(CLSID_QclPhonebookService, static_cast<IQclPhonebookService*>(phonebook.Get()));
  CQclServiceCache cache;
  // Neither registering the class nor building the cache creates the service; the first Get does.
  EXPECT_EQ(registered.Created(), 0);
  const auto first = cache.Get<IQclPhonebookService>();
  const auto second = cache.Get<IQclPhonebookService>();
  EXPECT_EQ(first.Get(), static_cast<IQclPhonebookService*>(phonebook.Get()));
  EXPECT_EQ(first, second);
  EXPECT_EQ(registered.Created(), 1);

  CQclServiceCache other;  // each thread's cache creates its own
  other.Get<IQclPhonebookService>();
  EXPECT_EQ(registered.Created(), 2);
}

TEST(ServiceCacheTest, RunsTheServiceAndFindsProgIdServicesThroughTheRegistry) {
  ScopedRegistry registry;
  // This slot is found by ProgID: the entry leads from the name to the class identifier under
  // which the fake is registered below.
  registry.Import("[HKEY_CLASSES_ROOT\\QuendaCL.TODOService\\CLSID]\n@=\"" +
                  tsl::com::GuidToString(CLSID_QclTodoService) + "\"\n");
  const auto todo = tsl::com::MakeObject<RunnableService>(IID_IQclTodoService);
  ScopedClass registered(CLSID_QclTodoService, static_cast<IRunnableObject*>(todo.Get()));
  CQclServiceCache cache;
  EXPECT_EQ(cache.Service(QclSlot::TodoService), static_cast<IUnknown*>(todo.Get()));
  EXPECT_EQ(todo->runs, 1);
}

TEST(ServiceCacheTest, EachFailingStepThrowsItsHResultAndLeavesTheSlotEmpty) {
  ScopedRegistry registry;  // no ProgIDs registered
  CQclServiceCache cache;
  try {
    // A slot found by ProgID fails at the registry lookup, before there is a class to create.
    cache.Service(QclSlot::NotepadService);
    ADD_FAILURE() << "an unregistered ProgID was created";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), CO_E_CLASSSTRING);
  }
  try {
    // This slot needs no ProgID, so it gets past the lookup and fails one step later, at the
    // creation of the class.
    cache.Service(QclSlot::WapService);
    ADD_FAILURE() << "an unregistered class was created";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), REGDB_E_CLASSNOTREG);
  }

  // Registered as the WAP service but answering only the radio interface: the creation succeeds
  // and the query for the slot's interface fails.
  const auto wrong = tsl::com::MakeObject<RunnableService>(IID_IQclRadioService);
  ScopedClass registered(CLSID_QclWapService, static_cast<IRunnableObject*>(wrong.Get()));
  try {
    cache.Service(QclSlot::WapService);
    ADD_FAILURE() << "a service without the slot's interface was accepted";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), E_NOINTERFACE);
  }

  const auto refusing = tsl::com::MakeObject<RunnableService>(IID_IQclRadioService);
  refusing->runResult = E_ACCESSDENIED;
  ScopedClass radio(CLSID_QclRadioService, static_cast<IRunnableObject*>(refusing.Get()));
  EXPECT_THROW(cache.Service(QclSlot::RadioService), _com_error);
  refusing->runResult = S_OK;
  EXPECT_EQ(cache.Service(QclSlot::RadioService), static_cast<IUnknown*>(refusing.Get()));  // tried again
  // Two creations: the object whose Run was refused was not kept, so the second request went
  // through the creation again.
  EXPECT_EQ(radio.Created(), 2);
}

TEST(ServiceCacheTest, ReleasesItsServicesWhenDestroyed) {
  const auto phonebook = tsl::com::MakeObject<FakePhonebook>();
  ScopedClass registered(CLSID_QclPhonebookService, static_cast<IQclPhonebookService*>(phonebook.Get()));
  // AddRef returns the new count, so one less is the count before the call, and the Release puts
  // it back. Here that is the count without a cache.
  const ULONG before = phonebook->AddRef() - 1;
  phonebook->Release();
  {
    CQclServiceCache cache;
    cache.Get<IQclPhonebookService>();
    // Asks only for more references than before, not for an exact number, as the cache may hold
    // more than one. After the block the count must be back exactly.
    EXPECT_GT(phonebook->AddRef() - 1, before);
    phonebook->Release();
  }
  EXPECT_EQ(phonebook->AddRef() - 1, before);
  phonebook->Release();
}

}  // namespace
