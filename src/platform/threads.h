// Thread identifiers, critical sections, Sleep and the class library's thread starter.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/hresult.h"
#include "platform/types.h"

// A small number for the calling thread, never 0, fixed for the thread's life and never reused.
DWORD GetCurrentThreadId();

void Sleep(DWORD milliseconds);

// A recursive lock, as the platform's critical section is. The lock is ready from construction
// and freed by destruction; Initialize and Delete keep the platform's calling pattern.
struct CRITICAL_SECTION {
  std::recursive_mutex mutex;
};
void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

// The class library's critical section object (recursive) and its scoped lock.
class CCriticalSection {
 public:
  BOOL Lock() { mutex_.lock(); return TRUE; }
  BOOL Unlock() { mutex_.unlock(); return TRUE; }

 private:
  std::recursive_mutex mutex_;
};

class CSingleLock {
 public:
  explicit CSingleLock(CCriticalSection* object, BOOL initialLock = FALSE);
  ~CSingleLock();
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;

  BOOL Lock();    // does nothing when this lock already holds the object
  BOOL Unlock();  // does nothing when it does not
  BOOL IsLocked() const { return locked_; }

 private:
  CCriticalSection* object_;
  bool locked_ = false;
};

inline constexpr DWORD STILL_ACTIVE = 259;

using AFX_THREADPROC = UINT (*)(void*);

// A thread started by AfxBeginThread. Dropping the object detaches the thread, which then runs
// to its end on its own; the object may also wait for it.
class CWinThread {
 public:
  ~CWinThread();
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;

  DWORD ThreadId() const noexcept;  // what GetCurrentThreadId() gives on that thread
  // Waits for the thread to end and gives its exit code. On the thread itself it does not wait
  // and gives STILL_ACTIVE.
  DWORD Join();
  void Detach();
  DWORD ExitCode() const;  // STILL_ACTIVE while the thread runs

  struct State;  // shared with the running thread

 private:
  friend std::unique_ptr<CWinThread> AfxBeginThread(std::function<UINT()> body);
  CWinThread() = default;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

// Start a thread that runs the body and ends with the exit code it returns. When the thread
// cannot be started: null, with the last error set (ERROR_NOT_ENOUGH_MEMORY when the system is
// out of threads). A process that exits while such a thread still runs its body waits for it
// (up to 30 seconds) before static objects are destroyed.
std::unique_ptr<CWinThread> AfxBeginThread(AFX_THREADPROC proc, void* param);
std::unique_ptr<CWinThread> AfxBeginThread(std::function<UINT()> body);
