// What the station flows share beyond the CTestJob members of jobs/test_job.h.
#pragma once
#include <cstdint>

#include "platform/sync.h"

// Present flash-ID records of the info page: one 8-byte record per CE, records 0-7 channel 0,
// 8-15 channel 1; a record is present when any of its first seven bytes is set.
struct ChannelCount {
  uint32_t channel0 = 0;
  uint32_t channel1 = 0;
  uint32_t Total() const { return channel0 + channel1; }
  // The layouts the controller cannot run: more than one CE on one channel alone, or channel 1
  // holding more CEs than channel 0 (a lone CE on channel 0 is a one-channel build).
  bool Unsupported() const { return (channel1 == 0 && channel0 > 1) || channel1 > channel0; }
};
ChannelCount CountChannelRecords(const uint8_t* page512);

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
