#include "platform/threads.h"

#include "platform/posted_work.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>

#include "platform/win_error.h"

namespace platform {

namespace {

std::atomic<uint32_t> g_nextThreadId{1};
thread_local uint32_t t_threadId = 0;

uint32_t NextThreadId() {
  uint32_t id = g_nextThreadId.fetch_add(1);
  if (id == 0) id = g_nextThreadId.fetch_add(1);  // 0 means "no thread"
  return id;
}

// The nice value that stands for each priority callers may use.
struct PriorityNice {
  int priority;
  int nice;
};
constexpr PriorityNice kPriorityNice[] = {
    {kThreadPriorityIdle, 19},          {kThreadPriorityLowest, 10},
    {kThreadPriorityBelowNormal, 5},    {kThreadPriorityNormal, 0},
    {kThreadPriorityAboveNormal, -5},   {kThreadPriorityHighest, -10},
    {kThreadPriorityTimeCritical, -20},
};

bool NiceForPriority(int priority, int* nice) {
  for (const PriorityNice& entry : kPriorityNice) {
    if (entry.priority == priority) {
      *nice = entry.nice;
      return true;
    }
  }
  return false;
}

size_t RoundedStackSize(size_t requested) {
  long page = sysconf(_SC_PAGESIZE);
  size_t pageSize = page > 0 ? static_cast<size_t>(page) : 4096;
  size_t minimum = static_cast<size_t>(PTHREAD_STACK_MIN);
  size_t size = requested < minimum ? minimum : requested;
  if (size > SIZE_MAX - pageSize) return 0;
  return (size + pageSize - 1) / pageSize * pageSize;
}

}  // namespace

// What a new thread starts with; it owns a handle to its own object until it has ended.
struct ThreadStart {
  ThreadHandle self;
  std::function<uint32_t()> body;

  static void* Run(void* arg) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
    Thread* thread = start->self.get();
    t_threadId = thread->m_id;
    thread->UpdateState([thread] {
      thread->m_kernelId = static_cast<int>(gettid());
      thread->ApplyPriorityLocked();
    });
    uint32_t code = start->body();
    // What the body captured is gone before a joiner wakes.
    start->body = nullptr;
    // Its queue goes before a joiner wakes, so nothing can be posted to an ended thread.
    ReleasePostedWorkQueue();
    thread->UpdateState([thread, code] {
      thread->m_exitCode = code;
      thread->m_ended = true;
    });
    return nullptr;
  }

  // Starts the thread of an object just made; the error number of the system on failure.
  static int Launch(const ThreadHandle& thread, const pthread_attr_t* attr,
                    std::function<uint32_t()> body) {
    auto* start = new ThreadStart{thread, std::move(body)};
    int err = pthread_create(&thread->m_thread, attr, &ThreadStart::Run, start);
    if (err != 0) {
      delete start;
      return err;
    }
    thread->m_started = true;
    return 0;
  }
};

Thread::Thread() : m_id(NextThreadId()) {}

Thread::~Thread() {
  if (!m_started) return;
  // The last handle may be the thread's own; it cannot wait for itself.
  if (pthread_equal(m_thread, pthread_self())) {
    pthread_detach(m_thread);
  } else {
    pthread_join(m_thread, nullptr);
  }
}

bool Thread::HasEnded() const {
  return ReadState([this] { return m_ended; });
}

uint32_t Thread::ExitCode() const {
  return ReadState([this] { return m_exitCode; });
}

bool Thread::SetPriority(int priority) {
  int nice = 0;
  if (!NiceForPriority(priority, &nice)) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  UpdateState([this, priority] {
    m_priority = priority;
    ApplyPriorityLocked();
  });
  return true;
}

int Thread::Priority() const {
  return ReadState([this] { return m_priority; });
}

void Thread::ApplyPriorityLocked() {
  int nice = 0;
  if (m_kernelId == 0 || m_ended || !NiceForPriority(m_priority, &nice)) return;
  // Raising needs privileges; without them the thread keeps its priority, which is acceptable.
  setpriority(PRIO_PROCESS, static_cast<id_t>(m_kernelId), nice);
}

ThreadHandle CreateThreadObject(size_t stackSize, std::function<uint32_t()> body,
                                uint32_t* threadId) {
  if (!body) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) {
    SetLastError(kErrorNotEnoughMemory);
    return nullptr;
  }
  if (stackSize != 0) {
    size_t size = RoundedStackSize(stackSize);
    if (size == 0 || pthread_attr_setstacksize(&attr, size) != 0) {
      pthread_attr_destroy(&attr);
      SetLastError(kErrorInvalidParameter);
      return nullptr;
    }
  }
  auto thread = std::make_shared<Thread>();
  int err = ThreadStart::Launch(thread, &attr, std::move(body));
  pthread_attr_destroy(&attr);
  if (err != 0) {
    SetLastError(err == EAGAIN ? kErrorNotEnoughMemory : ErrorFromErrno(err));
    return nullptr;
  }
  if (threadId != nullptr) *threadId = thread->Id();
  return thread;
}

bool SetThreadPriority(const ThreadHandle& thread, int priority) {
  if (!thread) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  return thread->SetPriority(priority);
}

int GetThreadPriority(const ThreadHandle& thread) {
  if (!thread) {
    SetLastError(kErrorInvalidHandle);
    return kThreadPriorityErrorReturn;
  }
  return thread->Priority();
}

bool GetExitCodeThread(const ThreadHandle& thread, uint32_t* exitCode) {
  if (!thread || exitCode == nullptr) {
    SetLastError(thread ? kErrorInvalidParameter : kErrorInvalidHandle);
    return false;
  }
  *exitCode = thread->ExitCode();
  return true;
}

bool JoinThread(const ThreadHandle& thread) {
  if (!thread) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (thread->Id() == GetCurrentThreadId()) {
    SetLastError(kErrorInvalidParameter);  // would wait for ever
    return false;
  }
  return WaitForSingleObject(thread, kInfinite) == kWaitObject0;
}

uint32_t GetCurrentThreadId() {
  if (t_threadId == 0) t_threadId = NextThreadId();
  return t_threadId;
}

}  // namespace platform
