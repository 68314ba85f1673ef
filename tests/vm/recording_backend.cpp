#include "tests/vm/recording_backend.h"

#include "platform/clock.h"
#include "platform/format.h"
#include "platform/win_error.h"
#include "tests/vm/guest_report.h"

namespace vmtest {
namespace {

class RecordingHandle : public platform::DeviceHandle {
 public:
  RecordingHandle(RecordingBackend* owner, std::unique_ptr<platform::DeviceHandle> inner)
      : m_owner(owner), m_inner(std::move(inner)) {}

  bool ScsiPassThrough(platform::ScsiRequest& request) override {
    RecordedRequest r;
    const uint32_t start = platform::GetTickCount();
    r.ok = m_inner->ScsiPassThrough(request);
    r.lastError = r.ok ? 0 : platform::GetLastError();
    r.durationMs = platform::GetTickCount() - start;
    r.scsi = request;
    r.scsi.data = nullptr;
    m_owner->Record(r);
    platform::SetLastError(r.lastError);
    return r.ok;
  }
  bool AtaPassThrough(platform::AtaRequest& request) override {
    RecordedRequest r;
    r.ata = true;
    r.ataSent = request;
    r.ataSent.data = nullptr;
    const uint32_t start = platform::GetTickCount();
    r.ok = m_inner->AtaPassThrough(request);
    r.lastError = r.ok ? 0 : platform::GetLastError();
    r.durationMs = platform::GetTickCount() - start;
    r.ataReturned = request;
    r.ataReturned.data = nullptr;
    m_owner->Record(r);
    platform::SetLastError(r.lastError);
    return r.ok;
  }
  bool GetDeviceNumber(platform::StorageDeviceNumber* out) override {
    return m_inner->GetDeviceNumber(out);
  }
  bool LockVolume() override { return m_inner->LockVolume(); }
  bool DismountVolume() override { return m_inner->DismountVolume(); }
  bool UnlockVolume() override { return m_inner->UnlockVolume(); }
  bool DeleteDriveLayout() override { return m_inner->DeleteDriveLayout(); }
  bool GetDriveGeometry(platform::DiskGeometry* out) override {
    return m_inner->GetDriveGeometry(out);
  }

 private:
  RecordingBackend* m_owner;
  std::unique_ptr<platform::DeviceHandle> m_inner;
};

}  // namespace

RecordingBackend::RecordingBackend(std::string path, std::shared_ptr<platform::DeviceBackend> inner)
    : m_path(std::move(path)), m_inner(std::move(inner)) {}

bool RecordingBackend::Claims(const std::string& path) const { return path == m_path; }

std::unique_ptr<platform::DeviceHandle> RecordingBackend::Open(const std::string& path,
                                                               uint32_t* error) {
  auto inner = m_inner->Open(path, error);
  if (!inner) return nullptr;
  return std::make_unique<RecordingHandle>(this, std::move(inner));
}

std::string RecordingBackend::Describe() const {
  std::string text = Format("%zu request(s)", m_requests.size());
  for (size_t i = 0; i < m_requests.size(); ++i) {
    const RecordedRequest& r = m_requests[i];
    text += Format("\n    #%zu ", i + 1);
    if (r.ata) {
      const auto& q = r.ataSent;
      text += Format(
          "ATA flags 0x%02X length %u, current %s previous %s -> %s error %u, "
          "returned current %s previous %s (%u ms)",
          q.ataFlags, q.dataLength, Hex(q.current.reg, 8).c_str(), Hex(q.previous.reg, 8).c_str(),
          r.ok ? "ok" : "failed", r.lastError, Hex(r.ataReturned.current.reg, 8).c_str(),
          Hex(r.ataReturned.previous.reg, 8).c_str(), r.durationMs);
    } else {
      const auto& q = r.scsi;
      const uint8_t senseLength = q.senseLength <= sizeof(q.sense) ? q.senseLength : 0;
      text += Format(
          "SCSI cdb %s direction %d length %u -> %s error %u, status 0x%02X, "
          "transferred %u, sense %s (%u ms)",
          Hex(q.cdb, q.cdbLength <= 16 ? q.cdbLength : 16).c_str(), static_cast<int>(q.direction),
          q.dataLength, r.ok ? "ok" : "failed", r.lastError, q.scsiStatus, q.dataTransferred,
          DescribeSense(q.sense, senseLength).c_str(), r.durationMs);
    }
  }
  return text;
}

}  // namespace vmtest
