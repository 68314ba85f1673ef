#include "platform/program_file_time.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace platform {

bool GetProgramFileTime(SystemTime* out) {
  struct statx sx {};
  if (statx(AT_FDCWD, "/proc/self/exe", 0, STATX_BTIME | STATX_MTIME, &sx) != 0) return false;
  time_t seconds = 0;
  if ((sx.stx_mask & STATX_BTIME) != 0 && sx.stx_btime.tv_sec != 0) {
    seconds = static_cast<time_t>(sx.stx_btime.tv_sec);
  } else if ((sx.stx_mask & STATX_MTIME) != 0) {
    seconds = static_cast<time_t>(sx.stx_mtime.tv_sec);
  } else {
    return false;
  }
  struct tm local {};
  if (localtime_r(&seconds, &local) == nullptr) return false;
  out->wYear = static_cast<uint16_t>(local.tm_year + 1900);
  out->wMonth = static_cast<uint16_t>(local.tm_mon + 1);
  out->wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
  out->wDay = static_cast<uint16_t>(local.tm_mday);
  out->wHour = static_cast<uint16_t>(local.tm_hour);
  out->wMinute = static_cast<uint16_t>(local.tm_min);
  out->wSecond = static_cast<uint16_t>(local.tm_sec);
  out->wMilliseconds = 0;
  return true;
}

}  // namespace platform
