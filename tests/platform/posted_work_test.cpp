#include "platform/posted_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "platform/clock.h"
#include "platform/threads.h"
#include "platform/win_error.h"

namespace {

using platform::kWaitObject0;

TEST(PostedWork, DispatchingWaitRunsWorkersUpdatesOnTheWaitingThread) {
  uint32_t uiThread = platform::EnsurePostedWorkQueue();
  std::vector<int> updates;
  std::vector<uint32_t> ranOn;
  auto worker = platform::CreateThreadObject(0, [&] {
    for (int i = 1; i <= 5; ++i) {
      platform::PostWork(uiThread, [&, i] {
        updates.push_back(i);
        ranOn.push_back(platform::GetCurrentThreadId());
      });
      platform::Sleep(2);
    }
    return 0u;
  });
  ASSERT_NE(worker, nullptr);
  platform::WaitHandle objects[] = {worker};
  EXPECT_EQ(platform::WaitDispatching(1, objects, platform::kInfinite), kWaitObject0);
  platform::DispatchPostedWork();  // what came after the last wake
  EXPECT_EQ(updates, (std::vector<int>{1, 2, 3, 4, 5}));
  for (uint32_t id : ranOn) EXPECT_EQ(id, uiThread);
}

TEST(PostedWork, MsgWaitReportsWorkAfterTheObjects) {
  platform::EnsurePostedWorkQueue();
  platform::DispatchPostedWork();
  auto event = platform::CreateEventObject(true, false);
  platform::WaitHandle objects[] = {event};
  EXPECT_EQ(platform::MsgWaitForMultipleObjects(1, objects, false, 0, platform::kQsAllInput),
            platform::kWaitTimeout);
  int ran = 0;
  ASSERT_TRUE(platform::PostWork(platform::GetCurrentThreadId(), [&] { ++ran; }));
  EXPECT_TRUE(platform::HasPostedWork());
  EXPECT_EQ(platform::MsgWaitForMultipleObjects(1, objects, false, 0, platform::kQsAllInput), 1u);
  // Without a wake mask the queue is not looked at.
  EXPECT_EQ(platform::MsgWaitForMultipleObjects(1, objects, false, 0, 0), platform::kWaitTimeout);
  // An object signalled at the same time has the lower index and wins.
  platform::SetEvent(event);
  EXPECT_EQ(platform::MsgWaitForMultipleObjects(1, objects, false, 0, platform::kQsAllInput), 0u);
  // With waitAll both the object and the work are needed.
  EXPECT_EQ(platform::MsgWaitForMultipleObjects(1, objects, true, 0, platform::kQsAllInput), 0u);
  EXPECT_EQ(platform::DispatchPostedWork(), 1u);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(platform::MsgWaitForMultipleObjects(1, objects, true, 0, platform::kQsAllInput),
            platform::kWaitTimeout);
}

TEST(PostedWork, WorkThatPostsItselfRunsOncePerDispatch) {
  uint32_t self = platform::EnsurePostedWorkQueue();
  platform::DispatchPostedWork();
  int runs = 0;
  bool repost = true;
  std::function<void()> again = [&] {
    ++runs;
    if (repost) platform::PostWork(self, again);
  };
  platform::PostWork(self, again);
  EXPECT_EQ(platform::DispatchPostedWork(), 1u);
  EXPECT_EQ(platform::DispatchPostedWork(), 1u);
  EXPECT_EQ(runs, 2);
  repost = false;
  EXPECT_EQ(platform::DispatchPostedWork(), 1u);
  EXPECT_FALSE(platform::HasPostedWork());
  EXPECT_EQ(runs, 3);
}

TEST(PostedWork, PostingNeedsALiveQueue) {
  EXPECT_FALSE(platform::PostWork(0x7FFFFFF0u, [] {}));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorInvalidThreadId);
  EXPECT_FALSE(platform::PostWork(platform::EnsurePostedWorkQueue(), nullptr));

  uint32_t workerId = 0;
  auto worker = platform::CreateThreadObject(0, [&] {
    workerId = platform::EnsurePostedWorkQueue();
    return 0u;
  });
  ASSERT_TRUE(platform::JoinThread(worker));
  // The thread has ended and its queue with it.
  EXPECT_FALSE(platform::PostWork(workerId, [] {}));
}

TEST(PostedWork, UiThreadReceivesPostedWork) {
  platform::SetUiThread();
  EXPECT_EQ(platform::GetUiThreadId(), platform::GetCurrentThreadId());
  std::atomic<int> wakes{0};
  platform::SetUiWorkNotifier([&] { ++wakes; });
  bool ran = false;
  auto worker = platform::CreateThreadObject(
      0, [&] { return platform::PostUiWork([&] { ran = true; }) ? 1u : 0u; });
  platform::WaitHandle objects[] = {worker};
  EXPECT_EQ(platform::WaitDispatching(1, objects, platform::kInfinite), kWaitObject0);
  platform::DispatchPostedWork();
  EXPECT_TRUE(ran);
  EXPECT_EQ(wakes.load(), 1);
  platform::SetUiWorkNotifier(nullptr);
  uint32_t code = 0;
  platform::GetExitCodeThread(worker, &code);
  EXPECT_EQ(code, 1u);
}

TEST(PostedWork, DispatchingWaitTimesOutOnTheProgramClock) {
  platform::ClockSpeedGuard fast(1000);
  auto never = platform::CreateEventObject(true, false);
  auto realStart = std::chrono::steady_clock::now();
  EXPECT_EQ(platform::WaitDispatching({never}, 3000), platform::kWaitTimeout);
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(2));
  EXPECT_EQ(platform::WaitDispatching({}, 0), platform::kWaitFailed);
}

}  // namespace
