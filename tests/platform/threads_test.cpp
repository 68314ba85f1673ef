#include "platform/threads.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/win_error.h"

namespace {

using platform::kWaitObject0;

TEST(Thread, EndsWithItsExitCodeAndSignalsItsHandle) {
  auto go = platform::CreateEventObject(true, false);
  uint32_t id = 0;
  uint32_t seenId = 0;
  auto thread = platform::CreateThreadObject(
      0,
      [&] {
        seenId = platform::GetCurrentThreadId();
        platform::WaitForSingleObject(go, platform::kInfinite);
        return 42u;
      },
      &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(id, thread->Id());
  uint32_t code = 0;
  ASSERT_TRUE(platform::GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, platform::kStillActive);
  EXPECT_EQ(platform::WaitForSingleObject(thread, 0), platform::kWaitTimeout);
  platform::SetEvent(go);
  ASSERT_TRUE(platform::JoinThread(thread));
  EXPECT_EQ(seenId, id);
  EXPECT_NE(platform::GetCurrentThreadId(), id);
  ASSERT_TRUE(platform::GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  // An ended thread stays signalled.
  EXPECT_EQ(platform::WaitForSingleObject(thread, 0), kWaitObject0);
}

size_t OwnStackSize() {
  pthread_attr_t attr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
  }
  return size;
}

// Uses about 2 MB of the stack, as the jobs' large command buffers do.
__attribute__((noinline)) uint32_t UseTwoMegabytesOfStack() {
  volatile unsigned char buffer[2 * 1024 * 1024];
  std::memset(const_cast<unsigned char*>(buffer), 0x5A, sizeof(buffer));
  uint32_t sum = 0;
  for (size_t i = 0; i < sizeof(buffer); i += 4096) sum += buffer[i];
  return sum;
}

TEST(Thread, RunsOnTheStackSizeAskedFor) {
  // The pool's 3 MB stack holds a job's 2 MB of buffers. (The system may hand out a larger
  // stack it keeps from an ended thread, so only the lower bound is fixed here.)
  constexpr size_t kPoolStack = 0x300000;
  size_t seen = 0;
  uint32_t sum = 0;
  auto thread = platform::CreateThreadObject(kPoolStack, [&] {
    seen = OwnStackSize();
    sum = UseTwoMegabytesOfStack();
    return 0u;
  });
  ASSERT_NE(thread, nullptr);
  ASSERT_TRUE(platform::JoinThread(thread));
  EXPECT_GE(seen, kPoolStack);
  EXPECT_EQ(sum, 0x5Au * (2 * 1024 * 1024 / 4096));

  // A small stack shows that the size reaches the system at all: the default is far larger.
  constexpr size_t kSmallStack = 0x40000;
  thread = platform::CreateThreadObject(kSmallStack, [&] {
    seen = OwnStackSize();
    return 0u;
  });
  ASSERT_NE(thread, nullptr);
  ASSERT_TRUE(platform::JoinThread(thread));
  EXPECT_GE(seen, kSmallStack);
  EXPECT_LE(seen, 4 * kSmallStack);
}

TEST(Thread, PriorityRequestIsAcceptedWithoutPrivileges) {
  auto go = platform::CreateEventObject(true, false);
  auto thread = platform::CreateThreadObject(0x300000, [&] {
    platform::WaitForSingleObject(go, platform::kInfinite);
    return 0u;
  });
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(platform::SetThreadPriority(thread, platform::kThreadPriorityHighest));
  EXPECT_EQ(platform::GetThreadPriority(thread), platform::kThreadPriorityHighest);
  EXPECT_FALSE(platform::SetThreadPriority(thread, 7));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorInvalidParameter);
  EXPECT_EQ(platform::GetThreadPriority(thread), platform::kThreadPriorityHighest);
  EXPECT_FALSE(platform::SetThreadPriority(nullptr, platform::kThreadPriorityNormal));
  platform::SetEvent(go);
  EXPECT_TRUE(platform::JoinThread(thread));
}

TEST(Thread, KeepsRunningWhenEveryHandleIsDropped) {
  auto go = platform::CreateEventObject(true, false);
  auto done = platform::CreateEventObject(true, false);
  {
    auto thread = platform::CreateThreadObject(0, [go, done] {
      platform::WaitForSingleObject(go, platform::kInfinite);
      platform::SetEvent(done);
      return 0u;
    });
    ASSERT_NE(thread, nullptr);
  }
  platform::SetEvent(go);
  EXPECT_EQ(platform::WaitForSingleObject(done, 10000), kWaitObject0);
  EXPECT_EQ(platform::CreateThreadObject(0, nullptr), nullptr);
}

// The worker pool's pattern: jobs counted by a semaphore, a manual-reset quit event set right
// after the last push, and a wait that lets queued jobs win over the quit event.
TEST(Thread, PoolThreadsRunEveryQueuedJobBeforeHonouringQuit) {
  constexpr int kThreads = 8;
  constexpr int kJobs = 40;
  auto jobs = platform::CreateSemaphoreObject(0, 0x7FFFFFFF);
  auto quit = platform::CreateEventObject(true, false);
  platform::CriticalSection queueLock;
  std::deque<int> queue;
  std::atomic<int> ran{0};
  std::vector<platform::WaitHandle> threads;
  for (int t = 0; t < kThreads; ++t) {
    auto thread = platform::CreateThreadObject(0x300000, [&] {
      platform::WaitHandle objects[] = {jobs, quit};
      while (platform::WaitForMultipleObjects(2, objects, false, platform::kInfinite) == 0) {
        platform::CriticalSectionGuard guard(queueLock);
        queue.pop_front();
        ++ran;
      }
      return 0u;
    });
    ASSERT_NE(thread, nullptr);
    platform::SetThreadPriority(thread, platform::kThreadPriorityHighest);
    threads.push_back(thread);
  }
  for (int j = 0; j < kJobs; ++j) {
    {
      platform::CriticalSectionGuard guard(queueLock);
      queue.push_back(j);
    }
    ASSERT_TRUE(platform::ReleaseSemaphore(jobs, 1, nullptr));
  }
  platform::SetEvent(quit);
  EXPECT_EQ(platform::WaitForMultipleObjects(threads, true, platform::kInfinite), kWaitObject0);
  EXPECT_EQ(ran.load(), kJobs);
  EXPECT_TRUE(queue.empty());
}

}  // namespace
