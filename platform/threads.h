// Threads with a stack size and a priority request. A thread handle is a waitable object
// (platform/sync.h) that becomes signalled when the thread's function returns; waiting on it is
// the join. Dropping every handle of a running thread leaves the thread running to its end.
#pragma once
#include <pthread.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/sync.h"

namespace platform {

// Priorities as the callers name them. On this system a raise needs privileges; without them the
// request is kept (GetThreadPriority reports it) and the thread runs at the normal priority.
constexpr int kThreadPriorityIdle = -15;
constexpr int kThreadPriorityLowest = -2;
constexpr int kThreadPriorityBelowNormal = -1;
constexpr int kThreadPriorityNormal = 0;
constexpr int kThreadPriorityAboveNormal = 1;
constexpr int kThreadPriorityHighest = 2;
constexpr int kThreadPriorityTimeCritical = 15;
// What GetThreadPriority gives for a null handle.
constexpr int kThreadPriorityErrorReturn = 0x7FFFFFFF;

// The exit code of a thread that has not ended yet.
constexpr uint32_t kStillActive = 259;

class Thread : public WaitableObject {
 public:
  Thread();
  ~Thread() override;

  uint32_t Id() const { return m_id; }
  bool HasEnded() const;
  uint32_t ExitCode() const;  // kStillActive until the thread has ended
  bool SetPriority(int priority);
  int Priority() const;

 private:
  friend struct ThreadStart;

  bool IsSignalledLocked() const override { return m_ended; }
  void ConsumeLocked() override {}
  void ApplyPriorityLocked();

  const uint32_t m_id;
  pthread_t m_thread{};
  bool m_started = false;
  int m_kernelId = 0;  // known once the thread runs
  int m_priority = kThreadPriorityNormal;
  bool m_ended = false;
  uint32_t m_exitCode = kStillActive;
};
using ThreadHandle = std::shared_ptr<Thread>;

// Starts body on a new thread at once. stackSize 0 takes the system's default; other sizes are
// rounded up to what the system accepts. Null on failure (last error set). threadId may be null.
ThreadHandle CreateThreadObject(size_t stackSize, std::function<uint32_t()> body,
                                uint32_t* threadId = nullptr);

// Best effort, as described above: true for any of the priorities above, false (and
// kErrorInvalidParameter) for another value or kErrorInvalidHandle for a null handle.
bool SetThreadPriority(const ThreadHandle& thread, int priority);
int GetThreadPriority(const ThreadHandle& thread);
// kStillActive while the thread runs.
bool GetExitCodeThread(const ThreadHandle& thread, uint32_t* exitCode);
// Waits without a time-out until the thread has ended.
bool JoinThread(const ThreadHandle& thread);

// A small number naming the calling thread for the life of the process (never 0). Threads not
// made by CreateThreadObject get theirs on the first call.
uint32_t GetCurrentThreadId();

}  // namespace platform
