#include "platform/profile_watch.h"

#include <errno.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace platform {
namespace profilewatch {

namespace {

constexpr uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE |
                                   IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                   IN_ONLYDIR;
constexpr uint32_t kFileEvents =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;

std::string FoldName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// One kernel watch. Counters only ever grow, so an object handed out again after its watch ended
// never makes an old mark hold.
struct Watched {
  int wd = -1;
  std::atomic<uint64_t> self{0};
  std::unordered_map<std::string, std::unique_ptr<std::atomic<uint64_t>>> names;

  std::atomic<uint64_t>* Name(const std::string& folded) {
    auto& slot = names[folded];
    if (!slot) slot = std::make_unique<std::atomic<uint64_t>>(0);
    return slot.get();
  }
};

struct State {
  int fd = -1;
  std::mutex mutex;  // the maps, and one reader of the descriptor at a time
  std::unordered_map<int, Watched*> byWd;
  std::vector<Watched*> spare;
  std::atomic<uint64_t> lost{0};
  // Drains run one at a time, numbered from 1; `drained` is the last one finished.
  std::atomic<uint64_t> started{0};
  std::atomic<uint64_t> drained{0};

  Watched* Add(const std::string& path, uint32_t events) {
    int wd = inotify_add_watch(fd, path.c_str(), events);
    if (wd < 0) return nullptr;
    auto it = byWd.find(wd);
    if (it != byWd.end()) return it->second;
    Watched* w;
    if (spare.empty()) {
      w = new Watched;
    } else {
      w = spare.back();
      spare.pop_back();
    }
    w->wd = wd;
    byWd[wd] = w;
    return w;
  }

  void Drain() {
    alignas(inotify_event) char buf[16384];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        if (ev->mask & IN_Q_OVERFLOW) {
          lost.fetch_add(1, std::memory_order_release);
          continue;
        }
        auto it = byWd.find(ev->wd);
        if (it == byWd.end()) continue;
        Watched* w = it->second;
        if (ev->len > 0 && ev->name[0] != '\0') {
          auto name = w->names.find(FoldName(ev->name));
          if (name != w->names.end()) name->second->fetch_add(1, std::memory_order_release);
        } else {
          w->self.fetch_add(1, std::memory_order_release);
        }
        if (ev->mask & IN_IGNORED) {
          w->self.fetch_add(1, std::memory_order_release);
          w->wd = -1;
          byWd.erase(it);
          spare.push_back(w);
        }
      }
    }
  }
};

// Lives as long as the process: cached copies on any thread hold marks into it.
State& Notices() {
  static State* state = [] {
    auto* s = new State;
    s->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return s;
  }();
  return *state;
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool Watch(const std::string& hostPath, std::vector<Mark>* marks) {
  State& s = Notices();
  if (s.fd < 0 || hostPath.empty() || hostPath[0] != '/') return false;
  std::string path = hostPath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::lock_guard<std::mutex> lock(s.mutex);
  marks->push_back({&s.lost, s.lost.load(std::memory_order_acquire)});
  struct stat st;
  if (path != "/" && stat(path.c_str(), &st) == 0) {
    Watched* file = s.Add(path, kFileEvents);
    if (!file) return false;
    marks->push_back({&file->self, file->self.load(std::memory_order_acquire)});
  }
  // The folder that decides whether the name exists and how it is spelt.
  std::string name = NameOf(path);
  std::string folder = ParentOf(path);
  while (folder != "/" && !IsFolder(folder)) {
    name = NameOf(folder);
    folder = ParentOf(folder);
  }
  if (path == "/") return true;
  Watched* dir = s.Add(folder, kFolderEvents);
  if (!dir) return false;
  std::atomic<uint64_t>* counter = dir->Name(FoldName(name));
  marks->push_back({&dir->self, dir->self.load(std::memory_order_acquire)});
  marks->push_back({counter, counter->load(std::memory_order_acquire)});
  return true;
}

bool Refresh() {
  State& s = Notices();
  if (s.fd < 0) return false;
  // Any drain that starts after this call began takes in every notice queued before it, so a
  // caller that waited on the lock while others drained may need no read of its own.
  // A drain under way now may have read the queue before the latest notice: it does not count.
  // Waiters spin rather than sleep: a drain takes about one system call.
  uint64_t arrival = s.started.load(std::memory_order_acquire);
  for (int spins = 0;; ++spins) {
    if (s.drained.load(std::memory_order_acquire) > arrival) return true;
    if (s.mutex.try_lock()) break;
    if (spins > 100) std::this_thread::yield();
  }
  std::lock_guard<std::mutex> lock(s.mutex, std::adopt_lock);
  if (s.drained.load(std::memory_order_acquire) > arrival) return true;
  uint64_t number = s.started.load(std::memory_order_relaxed) + 1;
  s.started.store(number, std::memory_order_release);
  s.Drain();
  s.drained.store(number, std::memory_order_release);
  return true;
}

}  // namespace profilewatch
}  // namespace platform
