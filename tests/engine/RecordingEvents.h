// The engine's events as the tests see them: every event as one line of text, in the order
// raised, whatever thread raises it.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/EngineEvents.h"

namespace enginetest {

class RecordingEvents final : public IEngineEvents {
 public:
  void AdapterError(long code, int item) override { Add("AdapterError", code, item); }
  void ComError(const _com_error& e, int item) override { Add("ComError", e.Error(), item); }
  void DeviceNotify(int val) override { Add("DeviceNotify", val); }
  void ProgressResp(long total, long current, int item) override { Add("ProgressResp", total, current, item); }
  void QueryMemoryResp(int q, int f, int p) override { Add("QueryMemoryResp", q, f, p); }
  void QuerySupportResp(int q, int f, int p) override { Add("QuerySupportResp", q, f, p); }

  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // The lines so far, which are then forgotten.
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(lines_, {});
  }
  // Runs on the raising thread after the line is recorded, as a client's handler would.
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

}  // namespace enginetest
