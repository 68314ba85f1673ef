// What the station flows share beyond the CTestJob members of jobs/test_job.h.
#pragma once
#include "platform/sync.h"

// Holds the run's shared lock from construction to Leave or the end of the scope; a job built
// without a lock holds nothing. Leaving twice is harmless.
class FlowLockHolder {
 public:
  explicit FlowLockHolder(platform::CriticalSection* lock) : m_lock(lock) {
    if (m_lock) m_lock->Enter();
  }
  ~FlowLockHolder() { Leave(); }
  void Leave() {
    if (m_lock) m_lock->Leave();
    m_lock = nullptr;
  }
  FlowLockHolder(const FlowLockHolder&) = delete;
  FlowLockHolder& operator=(const FlowLockHolder&) = delete;

 private:
  platform::CriticalSection* m_lock;
};
