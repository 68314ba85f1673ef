#include "sim/station.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

#include "platform/win_error.h"
#include "sim/ini_text.h"
#include "sim/sim_listing.h"
#include "sim/station_file.h"

namespace sim {

namespace {

constexpr const char kPhysicalDrivePrefix[] = "\\\\.\\physicaldrive";
constexpr const char kSimPathPrefix[] = "\\\\?\\sim#";

// The PhysicalDrive number of a path, or -1 when it names none.
int64_t PhysicalDriveNumber(const std::string& path) {
  std::string lower = Lower(path);
  size_t prefix = sizeof(kPhysicalDrivePrefix) - 1;
  if (lower.compare(0, prefix, kPhysicalDrivePrefix) != 0 || lower.size() == prefix ||
      lower.size() > prefix + 6) {
    return -1;
  }
  int64_t n = 0;
  for (size_t i = prefix; i < lower.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return -1;
    n = n * 10 + (lower[i] - '0');
  }
  return n;
}

// The drive letter of a volume path "\\.\X:", upper case; 0 when the path names none.
char VolumeLetter(const std::string& path) {
  if (path.size() != 6 || path.compare(0, 4, "\\\\.\\") != 0 || path[5] != ':') return 0;
  if (!std::isalpha(static_cast<unsigned char>(path[4]))) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(path[4])));
}

class SimHandle : public platform::DeviceHandle {
 public:
  SimHandle(std::shared_ptr<Station> station, Slot* slot, bool byDevicePath)
      : m_station(std::move(station)), m_slot(slot), m_byDevicePath(byDevicePath) {}

  bool ScsiPassThrough(platform::ScsiRequest& request) override {
    uint32_t error = 0;
    if (m_slot->ScsiPassThrough(request, m_byDevicePath, &error)) return true;
    platform::SetLastError(error);
    return false;
  }
  bool AtaPassThrough(platform::AtaRequest& request) override {
    uint32_t error = 0;
    if (m_slot->AtaPassThrough(request, m_byDevicePath, &error)) return true;
    platform::SetLastError(error);
    return false;
  }
  bool GetDeviceNumber(platform::StorageDeviceNumber* out) override {
    out->deviceType = 7;
    out->deviceNumber = m_slot->PhysicalDrive();
    out->partitionNumber = 0;
    return true;
  }
  // Volume calls on the drive itself: its volumes are opened by their letters.
  bool LockVolume() override { return true; }
  bool DismountVolume() override { return true; }
  bool UnlockVolume() override { return true; }
  bool DeleteDriveLayout() override {
    uint32_t error = 0;
    if (m_slot->DeleteDriveLayout(m_byDevicePath, &error)) return true;
    platform::SetLastError(error);
    return false;
  }
  bool GetDriveGeometry(platform::DiskGeometry* out) override {
    uint32_t error = 0;
    if (m_slot->GetGeometry(out, m_byDevicePath, &error)) return true;
    platform::SetLastError(error);
    return false;
  }

 private:
  std::shared_ptr<Station> m_station;  // keeps the slot alive while the handle is open
  Slot* m_slot;
  bool m_byDevicePath;
};

// A volume of a slot's drive, opened by its letter. Its disk calls reach the slot's drive.
class SimVolumeHandle : public platform::DeviceHandle {
 public:
  SimVolumeHandle(std::shared_ptr<Station> station, Slot* slot, Slot::VolumeToken token)
      : m_station(std::move(station)), m_slot(slot), m_token(token) {}
  ~SimVolumeHandle() override { m_slot->CloseVolume(m_token); }
  SimVolumeHandle(const SimVolumeHandle&) = delete;
  SimVolumeHandle& operator=(const SimVolumeHandle&) = delete;

  // Commands go to the drive's own paths, not to its volumes.
  bool ScsiPassThrough(platform::ScsiRequest&) override {
    return Fail(platform::kErrorNotSupported);
  }
  bool AtaPassThrough(platform::AtaRequest&) override { return Fail(platform::kErrorNotSupported); }
  bool GetDeviceNumber(platform::StorageDeviceNumber* out) override {
    uint32_t error = 0;
    return m_slot->VolumeDeviceNumber(m_token, out, &error) || Fail(error);
  }
  bool LockVolume() override {
    uint32_t error = 0;
    return m_slot->LockVolume(m_token, &error) || Fail(error);
  }
  bool DismountVolume() override {
    uint32_t error = 0;
    return m_slot->DismountVolume(m_token, &error) || Fail(error);
  }
  bool UnlockVolume() override {
    uint32_t error = 0;
    return m_slot->UnlockVolume(m_token, &error) || Fail(error);
  }
  bool DeleteDriveLayout() override {
    uint32_t error = 0;
    if (!m_slot->VolumeUsable(m_token, &error)) return Fail(error);
    return m_slot->DeleteDriveLayout(true, &error) || Fail(error);
  }
  bool GetDriveGeometry(platform::DiskGeometry* out) override {
    uint32_t error = 0;
    if (!m_slot->VolumeUsable(m_token, &error)) return Fail(error);
    return m_slot->GetGeometry(out, true, &error) || Fail(error);
  }

 private:
  static bool Fail(uint32_t error) {
    platform::SetLastError(error);
    return false;
  }

  std::shared_ptr<Station> m_station;  // keeps the slot alive while the volume is open
  Slot* m_slot;
  Slot::VolumeToken m_token;
};

class SimBackend : public platform::DeviceBackend {
 public:
  explicit SimBackend(std::weak_ptr<Station> station) : m_station(std::move(station)) {}

  bool Claims(const std::string& path) const override {
    if (PhysicalDriveNumber(path) >= 0 || VolumeLetter(path) != 0) return true;
    return Lower(path).compare(0, sizeof(kSimPathPrefix) - 1, kSimPathPrefix) == 0;
  }

  std::unique_ptr<platform::DeviceHandle> Open(const std::string& path, uint32_t* error) override {
    std::shared_ptr<Station> station = m_station.lock();
    *error = platform::kErrorFileNotFound;
    if (!station) return nullptr;
    if (char letter = VolumeLetter(path)) {
      Slot* slot = station->SlotOfVolume(letter);
      Slot::VolumeToken token;
      if (!slot || !slot->OpenVolume(letter, &token, error)) return nullptr;
      return std::make_unique<SimVolumeHandle>(station, slot, token);
    }
    int64_t number = PhysicalDriveNumber(path);
    bool byDevicePath = number < 0;
    Slot* slot = byDevicePath ? station->SlotOfDevicePath(path)
                              : station->SlotOfPhysicalDrive(static_cast<uint32_t>(number));
    if (!slot || !slot->Open(byDevicePath, error)) return nullptr;
    return std::make_unique<SimHandle>(station, slot, byDevicePath);
  }

  uint32_t LogicalDrives() const override {
    std::shared_ptr<Station> station = m_station.lock();
    uint32_t mask = 0;
    for (uint32_t n = 1; station && n <= station->SlotCount(); ++n) {
      mask |= station->GetSlot(n)->VolumeMask();
    }
    return mask;
  }

  uint32_t DriveType(char letter) const override {
    std::shared_ptr<Station> station = m_station.lock();
    Slot* slot = station ? station->SlotOfVolume(letter) : nullptr;
    return slot ? slot->VolumeDriveType(letter) : platform::kDriveNoRootDir;
  }

 private:
  std::weak_ptr<Station> m_station;
};

struct Active {
  std::mutex mutex;
  std::shared_ptr<Station> station;
  std::shared_ptr<platform::DeviceBackend> backend;
};

Active& TheActive() {
  static Active* active = new Active;  // outlives every static that may still list drives
  return *active;
}

}  // namespace

Station::Station(StationConfig config) : m_config(std::move(config)) {
  for (const SlotConfig& slot : m_config.slots) {
    m_slots.push_back(std::make_unique<Slot>(m_config, slot, &m_trace));
  }
  if (!m_config.tracePath.empty()) m_trace.OpenFile(m_config.tracePath);
}

std::shared_ptr<Station> Station::FromText(const std::string& text, std::string* error) {
  StationConfig config;
  if (!ParseStationText(text, &config, error)) return nullptr;
  return std::make_shared<Station>(std::move(config));
}

std::shared_ptr<Station> Station::FromFile(const std::string& path, std::string* error) {
  StationConfig config;
  if (!LoadStationFile(path, &config, error)) return nullptr;
  return std::make_shared<Station>(std::move(config));
}

Slot* Station::GetSlot(uint32_t n) const {
  if (n < 1 || n > m_slots.size()) return nullptr;
  return m_slots[n - 1].get();
}

Slot* Station::SlotOfPhysicalDrive(uint32_t number) const {
  for (const auto& slot : m_slots) {
    if (slot->PhysicalDrive() == number) return slot.get();
  }
  return nullptr;
}

Slot* Station::SlotOfDevicePath(const std::string& path) const {
  std::string lower = Lower(path);
  for (const auto& slot : m_slots) {
    if (Lower(slot->DevicePath()) == lower) return slot.get();
  }
  return nullptr;
}

Slot* Station::SlotOfVolume(char letter) const {
  for (const auto& slot : m_slots) {
    if (slot->VolumeDriveType(letter) != platform::kDriveNoRootDir) return slot.get();
  }
  return nullptr;
}

std::vector<Station::Listed> Station::ListDrives() const {
  std::vector<Listed> listed;
  for (const auto& slot : m_slots) {
    if (slot->DrivePresent()) {
      listed.push_back({slot->Number() - 1, slot->NodeName(), slot->DevicePath()});
    }
  }
  return listed;
}

void Station::SetPresenceListener(Slot::PresenceListener listener) {
  for (const auto& slot : m_slots) slot->SetPresenceListener(listener);
}

std::shared_ptr<platform::DeviceBackend> Station::Backend() {
  if (!m_backend) m_backend = std::make_shared<SimBackend>(weak_from_this());
  return m_backend;
}

void Activate(std::shared_ptr<Station> station) {
  Deactivate();
  if (!station) return;
  Active& active = TheActive();
  std::lock_guard<std::mutex> lock(active.mutex);
  active.backend = station->Backend();
  active.station = std::move(station);
  platform::RegisterDeviceBackend(active.backend);
}

void Deactivate() {
  Active& active = TheActive();
  std::lock_guard<std::mutex> lock(active.mutex);
  if (active.backend) platform::UnregisterDeviceBackend(active.backend.get());
  active.backend.reset();
  active.station.reset();
}

std::shared_ptr<Station> ActiveStation() {
  Active& active = TheActive();
  std::lock_guard<std::mutex> lock(active.mutex);
  return active.station;
}

}  // namespace sim

extern "C" __attribute__((visibility("default"))) int ZnSimListDrives(ZnSimDriveSink sink,
                                                                      void* context) {
  std::shared_ptr<sim::Station> station = sim::ActiveStation();
  if (!station) return -1;
  if (sink) {
    for (const auto& drive : station->ListDrives()) {
      sink(context, drive.index, drive.node.c_str(), drive.path.c_str());
    }
  }
  return static_cast<int>(station->SlotCount());
}
