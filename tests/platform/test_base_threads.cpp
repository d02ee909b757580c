/*
 * Tests thread ids, the per-thread last error, the AfxBeginThread wrapper and recursive locks.
 * Promises and shared futures hold a worker at a known point, so most checks do not depend on
 * timing. The started thread reports its result through Join and ExitCode, and it may outlive the
 * object that started it. Anything a worker captures by reference must therefore live until the
 * test has waited for that worker.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "platform/threads.h"

namespace {

TEST(Threads, ThreadIdsAreSmallStableAndDistinct) {
  DWORD main = GetCurrentThreadId();
  EXPECT_NE(main, 0u);
  EXPECT_EQ(GetCurrentThreadId(), main);
  std::set<DWORD> ids{main};
  std::vector<std::thread> threads;
  std::mutex m;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      DWORD id = GetCurrentThreadId();
      EXPECT_EQ(GetCurrentThreadId(), id);
      std::lock_guard lock(m);
      ids.insert(id);
    });
  }
  for (auto& t : threads) t.join();
  // Eight workers and the main thread. The ids must differ even when one worker ends before the
  // next one starts.
  EXPECT_EQ(ids.size(), 9u);
  EXPECT_EQ(ids.count(0), 0u);
}

TEST(Threads, LastErrorIsPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  std::thread([] {
    // A new thread starts with no error, whatever its creator had set.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  }).join();
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

UINT Worker(void* param) {
  auto* seen = static_cast<std::promise<DWORD>*>(param);
  seen->set_value(GetCurrentThreadId());
  return 7;
}

TEST(Threads, StarterRunsTheProcedureWithItsParameter) {
  std::promise<DWORD> seen;
  auto thread = AfxBeginThread(Worker, &seen);
  ASSERT_NE(thread, nullptr);
  // Waiting on the future ensures that the worker has run before the ids are compared.
  EXPECT_EQ(seen.get_future().get(), thread->ThreadId());
  EXPECT_NE(thread->ThreadId(), GetCurrentThreadId());
  EXPECT_EQ(thread->Join(), 7u);
  EXPECT_EQ(thread->ExitCode(), 7u);
  EXPECT_EQ(thread->Join(), 7u);  // joining again is harmless
}

TEST(Threads, ExitCodeIsStillActiveWhileRunningAndJoinWaitsAfterDetach) {
  std::promise<void> release;
  auto go = release.get_future().share();
  auto thread = AfxBeginThread([go] {
    go.wait();
    return 3u;
  });
  ASSERT_NE(thread, nullptr);
  // The worker is still blocked on the future, so it cannot have finished yet.
  EXPECT_EQ(thread->ExitCode(), STILL_ACTIVE);
  thread->Detach();
  release.set_value();
  // Detaching gives up neither the right to wait nor the exit code.
  EXPECT_EQ(thread->Join(), 3u);
}

TEST(Threads, ADroppedThreadRunsToItsEnd) {
  std::promise<void> release;
  std::promise<int> finished;
  auto go = release.get_future().share();
  // The returned object is a temporary that is destroyed at the end of this statement, while the
  // worker is still waiting. The captured promise stays alive because the test waits for its value
  // below.
  ASSERT_NE(AfxBeginThread([go, &finished] {
              go.wait();
              finished.set_value(1);
              return 0u;
            }),
            nullptr);
  release.set_value();  // the thread object is gone already
  EXPECT_EQ(finished.get_future().get(), 1);
}

// A process that ends while a detached thread still works lets it finish first, so the thread
// never runs on into destroyed statics (here: its work would be lost with the process).
TEST(Threads, ExitWaitsForADetachedThreadToFinish) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    const int out = pipeEnds[1];
    AfxBeginThread([out] {
      Sleep(200);
      const char done = 'd';
      return write(out, &done, 1) == 1 ? 0u : 1u;
    });
    // Unlike _exit, this runs the exit handlers and static destructors, which gives the process a
    // point at which to wait for the thread.
    std::exit(0);  // at once, while the thread sleeps
  }
  // The parent must close its own write end; otherwise the read below would block forever if the
  // child ended without writing, instead of returning 0.
  close(pipeEnds[1]);
  char got = 0;
  const ssize_t n = read(pipeEnds[0], &got, 1);
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(got, 'd');
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Threads, JoinOnItsOwnThreadDoesNotWait) {
  // The worker may run before the variable that holds its object is assigned, so it receives the
  // pointer through a promise.
  std::promise<CWinThread*> self;
  auto selfFuture = self.get_future().share();
  std::promise<DWORD> inside;
  auto thread = AfxBeginThread([selfFuture, &inside] {
    inside.set_value(selfFuture.get()->Join());
    return 1u;
  });
  ASSERT_NE(thread, nullptr);
  self.set_value(thread.get());
  // Waiting for itself would never end, so the call reports that the thread is still running and
  // returns.
  EXPECT_EQ(inside.get_future().get(), STILL_ACTIVE);
  EXPECT_EQ(thread->Join(), 1u);
}

TEST(Threads, CriticalSectionIsRecursiveAndExclusive) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));  // the owner may enter again
  // Has to run on another thread, because the owner would be let in again.
  std::thread([&] { EXPECT_FALSE(TryEnterCriticalSection(&cs)); }).join();
  // Two entries need two leaves; after only one, the section would still be held.
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  std::thread([&] {
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    LeaveCriticalSection(&cs);
  }).join();
  DeleteCriticalSection(&cs);
}

TEST(Threads, SingleLockGuardsACounter) {
  CCriticalSection section;
  long counter = 0;
  std::vector<std::unique_ptr<CWinThread>> threads;
  for (int i = 0; i < 4; ++i) {
    threads.push_back(AfxBeginThread([&] {
      for (int n = 0; n < 10000; ++n) {
        CSingleLock lock(&section, TRUE);
        // Without TRUE the constructor does not lock; that happens at the explicit call.
        CSingleLock again(&section);  // recursive
        again.Lock();
        EXPECT_TRUE(again.IsLocked());
        ++counter;
      }
      return 0u;
    }));
  }
  for (auto& t : threads) t->Join();
  // Four workers with 10000 steps each; lost updates would make the sum smaller.
  EXPECT_EQ(counter, 40000);

  CSingleLock lock(&section, TRUE);
  EXPECT_TRUE(lock.IsLocked());
  lock.Unlock();
  EXPECT_FALSE(lock.IsLocked());
  std::thread([&] {
    CSingleLock other(&section, TRUE);  // would block if the first lock still held it
    EXPECT_TRUE(other.IsLocked());
  }).join();
}

}  // namespace
