// The one clock of the program: wall-clock milliseconds with a speed factor.
//
// Every wait and time stamp of the system goes through here. Tests raise the speed (for example
// 1000) so that the program's pauses (1.7 s stagger, power-cycle waits, 30 s time-outs) cost no
// real time while keeping their order and ratios. The C library's clock() counts processor time
// on Linux and must never be used; ProgramClock() is the wall-clock reading the system expects.
#pragma once
#include <chrono>
#include <cstdint>

namespace platform {

// Milliseconds of (scaled) wall-clock time since the program started; the run's durations and
// time-outs are differences of two readings.
int64_t ProgramClock();
// Milliseconds since an arbitrary start, wrapping at 2^32 like GetTickCount.
uint32_t GetTickCount();
// Blocks the calling thread for ms milliseconds of clock time.
void Sleep(uint32_t ms);

struct SystemTime {
  uint16_t wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
// Local time: the real local time at program start plus the clock time elapsed since.
void GetLocalTime(SystemTime* out);
// The same instant in UTC (GetSystemTime).
void GetSystemTime(SystemTime* out);
// Seconds since 1970 of the same local clock (for time() and CTime::GetCurrentTime()).
int64_t UnixTime();
// Seconds since 1970 of a local date and time (mktime rules).
int64_t LocalTimeToUnix(const SystemTime& local);

// Tests: the wall clock (GetLocalTime, GetSystemTime, UnixTime) stands still at the given
// instant until released; ProgramClock and the waits are not affected.
void FixWallClock(int64_t unixSeconds);
void ReleaseWallClock();
// Fixes the local date and time for one scope.
class FixedDateGuard {
 public:
  explicit FixedDateGuard(const SystemTime& local);
  FixedDateGuard(uint16_t year, uint16_t month, uint16_t day, uint16_t hour = 12,
                 uint16_t minute = 0);
  ~FixedDateGuard();
  FixedDateGuard(const FixedDateGuard&) = delete;
  FixedDateGuard& operator=(const FixedDateGuard&) = delete;
};

// Speed factor: 1 is real time. Changing it keeps the clock continuous.
void SetClockSpeed(double speed);
double ClockSpeed();
// The real duration a wait of ms clock milliseconds takes at the current speed.
std::chrono::nanoseconds RealDuration(uint32_t ms);

// Raises the clock speed for one scope (one test) and restores it after.
class ClockSpeedGuard {
 public:
  explicit ClockSpeedGuard(double speed);
  ~ClockSpeedGuard();
  ClockSpeedGuard(const ClockSpeedGuard&) = delete;
  ClockSpeedGuard& operator=(const ClockSpeedGuard&) = delete;

 private:
  double m_previous;
};

}  // namespace platform
