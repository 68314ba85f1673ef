#include "platform/station_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

StationFolderLock::~StationFolderLock() { Release(); }

bool StationFolderLock::Acquire(const std::string& hostFolder, std::string* error, bool* busy) {
  Release();
  if (busy) *busy = false;
  std::string path = hostFolder + "/" + kStationLockFile;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    int err = errno;
    if (error) {
      *error = path + ": " + std::strerror(err);
      if (err == EROFS || err == EACCES || err == EPERM) {
        *error = "the station folder " + hostFolder + " is read-only (" + *error + ")";
      }
    }
    return false;
  }
  // flock locks belong to the open file: a second open, even in this process, is refused.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    close(fd);
    if (busy) *busy = err == EWOULDBLOCK;
    if (error) {
      *error = err == EWOULDBLOCK ? "another station program runs in " + hostFolder
                                  : path + ": " + std::strerror(err);
    }
    return false;
  }
  m_fd = fd;
  return true;
}

void StationFolderLock::Release() {
  if (m_fd < 0) return;
  close(m_fd);  // drops the lock
  m_fd = -1;
}

}  // namespace platform
