#include "tests/drive/fake_tester_drive.h"

#include <cstdlib>
#include <cstring>

#include "device/root_device.h"
#include "device/sata_settings.h"
#include "platform/format.h"
#include "platform/win_error.h"

namespace drivetest {

namespace {

const char* const kPrefix = "fake:drive:";
const char* const kPhysicalPrefix = "\\\\.\\PhysicalDrive";

class FakeHandle : public platform::DeviceHandle {
 public:
  FakeHandle(std::shared_ptr<FakeTesterDrive> drive, uint32_t port, char letter)
      : m_drive(std::move(drive)), m_port(port), m_letter(letter) {}
  bool ScsiPassThrough(platform::ScsiRequest& request) override {
    return m_drive->Serve(m_port, request);
  }
  bool AtaPassThrough(platform::AtaRequest&) override {
    platform::SetLastError(platform::kErrorNotSupported);
    return false;
  }
  bool GetDeviceNumber(platform::StorageDeviceNumber* out) override {
    std::lock_guard<std::mutex> lock(m_drive->mutex);
    if (m_letter) {
      out->deviceNumber = m_drive->volumes.at(m_letter).deviceNumber;
    } else {
      out->deviceNumber = m_drive->deviceNumber + m_port - 1;
    }
    return true;
  }
  bool LockVolume() override { return Mark(&FakeTesterDrive::Volume::locked); }
  bool DismountVolume() override {
    // The command layer dismounts the drive handle after every command: only volumes count.
    if (!m_letter) return true;
    return Mark(&FakeTesterDrive::Volume::dismounted);
  }
  bool UnlockVolume() override {
    std::lock_guard<std::mutex> lock(m_drive->mutex);
    if (!m_letter) return false;
    m_drive->volumes.at(m_letter).locked = false;
    return true;
  }
  bool DeleteDriveLayout() override { return Mark(&FakeTesterDrive::Volume::layoutDeleted); }
  bool GetDriveGeometry(platform::DiskGeometry*) override { return false; }

 private:
  bool Mark(bool FakeTesterDrive::Volume::*field) {
    std::lock_guard<std::mutex> lock(m_drive->mutex);
    if (!m_letter) return false;
    m_drive->volumes.at(m_letter).*field = true;
    return true;
  }
  std::shared_ptr<FakeTesterDrive> m_drive;
  uint32_t m_port;
  char m_letter;
};

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

FakeTesterDrive::FakeTesterDrive(uint32_t portCount) : m_portCount(portCount) {
  std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
  rootdevice::Clear(&g_RootDevice);
  for (uint32_t port = 1; port <= portCount; ++port) {
    rootdevice::SetEntry(&g_RootDevice, port - 1, Format("node%u", port),
                         Format("%s%u", kPrefix, port));
  }
  rootdevice::SetCount(&g_RootDevice, portCount);
}

bool FakeTesterDrive::Claims(const std::string& path) const {
  if (path.rfind(kPrefix, 0) == 0 || path.rfind(kPhysicalPrefix, 0) == 0) return true;
  return path.size() == 6 && path.rfind("\\\\.\\", 0) == 0 && path[5] == ':';
}

std::unique_ptr<platform::DeviceHandle> FakeTesterDrive::Open(const std::string& path,
                                                              uint32_t* error) {
  // Without the U2A route the ports are opened by their physical-drive numbers.
  const char* prefix = path.rfind(kPhysicalPrefix, 0) == 0 ? kPhysicalPrefix : kPrefix;
  if (path.rfind(prefix, 0) == 0) {
    uint32_t port =
        static_cast<uint32_t>(std::strtoul(path.c_str() + std::strlen(prefix), nullptr, 10));
    if (port == 0 || port > m_portCount) {
      *error = platform::kErrorFileNotFound;
      return nullptr;
    }
    return std::make_unique<FakeHandle>(shared_from_this(), port, 0);
  }
  char letter = path[4];
  std::lock_guard<std::mutex> lock(mutex);
  if (!volumes.count(letter)) {
    *error = platform::kErrorFileNotFound;
    return nullptr;
  }
  return std::make_unique<FakeHandle>(shared_from_this(), 0, letter);
}

uint32_t FakeTesterDrive::LogicalDrives() const {
  uint32_t mask = 0;
  for (const auto& [letter, volume] : volumes) mask |= 1u << (letter - 'A');
  return mask;
}

uint32_t FakeTesterDrive::DriveType(char letter) const {
  auto it = volumes.find(letter);
  if (it == volumes.end()) return platform::kDriveNoRootDir;
  return it->second.cdrom ? platform::kDriveCdrom : platform::kDriveFixed;
}

std::string FakeTesterDrive::Decode(const platform::ScsiRequest& request) const {
  const uint8_t* c = request.cdb;
  if (c[0] == 0xA1) {
    satasettings::AccessKey key = satasettings::GetAccessKey();
    if (c[4] == key.count && c[5] == key.lbaLow && c[6] == key.lbaMid && c[7] == key.lbaHigh &&
        c[8] == key.device && c[9] == key.command) {
      return "APKey";
    }
    if (c[9] == 0x31 && c[3] == 0x60 && request.data && request.dataLength >= 8) {
      const uint8_t* d = static_cast<const uint8_t*>(request.data);
      return Format("Write4ByteReg(%08X=%u)", Le32(d), Le32(d + 4));
    }
    if (c[9] == 0x31 && c[3] == 0x0F) return "JumpToBoot";
    if (c[9] == 0xE0) return "StandbyImmediate";
    if (c[1] == 0x1E && c[9] == 0) return "CardDetect";
    if (c[1] == 0x1E && c[9] == 0xEF) return Format("DevSlp(%u)", c[3]);
    return Format("Ata(%02X/%02X)", c[9], c[3]);
  }
  if (c[0] == 0x08 && c[1] == 0xF2) {
    satasettings::AccessKey key = satasettings::GetAccessKey();
    if (c[2] == 0x71 && c[4] == key.command && c[6] == key.count && c[7] == key.lbaLow &&
        c[8] == key.lbaMid && c[9] == key.lbaHigh && c[10] == key.device) {
      return "APKey";  // untranslated, without the U2A route
    }
    switch (c[2]) {
      case 0xA0:
        return "ReadUSBPage";
      case 0x84:
        return Format("SetCardPower(%u,%u,%u,%u)", c[3], c[4], c[5], c[6]);
      case 0x85:
        return Format("PowerResetCard(%u,%u,%u,%u)", c[3], c[5], c[6], c[8]);
      case 0x90:
        return Format("PowerResetTester(%u)", c[5]);
      case 0x99:
        return "PowerGroundShort";
      case 0x50:
        if (c[3] == 0x00) return "CardDetect";  // untranslated, without the U2A route
        if (c[3] == 0x20) return "GetCardCurrent";
        if (c[3] == 0x24) return c[4] == 1 ? "ClearCurrentBuffer" : "GetMaxCurrent";
        if (c[3] == 0x18) return Format("AdjustCardVoltage(%u)", c[4]);
        return Format("Native50(%02X)", c[3]);
      default:
        return Format("Native(%02X)", c[2]);
    }
  }
  return Format("Cdb(%02X)", c[0]);
}

bool FakeTesterDrive::Serve(uint32_t /*port*/, platform::ScsiRequest& request) {
  std::lock_guard<std::mutex> lock(mutex);
  std::string name = Decode(request);
  std::memcpy(lastCdb, request.cdb, 16);
  m_log.push_back(name);
  request.scsiStatus = 0;
  std::string kind = name.substr(0, name.find('('));
  auto failing = failCommands.find(kind);
  if (failing == failCommands.end()) failing = failCommands.find(name);
  if (failing != failCommands.end() && failing->second != 0) {
    if (failing->second > 0) --failing->second;
    platform::SetLastError(failError);
    return false;
  }
  if (kind == "JumpToBoot" && jumpFailures > 0) {
    --jumpFailures;
    platform::SetLastError(failError);
    return false;
  }
  uint8_t* data = static_cast<uint8_t*>(request.data);
  auto put = [&](size_t offset, uint8_t value) {
    if (data && offset < request.dataLength) data[offset] = value;
  };
  if (kind == "APKey") {
    // Asked for, the tester returns the task file of an accepted key.
    put(1, 1);
    put(2, 1);
    put(6, 0x50);
  } else if (kind == "CardDetect") {
    uint8_t state = cardStates.front();
    if (cardStates.size() > 1) cardStates.pop_front();
    put(0, 0x09);
    put(1, 0x0C);
    put(5, cardPresence);
    put(7, cardBusy);
    put(13, state);
  } else if (kind == "ReadUSBPage") {
    for (size_t i = 0; i < testerPage.size(); ++i) put(i, testerPage[i]);
  } else if (kind == "GetCardCurrent") {
    uint16_t raw = currentRaw.front();
    if (currentRaw.size() > 1) currentRaw.pop_front();
    put(10, static_cast<uint8_t>(raw >> 8));
    put(11, static_cast<uint8_t>(raw));
  } else if (kind == "GetMaxCurrent") {
    put(0, static_cast<uint8_t>(maxCurrentRaw >> 8));
    put(1, static_cast<uint8_t>(maxCurrentRaw));
  } else if (kind == "PowerGroundShort") {
    put(7, shortReply5V);
    put(8, shortReply3V3);
  }
  request.dataTransferred = request.dataLength;
  return true;
}

std::vector<std::string> FakeTesterDrive::Log() {
  std::lock_guard<std::mutex> lock(mutex);
  return m_log;
}

void FakeTesterDrive::ClearLog() {
  std::lock_guard<std::mutex> lock(mutex);
  m_log.clear();
}

}  // namespace drivetest
