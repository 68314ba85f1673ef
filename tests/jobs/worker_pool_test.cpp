#include "jobs/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/threads.h"

namespace {

// What the jobs of one test did, in the order they did it.
struct JobLog {
  std::mutex mutex;
  std::vector<int> started;
  std::vector<int> finished;
  std::vector<int> released;
  std::vector<uint32_t> params;
};

class RecordingJob final : public CPoolJob {
 public:
  RecordingJob(JobLog* log, int id, uint32_t workMs = 0) : m_log(log), m_id(id), m_workMs(workMs) {}
  void Run(uint32_t threadParam) override {
    {
      std::lock_guard<std::mutex> lock(m_log->mutex);
      m_log->started.push_back(m_id);
      m_log->params.push_back(threadParam);
    }
    if (m_workMs) platform::Sleep(m_workMs);
    {
      std::lock_guard<std::mutex> lock(m_log->mutex);
      m_log->finished.push_back(m_id);
    }
    delete this;
  }
  void Release() override {
    {
      std::lock_guard<std::mutex> lock(m_log->mutex);
      m_log->released.push_back(m_id);
    }
    delete this;
  }

 private:
  ~RecordingJob() = default;
  JobLog* m_log;
  int m_id;
  uint32_t m_workMs;
};

// Makes platform threads and remembers them; the failAt-th request (from 0) fails.
struct RecordingFactory {
  int failAt = -1;
  int calls = 0;
  std::vector<size_t> stackSizes;
  std::vector<platform::ThreadHandle> made;

  CWorkerPool::ThreadFactory Make() {
    return [this](size_t stackSize, std::function<uint32_t()> body) -> platform::ThreadHandle {
      stackSizes.push_back(stackSize);
      if (calls++ == failAt) return nullptr;
      platform::ThreadHandle thread = platform::CreateThreadObject(stackSize, std::move(body));
      made.push_back(thread);
      return thread;
    };
  }
};

TEST(WorkerPool, OneThreadRunsJobsInPushOrderAndShutdownWaitsForAll) {
  platform::ClockSpeedGuard fast(1000);
  JobLog log;
  CWorkerPool pool;
  ASSERT_TRUE(pool.Create(1, nullptr));
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(pool.PushJob(new RecordingJob(&log, i, 5)));
  pool.Shutdown();  // at once after the last push
  std::vector<int> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(i);
  EXPECT_EQ(log.started, expected);
  EXPECT_EQ(log.finished, expected);
  EXPECT_TRUE(log.released.empty());
  EXPECT_FALSE(pool.IsCreated());
}

TEST(WorkerPool, ManyThreadsRunEveryJobBeforeShutdownReturns) {
  platform::ClockSpeedGuard fast(1000);
  JobLog log;
  CWorkerPool pool;
  ASSERT_TRUE(pool.Create(48, nullptr));
  EXPECT_EQ(pool.ThreadCount(), 48u);
  // More jobs than threads, so threads take several jobs each.
  for (int i = 0; i < 96; ++i) ASSERT_TRUE(pool.PushJob(new RecordingJob(&log, i, 20)));
  pool.Shutdown();
  ASSERT_EQ(log.finished.size(), 96u);
  EXPECT_TRUE(log.released.empty());
  std::vector<int> sorted = log.finished;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 96; ++i) EXPECT_EQ(sorted[i], i);
}

TEST(WorkerPool, ThreadParametersReachRunAndNullGivesZero) {
  JobLog log;
  {
    CWorkerPool pool;
    ASSERT_TRUE(pool.Create(3, nullptr));
    for (int i = 0; i < 6; ++i) pool.PushJob(new RecordingJob(&log, i));
    pool.Shutdown();
  }
  EXPECT_EQ(log.params, std::vector<uint32_t>(6, 0));

  JobLog withParams;
  const uint32_t params[1] = {77};
  CWorkerPool pool;
  ASSERT_TRUE(pool.Create(1, params));
  pool.PushJob(new RecordingJob(&withParams, 0));
  pool.Shutdown();
  EXPECT_EQ(withParams.params, std::vector<uint32_t>{77});
}

TEST(WorkerPool, ThreadsGetThreeMegabyteStacksAndTheHighestPriorityRequest) {
  RecordingFactory factory;
  CWorkerPool pool(factory.Make());
  ASSERT_TRUE(pool.Create(4, nullptr));
  EXPECT_EQ(factory.stackSizes, std::vector<size_t>(4, 0x300000));
  for (const auto& thread : factory.made) {
    EXPECT_EQ(platform::GetThreadPriority(thread), platform::kThreadPriorityHighest);
  }
  pool.Shutdown();
  for (const auto& thread : factory.made) EXPECT_TRUE(thread->HasEnded());
}

TEST(WorkerPool, FailedKthThreadJoinsTheThreadsMadeAndLeavesNoUsablePool) {
  for (int k : {0, 1, 5}) {
    RecordingFactory factory;
    factory.failAt = k;
    CWorkerPool pool(factory.Make());
    EXPECT_FALSE(pool.Create(8, nullptr)) << k;
    EXPECT_EQ(factory.made.size(), static_cast<size_t>(k));
    for (const auto& thread : factory.made) EXPECT_TRUE(thread->HasEnded()) << k;
    EXPECT_FALSE(pool.IsCreated());
    EXPECT_EQ(pool.ThreadCount(), 0u);
    // A job pushed into the failed pool never runs; it is released at once.
    JobLog log;
    EXPECT_FALSE(pool.PushJob(new RecordingJob(&log, 1)));
    EXPECT_TRUE(log.started.empty());
    EXPECT_EQ(log.released, std::vector<int>{1});
    pool.Shutdown();  // harmless
  }
}

TEST(WorkerPool, PoolIsReusableForOneCycleAfterAnother) {
  JobLog log;
  CWorkerPool pool;
  for (int pass = 0; pass < 3; ++pass) {
    ASSERT_TRUE(pool.Create(2, nullptr));
    EXPECT_FALSE(pool.Create(2, nullptr));  // already created
    pool.PushJob(new RecordingJob(&log, pass));
    pool.Shutdown();
  }
  EXPECT_EQ(log.finished, (std::vector<int>{0, 1, 2}));
}

TEST(WorkerPool, NullJobIsSkippedAndLaterJobsStillRun) {
  JobLog log;
  CWorkerPool pool;
  ASSERT_TRUE(pool.Create(1, nullptr));
  EXPECT_TRUE(pool.PushJob(nullptr));
  pool.PushJob(new RecordingJob(&log, 9));
  pool.Shutdown();
  EXPECT_EQ(log.finished, std::vector<int>{9});
}

TEST(WorkerPool, DestroyingARunningPoolStillRunsItsJobs) {
  JobLog log;
  {
    CWorkerPool pool;
    ASSERT_TRUE(pool.Create(2, nullptr));
    for (int i = 0; i < 4; ++i) pool.PushJob(new RecordingJob(&log, i));
  }
  EXPECT_EQ(log.finished.size(), 4u);
}

}  // namespace
