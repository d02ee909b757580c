// The engine as a client meets it: libtsleng.so and the simulated phone registered into a
// temporary registry (with the model table), a copy of the demo phone, the engine created by
// ProgID, and a sink that records every event.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/com.h"
#include "platform/connpoint.h"
#include "platform/registry.h"
#include "platform/threads.h"
#include "qclsim/QclSimControl.h"
#include "tsleng/tsleng.h"

namespace comtest {

using tsl::com::ComPtr;

// The whole program's temporary directory (registry, phone images).
const std::string& TempDir();
// Calls an entry point of a library, loaded by path for the call.
HRESULT CallEntryPoint(const char* libraryPath, const char* entryPoint);
// Whether the library is loaded in this process.
bool IsLoaded(const char* libraryPath);

// HKEY_CLASSES_ROOT text values; "<no key>" / "<no value>" when missing.
std::string ReadClassesText(const std::string& subKey, const char* name = nullptr);

// Description, source and GUID of the thread's error object (taking it).
struct ErrorObject {
  bool present = false;
  std::string description;
  std::string source;
  GUID guid = GUID_NULL;
};
ErrorObject TakeErrorObject();
ErrorObject Describe(IErrorInfo* info);

struct Event {
  std::string text;  // "StateChanged(3,4)", "ComError(-2147467263,-1)" ...
  std::thread::id thread;
  ErrorObject error;  // of ComError
};

// Records every event; a hook, run outside the sink's lock, may act on an event (block, unadvise).
class CRecordingSink final : public tsl::com::Object<ITSLEngineNotify> {
 public:
  HRESULT AdapterError(LONG code, TSLEngItem item) override { return Add("AdapterError", {code, item}); }
  HRESULT QueryMemoryResp(TSLEngItem q, TSLEngItem f, TSLEngItem p) override {
    return Add("QueryMemoryResp", {q, f, p});
  }
  HRESULT QuerySupportResp(TSLEngItem q, TSLEngItem f, TSLEngItem p) override {
    return Add("QuerySupportResp", {q, f, p});
  }
  HRESULT ProgressResp(LONG total, LONG current, TSLEngItem item) override {
    return Add("ProgressResp", {total, current, item});
  }
  HRESULT DeviceNotify(DevNotifyOpt val) override { return Add("DeviceNotify", {val}); }
  HRESULT StateChanged(TSLEngState oldState, TSLEngState newState) override {
    return Add("StateChanged", {oldState, newState});
  }
  HRESULT ComError(LONG error, IErrorInfo* info, TSLEngItem item) override {
    return Add("ComError", {error, item}, Describe(info));
  }

  // Both without DeviceNotify, which comes whenever the phone does.
  std::vector<Event> Events();
  std::vector<std::string> Texts();
  void Clear();
  // Waits (up to ten seconds) until an event with this text (or one that `match` accepts) has
  // arrived; false on time-out.
  bool WaitFor(const std::string& text);
  bool WaitFor(const std::function<bool(const Event&)>& match);
  void SetHook(std::function<void(const Event&)> hook);

 private:
  HRESULT Add(const char* name, std::initializer_list<long> args, ErrorObject error = {});
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Event> events_;
  std::shared_ptr<const std::function<void(const Event&)>> hook_;
};

// Holds a sink's connection to an engine.
class CConnection {
 public:
  CConnection(ITSLEngine* engine, IUnknown* sink);
  ~CConnection() { Disconnect(); }
  HRESULT Disconnect();
  DWORD Cookie() const { return cookie_; }
  IConnectionPoint* Point() const { return point_.Get(); }

 private:
  ComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
};

// A gate a sink's hook can hold a worker at: Hold() blocks until Open().
class CBarrier {
 public:
  void Hold();
  bool WaitUntilHeld();  // false after ten seconds
  void Open();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool open_ = false;
};

HRESULT CreateEngine(ComPtr<ITSLEngine>& engine, const char* progId = kTSLEngineVersionIndependentProgId);

// A fresh copy of the demo phone, the simulator's control, an engine with a recording sink.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Attaches the demo phone and waits until the engine has heard of it.
  void AttachPhone();
  void RemovePhone();
  // Waits for the end of a task (its StateChanged(x, 3) from the worker); false on time-out.
  bool WaitForTaskEnd();
  bool WaitUntilIdle();  // polls the state

  std::string imagePath_;
  ComPtr<IQclSimControl> control_;
  ComPtr<IUnknown> manager_;  // the simulator's terminal manager, which keeps it loaded
  ComPtr<ITSLEngine> engine_;
  ComPtr<CRecordingSink> sink_;
  std::unique_ptr<CConnection> connection_;
  CBarrier barrier_;  // opened before the engine goes, so no worker stays held
};

}  // namespace comtest
