// The worker pool of a production run and the job interface it knows.
//
// One Create/Shutdown cycle per pass: Create starts the threads, PushJob queues jobs (first in,
// first out), Shutdown lets every queued job run, joins the threads and frees what Create made.
// Threads take the queued jobs before they honour the quit request, so Shutdown may be called
// right after the last push.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/sync.h"
#include "platform/threads.h"

// A unit of work for the pool. The pool owns a pushed job until a thread takes it; the job then
// deletes itself at the end of Run. A job no thread takes is destroyed through Release.
class CPoolJob {
 public:
  CPoolJob() = default;
  CPoolJob(const CPoolJob&) = delete;
  CPoolJob& operator=(const CPoolJob&) = delete;

  // The whole work, on a pool thread; threadParam is that thread's parameter. Ends by deleting
  // the job.
  virtual void Run(uint32_t threadParam) = 0;
  // Destroys a job that will never run.
  virtual void Release() = 0;

 protected:
  // Jobs are destroyed by themselves (Run, Release), never through this interface.
  ~CPoolJob() = default;
};

class CWorkerPool {
 public:
  // Pool threads get 3 MB stacks: jobs run long command sequences with large stack buffers.
  static constexpr size_t kThreadStackSize = 0x300000;
  static constexpr int32_t kMaxQueuedJobs = 0x7FFFFFFF;

  // Makes one thread with the given stack that runs body; null when it cannot be made. The
  // default is the platform's thread creation; tests pass their own to fail the k-th thread.
  using ThreadFactory =
      std::function<platform::ThreadHandle(size_t stackSize, std::function<uint32_t()> body)>;

  CWorkerPool();
  explicit CWorkerPool(ThreadFactory factory);
  // Shuts a pool down that its owner left running, so that no thread outlives the pool.
  virtual ~CWorkerPool();
  CWorkerPool(const CWorkerPool&) = delete;
  CWorkerPool& operator=(const CWorkerPool&) = delete;

  // Starts threadCount threads at the highest priority (a request the system may not grant).
  // threadParams holds threadCount values or is null (every thread gets 0). False when anything
  // cannot be made; then the threads already started are joined and nothing is left allocated.
  // Call only on a pool that is not created (new, or after Shutdown).
  bool Create(uint32_t threadCount, const uint32_t* threadParams);

  // Queues a job; the pool owns it from now on. True when a thread was signalled. False when
  // the pool is not created (the job is released at once) or the signal failed (the job stays
  // queued and Shutdown releases it).
  bool PushJob(CPoolJob* job);

  // Lets every queued job run, joins all threads, releases the jobs no thread took and frees
  // what Create made. Must not be called on a pool thread. Does nothing on a pool that is not
  // created.
  void Shutdown();

  // Threads of the current cycle (0 when not created).
  uint32_t ThreadCount() const { return m_nThreadCount; }
  bool IsCreated() const { return m_pJobQueue != nullptr; }

 private:
  struct ThreadStart {
    CWorkerPool* pool;
    uint32_t param;
  };

  CPoolJob* PopJob();
  static uint32_t ThreadProc(ThreadStart* start);

  ThreadFactory m_threadFactory;
  std::vector<platform::ThreadHandle> m_threads;
  uint32_t m_nThreadCount = 0;
  platform::EventHandle m_hQuitEvent;
  platform::SemaphoreHandle m_hJobSemaphore;
  platform::CriticalSection m_queueLock;
  std::unique_ptr<std::deque<CPoolJob*>> m_pJobQueue;
};
