#include "platform/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

struct Sink {
  std::mutex mutex;
  std::string target;
  FILE* file = nullptr;
  Sink() {
    const char* env = std::getenv("ZN_DEBUG_OUTPUT");
    if (env) Open(env);
  }
  void Open(const std::string& t) {
    if (file && file != stderr) std::fclose(file);
    file = nullptr;
    target = t;
    if (t.empty()) return;
    file = (t == "-") ? stderr : std::fopen(t.c_str(), "ab");
  }
};

Sink& TheSink() {
  static Sink sink;
  return sink;
}

}  // namespace

void OutputDebugStringA(const char* text) {
  if (!text) return;
  Sink& s = TheSink();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.file) return;
  std::fputs(text, s.file);
  std::fflush(s.file);
}

void SetDebugOutputTarget(const std::string& target) {
  Sink& s = TheSink();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.Open(target);
}

}  // namespace platform
