// The worker pool's own cost: one pass of 48 slot jobs whose flow does nothing, on the fast test
// clock, against calling the same flow directly. The difference per job is what the pool adds
// (thread start, queueing, semaphore hand-over, join).
#include <benchmark/benchmark.h>

#include <atomic>

#include "jobs/test_job.h"
#include "jobs/worker_pool.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kSlots = 48;

std::atomic<int> g_flowRuns{0};

void TrivialFlow() { g_flowRuns.fetch_add(1, std::memory_order_relaxed); }

class TrivialJob final : public CPoolJob {
 public:
  void Run(uint32_t) override {
    TrivialFlow();
    delete this;
  }
  void Release() override { delete this; }

 private:
  ~TrivialJob() = default;
};

void BM_PoolPassOf48Jobs(benchmark::State& state) {
  platform::ClockSpeedGuard fast(1000);
  CWorkerPool pool;
  for (auto _ : state) {
    if (!pool.Create(kSlots, nullptr)) {
      state.SkipWithError("Create failed");
      break;
    }
    for (int i = 0; i < kSlots; ++i) pool.PushJob(new TrivialJob);
    pool.Shutdown();
  }
  state.SetItemsProcessed(state.iterations() * kSlots);
  state.counters["per_job"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kSlots),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PoolPassOf48Jobs)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Jobs pushed into threads that already wait: the hand-over alone, without thread start and join.
void BM_PoolHandOverOnRunningThreads(benchmark::State& state) {
  platform::ClockSpeedGuard fast(1000);
  CWorkerPool pool;
  if (!pool.Create(kSlots, nullptr)) {
    state.SkipWithError("Create failed");
    return;
  }
  for (auto _ : state) {
    int before = g_flowRuns.load();
    for (int i = 0; i < kSlots; ++i) pool.PushJob(new TrivialJob);
    while (g_flowRuns.load() - before < kSlots) {
    }
  }
  pool.Shutdown();
  state.SetItemsProcessed(state.iterations() * kSlots);
  state.counters["per_job"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kSlots),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PoolHandOverOnRunningThreads)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_Direct48Flows(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kSlots; ++i) {
      TrivialJob* job = new TrivialJob;
      job->Run(0);
    }
  }
  state.SetItemsProcessed(state.iterations() * kSlots);
  state.counters["per_job"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kSlots),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Direct48Flows)->Unit(benchmark::kMicrosecond);

// A whole pass of 48 test jobs whose flow passes at once: stagger (on a very fast clock), device
// object, slot status, ISP result line and summary CSV, all through the pool.
class PassingJob final : public CTestJob {
 public:
  using CTestJob::CTestJob;
  uint8_t DoMPFlow() override {
    SetSlotStatus(1, "Pass", "");
    return 1;
  }

 private:
  ~PassingJob() override = default;
};

void BM_TestJobPassOf48TrivialFlows(benchmark::State& state) {
  testsupport::TempDir dir;
  platform::StationFolderGuard station(dir.path());
  platform::SetProfileFlush(false);
  dir.Write("Configuration/System/RUZeriSetting.ini", "[General Info]\r\nTestStation=MP\r\n");
  platform::ClockSpeedGuard fast(1e6);
  platform::CriticalSection runLock;
  std::string resultCodes[kSlots];
  uint32_t runMarks[kSlots] = {};
  CWorkerPool pool;
  for (auto _ : state) {
    if (!pool.Create(kSlots, nullptr)) {
      state.SkipWithError("Create failed");
      break;
    }
    for (uint32_t slot = 1; slot <= kSlots; ++slot) {
      pool.PushJob(new PassingJob(1, &runLock, nullptr, nullptr, slot, slot, nullptr, nullptr, ".",
                                  &resultCodes[slot - 1], nullptr, runMarks, slot));
    }
    pool.Shutdown();
  }
  platform::SetProfileFlush(true);
  state.SetItemsProcessed(state.iterations() * kSlots);
  state.counters["per_job"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kSlots),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TestJobPassOf48TrivialFlows)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
