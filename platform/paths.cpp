#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "platform/win_error.h"

namespace platform {

namespace {

constexpr int kDriveCount = 26;

struct PathSettings {
  std::shared_mutex mutex;
  bool stationSet = false;
  std::string station;  // absolute, no trailing '/' unless "/"
  std::string drives[kDriveCount];
  std::string program;
  // Default drive folders already created for the current station folder, one bit a letter.
  std::atomic<uint32_t> createdDrives{0};
  std::atomic<uint64_t> generation{0};
};

PathSettings& Settings() {
  static PathSettings settings;
  return settings;
}

char FoldUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string ProcessWorkingDirectory() {
  std::vector<char> buf(4096);
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE || buf.size() > (1u << 20)) return "/";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

// Splits on both separators, dropping empty and "." components.
std::vector<std::string> SplitComponents(std::string_view text) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    if (i > start) {
      std::string_view part = text.substr(start, i - start);
      if (part != ".") parts.emplace_back(part);
    }
  }
  return parts;
}

// Resolves ".." inside `parts`; a ".." with nothing left to pop climbs out of `base` when one is
// given (relative paths), and is dropped otherwise (it stays at the root).
std::vector<std::string> Normalise(const std::vector<std::string>& parts,
                                   std::vector<std::string>* base) {
  std::vector<std::string> out;
  for (const std::string& part : parts) {
    if (part == "..") {
      if (!out.empty()) {
        out.pop_back();
      } else if (base && !base->empty()) {
        base->pop_back();
      }
    } else {
      out.push_back(part);
    }
  }
  return out;
}

std::string JoinHost(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

std::string Child(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` without regard to case; "" when none.
std::string FindNoCase(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return "";
  std::string best;
  while (struct dirent* entry = readdir(dir)) {
    std::string_view found(entry->d_name);
    if (found == "." || found == "..") continue;
    if (EqualsNoCase(found, name) && (best.empty() || found < best)) best = std::string(found);
  }
  closedir(dir);
  return best;
}

// base + parts, each existing component replaced by its spelling on disk.
std::string Resolve(const std::string& base, const std::vector<std::string>& parts,
                    bool trailingSeparator) {
  std::string path = base;
  for (const std::string& part : parts) path = Child(path, part);
  if (!parts.empty() && !Exists(path)) {
    path = base;
    size_t i = 0;
    for (; i < parts.size(); ++i) {
      std::string next = Child(path, parts[i]);
      if (Exists(next)) {
        path = next;
        continue;
      }
      std::string found = FindNoCase(path, parts[i]);
      if (found.empty()) break;
      path = Child(path, found);
    }
    for (; i < parts.size(); ++i) path = Child(path, parts[i]);
  }
  if (trailingSeparator && path != "/") path += "/";
  return path;
}

struct StationView {
  std::string folder;
  std::vector<std::string> parts;
};

void EnsureStationLocked(PathSettings& s) {
  if (!s.stationSet) {
    s.station = ProcessWorkingDirectory();
    s.stationSet = true;
  }
}

StationView Station() {
  PathSettings& s = Settings();
  {
    std::shared_lock<std::shared_mutex> lock(s.mutex);
    if (s.stationSet) return {s.station, SplitComponents(s.station)};
  }
  std::unique_lock<std::shared_mutex> lock(s.mutex);
  EnsureStationLocked(s);
  return {s.station, SplitComponents(s.station)};
}

std::string DefaultDriveFolder(const std::string& station, char upper) {
  return Child(Child(station, "drives"), std::string(1, static_cast<char>(upper - 'A' + 'a')));
}

// The drive's folder; creates the default one (inside the station folder) on first use.
std::string DriveFolderForUse(char letter, const std::string& station) {
  char upper = FoldUpper(letter);
  int index = upper - 'A';
  PathSettings& s = Settings();
  {
    std::shared_lock<std::shared_mutex> lock(s.mutex);
    if (!s.drives[index].empty()) return s.drives[index];
  }
  std::string envName = std::string("ZN_DRIVE_") + upper;
  if (const char* env = std::getenv(envName.c_str()); env && *env) {
    std::vector<std::string> parts = SplitComponents(env);
    if (env[0] == '/') return JoinHost(Normalise(parts, nullptr));
    std::vector<std::string> base = SplitComponents(ProcessWorkingDirectory());
    std::vector<std::string> rel = Normalise(parts, &base);
    base.insert(base.end(), rel.begin(), rel.end());
    return JoinHost(base);
  }
  std::string folder = DefaultDriveFolder(station, upper);
  uint32_t bit = 1u << index;
  if (!(s.createdDrives.load() & bit)) {
    mkdir(Child(station, "drives").c_str(), 0777);
    if (mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) s.createdDrives.fetch_or(bit);
  }
  return folder;
}

enum class PathKind { kEmpty, kHost, kRelative, kDrive, kDriveRoot, kUnc };

struct Parsed {
  PathKind kind = PathKind::kEmpty;
  char letter = 'C';
  std::vector<std::string> parts;  // components after the root, not yet normalised
  bool trailingSeparator = false;
};

Parsed ParsePath(std::string_view w) {
  Parsed p;
  if (w.empty()) return p;
  p.trailingSeparator = IsSeparator(w.back());
  if (w.size() >= 2 && w[0] == '\\' && w[1] == '\\') {
    p.kind = PathKind::kUnc;
    p.parts = SplitComponents(w.substr(2));
  } else if (w[0] == '/') {
    p.kind = PathKind::kHost;
    p.parts = SplitComponents(w);
  } else if (w[0] == '\\') {
    p.kind = PathKind::kDriveRoot;
    p.parts = SplitComponents(w);
  } else if (w.size() >= 2 && IsLetter(w[0]) && w[1] == ':') {
    p.kind = PathKind::kDrive;
    p.letter = w[0];
    p.parts = SplitComponents(w.substr(2));
  } else {
    p.kind = PathKind::kRelative;
    p.parts = SplitComponents(w);
  }
  return p;
}

bool StartsWithNoCase(const std::vector<std::string>& parts,
                      const std::vector<std::string>& prefix) {
  if (parts.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (!EqualsNoCase(parts[i], prefix[i])) return false;
  }
  return true;
}

std::string JoinWindows(std::string root, const std::vector<std::string>& parts,
                        bool trailingSeparator) {
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) root += '\\';
    root += parts[i];
  }
  if (trailingSeparator && !parts.empty()) root += '\\';
  return root;
}

}  // namespace

std::string HostPath(std::string_view windowsPath) {
  Parsed p = ParsePath(windowsPath);
  if (p.kind == PathKind::kEmpty) return "";
  if (p.kind == PathKind::kHost) {
    return Resolve("/", Normalise(p.parts, nullptr), p.trailingSeparator);
  }
  StationView station = Station();
  switch (p.kind) {
    case PathKind::kRelative: {
      std::vector<std::string> base = station.parts;
      std::vector<std::string> rel = Normalise(p.parts, &base);
      return Resolve(JoinHost(base), rel, p.trailingSeparator);
    }
    case PathKind::kUnc: {
      std::string unc = Child(Child(station.folder, "drives"), "unc");
      return Resolve(unc, Normalise(p.parts, nullptr), p.trailingSeparator);
    }
    default: {
      std::vector<std::string> parts = Normalise(p.parts, nullptr);
      if (FoldUpper(p.letter) == 'C' && StartsWithNoCase(parts, station.parts)) {
        parts.erase(parts.begin(), parts.begin() + static_cast<long>(station.parts.size()));
        return Resolve(station.folder, parts, p.trailingSeparator);
      }
      return Resolve(DriveFolderForUse(p.letter, station.folder), parts, p.trailingSeparator);
    }
  }
}

std::string FullWindowsPath(std::string_view windowsPath) {
  Parsed p = ParsePath(windowsPath);
  switch (p.kind) {
    case PathKind::kEmpty:
      return "";
    case PathKind::kHost: {
      std::string out = JoinHost(Normalise(p.parts, nullptr));
      if (p.trailingSeparator && out != "/") out += '/';
      return out;
    }
    case PathKind::kRelative: {
      std::vector<std::string> base = Station().parts;
      std::vector<std::string> rel = Normalise(p.parts, &base);
      base.insert(base.end(), rel.begin(), rel.end());
      return JoinWindows("C:\\", base, p.trailingSeparator || rel.empty());
    }
    case PathKind::kUnc:
      return JoinWindows("\\\\", Normalise(p.parts, nullptr), p.trailingSeparator);
    case PathKind::kDriveRoot:
      return JoinWindows("C:\\", Normalise(p.parts, nullptr), p.trailingSeparator);
    case PathKind::kDrive:
      return JoinWindows(std::string(1, p.letter) + ":\\", Normalise(p.parts, nullptr),
                         p.trailingSeparator);
  }
  return "";
}

std::string CurrentFolder() { return JoinWindows("C:\\", Station().parts, true); }

std::string StationFolder() { return Station().folder; }

bool SetStationFolder(const std::string& hostFolder) {
  std::vector<std::string> parts = SplitComponents(hostFolder);
  std::vector<std::string> base;
  if (hostFolder.empty() || hostFolder[0] != '/') base = SplitComponents(ProcessWorkingDirectory());
  std::vector<std::string> rel = Normalise(parts, &base);
  base.insert(base.end(), rel.begin(), rel.end());
  std::string folder = JoinHost(base);
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) {
    SetLastError(ErrorFromErrno(errno) == kErrorFileNotFound ? kErrorPathNotFound
                                                             : ErrorFromErrno(errno));
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetLastError(kErrorPathNotFound);
    return false;
  }
  PathSettings& s = Settings();
  std::unique_lock<std::shared_mutex> lock(s.mutex);
  s.station = folder;
  s.stationSet = true;
  s.createdDrives.store(0);
  s.generation.fetch_add(1);
  return true;
}

std::string DriveFolder(char letter) {
  if (!IsLetter(letter)) return "";
  return DriveFolderForUse(letter, Station().folder);
}

void SetDriveFolder(char letter, const std::string& hostFolder) {
  if (!IsLetter(letter)) return;
  PathSettings& s = Settings();
  std::unique_lock<std::shared_mutex> lock(s.mutex);
  s.drives[FoldUpper(letter) - 'A'] = hostFolder;
  s.generation.fetch_add(1);
}

std::string ProgramFolder() {
  PathSettings& s = Settings();
  {
    std::shared_lock<std::shared_mutex> lock(s.mutex);
    if (!s.program.empty()) return s.program;
  }
  static const std::string own = [] {
    std::vector<char> buf(4096);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return ProcessWorkingDirectory();
    std::string exe(buf.data(), static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return ProcessWorkingDirectory();
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
  }();
  return own;
}

void SetProgramFolder(const std::string& hostFolder) {
  PathSettings& s = Settings();
  std::unique_lock<std::shared_mutex> lock(s.mutex);
  s.program = hostFolder;
  s.generation.fetch_add(1);
}

uint64_t PathMappingGeneration() { return Settings().generation.load(std::memory_order_acquire); }

namespace {

bool MatchPlain(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || FoldUpper(pattern[p]) == FoldUpper(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (MatchPlain(pattern, name)) return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return MatchPlain(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

int CompareNamesNoCase(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(FoldUpper(a[i]));
    unsigned char cb = static_cast<unsigned char>(FoldUpper(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int raw = a.compare(b);
  return raw < 0 ? -1 : (raw > 0 ? 1 : 0);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldUpper(a[i]) != FoldUpper(b[i])) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

struct StationFolderGuard::Saved {
  bool stationSet;
  std::string station;
  std::string drives[kDriveCount];
  std::string program;
};

StationFolderGuard::StationFolderGuard(const std::string& hostFolder)
    : m_saved(std::make_unique<Saved>()) {
  PathSettings& s = Settings();
  {
    std::unique_lock<std::shared_mutex> lock(s.mutex);
    m_saved->stationSet = s.stationSet;
    m_saved->station = s.station;
    for (int i = 0; i < kDriveCount; ++i) {
      m_saved->drives[i] = s.drives[i];
      s.drives[i].clear();
    }
    m_saved->program = s.program;
    s.program.clear();
    s.generation.fetch_add(1);
  }
  SetStationFolder(hostFolder);
}

StationFolderGuard::~StationFolderGuard() {
  PathSettings& s = Settings();
  std::unique_lock<std::shared_mutex> lock(s.mutex);
  s.stationSet = m_saved->stationSet;
  s.station = m_saved->station;
  for (int i = 0; i < kDriveCount; ++i) s.drives[i] = m_saved->drives[i];
  s.program = m_saved->program;
  s.createdDrives.store(0);
  s.generation.fetch_add(1);
}

}  // namespace platform
