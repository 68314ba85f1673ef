#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/profile_text.h"
#include "platform/profile_watch.h"
#include "platform/win_error.h"

namespace platform {

namespace {

// A file modified less than this before it was read may change again within the same
// time-stamp tick (file systems stamp with a coarse clock); such a copy is checked against the
// file's bytes on the next read instead of being trusted on its stamp alone.
constexpr int64_t kRacyWindowNs = 1000000000;
// Settings files are small; a larger file is not one, and is not read into memory.
constexpr uint64_t kMaxProfileBytes = kMaxReadBytes;
// ERROR_TOO_MANY_LINKS, ERROR_FILE_CORRUPT
constexpr uint32_t kErrorTooManyLinks = 1142;
constexpr uint32_t kErrorFileCorrupt = 1392;

std::atomic<bool> g_flush{true};

struct Snapshot {
  FileStamp stamp;
  bool racy = false;
  std::string text;
  std::shared_ptr<const ProfileData> data;
};

// The cached copy of one file, by its exact host path.
struct FileEntry {
  std::mutex snapshotMutex;
  std::shared_ptr<const Snapshot> snapshot;
  std::atomic<uint64_t> version{0};  // grows with every Store
};

// Objects by name, created on first use; they live as long as the program.
template <typename T, typename Hash = std::hash<std::string>,
          typename Equal = std::equal_to<std::string>>
class Registry {
 public:
  std::shared_ptr<T> Get(const std::string& name) {
    {
      std::shared_lock<std::shared_mutex> lock(m_mutex);
      auto it = m_items.find(name);
      if (it != m_items.end()) return it->second;
    }
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    auto& slot = m_items[name];
    if (!slot) slot = std::make_shared<T>();
    return slot;
  }

 private:
  std::shared_mutex m_mutex;
  std::unordered_map<std::string, std::shared_ptr<T>, Hash, Equal> m_items;
};

std::shared_ptr<FileEntry> EntryFor(const std::string& hostPath) {
  static Registry<FileEntry> files;
  return files.Get(hostPath);
}

// Files found holding no profile text, by host path, with the version found: a write would
// turn the damage into a file of defaults that the next check takes for a good one.
struct DamagedFiles {
  std::mutex mutex;
  std::unordered_map<std::string, FileStamp> found;
};
DamagedFiles& TheDamagedFiles() {
  static DamagedFiles damaged;
  return damaged;
}

void NoteDamaged(const std::string& hostPath, const FileStamp& stamp) {
  DamagedFiles& d = TheDamagedFiles();
  std::lock_guard<std::mutex> lock(d.mutex);
  d.found[hostPath] = stamp;
}

// Whether the file is still the damaged version found; a changed file is judged anew.
bool StillDamaged(const std::string& hostPath, const FileStamp& stamp) {
  DamagedFiles& d = TheDamagedFiles();
  std::lock_guard<std::mutex> lock(d.mutex);
  auto it = d.found.find(hostPath);
  if (it == d.found.end()) return false;
  if (it->second == stamp) return true;
  d.found.erase(it);
  return false;
}

// The writers' lock of a file: the threads' mutex and, while some holder wants other programs
// kept out too, the lock file holding the record lock (changed only by the mutex's holder).
struct WriterLock {
  std::recursive_mutex mutex;
  int processDepth = 0;
  int fd = -1;
  std::atomic<bool> acrossPrograms{false};  // every write takes the record lock
};

// The file a write of a name replaces, with every link on its way resolved (a file not yet
// there: its folder), so that every path to one file meets one lock.
std::string LockedFileOf(const std::string& hostPath) {
  std::string file = ReplacedFileOf(hostPath);
  char resolved[PATH_MAX];
  if (realpath(file.c_str(), resolved)) return resolved;
  size_t slash = file.rfind('/');
  if (slash == std::string::npos || slash == 0) return file;
  if (!realpath(file.substr(0, slash).c_str(), resolved)) return file;
  return resolved + file.substr(slash);
}

// By the file a name reaches. Names are compared without regard to case, so that writers that
// spell a file not yet created differently still exclude each other.
std::shared_ptr<WriterLock> WriterLockFor(const std::string& lockedFile) {
  static Registry<WriterLock, NoCaseHash, NoCaseEqual> locks;
  return locks.Get(lockedFile);
}

std::atomic<int64_t> g_lockWaitMs{20000};

// ".<name>.lock" beside the file.
std::string LockFileOf(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return "." + hostPath + ".lock";
  return hostPath.substr(0, slash + 1) + "." + hostPath.substr(slash + 1) + ".lock";
}

// Takes the record lock of the file's lock file, trying until `deadline` (at least once). True
// with lock->fd -1 when no lock file can be opened there (nothing can be saved in that folder
// either).
bool TakeProcessLock(const std::string& lockedFile, WriterLock* lock,
                     std::chrono::steady_clock::time_point deadline) {
  int fd = open(LockFileOf(lockedFile).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    lock->fd = -1;
    return true;
  }
  // Every program of every user sharing the file must be able to take it.
  fchmod(fd, 0666);
  // The wait is real time, whatever speed the program clock runs at: the other holder is another
  // program.
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLK, &range) == 0) {
      lock->fd = fd;
      return true;
    }
    if ((errno != EACCES && errno != EAGAIN && errno != EINTR) ||
        std::chrono::steady_clock::now() + pause > deadline) {
      close(fd);
      return false;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(16));
  }
}

int64_t RealNowNs() {
  // File time stamps come from the real-time clock, so freshness is judged against it (not
  // against the program clock, which tests speed up).
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::shared_ptr<const Snapshot> MakeSnapshot(const FileStamp& stamp, std::string text,
                                             const std::shared_ptr<const Snapshot>& previous,
                                             int64_t readNs) {
  auto s = std::make_shared<Snapshot>();
  s->stamp = stamp;
  s->racy = readNs - stamp.mtimeNs < kRacyWindowNs;
  if (previous && previous->text == text) {
    s->data = previous->data;
  } else {
    s->data = std::make_shared<const ProfileData>(ParseProfile(text));
  }
  s->text = std::move(text);
  return s;
}

// Returns the version the stored copy has.
uint64_t Store(FileEntry& entry, std::shared_ptr<const Snapshot> s) {
  std::lock_guard<std::mutex> lock(entry.snapshotMutex);
  entry.snapshot = std::move(s);
  return entry.version.fetch_add(1, std::memory_order_acq_rel) + 1;
}

std::shared_ptr<const Snapshot> Current(FileEntry& entry) {
  std::lock_guard<std::mutex> lock(entry.snapshotMutex);
  return entry.snapshot;
}

// Each thread remembers, per file name as the caller wrote it, the host path it maps to and the
// copy it read last (or that the file was missing), so that a read of an unchanged file touches
// no shared state and the file system only through one look at the change notices (48 job
// threads read the same few files thousands of times a run). Without notices, the file is
// checked with a stat() on every read.
struct ThreadHit {
  uint64_t generation = 0;
  std::string host;
  std::shared_ptr<FileEntry> entry;          // null when the file could not be read
  uint64_t version = 0;                      // entry->version the copy belongs to
  std::shared_ptr<const Snapshot> snapshot;  // null when the file could not be read
  uint32_t error = kErrorSuccess;            // why it could not be read
  bool watched = false;
  std::vector<profilewatch::Mark> marks;

  bool Holds() const {
    for (const profilewatch::Mark& m : marks) {
      if (!m.Holds()) return false;
    }
    return !entry || entry->version.load(std::memory_order_acquire) == version;
  }
};
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};
constexpr size_t kThreadCacheLimit = 256;
thread_local std::unordered_map<std::string, ThreadHit, NameHash, std::equal_to<>> t_hits;

// Another program may have changed the file while its lock was free: it is read anew.
void DropCachedCopy(const std::string& hostPath) {
  Store(*EntryFor(hostPath), nullptr);
  t_hits.clear();
}

std::chrono::steady_clock::time_point LockDeadline() {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(g_lockWaitMs.load());
}

// Under the threads' lock: adds a holder of the record lock, taking it for the first. False (last
// error 32) when another program still has it at the deadline.
bool EnterProcessLock(WriterLock& w, const std::string& lockedFile, const std::string& hostPath,
                      std::chrono::steady_clock::time_point deadline) {
  if (w.processDepth == 0) {
    if (!TakeProcessLock(lockedFile, &w, deadline)) {
      SetLastError(kErrorSharingViolation);
      return false;
    }
    DropCachedCopy(hostPath);
  }
  ++w.processDepth;
  return true;
}

void LeaveProcessLock(WriterLock& w) {
  if (--w.processDepth == 0 && w.fd >= 0) {
    close(w.fd);  // frees the record lock
    w.fd = -1;
  }
}

std::shared_ptr<const Snapshot> Answer(const ThreadHit& hit) {
  SetLastError(hit.snapshot ? kErrorSuccess : hit.error);
  return hit.snapshot;
}

// The parsed file for a read; null when it cannot be read (last error set).
std::shared_ptr<const Snapshot> Load(const char* fileName) {
  if (!fileName) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  std::string_view name(fileName);
  uint64_t generation = PathMappingGeneration();
  FileStamp stamp;
  auto hit = t_hits.find(name);
  if (hit != t_hits.end() && hit->second.generation == generation) {
    ThreadHit& h = hit->second;
    if (h.watched) {
      if (profilewatch::Refresh() && h.Holds()) return Answer(h);
    } else if (h.snapshot && StampOfHostPath(h.host, &stamp) && h.snapshot->stamp == stamp &&
               !h.snapshot->racy && h.Holds()) {
      return Answer(h);
    }
  }
  ThreadHit fresh;
  fresh.generation = generation;
  fresh.host = HostPath(name);
  // Watch before looking, so that a change landing from here on marks what is read as stale;
  // map again under the watch, in case a name of another case appeared meanwhile.
  fresh.watched = !fresh.host.empty() && profilewatch::Watch(fresh.host, &fresh.marks) &&
                  HostPath(name) == fresh.host;
  if (fresh.host.empty() || !StampOfHostPath(fresh.host, &stamp)) {
    fresh.error = kErrorFileNotFound;
  } else if (!stamp.regular) {
    fresh.error = kErrorAccessDenied;  // a folder, FIFO, device or socket is no settings file
  } else if (stamp.size > kMaxProfileBytes) {
    fresh.error = kErrorNotEnoughMemory;
  } else {
    std::shared_ptr<FileEntry> entry = EntryFor(fresh.host);
    fresh.version = entry->version.load(std::memory_order_acquire);
    std::shared_ptr<const Snapshot> s = Current(*entry);
    if (!s || s->stamp != stamp || s->racy) {
      std::string text;
      int64_t readNs = RealNowNs();
      if (ReadHostFile(fresh.host, &text, &stamp)) {
        s = MakeSnapshot(stamp, std::move(text), s, readNs);
        fresh.version = Store(*entry, s);
      } else {
        s = nullptr;
        fresh.error = GetLastError();
      }
    }
    if (s) {
      fresh.entry = std::move(entry);
      fresh.snapshot = std::move(s);
    }
  }
  if (hit == t_hits.end()) {
    if (t_hits.size() >= kThreadCacheLimit) t_hits.clear();
    hit = t_hits.emplace(std::string(name), ThreadHit()).first;
  }
  hit->second = std::move(fresh);
  return Answer(hit->second);
}

uint32_t CopyString(std::string_view value, char* out, uint32_t size) {
  size_t n = value.size();
  if (n > size - 1) {
    n = size - 1;
    SetLastError(kErrorMoreData);
  }
  if (n) std::memcpy(out, value.data(), n);
  out[n] = '\0';
  return static_cast<uint32_t>(n);
}

// Copies a list of names, each ended by a NUL and the list by a second one. A list that does not
// fit is cut, ends with two NULs and gives size - 2. `missing` (no file at all): only the first
// byte is written.
// `roomAfter`: the list must leave a byte free after its closing NUL to count as whole (the
// section-name list, as Windows returns it).
uint32_t CopyList(const std::vector<std::string_view>& items, char* out, uint32_t size,
                  bool missing = false, bool roomAfter = false) {
  if (missing) {
    out[0] = '\0';
    return 0;
  }
  std::string full;
  for (std::string_view item : items) {
    full.append(item);
    full.push_back('\0');
  }
  if (full.size() + 1 + (roomAfter ? 1 : 0) <= size) {
    std::memcpy(out, full.data(), full.size());
    out[full.size()] = '\0';
    if (full.empty() && size > 1) out[1] = '\0';
    return static_cast<uint32_t>(full.size());
  }
  SetLastError(kErrorMoreData);
  if (size < 2) {
    out[0] = '\0';
    return 0;
  }
  std::memcpy(out, full.data(), size - 2);
  out[size - 2] = '\0';
  out[size - 1] = '\0';
  return size - 2;
}

std::string_view DefaultText(const char* defaultValue) {
  if (!defaultValue) return {};
  std::string_view d(defaultValue);
  while (!d.empty() && (d.back() == ' ' || d.back() == '\t')) d.remove_suffix(1);
  return d;
}

// Runs one edit of a file under its writers' lock and writes the result in place of the file.
template <typename Edit>
bool WriteEdit(const char* fileName, bool deletes, Edit edit) {
  if (!fileName) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  std::string host = HostPath(fileName);
  if (host.empty()) {
    SetLastError(kErrorPathNotFound);
    return false;
  }
  std::string lockedFile = LockedFileOf(host);
  std::shared_ptr<WriterLock> writerLock = WriterLockFor(lockedFile);
  WriterLock& w = *writerLock;
  std::lock_guard<std::recursive_mutex> lock(w.mutex);
  // A file that other programs write too is edited under their lock, unless this writer holds
  // it already.
  struct ProcessHold {
    WriterLock* w = nullptr;
    ~ProcessHold() {
      if (w) LeaveProcessLock(*w);
    }
  } processHold;
  if (w.acrossPrograms.load() && w.processDepth == 0) {
    if (!EnterProcessLock(w, lockedFile, host, LockDeadline())) return false;
    processHold.w = &w;
  }
  // Map again under the lock: the writer that held it may have created the file under another
  // spelling meanwhile.
  host = HostPath(fileName);
  std::shared_ptr<FileEntry> entry = EntryFor(host);
  std::string text;
  FileStamp stamp;
  bool exists = StampOfHostPath(host, &stamp);
  std::shared_ptr<const Snapshot> cached = Current(*entry);
  if (exists && stamp.size > kMaxProfileBytes) {
    SetLastError(kErrorNotEnoughMemory);
    return false;
  }
  // A replacement gives only this name the new file: the other hard links would keep the old
  // one, and the programs sharing it would each count on their own.
  if (exists && stamp.links > 1 && w.acrossPrograms.load()) {
    SetLastError(kErrorTooManyLinks);
    return false;
  }
  if (exists && StillDamaged(host, stamp)) {
    SetLastError(kErrorFileCorrupt);
    return false;
  }
  if (exists) {
    if (cached && cached->stamp == stamp && !cached->racy) {
      text = cached->text;
    } else if (!ReadHostFile(host, &text)) {
      return false;
    }
  } else if (deletes) {
    SetLastError(kErrorSuccess);
    return true;  // nothing to delete
  }
  if (!edit(&text)) {
    SetLastError(kErrorSuccess);
    return true;
  }
  int64_t writeNs = RealNowNs();
  if (!WriteHostFileAtomically(host, text, g_flush.load(), &stamp)) return false;
  Store(*entry, MakeSnapshot(stamp, std::move(text), nullptr, writeNs));
  SetLastError(kErrorSuccess);
  return true;
}

}  // namespace

uint32_t GetPrivateProfileStringA(const char* appName, const char* keyName,
                                  const char* defaultValue, char* returned, uint32_t size,
                                  const char* fileName) {
  if (!returned || size == 0) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::shared_ptr<const Snapshot> s = Load(fileName);
  uint32_t missingError = GetLastError();
  const ProfileData* data = s ? s->data.get() : nullptr;
  if (!appName) {
    std::vector<std::string_view> names;
    if (data) {
      for (const ProfileSection& section : data->sections) names.push_back(section.name);
    }
    return CopyList(names, returned, size, !data);
  }
  std::string_view section = TrimBlanks(appName);
  if (!keyName) {
    const ProfileSection* found = data ? data->Find(section) : nullptr;
    return CopyList(found ? found->KeyNames() : std::vector<std::string_view>(), returned, size,
                    !data);
  }
  const ProfileEntry* entry = data ? data->Find(section, TrimBlanks(keyName)) : nullptr;
  if (!entry) {
    SetLastError(s ? kErrorSuccess : missingError);
    return CopyString(DefaultText(defaultValue), returned, size);
  }
  return CopyString(UnquoteProfileValue(entry->value), returned, size);
}

uint32_t GetPrivateProfileIntA(const char* appName, const char* keyName, int defaultValue,
                               const char* fileName) {
  uint32_t fallback = static_cast<uint32_t>(defaultValue);
  if (!appName || !keyName) {
    // Windows reads the name list then and takes its first name as the number; the list of
    // section names of the system's own file (a null file name) is never empty.
    if (!fileName) return appName ? fallback : 0;
    char text[64];
    if (GetPrivateProfileStringA(appName, keyName, "", text, sizeof text, fileName) == 0) {
      return fallback;
    }
    return ParseProfileInt(text);
  }
  std::shared_ptr<const Snapshot> s = Load(fileName);
  if (!s) return fallback;
  const ProfileEntry* entry = s->data->Find(TrimBlanks(appName), TrimBlanks(keyName));
  return entry ? ParseProfileInt(UnquoteProfileValue(entry->value)) : fallback;
}

bool WritePrivateProfileStringA(const char* appName, const char* keyName, const char* value,
                                const char* fileName) {
  if (!appName) {
    if (keyName || value || !fileName) {
      SetLastError(kErrorInvalidParameter);
      return false;
    }
    std::string host = HostPath(fileName);
    Store(*EntryFor(host), nullptr);
    SetLastError(kErrorSuccess);
    return true;
  }
  std::string_view section = TrimBlanks(appName);
  if (!ValidProfileSection(section)) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  if (!keyName) {
    return WriteEdit(fileName, true,
                     [&](std::string* text) { return DeleteProfileSection(text, section); });
  }
  std::string_view key = TrimBlanks(keyName);
  if (!ValidProfileKey(key)) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  if (!value) {
    return WriteEdit(fileName, true,
                     [&](std::string* text) { return DeleteProfileKey(text, section, key); });
  }
  std::string_view line = UpToLineBreak(value);
  return WriteEdit(fileName, false,
                   [&](std::string* text) { return SetProfileValue(text, section, key, line); });
}

bool WritePrivateProfileValuesA(const std::vector<ProfileValue>& values, const char* fileName) {
  for (const ProfileValue& v : values) {
    if (!ValidProfileSection(TrimBlanks(v.section)) || !ValidProfileKey(TrimBlanks(v.key))) {
      SetLastError(kErrorInvalidParameter);
      return false;
    }
  }
  return WriteEdit(fileName, false, [&](std::string* text) {
    bool changed = false;
    for (const ProfileValue& v : values) {
      changed |=
          SetProfileValue(text, TrimBlanks(v.section), TrimBlanks(v.key), UpToLineBreak(v.value));
    }
    return changed;
  });
}

bool WritePrivateProfileValuesA(const char* appName,
                                const std::vector<std::pair<std::string, std::string>>& values,
                                const char* fileName) {
  if (!appName) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  std::vector<ProfileValue> all;
  all.reserve(values.size());
  for (const auto& [key, value] : values) all.push_back({appName, key, value});
  return WritePrivateProfileValuesA(all, fileName);
}

bool WritePrivateProfileRecordA(const char* appName, const char* keyName, const char* value,
                                const char* fileName) {
  std::string_view section = appName ? TrimBlanks(appName) : std::string_view();
  std::string_view key = keyName ? TrimBlanks(keyName) : std::string_view();
  if (!appName || !value || !ValidProfileSection(section) || !ValidProfileRecordKey(key)) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  std::string_view line = UpToLineBreak(value);
  return WriteEdit(fileName, false,
                   [&](std::string* text) { return SetProfileValue(text, section, key, line); });
}

uint32_t GetPrivateProfileSectionA(const char* appName, char* returned, uint32_t size,
                                   const char* fileName) {
  if (!returned || size == 0) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::shared_ptr<const Snapshot> s = Load(fileName);
  const ProfileSection* section = (s && appName) ? s->data->Find(TrimBlanks(appName)) : nullptr;
  std::vector<std::string> lines;
  if (section) lines = section->LineTexts();
  std::vector<std::string_view> views(lines.begin(), lines.end());
  return CopyList(views, returned, size, !s);
}

bool EditPrivateProfileText(const char* fileName, const std::function<bool(std::string*)>& edit) {
  return WriteEdit(fileName, false, [&edit](std::string* text) { return edit(text); });
}

uint32_t GetPrivateProfileSectionNamesA(char* returned, uint32_t size, const char* fileName) {
  if (!returned || size == 0) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::shared_ptr<const Snapshot> s = Load(fileName);
  std::vector<std::string_view> names;
  if (s) {
    for (const ProfileSection& section : s->data->sections) names.push_back(section.name);
  }
  return CopyList(names, returned, size, !s, true);
}

bool WritePrivateProfileSectionA(const char* appName, const char* lines, const char* fileName) {
  if (!appName || !ValidProfileSection(TrimBlanks(appName))) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  std::string_view section = TrimBlanks(appName);
  if (!lines) {
    return WriteEdit(fileName, true,
                     [&](std::string* text) { return DeleteProfileSection(text, section); });
  }
  std::vector<std::string> items;
  for (const char* p = lines; *p; p += std::strlen(p) + 1) {
    items.emplace_back(UpToLineBreak(p));
  }
  return WriteEdit(fileName, false,
                   [&](std::string* text) { return ReplaceProfileSection(text, section, items); });
}

std::string ProfileUnreadableReason(const char* fileName) {
  if (std::shared_ptr<const Snapshot> s = Load(fileName)) {
    std::string fault = ProfileTextFault(s->text);
    if (!fault.empty()) NoteDamaged(HostPath(fileName), s->stamp);
    return fault;
  }
  uint32_t error = GetLastError();
  if (error == kErrorFileNotFound || error == kErrorPathNotFound) return "";
  return ReadFailureReason(HostPath(fileName), error);
}

void SetProfileFlush(bool flush) { g_flush.store(flush); }

void SetProfileLockWait(std::chrono::milliseconds wait) { g_lockWaitMs.store(wait.count()); }

struct ProfileFileLock::State {
  std::shared_ptr<WriterLock> lock;
};

ProfileFileLock::ProfileFileLock(const std::string& fileName, LockScope scope)
    : m_state(std::make_shared<State>()) {
  std::string host = HostPath(fileName);
  std::string lockedFile = LockedFileOf(host);
  m_state->lock = WriterLockFor(lockedFile);
  WriterLock& w = *m_state->lock;
  auto deadline = LockDeadline();
  // The program's own holders each hold the threads' lock for one short edit, or for at most the
  // bounded wait below, so it is waited for as it is; when the time is up meanwhile, the record
  // lock is tried once and the holder fails at once if another program still has it.
  w.mutex.lock();
  if (scope == LockScope::kProcesses) {
    if (!EnterProcessLock(w, lockedFile, host, deadline)) {
      w.mutex.unlock();
      return;
    }
    m_process = true;
  }
  m_held = true;
}

ProfileFileLock::~ProfileFileLock() {
  if (!m_held) return;
  WriterLock& w = *m_state->lock;
  if (m_process) LeaveProcessLock(w);
  w.mutex.unlock();
}

void ShareAcrossPrograms(const std::string& fileName) {
  std::string host = HostPath(fileName);
  if (host.empty()) return;
  WriterLockFor(LockedFileOf(host))->acrossPrograms.store(true);
}

}  // namespace platform
