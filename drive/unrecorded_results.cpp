#include "drive/unrecorded_results.h"

#include <mutex>
#include <utility>
#include <vector>

#include "platform/format.h"
#include "platform/win_error.h"

namespace unrecorded {

namespace {

struct Record {
  std::mutex mutex;
  std::vector<std::pair<std::string, uint32_t>> failures;  // in the order noted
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
  for (const auto& failure : r.failures) {
    if (failure.first == path) return;
  }
  r.failures.emplace_back(path, error);
}

bool Check(bool written, const std::string& path) {
  if (!written) Note(path, platform::GetLastError());
  return written;
}

bool First(std::string* path, uint32_t* error) {
  Record& r = TheRecord();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (r.failures.empty()) return false;
  if (path) *path = r.failures.front().first;
  if (error) *error = r.failures.front().second;
  return true;
}

size_t Count() {
  Record& r = TheRecord();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.failures.size();
}

void Clear() {
  Record& r = TheRecord();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.failures.clear();
}

std::string Message(const std::string& path, uint32_t error) {
  return Format("Results cannot be recorded: %s: %s (error %u)", path.c_str(), ErrorText(error),
                static_cast<unsigned>(error));
}

std::string Message() {
  std::vector<std::pair<std::string, uint32_t>> failures;
  {
    Record& r = TheRecord();
    std::lock_guard<std::mutex> lock(r.mutex);
    failures = r.failures;
  }
  if (failures.empty()) return std::string();
  std::string text = Message(failures.front().first, failures.front().second);
  size_t listed = failures.size() < kListed ? failures.size() : kListed;
  for (size_t i = 1; i < listed; ++i) {
    text += Format("; %s: %s (error %u)", failures[i].first.c_str(), ErrorText(failures[i].second),
                   static_cast<unsigned>(failures[i].second));
  }
  if (failures.size() > listed) {
    text += Format("; and %u more files", static_cast<unsigned>(failures.size() - listed));
  }
  return text;
}

}  // namespace unrecorded
