#include "platform/threads.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <pthread.h>
#include <new>
#include <system_error>

namespace {

std::atomic<DWORD> nextThreadId{1};
thread_local DWORD currentThreadId = 0;
thread_local bool startedByAfxBeginThread = false;

// The threads AfxBeginThread started that have not finished their body. A process that ends
// while one still runs waits for it (for a while) before the libraries' statics are destroyed:
// a detached worker finishing its task must not run on into freed module state. Never freed,
// so it outlives every static that the wait protects.
struct RunningThreads {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
};

std::atomic<RunningThreads*> runningThreads{nullptr};

RunningThreads& Running() {
  RunningThreads* running = runningThreads.load();
  if (running == nullptr) {
    auto* fresh = new RunningThreads;
    if (runningThreads.compare_exchange_strong(running, fresh)) return *fresh;
    delete fresh;  // another thread was first
  }
  return *running;
}

// A forked child has none of its parent's threads but the one that forked (and the parent's
// lock may be taken): it starts its count afresh.
void ResetRunningThreadsInChild() {
  auto* fresh = new RunningThreads;
  fresh->count = startedByAfxBeginThread ? 1 : 0;
  runningThreads.store(fresh);
}

void WaitForRunningThreadsAtExit() {
  RunningThreads& running = Running();
  std::unique_lock lock(running.mutex);
  const int self = startedByAfxBeginThread ? 1 : 0;  // a thread ending the process waits not for itself
  running.changed.wait_for(lock, std::chrono::seconds(30), [&] { return running.count <= self; });
}

void CountThreadStart() {
  static std::once_flag registered;
  // Registered at the first start, after the statics of the loaded libraries were built, so the
  // wait runs before their destructors.
  std::call_once(registered, [] {
    std::atexit(WaitForRunningThreadsAtExit);
    pthread_atfork(nullptr, nullptr, ResetRunningThreadsInChild);
  });
  std::lock_guard lock(Running().mutex);
  ++Running().count;
}

void CountThreadEnd() {
  RunningThreads& running = Running();
  std::lock_guard lock(running.mutex);
  --running.count;
  running.changed.notify_all();
}

}  // namespace

DWORD GetCurrentThreadId() {
  if (currentThreadId == 0) currentThreadId = nextThreadId.fetch_add(1);
  return currentThreadId;
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

void InitializeCriticalSection(CRITICAL_SECTION*) {}
void DeleteCriticalSection(CRITICAL_SECTION*) {}
void EnterCriticalSection(CRITICAL_SECTION* section) { section->mutex.lock(); }
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) { return section->mutex.try_lock() ? TRUE : FALSE; }
void LeaveCriticalSection(CRITICAL_SECTION* section) { section->mutex.unlock(); }

CSingleLock::CSingleLock(CCriticalSection* object, BOOL initialLock) : object_(object) {
  if (initialLock) Lock();
}

CSingleLock::~CSingleLock() { Unlock(); }

BOOL CSingleLock::Lock() {
  if (!locked_) {
    object_->Lock();
    locked_ = true;
  }
  return TRUE;
}

BOOL CSingleLock::Unlock() {
  if (locked_) {
    object_->Unlock();
    locked_ = false;
  }
  return TRUE;
}

struct CWinThread::State {
  DWORD id = 0;
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  UINT exitCode = 0;
};

CWinThread::~CWinThread() {
  if (thread_.joinable()) thread_.detach();
}

DWORD CWinThread::ThreadId() const noexcept { return state_->id; }

DWORD CWinThread::Join() {
  if (GetCurrentThreadId() == state_->id) return STILL_ACTIVE;
  if (thread_.joinable()) thread_.join();
  std::unique_lock lock(state_->mutex);
  state_->ended.wait(lock, [this] { return state_->done; });
  return state_->exitCode;
}

void CWinThread::Detach() {
  if (thread_.joinable()) thread_.detach();
}

DWORD CWinThread::ExitCode() const {
  std::lock_guard lock(state_->mutex);
  return state_->done ? state_->exitCode : STILL_ACTIVE;
}

std::unique_ptr<CWinThread> AfxBeginThread(AFX_THREADPROC proc, void* param) {
  return AfxBeginThread(std::function<UINT()>([proc, param] { return proc(param); }));
}

std::unique_ptr<CWinThread> AfxBeginThread(std::function<UINT()> body) {
  try {
    std::unique_ptr<CWinThread> thread(new CWinThread());
    thread->state_ = std::make_shared<CWinThread::State>();
    thread->state_->id = nextThreadId.fetch_add(1);
    // The thread holds the state itself, so it may outlive a detached CWinThread.
    CountThreadStart();
    try {
      thread->thread_ = std::thread([state = thread->state_, body = std::move(body)]() mutable {
        currentThreadId = state->id;
        startedByAfxBeginThread = true;
        UINT code = body();
        body = nullptr;  // what the body holds goes before the thread counts as finished
        {
          std::lock_guard lock(state->mutex);
          state->exitCode = code;
          state->done = true;
          state->ended.notify_all();
        }
        CountThreadEnd();
      });
    } catch (...) {
      CountThreadEnd();
      throw;
    }
    return thread;
  } catch (const std::system_error& e) {
    // The system is out of threads (EAGAIN) or refuses one; the platform reports lack of resources
    // as lack of memory.
    int err = e.code().value();
    SetLastError(err == EAGAIN || err == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : Win32FromErrno(err));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  return nullptr;
}
