// Locking, dismounting and unlocking the volume of the slot's drive, and deleting its layout.
// The volume is found from the port's device path: its storage device number, then the first
// drive letter from D: whose volume lies on that device.
#include "device/root_device.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "platform/device_io.h"
#include "platform/format.h"

bool CSlotWorker::DriveLetterOfDeviceNumber(uint32_t logicalDrives, int deviceNumber,
                                            char* letter) {
  for (char c = 'D'; c <= 'Z'; ++c) {
    if (!(logicalDrives & (1u << (c - 'A')))) continue;
    std::string root = Format("%c:\\", c);
    if (platform::GetDriveTypeA(root.c_str()) == platform::kDriveCdrom) continue;
    auto volume = platform::OpenDevice(Format("\\\\.\\%c:", c));
    if (!volume) continue;
    platform::StorageDeviceNumber number;
    bool known = volume->GetDeviceNumber(&number);
    volume.reset();
    if (known && static_cast<int>(number.deviceNumber) == deviceNumber) {
      if (letter) *letter = c;
      return true;
    }
  }
  return false;
}

namespace {

// Opens the volume of a port's drive: null when the drive has no lettered volume.
std::unique_ptr<platform::DeviceHandle> OpenDriveVolume(CSlotWorker& worker, uint32_t port) {
  uint32_t mask = platform::GetLogicalDrives();
  std::string path = RootDevicePathOfPort(port);
  int deviceNumber = -1;
  if (path.empty() || !GetDeviceNumberOfPath(path.c_str(), &deviceNumber)) return nullptr;
  char letter = 0;
  if (!worker.DriveLetterOfDeviceNumber(mask, deviceNumber, &letter)) return nullptr;
  return platform::OpenDevice(Format("\\\\.\\%c:", letter));
}

}  // namespace

bool CSlotWorker::LockVolume() {
  m_hVolume = OpenDriveVolume(*this, m_nPort);
  if (!m_hVolume) return false;
  return m_hVolume->LockVolume();
}

bool CSlotWorker::DismountAndUnlockVolume() {
  if (!m_hVolume) return false;
  if (!m_hVolume->DismountVolume()) return false;
  if (!m_hVolume->UnlockVolume()) return false;
  m_hVolume.reset();
  return true;
}

bool CSlotWorker::DeleteDriveLayout() {
  m_hVolume = OpenDriveVolume(*this, m_nPort);
  if (!m_hVolume) return false;
  if (m_hVolume->DeleteDriveLayout()) return true;
  m_hVolume.reset();
  return false;
}
