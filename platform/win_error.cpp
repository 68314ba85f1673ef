#include "platform/win_error.h"

#include <cerrno>

namespace platform {

namespace {
thread_local uint32_t t_lastError = 0;
}

uint32_t GetLastError() { return t_lastError; }
void SetLastError(uint32_t error) { t_lastError = error; }

uint32_t ErrorFromErrno(int err) {
  switch (err) {
    case 0: return kErrorSuccess;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return kErrorAccessDenied;
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: return kErrorNotEnoughMemory;
    case EEXIST: return kErrorAlreadyExists;
    case EBUSY: return kErrorSharingViolation;
    case EINVAL: return kErrorInvalidParameter;
    case ETIMEDOUT: return kErrorSemTimeout;
    case ENODEV:
    case ENXIO: return kErrorDeviceNotConnected;
    case EIO: return kErrorIoDevice;
    case ENOSPC:
    case EDQUOT: return kErrorDiskFull;
    case ENOTSUP: return kErrorNotSupported;
    default: return kErrorGenFailure;
  }
}

}  // namespace platform
