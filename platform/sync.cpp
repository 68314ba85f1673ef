#include "platform/sync.h"

#include <algorithm>
#include <condition_variable>

#include "platform/clock.h"
#include "platform/win_error.h"

namespace platform {

namespace detail {
// One waiting thread; registered on every object of its wait while it sleeps.
struct Waiter {
  std::condition_variable wake;
};
}  // namespace detail

// The wait's view of an object's private state (all calls with the shared lock held).
struct WaitAccess {
  static bool IsSignalled(const WaitableObject* object) { return object->IsSignalledLocked(); }
  static void Consume(const WaitableObject* object) {
    // A wait consumes what it was given; the object itself is not const to its owner.
    const_cast<WaitableObject*>(object)->ConsumeLocked();
  }
  static void Register(const WaitableObject* object, detail::Waiter* waiter) {
    auto& waiters = const_cast<WaitableObject*>(object)->m_waiters;
    if (std::find(waiters.begin(), waiters.end(), waiter) == waiters.end()) {
      waiters.push_back(waiter);
    }
  }
  static void Unregister(const WaitableObject* object, detail::Waiter* waiter) {
    auto& waiters = const_cast<WaitableObject*>(object)->m_waiters;
    waiters.erase(std::remove(waiters.begin(), waiters.end(), waiter), waiters.end());
  }
  static std::mutex& Lock() { return WaitableObject::SharedLock(); }
};

std::mutex& WaitableObject::SharedLock() {
  // Never destroyed: threads may still signal objects while the process ends.
  static std::mutex* lock = new std::mutex;
  return *lock;
}

void WaitableObject::WakeWaitersLocked() {
  for (detail::Waiter* waiter : m_waiters) waiter->wake.notify_one();
}

void Event::Set() {
  UpdateState([this] { m_signalled = true; });
}

void Event::Reset() {
  UpdateState([this] { m_signalled = false; });
}

void Event::ConsumeLocked() {
  if (!m_manualReset) m_signalled = false;
}

bool Semaphore::Release(int32_t count, int32_t* previousCount) {
  bool ok = false;
  UpdateState([&] {
    if (previousCount != nullptr) *previousCount = m_count;
    if (count > m_maximum - m_count) return;
    m_count += count;
    ok = true;
  });
  if (!ok) SetLastError(kErrorTooManyPosts);
  return ok;
}

EventHandle CreateEventObject(bool manualReset, bool initialState) {
  return std::make_shared<Event>(manualReset, initialState);
}

SemaphoreHandle CreateSemaphoreObject(int32_t initialCount, int32_t maximumCount) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  return std::make_shared<Semaphore>(initialCount, maximumCount);
}

bool SetEvent(const EventHandle& event) {
  if (!event) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  event->Set();
  return true;
}

bool ResetEvent(const EventHandle& event) {
  if (!event) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  event->Reset();
  return true;
}

bool ReleaseSemaphore(const SemaphoreHandle& semaphore, int32_t count, int32_t* previousCount) {
  if (!semaphore) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (count < 1) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  return semaphore->Release(count, previousCount);
}

WaitDeadline DeadlineAfter(uint32_t timeoutMs) {
  if (timeoutMs == kInfinite) return std::nullopt;
  return std::chrono::steady_clock::now() + RealDuration(timeoutMs);
}

uint32_t WaitForObjects(const WaitableObject* const* objects, uint32_t count, bool waitAll,
                        const WaitDeadline& deadline) {
  if (objects == nullptr || count == 0) {
    SetLastError(kErrorInvalidParameter);
    return kWaitFailed;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (objects[i] == nullptr) {
      SetLastError(kErrorInvalidHandle);
      return kWaitFailed;
    }
    // Consuming one object twice in one atomic step has no sound meaning.
    if (waitAll && std::find(objects, objects + i, objects[i]) != objects + i) {
      SetLastError(kErrorInvalidParameter);
      return kWaitFailed;
    }
  }

  detail::Waiter waiter;
  bool registered = false;
  uint32_t result = kWaitFailed;
  std::unique_lock<std::mutex> lock(WaitAccess::Lock());
  for (;;) {
    if (waitAll) {
      bool all = true;
      for (uint32_t i = 0; i < count && all; ++i) all = WaitAccess::IsSignalled(objects[i]);
      if (all) {
        for (uint32_t i = 0; i < count; ++i) WaitAccess::Consume(objects[i]);
        result = kWaitObject0;
        break;
      }
    } else {
      bool found = false;
      for (uint32_t i = 0; i < count; ++i) {
        if (WaitAccess::IsSignalled(objects[i])) {
          WaitAccess::Consume(objects[i]);
          result = kWaitObject0 + i;
          found = true;
          break;
        }
      }
      if (found) break;
    }
    if (deadline && std::chrono::steady_clock::now() >= *deadline) {
      result = kWaitTimeout;
      break;
    }
    if (!registered) {
      for (uint32_t i = 0; i < count; ++i) WaitAccess::Register(objects[i], &waiter);
      registered = true;
    }
    if (deadline) {
      waiter.wake.wait_until(lock, *deadline);
    } else {
      waiter.wake.wait(lock);
    }
  }
  if (registered) {
    for (uint32_t i = 0; i < count; ++i) WaitAccess::Unregister(objects[i], &waiter);
  }
  return result;
}

uint32_t WaitForSingleObject(const WaitHandle& object, uint32_t timeoutMs) {
  return WaitForMultipleObjects(1, &object, false, timeoutMs);
}

uint32_t WaitForMultipleObjects(uint32_t count, const WaitHandle* objects, bool waitAll,
                                uint32_t timeoutMs) {
  if (objects == nullptr || count == 0 || count > kMaximumWaitObjects) {
    SetLastError(kErrorInvalidParameter);
    return kWaitFailed;
  }
  const WaitableObject* raw[kMaximumWaitObjects];
  for (uint32_t i = 0; i < count; ++i) raw[i] = objects[i].get();
  return WaitForObjects(raw, count, waitAll, DeadlineAfter(timeoutMs));
}

uint32_t WaitForMultipleObjects(const std::vector<WaitHandle>& objects, bool waitAll,
                                uint32_t timeoutMs) {
  if (objects.size() > kMaximumWaitObjects) {
    SetLastError(kErrorInvalidParameter);
    return kWaitFailed;
  }
  return WaitForMultipleObjects(static_cast<uint32_t>(objects.size()), objects.data(), waitAll,
                                timeoutMs);
}

void CriticalSection::Enter() {
  std::thread::id self = std::this_thread::get_id();
  if (m_owner.load(std::memory_order_acquire) == self) {
    ++m_recursion;
    return;
  }
  m_mutex.lock();
  m_owner.store(self, std::memory_order_release);
  m_recursion = 1;
}

bool CriticalSection::TryEnter() {
  std::thread::id self = std::this_thread::get_id();
  if (m_owner.load(std::memory_order_acquire) == self) {
    ++m_recursion;
    return true;
  }
  if (!m_mutex.try_lock()) return false;
  m_owner.store(self, std::memory_order_release);
  m_recursion = 1;
  return true;
}

bool CriticalSection::Leave() {
  if (m_owner.load(std::memory_order_acquire) != std::this_thread::get_id()) return false;
  if (--m_recursion == 0) {
    m_owner.store(std::thread::id(), std::memory_order_release);
    m_mutex.unlock();
  }
  return true;
}

bool CriticalSection::IsOwnedByCurrentThread() const {
  return m_owner.load(std::memory_order_acquire) == std::this_thread::get_id();
}

}  // namespace platform
