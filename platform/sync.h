// Waitable objects (events, semaphores, threads) and the waits on them, with the numbers and
// rules the callers were written against:
//
// - A wait returns kWaitObject0 + i, kWaitTimeout or kWaitFailed (the thread's last error then
//   says why). Time-outs are clock milliseconds (platform/clock.h), so a sped-up test clock
//   shortens them; kInfinite waits without a time-out.
// - A wait on several objects for any of them returns the lowest signalled index and consumes
//   only that object; the caller orders the array to say which object wins when several are
//   signalled at once. A wait for all of them returns only when every object is signalled at the
//   same moment and then consumes all of them at once.
// - Consuming means: an auto-reset event resets, a semaphore's count drops by one; manual-reset
//   events and ended threads stay signalled.
//
// Objects are shared-ownership handles: every holder keeps the object alive, and dropping the
// last handle is the close. Any thread may signal or wait on any object.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform {

constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 258;
constexpr uint32_t kWaitFailed = 0xFFFFFFFF;
constexpr uint32_t kInfinite = 0xFFFFFFFF;
// The most objects one wait takes.
constexpr uint32_t kMaximumWaitObjects = 64;

namespace detail {
struct Waiter;
}

// Base of everything a thread can wait on. The state is read and changed only under the one
// lock that all waits share, so a wait on several objects sees them at one instant.
class WaitableObject {
 public:
  virtual ~WaitableObject() = default;
  WaitableObject(const WaitableObject&) = delete;
  WaitableObject& operator=(const WaitableObject&) = delete;

 protected:
  WaitableObject() = default;

  // Changes the state under the shared lock and wakes the threads waiting on this object.
  template <typename Change>
  void UpdateState(Change change) {
    std::lock_guard<std::mutex> lock(SharedLock());
    change();
    WakeWaitersLocked();
  }
  // Reads the state under the shared lock.
  template <typename Read>
  auto ReadState(Read read) const {
    std::lock_guard<std::mutex> lock(SharedLock());
    return read();
  }

 private:
  friend struct WaitAccess;

  // Both are called with the shared lock held.
  virtual bool IsSignalledLocked() const = 0;
  virtual void ConsumeLocked() = 0;

  static std::mutex& SharedLock();
  void WakeWaitersLocked();

  std::vector<detail::Waiter*> m_waiters;
};

using WaitHandle = std::shared_ptr<WaitableObject>;

// An event, manual-reset (stays signalled until reset) or auto-reset (a satisfied wait resets
// it, so one waiter passes per SetEvent).
class Event : public WaitableObject {
 public:
  Event(bool manualReset, bool initialState)
      : m_manualReset(manualReset), m_signalled(initialState) {}
  void Set();
  void Reset();

 private:
  bool IsSignalledLocked() const override { return m_signalled; }
  void ConsumeLocked() override;

  const bool m_manualReset;
  bool m_signalled;
};
using EventHandle = std::shared_ptr<Event>;

// A counting semaphore: signalled while its count is above zero. Made by CreateSemaphoreObject,
// which checks the counts.
class Semaphore : public WaitableObject {
 public:
  Semaphore(int32_t initialCount, int32_t maximumCount)
      : m_count(initialCount), m_maximum(maximumCount) {}
  // Adds count; fails (kErrorTooManyPosts) and changes nothing when the maximum would be passed.
  bool Release(int32_t count, int32_t* previousCount);

 private:
  bool IsSignalledLocked() const override { return m_count > 0; }
  void ConsumeLocked() override { --m_count; }

  int32_t m_count;
  const int32_t m_maximum;
};
using SemaphoreHandle = std::shared_ptr<Semaphore>;

// Never null.
EventHandle CreateEventObject(bool manualReset, bool initialState);
// Null (kErrorInvalidParameter) unless 0 <= initial <= maximum and maximum > 0.
SemaphoreHandle CreateSemaphoreObject(int32_t initialCount, int32_t maximumCount);

// False (kErrorInvalidHandle) for a null handle.
bool SetEvent(const EventHandle& event);
bool ResetEvent(const EventHandle& event);
// previousCount may be null. False with kErrorInvalidParameter for count < 1, kErrorTooManyPosts
// when the count would pass the maximum, kErrorInvalidHandle for a null handle.
bool ReleaseSemaphore(const SemaphoreHandle& semaphore, int32_t count, int32_t* previousCount);

uint32_t WaitForSingleObject(const WaitHandle& object, uint32_t timeoutMs);
// count 1 .. kMaximumWaitObjects; a null entry, or the same object twice in a wait for all, fails
// the wait (kWaitFailed).
uint32_t WaitForMultipleObjects(uint32_t count, const WaitHandle* objects, bool waitAll,
                                uint32_t timeoutMs);
uint32_t WaitForMultipleObjects(const std::vector<WaitHandle>& objects, bool waitAll,
                                uint32_t timeoutMs);

// The wait all the above share, on raw objects that the caller keeps alive, until a real-time
// deadline (none: no time-out). Any count from 1; the count limits are the callers' to check.
using WaitDeadline = std::optional<std::chrono::steady_clock::time_point>;
uint32_t WaitForObjects(const WaitableObject* const* objects, uint32_t count, bool waitAll,
                        const WaitDeadline& deadline);
// The deadline a wait of timeoutMs clock milliseconds has when it starts now.
WaitDeadline DeadlineAfter(uint32_t timeoutMs);

// A recursive lock: the owning thread may enter again and must leave as often as it entered.
// Leave from a thread that does not own it is refused (false) instead of breaking the lock.
class CriticalSection {
 public:
  CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter();
  bool TryEnter();
  bool Leave();
  bool IsOwnedByCurrentThread() const;

 private:
  std::mutex m_mutex;
  std::atomic<std::thread::id> m_owner{};
  uint32_t m_recursion = 0;  // touched only by the owner
};

// Holds a critical section for one scope.
class CriticalSectionGuard {
 public:
  explicit CriticalSectionGuard(CriticalSection& section) : m_section(section) {
    m_section.Enter();
  }
  ~CriticalSectionGuard() { m_section.Leave(); }
  CriticalSectionGuard(const CriticalSectionGuard&) = delete;
  CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

 private:
  CriticalSection& m_section;
};

}  // namespace platform
