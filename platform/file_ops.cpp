#include "platform/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/format.h"
#include "platform/paths.h"
#include "platform/win_error.h"

namespace platform {

namespace {

std::string ParentOf(const std::string& hostPath) {
  size_t end = hostPath.size();
  while (end > 1 && hostPath[end - 1] == '/') --end;
  size_t slash = hostPath.rfind('/', end - 1);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : hostPath.substr(0, slash);
}

std::string NameOf(const std::string& hostPath) {
  size_t end = hostPath.size();
  while (end > 1 && hostPath[end - 1] == '/') --end;
  size_t slash = hostPath.rfind('/', end - 1);
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  return hostPath.substr(start, end - start);
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool IsDirectoryPath(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Windows tells a missing file (2) from a missing folder on the way (3).
uint32_t ErrorForPath(int err, const std::string& hostPath) {
  if (err == ENOENT)
    return IsDirectoryPath(ParentOf(hostPath)) ? kErrorFileNotFound : kErrorPathNotFound;
  if (err == EISDIR) return kErrorAccessDenied;
  return ErrorFromErrno(err);
}

bool Fail(uint32_t error) {
  SetLastError(error);
  return false;
}

bool Succeed() {
  SetLastError(kErrorSuccess);
  return true;
}

FileStamp StampOf(const struct stat& st) {
  FileStamp s;
  s.device = static_cast<uint64_t>(st.st_dev);
  s.inode = static_cast<uint64_t>(st.st_ino);
  s.size = static_cast<uint64_t>(st.st_size);
  s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.ctimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  s.links = static_cast<uint64_t>(st.st_nlink);
  s.regular = S_ISREG(st.st_mode);
  return s;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Creates a new, empty temporary file beside `target`. Returns the descriptor or -1 (errno set).
int CreateTempBeside(const std::string& target, std::string* tempPath) {
  static std::atomic<uint64_t> counter{0};
  std::string folder = ParentOf(target);
  std::string name = NameOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *tempPath = (folder == "/" ? std::string("/") : folder + "/") +
                Format(".%s.%d.%llu.tmp", name.c_str(), static_cast<int>(getpid()),
                       static_cast<unsigned long long>(counter.fetch_add(1)));
    int fd = open(tempPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Whether `entry` is a temporary file that CreateTempBeside made for `name` in a process that is
// gone: ".<name>.<pid>.<n>.tmp". Such files stay behind when a writer is killed mid-save.
bool IsStaleTemp(const std::string& entry, const std::string& name) {
  std::string prefix = "." + name + ".";
  if (entry.size() <= prefix.size() + 4 || entry.compare(0, prefix.size(), prefix) != 0 ||
      entry.compare(entry.size() - 4, 4, ".tmp") != 0) {
    return false;
  }
  std::string middle = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
  size_t dot = middle.find('.');
  if (dot == 0 || dot == std::string::npos || dot + 1 == middle.size()) return false;
  if (middle.find_first_not_of("0123456789.") != std::string::npos ||
      middle.find('.', dot + 1) != std::string::npos || dot > 9) {
    return false;
  }
  long pid = std::strtol(middle.substr(0, dot).c_str(), nullptr, 10);
  if (pid <= 0 || pid == getpid()) return false;
  // ESRCH: no such process. A live process (or one of another user, EPERM) keeps its file.
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files that killed writers left beside `target`.
void RemoveStaleTemps(const std::string& target) {
  std::string folder = ParentOf(target);
  std::string name = NameOf(target);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  int saved = errno;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] != '.' || !IsStaleTemp(e->d_name, name)) continue;
    unlinkat(dirfd(dir), e->d_name, 0);
  }
  closedir(dir);
  errno = saved;
}

void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// Opens a regular file only; anything else fails with 5 and is never waited on (a FIFO opens
// without blocking and is closed at once). -1 with the last error set on failure.
int OpenRegular(const std::string& hostPath, int flags) {
  struct stat st;
  // A device is not even opened (opening some has effects of its own).
  if (stat(hostPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    SetLastError(kErrorAccessDenied);
    return -1;
  }
  int fd = open(hostPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    int err = errno;
    // A FIFO without a reader refuses a write open with ENXIO; a socket with ENXIO too.
    SetLastError(err == ENXIO ? kErrorAccessDenied : ErrorForPath(err, hostPath));
    return -1;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    SetLastError(kErrorAccessDenied);
    return -1;
  }
  int fl = fcntl(fd, F_GETFL);
  if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

}  // namespace

bool StampOfHostPath(const std::string& hostPath, FileStamp* stamp) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return false;
  *stamp = StampOf(st);
  return true;
}

std::string ReplacedFileOf(const std::string& hostPath) {
  std::string path = hostPath;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) return resolved;
    // A link to a file not yet there names the file to create: replacing the link instead
    // would part this path from the others that share the file.
    ssize_t n = readlink(path.c_str(), resolved, sizeof resolved - 1);
    if (n <= 0) return hostPath;
    std::string target(resolved, static_cast<size_t>(n));
    path = target[0] == '/' ? target : ParentOf(path) + "/" + target;
  }
  return hostPath;  // a loop of links
}

bool WriteHostFileAtomically(const std::string& hostPath, const std::string& bytes, bool flush,
                             FileStamp* stamp) {
  std::string target = ReplacedFileOf(hostPath);
  struct stat old;
  bool existed = stat(target.c_str(), &old) == 0;
  // A file without write permission is read-only, as Windows treats it, even for root.
  if (existed && (S_ISDIR(old.st_mode) || !(old.st_mode & S_IWUSR))) {
    return Fail(kErrorAccessDenied);
  }
  std::string temp;
  int fd = CreateTempBeside(target, &temp);
  if (fd < 0) {
    int err = errno;
    return Fail(err == ENOENT ? kErrorPathNotFound : ErrorFromErrno(err));
  }
  int err = 0;
  if (!WriteAll(fd, bytes.data(), bytes.size())) err = errno;
  if (!err && existed && fchmod(fd, old.st_mode & 07777) != 0) err = errno;
  if (!err && flush && fsync(fd) != 0) err = errno;
  if (!err && rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err) {
    close(fd);
    unlink(temp.c_str());
    return Fail(ErrorFromErrno(err));
  }
  RemoveStaleTemps(target);
  if (flush) SyncFolder(ParentOf(target));
  struct stat now;
  if (stamp && fstat(fd, &now) == 0) *stamp = StampOf(now);
  close(fd);
  return Succeed();
}

bool ReadHostFile(const std::string& hostPath, std::string* bytes, FileStamp* stamp) {
  int fd = OpenRegular(hostPath, O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return Fail(kErrorAccessDenied);
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxReadBytes) {
    close(fd);
    return Fail(kErrorNotEnoughMemory);
  }
  if (stamp) *stamp = StampOf(st);
  bytes->clear();
  bytes->reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    if (bytes->size() > kMaxReadBytes) {  // grew while being read
      close(fd);
      bytes->clear();
      return Fail(kErrorNotEnoughMemory);
    }
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      close(fd);
      return Fail(ErrorFromErrno(err));
    }
    if (n == 0) break;
    bytes->append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return Succeed();
}

std::string ReadFailureReason(const std::string& hostPath, uint32_t error) {
  if (error == kErrorFileNotFound || error == kErrorPathNotFound) return "it does not exist";
  if (error == kErrorNotEnoughMemory) return "it is larger than 64 MiB";
  struct stat st;
  if (error == kErrorAccessDenied && stat(hostPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
    if (S_ISFIFO(st.st_mode)) return "it is a FIFO, not a regular file";
    if (S_ISSOCK(st.st_mode)) return "it is a socket, not a regular file";
    return "it is a device, not a regular file";
  }
  if (error == kErrorAccessDenied) return "access is denied";
  return "it could not be read (error " + std::to_string(error) + ")";
}

std::vector<FoundFile> FindFiles(const std::string& pattern) {
  std::vector<FoundFile> found;
  size_t cut = pattern.find_last_of("\\/");
  std::string folder = cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
  std::string namePattern = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
  if (namePattern.empty()) {
    SetLastError(kErrorFileNotFound);
    return found;
  }
  std::string hostFolder = WithoutTrailingSlash(HostPath(folder.empty() ? "." : folder));
  std::string fullFolder = FullWindowsPath(folder.empty() ? ".\\" : folder);
  if (!fullFolder.empty() && fullFolder.back() != '\\' && fullFolder.back() != '/') {
    fullFolder += fullFolder[0] == '/' ? '/' : '\\';
  }
  DIR* dir = opendir(hostFolder.c_str());
  if (!dir) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? kErrorPathNotFound : ErrorFromErrno(errno));
    return found;
  }
  while (struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == ".." || !WildcardMatch(namePattern, name)) continue;
    FoundFile file;
    file.name = name;
    file.fullPath = fullFolder + name;
    file.hostPath = (hostFolder == "/" ? std::string("/") : hostFolder + "/") + name;
    struct stat st;
    if (stat(file.hostPath.c_str(), &st) == 0) {
      file.isDirectory = S_ISDIR(st.st_mode);
      file.isRegular = S_ISREG(st.st_mode);
      file.size = file.isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
      file.lastWriteTime = static_cast<int64_t>(st.st_mtim.tv_sec);
    }
    found.push_back(std::move(file));
  }
  closedir(dir);
  std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) {
    return CompareNamesNoCase(a.name, b.name) < 0;
  });
  SetLastError(found.empty() ? kErrorFileNotFound : kErrorSuccess);
  return found;
}

bool CreateDirectory(const std::string& path) {
  std::string host = WithoutTrailingSlash(HostPath(path));
  if (host.empty()) return Fail(kErrorPathNotFound);
  if (mkdir(host.c_str(), 0777) != 0) {
    int err = errno;
    if (err == EEXIST) return Fail(kErrorAlreadyExists);
    return Fail(err == ENOENT || err == ENOTDIR ? kErrorPathNotFound : ErrorFromErrno(err));
  }
  return Succeed();
}

bool CreateDirectoryTree(const std::string& path) {
  std::string host = WithoutTrailingSlash(HostPath(path));
  if (host.empty()) return Fail(kErrorPathNotFound);
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = host.find('/', pos + 1);
    std::string prefix = host.substr(0, pos);
    if (prefix.empty()) continue;
    bool last = pos == std::string::npos;
    struct stat st;
    if (stat(prefix.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return Fail(last ? kErrorAlreadyExists : kErrorPathNotFound);
      continue;
    }
    if (mkdir(prefix.c_str(), 0777) != 0 && !(errno == EEXIST && IsDirectoryPath(prefix))) {
      return Fail(errno == ENOENT || errno == ENOTDIR ? kErrorPathNotFound : ErrorFromErrno(errno));
    }
  }
  return Succeed();
}

bool RemoveDirectory(const std::string& path) {
  std::string host = WithoutTrailingSlash(HostPath(path));
  if (rmdir(host.c_str()) != 0) {
    int err = errno;
    return Fail(err == ENOTDIR ? kErrorPathNotFound : ErrorForPath(err, host));
  }
  return Succeed();
}

bool DeleteFile(const std::string& path) {
  std::string host = HostPath(path);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return Fail(ErrorForPath(errno, host));
  if (S_ISDIR(st.st_mode)) return Fail(kErrorAccessDenied);
  if (unlink(host.c_str()) != 0) return Fail(ErrorForPath(errno, host));
  return Succeed();
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  std::string src = HostPath(from);
  std::string dst = ReplacedFileOf(HostPath(to));
  // A FIFO named like a parameter file would block the window in open(); /dev/zero never ends.
  int in = OpenRegular(src, O_RDONLY);
  if (in < 0) return false;
  struct stat st;
  if (fstat(in, &st) != 0) {
    close(in);
    return Fail(kErrorAccessDenied);
  }
  struct stat existing;
  if (stat(dst.c_str(), &existing) == 0) {
    uint32_t error = kErrorSuccess;
    if (failIfExists) {
      error = kErrorFileExists;
    } else if (S_ISDIR(existing.st_mode) || !(existing.st_mode & S_IWUSR)) {
      error = kErrorAccessDenied;
    } else if (existing.st_dev == st.st_dev && existing.st_ino == st.st_ino) {
      close(in);  // a file copied onto itself is already there
      return Succeed();
    }
    if (error != kErrorSuccess) {
      close(in);
      return Fail(error);
    }
  }
  std::string temp;
  int out = CreateTempBeside(dst, &temp);
  if (out < 0) {
    int err = errno;
    close(in);
    return Fail(err == ENOENT ? kErrorPathNotFound : ErrorFromErrno(err));
  }
  int err = 0;
  char buf[65536];
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    if (!WriteAll(out, buf, static_cast<size_t>(n))) {
      err = errno;
      break;
    }
  }
  close(in);
  if (!err && fchmod(out, st.st_mode & 07777) != 0) err = errno;
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (!err) futimens(out, times);
  if (close(out) != 0 && !err) err = errno;
  uint32_t error = kErrorSuccess;
  if (!err) {
    if (failIfExists) {
      // link() refuses an existing name, so a racing creator is not overwritten.
      if (link(temp.c_str(), dst.c_str()) != 0) {
        error = errno == EEXIST ? kErrorFileExists : ErrorFromErrno(errno);
      }
      unlink(temp.c_str());
    } else if (rename(temp.c_str(), dst.c_str()) != 0) {
      error = errno == EISDIR ? kErrorAccessDenied : ErrorFromErrno(errno);
    } else {
      RemoveStaleTemps(dst);
    }
  } else {
    error = ErrorFromErrno(err);
  }
  if (error != kErrorSuccess) {
    unlink(temp.c_str());
    return Fail(error);
  }
  return Succeed();
}

bool MoveFile(const std::string& from, const std::string& to, bool replaceExisting) {
  std::string src = WithoutTrailingSlash(HostPath(from));
  std::string dst = WithoutTrailingSlash(HostPath(to));
  struct stat st;
  if (lstat(src.c_str(), &st) != 0) return Fail(ErrorForPath(errno, src));
  struct stat existing;
  if (lstat(dst.c_str(), &existing) == 0) {
    if (existing.st_dev == st.st_dev && existing.st_ino == st.st_ino) {
      // Same file under another letter case: rename to the spelling asked for.
      std::string asked = to;
      while (!asked.empty() && (asked.back() == '\\' || asked.back() == '/')) asked.pop_back();
      size_t cut = asked.find_last_of("\\/");
      dst = ParentOf(dst) + "/" + (cut == std::string::npos ? asked : asked.substr(cut + 1));
      if (dst == src) return Succeed();
    } else if (!replaceExisting) {
      return Fail(kErrorAlreadyExists);
    } else if (S_ISDIR(existing.st_mode) || S_ISDIR(st.st_mode)) {
      return Fail(kErrorAccessDenied);
    }
  }
  if (rename(src.c_str(), dst.c_str()) == 0) return Succeed();
  int err = errno;
  if (err == EXDEV && !S_ISDIR(st.st_mode)) {
    if (!CopyFile(src, dst, !replaceExisting)) return false;
    if (unlink(src.c_str()) != 0) return Fail(ErrorFromErrno(errno));
    return Succeed();
  }
  if (err == ENOENT || err == ENOTDIR) return Fail(kErrorPathNotFound);
  if (err == EISDIR) return Fail(kErrorAccessDenied);
  return Fail(ErrorFromErrno(err));
}

bool GetFileSize(const std::string& path, uint64_t* size) {
  std::string host = HostPath(path);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return Fail(ErrorForPath(errno, host));
  if (S_ISDIR(st.st_mode)) return Fail(kErrorAccessDenied);
  *size = static_cast<uint64_t>(st.st_size);
  return Succeed();
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(HostPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return stat(HostPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  std::string host = HostPath(path);
  int flags = 0;
  bool truncate = false;
  switch (mode[0]) {
    case 'r':
      flags = O_RDONLY;
      break;
    case 'w':
      flags = O_WRONLY | O_CREAT;
      truncate = true;
      break;
    case 'a':
      flags = O_WRONLY | O_CREAT | O_APPEND;
      break;
    default:
      SetLastError(kErrorInvalidParameter);
      return nullptr;
  }
  for (const char* m = mode + 1; *m; ++m) {
    if (*m == '+') flags = (flags & ~(O_RDONLY | O_WRONLY)) | O_RDWR;
    if (*m == 'x') flags |= O_EXCL;
  }
  int fd = OpenRegular(host, flags);
  if (fd < 0) return nullptr;
  // Truncated only once it is known to be a regular file.
  if (truncate && ftruncate(fd, 0) != 0) {
    int err = errno;
    close(fd);
    SetLastError(ErrorFromErrno(err));
    return nullptr;
  }
  std::FILE* file = fdopen(fd, mode);
  if (!file) {
    int err = errno;
    close(fd);
    SetLastError(ErrorFromErrno(err));
    return nullptr;
  }
  SetLastError(kErrorSuccess);
  return file;
}

bool TruncateOpenFile(std::FILE* file, uint64_t size) {
  if (!file || size > static_cast<uint64_t>(INT64_MAX)) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  if (ftruncate(fileno(file), static_cast<off_t>(size)) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  return Succeed();
}

bool AppendWhole(std::FILE* file, const void* data, size_t size, bool flush) {
  if (!file || (!data && size > 0)) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  if (std::fflush(file) != 0) return Fail(ErrorFromErrno(errno ? errno : EIO));
  int fd = fileno(file);
  struct stat st;
  if (fstat(fd, &st) != 0) return Fail(ErrorFromErrno(errno));
  off_t before = st.st_size;
  int err = 0;
  if (!WriteAll(fd, static_cast<const char*>(data), size)) err = errno ? errno : EIO;
  if (err == 0 && flush && fsync(fd) != 0) err = errno;
  if (err != 0) {
    // A part of the piece would stay in front of whatever is appended next.
    if (ftruncate(fd, before) == 0 && flush) fsync(fd);
    return Fail(ErrorFromErrno(err));
  }
  return Succeed();
}

}  // namespace platform
