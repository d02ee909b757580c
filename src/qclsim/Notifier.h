// The simulator's notification thread: attach and removal notifications are queued and
// delivered from here to the sinks of every started terminal manager, never on the thread
// that caused them and never under the phone model's lock (a sink calls back into the phone).
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/unknown.h"
#include "qcl/QclTerminal.h"

namespace tsl::qclsim {

// What the notifier delivers to: a started terminal manager.
class INotifyTarget {
 public:
  virtual std::vector<tsl::com::ComPtr<IQclTerminalEvents>> Sinks() = 0;

 protected:
  ~INotifyTarget() = default;
};

class CNotifier {
 public:
  CNotifier() = default;
  CNotifier(const CNotifier&) = delete;
  CNotifier& operator=(const CNotifier&) = delete;
  ~CNotifier();  // drops what is still queued and ends the thread

  void AddTarget(INotifyTarget* target);
  // Once this returns, no delivery to the target is under way or will start (unless called
  // on the notification thread itself, from inside a delivery).
  void RemoveTarget(INotifyTarget* target);

  // `only` limits the notification to one target (a terminal manager that just started).
  void PostAttached(const std::string& productCode, INotifyTarget* only = nullptr);
  void PostRemoved();

  // Returns once the queue is empty and no delivery is under way.
  void WaitIdle();

 private:
  struct Event {
    bool attached;
    std::string productCode;
    INotifyTarget* only;
  };
  void Post(Event event);
  void Run();
  bool OnOwnThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Event> queue_;
  std::set<INotifyTarget*> targets_;
  bool delivering_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tsl::qclsim
