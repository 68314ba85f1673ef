#include "drive/unrecorded_results.h"

#include <mutex>

#include "platform/format.h"
#include "platform/win_error.h"

namespace unrecorded {

namespace {

struct Record {
  std::mutex mutex;
  bool noted = false;
  std::string path;
  uint32_t error = 0;
};

Record& TheRecord() {
  static Record record;
  return record;
}

const char* ErrorText(uint32_t error) {
  switch (error) {
    case platform::kErrorDiskFull:
      return "There is not enough space on the disk.";
    case platform::kErrorAccessDenied:
      return "Access is denied.";
    case platform::kErrorPathNotFound:
      return "The system cannot find the path specified.";
    case platform::kErrorFileNotFound:
      return "The system cannot find the file specified.";
    case platform::kErrorIoDevice:
      return "The request could not be performed because of an I/O device error.";
    default:
      return "The file could not be written.";
  }
}

}  // namespace

void Note(const std::string& path, uint32_t error) {
  Record& r = TheRecord();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (r.noted) return;
  r.noted = true;
  r.path = path;
  r.error = error;
}

bool Check(bool written, const std::string& path) {
  if (!written) Note(path, platform::GetLastError());
  return written;
}

bool First(std::string* path, uint32_t* error) {
  Record& r = TheRecord();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (!r.noted) return false;
  if (path) *path = r.path;
  if (error) *error = r.error;
  return true;
}

void Clear() {
  Record& r = TheRecord();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.noted = false;
  r.path.clear();
  r.error = 0;
}

std::string Message(const std::string& path, uint32_t error) {
  return Format("Results cannot be recorded: %s: %s (error %u)", path.c_str(), ErrorText(error),
                static_cast<unsigned>(error));
}

}  // namespace unrecorded
