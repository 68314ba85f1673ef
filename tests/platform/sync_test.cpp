#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/threads.h"
#include "platform/win_error.h"

namespace {

using platform::kWaitFailed;
using platform::kWaitObject0;
using platform::kWaitTimeout;
using platform::WaitHandle;

TEST(WaitForMultipleObjects, LowestSignalledIndexWinsAndOnlyItIsConsumed) {
  // The worker pool's wait: queued jobs (semaphore first) before the quit event.
  auto jobs = platform::CreateSemaphoreObject(0, 0x7FFFFFFF);
  auto quit = platform::CreateEventObject(true, false);
  ASSERT_TRUE(jobs && quit);
  ASSERT_TRUE(platform::ReleaseSemaphore(jobs, 2, nullptr));
  ASSERT_TRUE(platform::SetEvent(quit));
  WaitHandle objects[] = {jobs, quit};
  EXPECT_EQ(platform::WaitForMultipleObjects(2, objects, false, platform::kInfinite), 0u);
  EXPECT_EQ(platform::WaitForMultipleObjects(2, objects, false, platform::kInfinite), 0u);
  // Queue drained: the quit event now answers, and keeps answering (manual reset).
  EXPECT_EQ(platform::WaitForMultipleObjects(2, objects, false, 0), 1u);
  EXPECT_EQ(platform::WaitForMultipleObjects(2, objects, false, 0), 1u);
  int32_t previous = -1;
  ASSERT_TRUE(platform::ReleaseSemaphore(jobs, 1, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(platform::WaitForMultipleObjects(2, objects, false, 0), 0u);
}

TEST(Event, AutoResetPassesOneWaitManualResetStays) {
  auto autoEvent = platform::CreateEventObject(false, true);
  auto manualEvent = platform::CreateEventObject(true, true);
  EXPECT_EQ(platform::WaitForSingleObject(autoEvent, 0), kWaitObject0);
  EXPECT_EQ(platform::WaitForSingleObject(autoEvent, 0), kWaitTimeout);
  EXPECT_EQ(platform::WaitForSingleObject(manualEvent, 0), kWaitObject0);
  EXPECT_EQ(platform::WaitForSingleObject(manualEvent, 0), kWaitObject0);
  ASSERT_TRUE(platform::ResetEvent(manualEvent));
  EXPECT_EQ(platform::WaitForSingleObject(manualEvent, 0), kWaitTimeout);

  // In a wait for any, an auto-reset event that is not the winner stays set.
  auto first = platform::CreateEventObject(false, true);
  auto second = platform::CreateEventObject(false, true);
  WaitHandle objects[] = {first, second};
  EXPECT_EQ(platform::WaitForMultipleObjects(2, objects, false, 0), 0u);
  EXPECT_EQ(platform::WaitForMultipleObjects(2, objects, false, 0), 1u);
  EXPECT_EQ(platform::WaitForMultipleObjects(2, objects, false, 0), kWaitTimeout);
}

TEST(WaitForMultipleObjects, WaitAllConsumesNothingUntilAllAreSignalled) {
  auto event = platform::CreateEventObject(false, true);
  auto semaphore = platform::CreateSemaphoreObject(0, 5);
  WaitHandle objects[] = {event, semaphore};
  EXPECT_EQ(platform::WaitForMultipleObjects(2, objects, true, 0), kWaitTimeout);
  // The event was not taken by the failed wait.
  EXPECT_EQ(platform::WaitForSingleObject(event, 0), kWaitObject0);

  std::atomic<uint32_t> result{0xDEAD};
  std::thread waiter(
      [&] { result = platform::WaitForMultipleObjects(2, objects, true, platform::kInfinite); });
  platform::SetEvent(event);
  platform::Sleep(20);
  EXPECT_EQ(result.load(), 0xDEADu);  // only one of two signalled
  platform::ReleaseSemaphore(semaphore, 1, nullptr);
  waiter.join();
  EXPECT_EQ(result.load(), kWaitObject0);
  // Both were taken together.
  EXPECT_EQ(platform::WaitForSingleObject(event, 0), kWaitTimeout);
  EXPECT_EQ(platform::WaitForSingleObject(semaphore, 0), kWaitTimeout);
}

TEST(WaitForMultipleObjects, WaitAllNeverSplitsAgainstCompetingWaiters) {
  // A wait for any on the semaphore competes with a wait for all; whenever the wait for all wins
  // it must have taken one unit of both objects.
  auto semaphore = platform::CreateSemaphoreObject(0, 1000);
  auto gate = platform::CreateSemaphoreObject(0, 1000);
  WaitHandle both[] = {semaphore, gate};
  std::atomic<int> allWins{0}, anyWins{0};
  std::atomic<bool> stop{false};
  std::thread all([&] {
    while (!stop) {
      if (platform::WaitForMultipleObjects(2, both, true, 1) == kWaitObject0) ++allWins;
    }
  });
  std::thread any([&] {
    while (!stop) {
      if (platform::WaitForSingleObject(semaphore, 1) == kWaitObject0) ++anyWins;
    }
  });
  for (int i = 0; i < 200; ++i) {
    platform::ReleaseSemaphore(semaphore, 1, nullptr);
    platform::ReleaseSemaphore(gate, 1, nullptr);
  }
  platform::Sleep(100);
  stop = true;
  all.join();
  any.join();
  int gateLeft = 0;
  while (platform::WaitForSingleObject(gate, 0) == kWaitObject0) ++gateLeft;
  int semaphoreLeft = 0;
  while (platform::WaitForSingleObject(semaphore, 0) == kWaitObject0) ++semaphoreLeft;
  EXPECT_EQ(allWins + gateLeft, 200);
  EXPECT_EQ(allWins + anyWins + semaphoreLeft, 200);
}

TEST(WaitForMultipleObjects, TimeOutsRunOnTheProgramClock) {
  platform::ClockSpeedGuard fast(1000);
  auto event = platform::CreateEventObject(true, false);
  auto realStart = std::chrono::steady_clock::now();
  int64_t start = platform::ProgramClock();
  EXPECT_EQ(platform::WaitForSingleObject(event, 5000), kWaitTimeout);
  EXPECT_GE(platform::ProgramClock() - start, 5000);
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(2));
}

TEST(WaitForMultipleObjects, WakesWhenAnotherThreadSignals) {
  auto semaphore = platform::CreateSemaphoreObject(0, 10);
  std::thread releaser([&] {
    platform::Sleep(10);
    platform::ReleaseSemaphore(semaphore, 1, nullptr);
  });
  EXPECT_EQ(platform::WaitForSingleObject(semaphore, platform::kInfinite), kWaitObject0);
  releaser.join();
}

TEST(WaitForMultipleObjects, RefusesBadArguments) {
  auto event = platform::CreateEventObject(true, true);
  WaitHandle withNull[] = {event, nullptr};
  EXPECT_EQ(platform::WaitForMultipleObjects(2, withNull, false, 0), kWaitFailed);
  EXPECT_EQ(platform::GetLastError(), platform::kErrorInvalidHandle);
  EXPECT_EQ(platform::WaitForMultipleObjects(0, withNull, false, 0), kWaitFailed);
  EXPECT_EQ(platform::GetLastError(), platform::kErrorInvalidParameter);
  std::vector<WaitHandle> tooMany(platform::kMaximumWaitObjects + 1, event);
  EXPECT_EQ(platform::WaitForMultipleObjects(tooMany, false, 0), kWaitFailed);
  std::vector<WaitHandle> most(platform::kMaximumWaitObjects, event);
  EXPECT_EQ(platform::WaitForMultipleObjects(most, false, 0), kWaitObject0);
  // The same object twice cannot be taken twice in one step.
  WaitHandle twice[] = {event, event};
  EXPECT_EQ(platform::WaitForMultipleObjects(2, twice, true, 0), kWaitFailed);
  EXPECT_EQ(platform::WaitForMultipleObjects(2, twice, false, 0), kWaitObject0);
}

TEST(Semaphore, CountsStayWithinTheMaximum) {
  EXPECT_EQ(platform::CreateSemaphoreObject(3, 2), nullptr);
  EXPECT_EQ(platform::CreateSemaphoreObject(-1, 2), nullptr);
  EXPECT_EQ(platform::CreateSemaphoreObject(0, 0), nullptr);
  EXPECT_EQ(platform::GetLastError(), platform::kErrorInvalidParameter);

  auto semaphore = platform::CreateSemaphoreObject(1, 3);
  int32_t previous = -1;
  EXPECT_FALSE(platform::ReleaseSemaphore(semaphore, 3, &previous));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorTooManyPosts);
  EXPECT_FALSE(platform::ReleaseSemaphore(semaphore, 0, nullptr));
  EXPECT_TRUE(platform::ReleaseSemaphore(semaphore, 2, &previous));
  EXPECT_EQ(previous, 1);
  int taken = 0;
  while (platform::WaitForSingleObject(semaphore, 0) == kWaitObject0) ++taken;
  EXPECT_EQ(taken, 3);

  // The pool's maximum: a large count does not overflow.
  auto big = platform::CreateSemaphoreObject(0x7FFFFFFE, 0x7FFFFFFF);
  EXPECT_TRUE(platform::ReleaseSemaphore(big, 1, nullptr));
  EXPECT_FALSE(platform::ReleaseSemaphore(big, 0x7FFFFFFF, nullptr));
  EXPECT_FALSE(platform::SetEvent(nullptr));
  EXPECT_FALSE(platform::ReleaseSemaphore(nullptr, 1, nullptr));
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  platform::CriticalSection section;
  section.Enter();
  EXPECT_TRUE(section.TryEnter());
  auto otherTry = [&] {
    bool got = false;
    std::thread other([&] {
      got = section.TryEnter();
      if (got) section.Leave();
      EXPECT_FALSE(section.Leave());  // a thread that does not own it cannot release it
    });
    other.join();
    return got;
  };
  EXPECT_FALSE(otherTry());
  EXPECT_TRUE(section.Leave());
  EXPECT_FALSE(otherTry());  // still held once
  EXPECT_TRUE(section.Leave());
  EXPECT_TRUE(otherTry());
  EXPECT_FALSE(section.Leave());
}

TEST(CriticalSection, GuardSerialisesUpdates) {
  platform::CriticalSection section;
  int64_t counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        platform::CriticalSectionGuard outer(section);
        platform::CriticalSectionGuard inner(section);
        ++counter;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 80000);
  EXPECT_FALSE(section.IsOwnedByCurrentThread());
}

}  // namespace
