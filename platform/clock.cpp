#include "platform/clock.h"

#include <ctime>
#include <mutex>
#include <thread>

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

struct ClockState {
  std::mutex mutex;
  SteadyClock::time_point realBase = SteadyClock::now();
  double virtualBaseMs = 0.0;  // clock time at realBase
  double speed = 1.0;
  int64_t wallStartMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  bool fixed = false;  // a test fixed the date: wall time stands still at fixedMs
  int64_t fixedMs = 0;
};

ClockState& State() {
  static ClockState state;
  return state;
}

double NowMsLocked(ClockState& s) {
  std::chrono::duration<double, std::milli> real = SteadyClock::now() - s.realBase;
  return s.virtualBaseMs + real.count() * s.speed;
}

double NowMs() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return NowMsLocked(s);
}

}  // namespace

int64_t ProgramClock() { return static_cast<int64_t>(NowMs()); }

uint32_t GetTickCount() { return static_cast<uint32_t>(static_cast<uint64_t>(NowMs())); }

void Sleep(uint32_t ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(RealDuration(ms));
}

namespace {

int64_t WallMs() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.fixed) return s.fixedMs;
  return s.wallStartMs + static_cast<int64_t>(NowMsLocked(s));
}

void FillSystemTime(int64_t ms, bool utc, SystemTime* out) {
  time_t secs = static_cast<time_t>(ms / 1000);
  struct tm tmv {};
  if (utc) {
    gmtime_r(&secs, &tmv);
  } else {
    localtime_r(&secs, &tmv);
  }
  out->wYear = static_cast<uint16_t>(tmv.tm_year + 1900);
  out->wMonth = static_cast<uint16_t>(tmv.tm_mon + 1);
  out->wDayOfWeek = static_cast<uint16_t>(tmv.tm_wday);
  out->wDay = static_cast<uint16_t>(tmv.tm_mday);
  out->wHour = static_cast<uint16_t>(tmv.tm_hour);
  out->wMinute = static_cast<uint16_t>(tmv.tm_min);
  out->wSecond = static_cast<uint16_t>(tmv.tm_sec);
  out->wMilliseconds = static_cast<uint16_t>(ms % 1000);
}

}  // namespace

int64_t UnixTime() { return WallMs() / 1000; }

void GetLocalTime(SystemTime* out) { FillSystemTime(WallMs(), false, out); }

void GetSystemTime(SystemTime* out) { FillSystemTime(WallMs(), true, out); }

int64_t LocalTimeToUnix(const SystemTime& local) {
  struct tm tmv {};
  tmv.tm_year = local.wYear - 1900;
  tmv.tm_mon = local.wMonth - 1;
  tmv.tm_mday = local.wDay;
  tmv.tm_hour = local.wHour;
  tmv.tm_min = local.wMinute;
  tmv.tm_sec = local.wSecond;
  tmv.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&tmv));
}

void FixWallClock(int64_t unixSeconds) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.fixed = true;
  s.fixedMs = unixSeconds * 1000;
}

void ReleaseWallClock() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.fixed = false;
}

FixedDateGuard::FixedDateGuard(const SystemTime& local) { FixWallClock(LocalTimeToUnix(local)); }

FixedDateGuard::FixedDateGuard(uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                               uint16_t minute) {
  SystemTime t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  t.wHour = hour;
  t.wMinute = minute;
  FixWallClock(LocalTimeToUnix(t));
}

FixedDateGuard::~FixedDateGuard() { ReleaseWallClock(); }

void SetClockSpeed(double speed) {
  if (!(speed > 0.0)) return;
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.virtualBaseMs = NowMsLocked(s);
  s.realBase = SteadyClock::now();
  s.speed = speed;
}

double ClockSpeed() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.speed;
}

std::chrono::nanoseconds RealDuration(uint32_t ms) {
  double speed = ClockSpeed();
  return std::chrono::nanoseconds(static_cast<int64_t>(static_cast<double>(ms) * 1e6 / speed));
}

ClockSpeedGuard::ClockSpeedGuard(double speed) : m_previous(ClockSpeed()) { SetClockSpeed(speed); }
ClockSpeedGuard::~ClockSpeedGuard() { SetClockSpeed(m_previous); }

}  // namespace platform
