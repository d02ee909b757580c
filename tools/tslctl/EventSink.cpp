/*
 * Receives the engine's notifications, packs each into an EngineEvent and passes it through
 * Deliver. That one function updates the awaited status and calls the listener in a single hold of
 * the event lock, then wakes the waiters. WaitFor sleeps on the same lock. Listeners, wait
 * conditions and functions given to Locked all run while it is held, so they must not call back
 * into methods that take it.
 */
#include "tslctl/EventSink.h"

#include <utility>

namespace tslctl {

namespace {

EngineEvent Event(EventKind kind, LONG a, LONG b = 0, LONG c = 0, std::optional<std::string> description = {}) {
  EngineEvent event;
  event.kind = kind;
  event.args[0] = a;
  event.args[1] = b;
  event.args[2] = c;
  event.description = std::move(description);
  return event;
}

}  // namespace

std::mutex& EventLock() {
  static std::mutex lock;
  return lock;
}

void CEventSink::SetListener(Listener listener) {
  std::lock_guard lock(EventLock());
  listener_ = std::move(listener);
  // An empty listener returns before the exchange and so does not count as the first one. Once a
  // real listener has been set, listened_ stays true: the saved failures are replayed once, and
  // Deliver saves no more even if the listener is removed later.
  if (!listener_ || std::exchange(listened_, true)) return;
  for (const EngineEvent& event : early_) listener_(event);
  early_.clear();
}

void CEventSink::SetState(TSLEngState state) {
  {
    // The inner block releases the lock before the notification, so a woken waiter does not at
    // once block on it.
    std::lock_guard lock(EventLock());
    status_.state = state;
  }
  changed_.notify_all();
}

CEventSink::Status CEventSink::GetStatus() {
  std::lock_guard lock(EventLock());
  return status_;
}

bool CEventSink::WaitFor(const std::function<bool(const Status&)>& done, std::chrono::milliseconds timeout) {
  std::unique_lock lock(EventLock());
  // The condition is checked before the first sleep, so a state already reached returns without
  // waiting. The lock is released during the sleep, which lets Deliver in.
  return changed_.wait_for(lock, timeout, [&] { return done(status_); });
}

void CEventSink::Locked(const std::function<void()>& f) {
  std::lock_guard lock(EventLock());
  f();
}

HRESULT CEventSink::Deliver(EngineEvent event) {
  // Only the state and the device notifications are waited for; progress and failures, a
  // handful per record, go to the listener without waking anyone.
  bool statusChanged = false;
  {
    std::lock_guard lock(EventLock());
    event.onCallingThread = std::this_thread::get_id() == callingThread_;
    if (event.kind == EventKind::StateChanged) {
      status_.state = static_cast<TSLEngState>(event.args[1]);
      statusChanged = true;
    } else if (event.kind == EventKind::DeviceNotify && event.args[0] == ATTACHED) {
      ++status_.attaches;
      statusChanged = true;
    } else if (event.kind == EventKind::DeviceNotify && event.args[0] == REMOVED) {
      ++status_.removals;
      statusChanged = true;
    }
    // The listener runs in the same hold of the lock that changed the status, so a thread woken by
    // this event finds the listener's work already done.
    if (listener_) {
      listener_(event);
    } else if (!listened_ && (event.kind == EventKind::AdapterError || event.kind == EventKind::ComError)) {
      early_.push_back(event);  // a failure at the attach, before anyone listens
    }
  }
  if (statusChanged) changed_.notify_all();
  return S_OK;
}

HRESULT CEventSink::AdapterError(LONG qclAdapterError, TSLEngItem item) {
  return Deliver(Event(EventKind::AdapterError, qclAdapterError, item));
}

HRESULT CEventSink::QueryMemoryResp(TSLEngItem queryItem, TSLEngItem foundItem, TSLEngItem parentItem) {
  return Deliver(Event(EventKind::QueryMemoryResp, queryItem, foundItem, parentItem));
}

HRESULT CEventSink::QuerySupportResp(TSLEngItem queryItem, TSLEngItem foundItem, TSLEngItem parentItem) {
  return Deliver(Event(EventKind::QuerySupportResp, queryItem, foundItem, parentItem));
}

HRESULT CEventSink::ProgressResp(LONG total, LONG current, TSLEngItem item) {
  return Deliver(Event(EventKind::ProgressResp, total, current, item));
}

HRESULT CEventSink::DeviceNotify(DevNotifyOpt val) { return Deliver(Event(EventKind::DeviceNotify, val)); }

HRESULT CEventSink::StateChanged(TSLEngState oldState, TSLEngState newState) {
  return Deliver(Event(EventKind::StateChanged, oldState, newState));
}

HRESULT CEventSink::ComError(LONG error, IErrorInfo* errorInfo, TSLEngItem item) {
  // The description is read here, on the raising thread, while the error object is sure to live.
  return Deliver(Event(EventKind::ComError, error, item, 0, Description(errorInfo)));
}

}  // namespace tslctl
