#include "platform/device_io.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/win_error.h"

namespace platform {

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::shared_ptr<DeviceBackend>> backends;  // newest last
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

std::vector<std::shared_ptr<DeviceBackend>> Snapshot() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.backends;
}

}  // namespace

void RegisterDeviceBackend(std::shared_ptr<DeviceBackend> backend) {
  if (!backend) return;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.backends.push_back(std::move(backend));
}

void UnregisterDeviceBackend(const DeviceBackend* backend) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.backends.erase(std::remove_if(r.backends.begin(), r.backends.end(),
                                  [&](const auto& b) { return b.get() == backend; }),
                   r.backends.end());
}

std::unique_ptr<DeviceHandle> OpenDevice(const std::string& path) {
  auto backends = Snapshot();
  for (auto it = backends.rbegin(); it != backends.rend(); ++it) {
    if (!(*it)->Claims(path)) continue;
    uint32_t error = kErrorFileNotFound;
    auto handle = (*it)->Open(path, &error);
    if (!handle) SetLastError(error == 0 ? kErrorGenFailure : error);
    return handle;
  }
  SetLastError(kErrorFileNotFound);
  return nullptr;
}

uint32_t GetLogicalDrives() {
  uint32_t mask = 0;
  for (const auto& b : Snapshot()) mask |= b->LogicalDrives();
  return mask;
}

uint32_t GetDriveTypeA(const char* root) {
  if (!root || !std::isalpha(static_cast<unsigned char>(root[0]))) return kDriveNoRootDir;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(root[0])));
  auto backends = Snapshot();
  for (auto it = backends.rbegin(); it != backends.rend(); ++it) {
    uint32_t bit = 1u << (letter - 'A');
    if ((*it)->LogicalDrives() & bit) return (*it)->DriveType(letter);
  }
  return kDriveNoRootDir;
}

}  // namespace platform
