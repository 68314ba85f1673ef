#include "jobs/worker_pool.h"

#include <new>
#include <utility>

#include "platform/win_error.h"

namespace {

platform::ThreadHandle CreatePlatformThread(size_t stackSize, std::function<uint32_t()> body) {
  return platform::CreateThreadObject(stackSize, std::move(body));
}

}  // namespace

CWorkerPool::CWorkerPool() : m_threadFactory(&CreatePlatformThread) {}

CWorkerPool::CWorkerPool(ThreadFactory factory)
    : m_threadFactory(factory ? std::move(factory) : ThreadFactory(&CreatePlatformThread)) {}

CWorkerPool::~CWorkerPool() { Shutdown(); }

bool CWorkerPool::Create(uint32_t threadCount, const uint32_t* threadParams) {
  if (IsCreated()) {
    platform::SetLastError(platform::kErrorInvalidParameter);
    return false;
  }
  std::unique_ptr<std::deque<CPoolJob*>> queue(new (std::nothrow) std::deque<CPoolJob*>());
  if (!queue) return false;
  platform::SemaphoreHandle semaphore = platform::CreateSemaphoreObject(0, kMaxQueuedJobs);
  if (!semaphore) return false;
  platform::EventHandle quit = platform::CreateEventObject(true, false);
  if (!quit) return false;

  m_pJobQueue = std::move(queue);
  m_hJobSemaphore = std::move(semaphore);
  m_hQuitEvent = std::move(quit);
  m_threads.clear();
  m_threads.reserve(threadCount);
  m_nThreadCount = 0;

  for (uint32_t i = 0; i < threadCount; ++i) {
    auto* start = new (std::nothrow) ThreadStart{this, threadParams ? threadParams[i] : 0};
    platform::ThreadHandle thread;
    if (start) thread = m_threadFactory(kThreadStackSize, [start] { return ThreadProc(start); });
    if (!thread) {
      delete start;
      Shutdown();  // joins the i threads made so far
      return false;
    }
    m_threads.push_back(thread);
    m_nThreadCount = i + 1;
    platform::SetThreadPriority(thread, platform::kThreadPriorityHighest);
  }
  return true;
}

bool CWorkerPool::PushJob(CPoolJob* job) {
  if (!IsCreated()) {
    if (job) job->Release();
    platform::SetLastError(platform::kErrorInvalidHandle);
    return false;
  }
  {
    platform::CriticalSectionGuard lock(m_queueLock);
    m_pJobQueue->push_back(job);
  }
  return platform::ReleaseSemaphore(m_hJobSemaphore, 1, nullptr);
}

CPoolJob* CWorkerPool::PopJob() {
  platform::CriticalSectionGuard lock(m_queueLock);
  if (m_pJobQueue->empty()) return nullptr;
  CPoolJob* job = m_pJobQueue->front();
  m_pJobQueue->pop_front();
  return job;
}

uint32_t CWorkerPool::ThreadProc(ThreadStart* start) {
  std::unique_ptr<ThreadStart> owned(start);
  CWorkerPool* pool = start->pool;
  // The semaphore comes first: with both signalled the lower index wins, so queued jobs are
  // taken before the quit request is honoured.
  const platform::WaitHandle objects[2] = {pool->m_hJobSemaphore, pool->m_hQuitEvent};
  for (;;) {
    uint32_t wait = platform::WaitForMultipleObjects(2, objects, false, platform::kInfinite);
    if (wait != platform::kWaitObject0) return 0;  // quit, or a failed wait
    CPoolJob* job = pool->PopJob();
    if (job) job->Run(start->param);
  }
}

void CWorkerPool::Shutdown() {
  if (!IsCreated()) return;
  if (!platform::SetEvent(m_hQuitEvent)) return;
  for (const platform::ThreadHandle& thread : m_threads) platform::JoinThread(thread);
  {
    platform::CriticalSectionGuard lock(m_queueLock);
    while (!m_pJobQueue->empty()) {
      CPoolJob* job = m_pJobQueue->front();
      m_pJobQueue->pop_front();
      if (job) job->Release();
    }
  }
  m_pJobQueue.reset();
  m_hJobSemaphore.reset();
  m_hQuitEvent.reset();
  m_threads.clear();
  m_nThreadCount = 0;
}
