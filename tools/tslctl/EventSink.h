// The client's ITSLEngineNotify sink. Events come on the caller's thread, on the engine's
// worker threads and on the phone library's thread; the sink hands each one to its listener
// under the event lock, in arrival order, and keeps what the client waits for: the engine's
// state and the number of attach and removal notifications.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "tsleng/tsleng.h"
#include "tslctl/Format.h"

namespace tslctl {

// The one lock of the client's event path: every sink hands its events on under it and the
// console keeps its state under it, so an event takes one lock, not one for each of them. A
// task raises several events per record.
std::mutex& EventLock();

class CEventSink final : public tsl::com::Object<ITSLEngineNotify> {
 public:
  using Listener = std::function<void(const EngineEvent&)>;

  struct Status {
    TSLEngState state = TSL_ENG_STATE_UNKNOWN;  // the newest StateChanged's new state
    unsigned attaches = 0;
    unsigned removals = 0;
  };

  // Called under the event lock: it must not call the engine. The first listener is first
  // handed the failures that came before it (those of the phone's attach).
  void SetListener(Listener listener);
  void SetState(TSLEngState state);

  Status GetStatus();
  // Waits until done(status) holds or the time is up; returns done's last answer.
  bool WaitFor(const std::function<bool(const Status&)>& done, std::chrono::milliseconds timeout);
  // Runs f under the event lock, so that no event is handed on meanwhile.
  void Locked(const std::function<void()>& f);

  HRESULT AdapterError(LONG qclAdapterError, TSLEngItem item) override;
  HRESULT QueryMemoryResp(TSLEngItem queryItem, TSLEngItem foundItem, TSLEngItem parentItem) override;
  HRESULT QuerySupportResp(TSLEngItem queryItem, TSLEngItem foundItem, TSLEngItem parentItem) override;
  HRESULT ProgressResp(LONG total, LONG current, TSLEngItem item) override;
  HRESULT DeviceNotify(DevNotifyOpt val) override;
  HRESULT StateChanged(TSLEngState oldState, TSLEngState newState) override;
  HRESULT ComError(LONG error, IErrorInfo* errorInfo, TSLEngItem item) override;

 private:
  HRESULT Deliver(EngineEvent event);

  std::condition_variable changed_;
  Listener listener_;
  bool listened_ = false;
  std::vector<EngineEvent> early_;  // AdapterError and ComError events before the first listener
  std::thread::id callingThread_ = std::this_thread::get_id();  // the creator: the client's main thread
  Status status_;
};

}  // namespace tslctl
