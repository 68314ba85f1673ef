// Device I/O: what the system asks of CreateFileA and DeviceIoControl on drives and volumes.
//
// Paths are the system's own: "\\.\PhysicalDrive%d", "\\.\%c:", or the device path of a
// ROOT_Device entry. A path is opened by the first registered back end that claims it (the most
// recently registered first); the SG_IO back end serves real drives, the simulated station
// registers itself when a test or --sim activates it.
//
// Failures return false (or null) and set the thread's last error (platform/win_error.h) to the
// Windows number the callers branch on: 31 general failure, 121 time-out, 2 not found, ...
// A handle belongs to one thread at a time; different handles may be used in parallel.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// SCSI_IOCTL_DATA_* values.
enum class DataDirection : uint8_t { kOut = 0, kIn = 1, kUnspecified = 2 };

// One SCSI pass-through (IOCTL_SCSI_PASS_THROUGH[_DIRECT]). The data buffer is the caller's.
struct ScsiRequest {
  uint8_t cdb[16] = {};
  uint8_t cdbLength = 16;
  DataDirection direction = DataDirection::kUnspecified;
  void* data = nullptr;
  uint32_t dataLength = 0;
  uint32_t timeoutSeconds = 30;
  uint8_t senseInfoLength = 24;  // how much sense the caller accepts (at most 32)
  // Results.
  uint8_t scsiStatus = 0;
  uint8_t senseLength = 0;  // bytes of sense returned
  uint8_t sense[32] = {};
  uint32_t dataTransferred = 0;
};

// ATA task file in ATA order: features/error, sector count, LBA low, LBA mid, LBA high, device,
// command/status, reserved.
struct AtaTaskFile {
  uint8_t reg[8] = {};
};

// ATA_FLAGS_* values.
constexpr uint16_t kAtaFlagsDrdyRequired = 0x01;
constexpr uint16_t kAtaFlagsDataIn = 0x02;
constexpr uint16_t kAtaFlagsDataOut = 0x04;
constexpr uint16_t kAtaFlags48BitCommand = 0x08;
constexpr uint16_t kAtaFlagsUseDma = 0x10;

// One ATA pass-through (IOCTL_ATA_PASS_THROUGH[_DIRECT]). On return the task files hold the
// registers the device returned (previous only for 48-bit commands).
struct AtaRequest {
  uint16_t ataFlags = kAtaFlagsDrdyRequired;
  void* data = nullptr;
  uint32_t dataLength = 0;
  uint32_t timeoutSeconds = 30;
  AtaTaskFile previous;
  AtaTaskFile current;
};

// STORAGE_DEVICE_NUMBER.
struct StorageDeviceNumber {
  uint32_t deviceType = 7;  // FILE_DEVICE_DISK
  uint32_t deviceNumber = 0;
  uint32_t partitionNumber = 0;
};

// DISK_GEOMETRY(_EX).
struct DiskGeometry {
  int64_t cylinders = 0;
  uint32_t mediaType = 12;  // FixedMedia
  uint32_t tracksPerCylinder = 0;
  uint32_t sectorsPerTrack = 0;
  uint32_t bytesPerSector = 512;
  uint64_t diskSize = 0;
};

// An open drive or volume.
class DeviceHandle {
 public:
  virtual ~DeviceHandle() = default;
  virtual bool ScsiPassThrough(ScsiRequest& request) = 0;
  virtual bool AtaPassThrough(AtaRequest& request) = 0;
  virtual bool GetDeviceNumber(StorageDeviceNumber* out) = 0;
  virtual bool LockVolume() = 0;
  virtual bool DismountVolume() = 0;
  virtual bool UnlockVolume() = 0;
  virtual bool DeleteDriveLayout() = 0;
  virtual bool GetDriveGeometry(DiskGeometry* out) = 0;
};

// GetDriveTypeA values.
constexpr uint32_t kDriveUnknown = 0;
constexpr uint32_t kDriveNoRootDir = 1;
constexpr uint32_t kDriveRemovable = 2;
constexpr uint32_t kDriveFixed = 3;
constexpr uint32_t kDriveRemote = 4;
constexpr uint32_t kDriveCdrom = 5;

class DeviceBackend {
 public:
  virtual ~DeviceBackend() = default;
  // True when the path names one of this back end's devices, present or not.
  virtual bool Claims(const std::string& path) const = 0;
  // Opens a claimed path; null with *error set on failure.
  virtual std::unique_ptr<DeviceHandle> Open(const std::string& path, uint32_t* error) = 0;
  // Drive letters this back end serves, bit 0 = A.
  virtual uint32_t LogicalDrives() const { return 0; }
  // GetDriveTypeA for a root such as "E:\"; kDriveNoRootDir when not served.
  virtual uint32_t DriveType(char /*letter*/) const { return kDriveNoRootDir; }
};

// Back-end registry. Registration and removal happen while no run is going.
void RegisterDeviceBackend(std::shared_ptr<DeviceBackend> backend);
void UnregisterDeviceBackend(const DeviceBackend* backend);

// CreateFileA on a device or volume path: null on failure, with the last error set.
std::unique_ptr<DeviceHandle> OpenDevice(const std::string& path);

// GetLogicalDrives and GetDriveTypeA over all back ends.
uint32_t GetLogicalDrives();
uint32_t GetDriveTypeA(const char* root);

}  // namespace platform
