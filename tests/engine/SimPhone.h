// The engine on the simulated phone: libqclsim.so registered into a registry of the test
// program's own (with the model table), temporary copies of the phone images, a terminal
// manager's control interface, and an engine whose events are recorded from any thread.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineEvents.h"
#include "qclsim/QclSimControl.h"

namespace enginetest {

const std::filesystem::path& SimDir();

// Every event as one line of text, in the order raised, whatever thread raises it. `onEvent`
// runs on the raising thread after the line is recorded, as a client's handler would.
class LockedEvents final : public IEngineEvents {
 public:
  void AdapterError(long code, int item) override { Add("AdapterError", code, item); }
  void ComError(const _com_error& e, int item) override { Add("ComError", e.Error(), item); }
  void DeviceNotify(int val) override { Add("DeviceNotify", val); }
  void ProgressResp(long total, long current, int item) override { Add("ProgressResp", total, current, item); }
  void QueryMemoryResp(int q, int f, int p) override { Add("QueryMemoryResp", q, f, p); }
  void QuerySupportResp(int q, int f, int p) override { Add("QuerySupportResp", q, f, p); }

  std::vector<std::string> Lines();
  // The lines so far, which are then forgotten.
  std::vector<std::string> Take();
  std::function<void(const std::string&)> onEvent;

 private:
  template <class... Args>
  void Add(const char* name, Args... args) {
    std::string line = name;
    const char* sep = "(";
    ((line += sep + std::to_string(args), sep = ","), ...);
    line += ")";
    {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    }
    if (onEvent) onEvent(line);
  }
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

class SimPhoneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh copy of data/phones/<name> (or of the given JSON text) in the temporary directory.
  static std::string CopyImage(const std::string& name);
  static std::string WriteImage(const std::string& json);
  // Sets the image and attaches the phone, waiting until the engine heard of it.
  void Attach(const std::string& imagePath);
  void Remove();
  void SetFault(const char* operation, HRESULT hr, LONG adapterError, LONG count = QCLSIM_ALWAYS);
  LONG CallCount(const char* operation);
  // Runs a phone task on a thread of its own, as the COM object's worker does; the HRESULT it
  // would report (E_ABORT for a cancel).
  HRESULT OnWorker(const std::function<void()>& task);
  CString ProductCodeInMemory();
  CString ImeiInMemory();

  tsl::com::ComPtr<IQclSimControl> control;
  CQclServiceCache cache;
  LockedEvents events;
  std::unique_ptr<CEngine> engine;
};

}  // namespace enginetest
