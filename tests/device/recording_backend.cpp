#include "tests/device/recording_backend.h"

#include <algorithm>
#include <cstring>

#include "platform/win_error.h"

namespace devicetest {

namespace {

class RecordingHandle : public platform::DeviceHandle {
 public:
  RecordingHandle(RecordingBackend* owner, std::string path)
      : m_owner(owner), m_path(std::move(path)) {}
  ~RecordingHandle() override { ++m_owner->closes; }

  bool ScsiPassThrough(platform::ScsiRequest& r) override {
    RecordedRequest rec;
    rec.path = m_path;
    rec.scsi = r;
    if (r.direction == platform::DataDirection::kOut && r.data) {
      auto* p = static_cast<const uint8_t*>(r.data);
      rec.dataOut.assign(p, p + r.dataLength);
    }
    m_owner->requests.push_back(rec);
    if (m_owner->onScsi) return m_owner->onScsi(m_path, r);
    if (r.direction == platform::DataDirection::kIn && r.data) {
      std::memset(r.data, 0xA5, r.dataLength);
    }
    r.scsiStatus = 0;
    return true;
  }

  bool AtaPassThrough(platform::AtaRequest& r) override {
    RecordedRequest rec;
    rec.ata = true;
    rec.path = m_path;
    rec.ataRequest = r;
    if ((r.ataFlags & platform::kAtaFlagsDataOut) && r.data) {
      auto* p = static_cast<const uint8_t*>(r.data);
      rec.dataOut.assign(p, p + r.dataLength);
    }
    m_owner->requests.push_back(rec);
    if (m_owner->onAta) return m_owner->onAta(m_path, r);
    if ((r.ataFlags & platform::kAtaFlagsDataIn) && r.data) std::memset(r.data, 0xA5, r.dataLength);
    r.current.reg[6] = 0x50;
    return true;
  }

  bool GetDeviceNumber(platform::StorageDeviceNumber* out) override {
    *out = platform::StorageDeviceNumber();
    return true;
  }
  bool LockVolume() override { return true; }
  bool DismountVolume() override {
    ++m_owner->dismounts;
    return true;
  }
  bool UnlockVolume() override { return true; }
  bool DeleteDriveLayout() override { return true; }
  bool GetDriveGeometry(platform::DiskGeometry* out) override {
    *out = platform::DiskGeometry();
    return true;
  }

 private:
  RecordingBackend* m_owner;
  std::string m_path;
};

}  // namespace

bool RecordingBackend::Claims(const std::string& path) const {
  return path.rfind("\\\\.\\PhysicalDrive", 0) == 0 || path.rfind("/fake/", 0) == 0;
}

std::unique_ptr<platform::DeviceHandle> RecordingBackend::Open(const std::string& path,
                                                               uint32_t* error) {
  opens.push_back(path);
  if (failAllOpens || std::find(unopenable.begin(), unopenable.end(), path) != unopenable.end()) {
    *error = platform::kErrorFileNotFound;
    return nullptr;
  }
  return std::make_unique<RecordingHandle>(this, path);
}

}  // namespace devicetest
