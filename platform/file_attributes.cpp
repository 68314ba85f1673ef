#include "platform/file_attributes.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/paths.h"
#include "platform/win_error.h"

namespace platform {

uint32_t GetFileAttributes(const std::string& path) {
  struct stat st {};
  if (::stat(HostPath(path).c_str(), &st) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return kInvalidFileAttributes;
  }
  uint32_t attributes = S_ISDIR(st.st_mode) ? kFileAttributeDirectory : 0;
  if (!(st.st_mode & S_IWUSR)) attributes |= kFileAttributeReadOnly;
  return attributes == 0 ? kFileAttributeNormal : attributes;
}

bool SetFileAttributes(const std::string& path, uint32_t attributes) {
  std::string host = HostPath(path);
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  mode_t mode = st.st_mode & 07777;
  mode = (attributes & kFileAttributeReadOnly) ? (mode & ~static_cast<mode_t>(0222))
                                               : (mode | S_IWUSR);
  if (::chmod(host.c_str(), mode) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  return true;
}

}  // namespace platform
