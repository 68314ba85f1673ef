// The SG_IO back end of the device I/O layer: real drives through the Linux SCSI generic driver.
//
// Paths it claims:
//   "\\.\PhysicalDrive%d"  the n-th SCSI device in the order of its SCSI address (host, channel,
//                          target, lun) among /sys/class/scsi_generic/sg*; opened as /dev/sgN
//   "/dev/..."             a device's own path (a ROOT_Device entry): /dev/sgN or a block device
//
// SCSI pass-through sends the CDB as it is, but for one thing: an ATA PASS-THROUGH(16) with the
// EXTEND bit goes with the LBA bit (0x40) of its device field set, as 48-bit commands require
// (the command layer writes device 0 there, which a disk behind libata takes as CHS).
// ATA pass-through goes as ATA PASS-THROUGH(16); the returned registers come from the ATA Return
// descriptor (descriptor sense) or the information fields (fixed sense) of the sense data.
// Volume locking and drive layout are not served here.
//
// A device whose disk the running system uses (platform/disk_in_use.h) never opens, whichever
// path names it: the open fails with 5 (access denied), and the numbering of the others stays.
//
// Windows errors it reports (the callers' retry rules branch on them):
//   31  general failure: transient host/driver states the command may pass on a retry (bus busy,
//       reset, soft error, requeue, transport disruption), SCSI status BUSY, an unknown errno
//   121 time-out: SG_IO host time-out or abort, driver time-out, ETIMEDOUT
//   1167 device not connected: no connect, bad target, fail-fast, ENODEV/ENXIO
//   1117 I/O device error: other host/driver failures, EIO
//   2   not found: a PhysicalDrive number without a device, a missing path
//   5, 87, 8: EACCES/EPERM, EINVAL, ENOMEM
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/device_io.h"

namespace platform {
namespace sgio {

// One SCSI generic device, as sysfs lists it.
struct SgDevice {
  std::string name;  // "sg0"
  int host = 0, channel = 0, target = 0, lun = 0;
};

// The SCSI generic devices under sysfsRoot ("/sys"), sorted by SCSI address; index = the
// PhysicalDrive number.
std::vector<SgDevice> ListSgDevices(const std::string& sysfsRoot);

// Parses "\\.\PhysicalDrive%d" (case-insensitive); false for any other path.
bool ParsePhysicalDrive(const std::string& path, uint32_t* number);

// ATA PASS-THROUGH(16) for an ATA request:
//   0 85 | 1 multiple count 7:5, protocol 4:1, extend 0 | 2 off-line 7:6, ck_cond 5, t_type 4,
//   t_dir 3, byt_blok 2, t_length 1:0 | 3-4 features 15:8, 7:0 | 5-6 count 15:8, 7:0 |
//   7-8 LBA low 15:8 (LBA 31:24), 7:0 | 9-10 LBA mid | 11-12 LBA high | 13 device | 14 command
// Protocol: 3 non-data, 4 PIO data-in, 5 PIO data-out, 6 DMA. CK_COND is set only on non-data
// commands: libata aborts a PIO data-in command that asks for it. 48-bit commands get the LBA
// bit of the device field.
void BuildAtaPassThrough16(const AtaRequest& request, uint8_t cdb[16]);

// Decodes the ATA registers a device returned from sense data (descriptor 0x72/0x73 with the
// ATA Return descriptor 0x09, or fixed 0x70/0x71 with the ATA information fields, or with error,
// status, device and count in bytes 8-11 as some kernels write them). Registers in
// ATA order: error, count, LBA low, mid, high, device, status. previous gets the 15:8 halves of a
// 48-bit command. False when the sense holds no ATA registers.
bool DecodeAtaReturn(const uint8_t* sense, size_t length, AtaTaskFile* current,
                     AtaTaskFile* previous);

// Fills the returned registers of an ATA request from the SCSI status and sense of its
// ATA PASS-THROUGH: the decoded registers when the sense holds them; else GOOD gives status 0x50
// (a data command without CK_COND), CHECK CONDITION gives error 0x04 with status 0x51 (refused).
// Returns the Windows error: 0, 31 for BUSY or TASK SET FULL (worth a retry), 1117 otherwise.
uint32_t CompleteAtaRequest(uint8_t scsiStatus, const uint8_t* sense, size_t senseLength,
                            AtaRequest* request);

// The Windows error of a completed SG_IO call from its host and driver status (0 when the
// transport itself worked; the SCSI status is then the device's answer).
uint32_t ErrorFromSgResult(uint16_t hostStatus, uint16_t driverStatus);

}  // namespace sgio

class SgioBackend : public DeviceBackend {
 public:
  // sysfsRoot, devRoot and procRoot are injectable for tests ("/sys", "/dev", "/proc").
  explicit SgioBackend(std::string sysfsRoot = "/sys", std::string devRoot = "/dev",
                       std::string procRoot = "/proc");
  bool Claims(const std::string& path) const override;
  std::unique_ptr<DeviceHandle> Open(const std::string& path, uint32_t* error) override;

  // The host path a claimed path opens (empty when a PhysicalDrive number has no device).
  std::string HostPath(const std::string& path) const;
  // The PhysicalDrive number of a host path (its SCSI address's place); false when unknown.
  bool DriveNumberOf(const std::string& hostPath, uint32_t* number) const;

 private:
  std::string m_sysfsRoot;
  std::string m_devRoot;
  std::string m_procRoot;
};

// Registers the SG_IO back end once for the whole process (real drives).
void RegisterSgioBackend();

}  // namespace platform
