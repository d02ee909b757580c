/*
 * Queues phone notifications and hands them, one event at a time, to the sinks of the registered
 * targets on a thread started by the first post. One condition variable signals both new work and
 * finished deliveries, hence notify_all.
 */
#include "qclsim/Notifier.h"

#include "platform/bstr.h"

namespace tsl::qclsim {

CNotifier::~CNotifier() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  // Joined without the mutex, which Run must take again to see stopping_ and return.
  if (thread_.joinable()) thread_.join();
}

void CNotifier::AddTarget(INotifyTarget* target) {
  std::lock_guard lock(mutex_);
  targets_.insert(target);
}

void CNotifier::RemoveTarget(INotifyTarget* target) {
  std::unique_lock lock(mutex_);
  targets_.erase(target);
  std::erase_if(queue_, [&](const Event& e) { return e.only == target; });
  // Waits out a delivery even to other targets. On the notification thread this would never end,
  // as delivering_ is reset only after the sinks return.
  if (!OnOwnThread()) changed_.wait(lock, [&] { return !delivering_; });
}

void CNotifier::PostAttached(const std::string& productCode, INotifyTarget* only) {
  Post(Event{true, productCode, only});
}

void CNotifier::PostRemoved() { Post(Event{false, {}, nullptr}); }

void CNotifier::Post(Event event) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(event));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

void CNotifier::WaitIdle() {
  std::unique_lock lock(mutex_);
  if (OnOwnThread()) return;
  changed_.wait(lock, [&] { return stopping_ || (queue_.empty() && !delivering_); });
}

void CNotifier::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    const Event event = std::move(queue_.front());
    queue_.pop_front();
    // Sinks are collected under the lock, so a target cannot go away meanwhile; they are
    // called without it, so a sink may start or stop terminal managers.
    std::vector<tsl::com::ComPtr<IQclTerminalEvents>> sinks;
    for (INotifyTarget* target : targets_) {
      if (event.only != nullptr && event.only != target) continue;
      for (auto& sink : target->Sinks()) sinks.push_back(std::move(sink));
    }
    // Set under the same lock that popped the event, so WaitIdle cannot see an idle moment in
    // between.
    delivering_ = true;
    lock.unlock();
    const BSTR code(Utf8ToUtf16(event.productCode));
    for (const auto& sink : sinks) {
      if (event.attached) {
        sink->OnPhoneAttached(code);
      } else {
        sink->OnPhoneRemoved();
      }
    }
    // Releases the sinks before delivering_ drops, so RemoveTarget returns with none still held
    // here.
    sinks.clear();
    lock.lock();
    delivering_ = false;
    changed_.notify_all();
  }
}

}  // namespace tsl::qclsim
