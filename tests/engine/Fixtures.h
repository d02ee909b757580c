// Test fixtures of the engine core: a private registry file and in-process doubles of the QCL
// terminal manager and phonebook service.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "taskapi/TaskContext.h"
#include "taskapi/TaskHost.h"
#include "platform/com.h"
#include "platform/connpoint.h"
#include "platform/registry.h"
#include "qcl/QclPhonebook.h"
#include "qcl/QclTerminal.h"
#include "RecordingEvents.h"

namespace enginetest {

// Points TSL_REGISTRY at a fresh file for the life of the object.
class ScopedRegistry {
 public:
  // The process id separates test programs running at the same time, and the serial number
  // separates the registries within one program: engine_tests_<pid>_0, then _1 and so on. The
  // environment variable is shared by the whole process, so the object constructed last decides
  // which file is used.
  ScopedRegistry() {
    static int serial = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("engine_tests_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::create_directories(dir_);
    ::setenv("TSL_REGISTRY", (dir_ / "registry.reg").c_str(), 1);
  }
  // The variable is cleared and not set back to an earlier value. An object that outlives another
  // one loses its registry setting here, so keep one alive at a time.
  ~ScopedRegistry() {
    ::unsetenv("TSL_REGISTRY");
    std::filesystem::remove_all(dir_);
  }
  // Imports .reg text (the header line is added).
  void Import(const std::string& body) {
    // Each import overwrites the same file. The stream is a temporary, closed before ImportFile
    // reads the text.
    const auto file = dir_ / "import.reg";
    std::ofstream(file) << "Windows Registry Editor Version 5.00\n\n" << body;
    ImportFile(file.string());
  }
  void ImportFile(const std::string& path) {
    std::string message;
    // ASSERT leaves just this function. The test is marked as failed, but the caller goes on with
    // its next statement.
    ASSERT_EQ(tsl::registry::ImportRegFile(path, &message), static_cast<LONG>(ERROR_SUCCESS)) << message;
  }

 private:
  std::filesystem::path dir_;
};

inline const std::string kSupportKey = "HKEY_LOCAL_MACHINE\\Software\\Quenda\\Quenda Zorvane\\Engine\\Support";

// A class factory that hands out one shared object and counts the requests.
class SharedFactory final : public tsl::com::Object<IClassFactory> {
 public:
  explicit SharedFactory(IUnknown* object) : object_(object) {}
  // Instances aren't created: each request is a QueryInterface on the shared object, so a test and
  // the engine see the same state. The outer object for aggregation is ignored. The count goes up
  // before the query and therefore includes requests for an interface the object lacks.
  HRESULT CreateInstance(IUnknown*, REFIID iid, void** out) override {
    ++created;
    return object_->QueryInterface(iid, out);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
  // Atomic, since worker threads request services of their own through the same factory.
  std::atomic<int> created{0};

 private:
  tsl::com::ComPtr<IUnknown> object_;
};

// Registers `object` in the in-process class table under clsid while it lives.
class ScopedClass {
 public:
  ScopedClass(REFCLSID clsid, IUnknown* object) : factory_(tsl::com::MakeObject<SharedFactory>(object)) {
    // REGCLS_MULTIPLEUSE lets one registration serve repeated requests. EXPECT is used because
    // gtest's ASSERT macros can't be used in a constructor.
    EXPECT_EQ(CoRegisterClassObject(clsid, static_cast<IClassFactory*>(factory_.Get()), CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie_),
              S_OK);
  }
  // The revocation runs before the members are destroyed, so the class table lets go of the
  // factory while this object still holds its own reference.
  ~ScopedClass() { CoRevokeClassObject(cookie_); }
  int Created() const { return factory_->created; }

 private:
  tsl::com::ComPtr<SharedFactory> factory_;
  DWORD cookie_ = 0;
};

// The terminal manager with its notification connection point.
class FakeTerminalManager final
    : public tsl::com::Object<IQclTerminalManager, IConnectionPointContainer, IConnectionPoint> {
 public:
  HRESULT StartNotifications() override { ++started; return S_OK; }
  HRESULT StopNotifications() override { ++stopped; return S_OK; }
  HRESULT GetCurrentTerminal(IQclTerminal**) override { return E_NOTIMPL; }
  HRESULT GetDateTime(DATE*) override { return E_NOTIMPL; }
  HRESULT SetDateTime(DATE) override { return E_NOTIMPL; }

  HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  // The object is its own connection point and hands itself out, with a reference added for the
  // caller as COM requires. An interface other than the terminal events is refused.
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    if (iid != IID_IQclTerminalEvents) return CONNECT_E_NOCONNECTION;
    *point = this;
    AddRef();
    return S_OK;
  }
  HRESULT GetConnectionInterface(IID* iid) override { *iid = IID_IQclTerminalEvents; return S_OK; }
  HRESULT GetConnectionPointContainer(IConnectionPointContainer**) override { return E_NOTIMPL; }
  HRESULT Advise(IUnknown* unknown, DWORD* cookie) override {
    // A test sets adviseResult to make the subscription fail; no sink is stored in that case.
    if (adviseResult != S_OK) return adviseResult;
    // There is room for one sink, so a new subscription replaces the old one. The client is asked
    // for the events interface, and if it has none, the sink stays empty and the caller gets
    // CONNECT_E_CANNOTCONNECT.
    sink.Reset();
    if (FAILED(tsl::com::ComPtr<IUnknown>(unknown).QueryInterface(&sink))) return CONNECT_E_CANNOTCONNECT;
    *cookie = kCookie;
    return S_OK;
  }
  HRESULT Unadvise(DWORD cookie) override {
    // Accepts nothing but the cookie given out by Advise, and just while a sink is held. An empty
    // sink after the engine's end thus proves that the engine passed the right cookie.
    if (cookie != kCookie || !sink) return CONNECT_E_NOCONNECTION;
    sink.Reset();
    return S_OK;
  }
  HRESULT EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

  static constexpr DWORD kCookie = 42;
  int started = 0;
  int stopped = 0;
  HRESULT adviseResult = S_OK;
  // Public so that a test can raise a phone event by calling the sink directly, for example
  // manager->sink->OnPhoneRemoved().
  tsl::com::ComPtr<IQclTerminalEvents> sink;
};

// The phonebook service, current and legacy interface, with a SIM of a chosen capacity.
class FakePhonebook final : public tsl::com::Object<IQclPhonebookService, IQclLegacyPhonebook> {
 public:
  // The current interface names a storage as well as a memory. Both are recorded, so a test can
  // check what the engine asked for.
  HRESULT GetMemoryStatus(LONG memory, LONG storage, LONG* capacity, LONG* used, LONG* free) override {
    calls.push_back({memory, storage});
    return Answer(capacity, used, free);
  }
  HRESULT GetMemoryStatus(LONG memory, LONG* capacity, LONG* used, LONG* free) override {
    // The legacy call has no storage argument; the -1 in its place tells the two interfaces apart
    // in the record.
    calls.push_back({memory, -1});
    return Answer(capacity, used, free);
  }
  HRESULT GetAdapterError(LONG* error) override { *error = adapterError; return S_OK; }
  // The phonebook's entries and groups are no business of the engine core.
  HRESULT ReadEntry(LONG, LONG, LONG, LONG, LONG*, const BSTR&, IQclPhonebookEntry**) override { return E_NOTIMPL; }
  HRESULT ReadEntry(LONG, LONG, IQclLegacyPhonebookEntry**) override { return E_NOTIMPL; }
  HRESULT DeleteEntry(LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT CreateEntry(IQclPhonebookEntry**) override { return E_NOTIMPL; }
  HRESULT WriteEntry(LONG*, IQclPhonebookEntry*) override { return E_NOTIMPL; }
  HRESULT BeginUpdate(LONG*) override { return E_NOTIMPL; }
  HRESULT EndUpdate(LONG) override { return E_NOTIMPL; }
  HRESULT ReadCallerGroup(LONG, IQclCallerGroup**) override { return E_NOTIMPL; }
  HRESULT WriteCallerGroup(IQclCallerGroup*) override { return E_NOTIMPL; }
  HRESULT GetCapabilities(LONG*, VARIANT_BOOL*, LONG*) override { return E_NOTIMPL; }

  LONG simCapacity = 0;
  HRESULT result = S_OK;
  LONG adapterError = -1;
  std::vector<std::pair<LONG, LONG>> calls;

 private:
  // A failing result leaves the output arguments untouched. Otherwise the SIM is reported as
  // empty: a simCapacity of 3 gives capacity 3, used 0 and free 3.
  HRESULT Answer(LONG* capacity, LONG* used, LONG* free) {
    if (FAILED(result)) return result;
    *capacity = simCapacity;
    *used = 0;
    *free = simCapacity;
    return S_OK;
  }
};

// The engine side of a task context: every service call as a line of text.
class FakeHost final : public ITaskHost {
 public:
  void OnAdapterError(HRESULT hr, int pit) override { calls.push_back("AdapterError " + std::to_string(hr) + " " + std::to_string(pit)); }
  void OnComError(const _com_error& e, int pit) override {
    // The HRESULT is a signed number and is written in decimal, so E_FAIL (0x80004005) reads
    // -2147467259.
    calls.push_back("ComError " + std::to_string(e.Error()) + " " + std::to_string(pit));
    lastErrorInfo = e.ErrorInfo();
  }
  void OnProgress(CTaskContext& ctx, int pit) override {
    calls.push_back("Progress " + std::to_string(ctx.progressTotal) + " " + std::to_string(ctx.progressCurrent) +
                    " " + std::to_string(pit));
  }
  // The return value says that the item is known, and the answer goes into out. This double knows
  // every item and gives the same answer for each.
  bool QuerySelected(int, bool& out) override { out = selected; return true; }
  bool QuerySupported(int, bool& out) override { out = supported; return true; }
  void SetInMemory(int pit) override { calls.push_back("InMemory " + std::to_string(pit)); }
  std::optional<LONG> GetSimCapacity(CTaskContext&) override {
    calls.push_back("SimCapacity");
    return simCapacity;
  }

  bool selected = false;
  bool supported = false;
  // Empty until a test sets it, which stands for a capacity that couldn't be read.
  std::optional<LONG> simCapacity;
  std::vector<std::string> calls;
  tsl::com::ComPtr<IErrorInfo> lastErrorInfo;
};

}  // namespace enginetest
