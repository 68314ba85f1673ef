#include "platform/kill_point.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

struct Armed {
  std::mutex mutex;
  bool read = false;
  std::string name;
  long remaining = 0;  // passes left before the kill
};

Armed& TheArmed() {
  static Armed armed;
  return armed;
}

void Arm(Armed& a, const std::string& setting) {
  a.read = true;
  a.name.clear();
  a.remaining = 0;
  if (setting.empty()) return;
  size_t hash = setting.rfind('#');
  long count = 1;
  std::string name = setting;
  if (hash != std::string::npos) {
    char* end = nullptr;
    count = std::strtol(setting.c_str() + hash + 1, &end, 10);
    if (end && *end == '\0' && count >= 1) {
      name = setting.substr(0, hash);
    } else {
      count = 1;  // a '#' of the name itself
    }
  }
  a.name = name;
  a.remaining = count;
}

}  // namespace

void KillPoint(const char* name) {
  Armed& a = TheArmed();
  std::lock_guard<std::mutex> lock(a.mutex);
  if (!a.read) {
    const char* env = std::getenv("ZN_KILL_POINT");
    Arm(a, env ? env : "");
  }
  if (a.remaining <= 0 || a.name != name) return;
  if (--a.remaining == 0) kill(getpid(), SIGKILL);
}

void SetKillPoint(const std::string& setting) {
  Armed& a = TheArmed();
  std::lock_guard<std::mutex> lock(a.mutex);
  Arm(a, setting);
}

}  // namespace platform
