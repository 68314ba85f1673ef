// Volumes of the attached drives as the drive letters the system's volume calls expect.
//
// Linux has no drive letters. This back end gives the letters D: to Z: to the partitions of the
// SCSI disks it can number (the PhysicalDrive numbers of the SG_IO back end), in the order of
// disk number, then partition number. A disk the running system uses (platform/disk_in_use.h)
// gets no letter, so no volume call can reach it.
//
// "\\.\X:" opens the volume. Its calls:
//   GetDeviceNumber    the disk's PhysicalDrive number
//   LockVolume         opens the partition exclusively (O_EXCL: refused while anything mounts or
//                      holds it); the lock lasts until UnlockVolume or the handle's end
//   DismountVolume     succeeds under the lock: nothing is mounted, the partition's buffers are
//                      flushed (there is nothing else to dismount)
//   UnlockVolume       closes the exclusive open
//   DeleteDriveLayout  opens the whole disk exclusively (O_EXCL: refused while a partition is
//                      mounted or held), checks again that the disk is unused, then clears the
//                      partition tables:
//                      the first 34 and the last 33 sectors of the disk (MBR, both GPT copies),
//                      and asks the kernel to re-read the table
// Pass-through calls are not served on a volume (error 50).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/device_io.h"
#include "platform/disk_in_use.h"

namespace platform {
namespace volumes {

struct Partition {
  std::string name;          // "sdb1"
  std::string disk;          // "sdb"
  uint32_t number = 0;       // partition number
  uint32_t driveNumber = 0;  // the disk's PhysicalDrive number
  char letter = 0;
};

// Block devices that the running system uses, from the texts of /proc/self/mountinfo and
// /proc/swaps: the names of their /dev sources ("sda1", "dm-0").
std::vector<std::string> UsedDevices(const std::string& mountInfo, const std::string& swaps);

}  // namespace volumes

class LinuxVolumeBackend : public DeviceBackend {
 public:
  // The roots are injectable for tests ("/sys", "/dev", "/proc").
  explicit LinuxVolumeBackend(std::string sysfsRoot = "/sys", std::string devRoot = "/dev",
                              std::string procRoot = "/proc");

  bool Claims(const std::string& path) const override;
  std::unique_ptr<DeviceHandle> Open(const std::string& path, uint32_t* error) override;
  uint32_t LogicalDrives() const override;
  uint32_t DriveType(char letter) const override;

  // The lettered partitions as they are now (sysfs and the system's mounts are read each time).
  std::vector<volumes::Partition> Partitions() const;
  // Where the disks' use by the system is looked at.
  diskuse::Roots Roots() const;

 private:
  std::string m_sysfsRoot;
  std::string m_devRoot;
  std::string m_procRoot;
};

// Registers the volume back end once for the whole process (real drives).
void RegisterLinuxVolumeBackend();

}  // namespace platform
