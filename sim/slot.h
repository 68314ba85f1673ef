// One slot of the simulated station as the device I/O layer reaches it: the SCSI target that
// the tester bridge presents (or the drive itself on a host port), the drive behind it, the
// faults switched on for it, and its command counters.
//
// Model: one tester bridge per slot holding at most one drive. The bridge is the slot's
// PhysicalDrive: it answers INQUIRY with the tester product, its USB page and native blocks,
// passes native ATA blocks (0x08 0xF2 0x71 / 0x48) to the drive and translates ATA PASS-THROUGH
// CDBs. The drive's own device path (its listing entry) reaches the same target while the drive
// is present. Without a tester the drive alone is the slot's PhysicalDrive.
//
// Thread-safe: every call locks this slot only, so slots run in parallel.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device_io.h"
#include "sim/bridge.h"
#include "sim/controller.h"
#include "sim/station_config.h"
#include "sim/trace.h"

namespace sim {

class Slot {
 public:
  Slot(const StationConfig& station, const SlotConfig& config, Trace* trace);

  uint32_t Number() const { return m_number; }
  uint32_t PhysicalDrive() const { return m_physicalDrive; }
  // The drive's device path and hub node name, stable for the slot.
  const std::string& DevicePath() const { return m_devicePath; }
  const std::string& NodeName() const { return m_nodeName; }
  bool HasBridge() const { return m_bridge != nullptr; }
  // A drive sits in the slot and has not vanished.
  bool DrivePresent() const;

  // Opening by the drive's device path or by the slot's PhysicalDrive number.
  bool Open(bool byDevicePath, uint32_t* error);
  // One I/O control each; false with *error when the I/O control itself fails.
  bool ScsiPassThrough(platform::ScsiRequest& request, bool byDevicePath, uint32_t* error);
  bool AtaPassThrough(platform::AtaRequest& request, bool byDevicePath, uint32_t* error);
  // Clears the partition tables at the start of the drive.
  bool DeleteDriveLayout(bool byDevicePath, uint32_t* error);
  bool GetGeometry(platform::DiskGeometry* out, bool byDevicePath, uint32_t* error);

  // Test access, with the slot locked for the call: the drive (null when none), the faults and
  // the bridge (null without a tester).
  template <typename F>
  auto Inspect(F&& f) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return f(Present() ? m_drive.get() : nullptr, m_faults, m_bridge.get());
  }
  FaultConfig Faults() const;
  void SetFaults(const FaultConfig& faults);
  // I/O controls the slot answered (failed ones included).
  uint64_t CommandCount() const;
  // Puts a new drive into the slot or takes it out; the presence listener hears of it.
  void InsertDrive(const DriveConfig& drive);
  void RemoveDrive();
  using PresenceListener = std::function<void(uint32_t slot, bool arrived)>;
  void SetPresenceListener(PresenceListener listener);

  // Volumes mounted from the drive (DriveConfig::volumes and cdromVolumes), served while the
  // drive is present: a drive that vanishes or is taken out takes them with it. An open volume
  // is named by its token; a lock belongs to the open volume that took it and ends with it.
  uint32_t VolumeMask() const;  // bit 0 = A
  // kDriveFixed or kDriveCdrom; kDriveNoRootDir when the slot serves no such letter now.
  uint32_t VolumeDriveType(char letter) const;
  struct VolumeToken {
    char letter = 0;
    uint64_t handle = 0;
    uint64_t generation = 0;  // the drive it was opened on
  };
  bool OpenVolume(char letter, VolumeToken* token, uint32_t* error);
  // False with error 1167 once the volume's drive is gone.
  bool VolumeUsable(const VolumeToken& token, uint32_t* error) const;
  bool VolumeDeviceNumber(const VolumeToken& token, platform::StorageDeviceNumber* out,
                          uint32_t* error) const;
  // Refused with error 5 while the volume is locked (by any open volume).
  bool LockVolume(const VolumeToken& token, uint32_t* error);
  bool DismountVolume(const VolumeToken& token, uint32_t* error);
  // Refused with error 158 unless this open volume holds the lock.
  bool UnlockVolume(const VolumeToken& token, uint32_t* error);
  // The open volume ends: its lock is released.
  void CloseVolume(const VolumeToken& token);
  struct VolumeState {
    bool cdrom = false;
    bool locked = false;
    bool dismounted = false;  // until the volume is next opened, when it mounts again
  };
  // Test access: false when the slot serves no such letter now.
  bool GetVolumeState(char letter, VolumeState* out) const;

 private:
  struct Volume {
    char letter = 0;
    bool cdrom = false;
    uint32_t partition = 0;  // 1-based among the drive's fixed volumes; 0 for a CD-ROM
    uint64_t lockedBy = 0;   // the open volume holding the lock; 0 none
    bool dismounted = false;
  };
  // Mounts the volumes of a drive put into the slot (with the slot locked).
  void MountVolumes(const DriveConfig& drive);
  Volume* FindVolume(char letter);
  const Volume* FindVolume(char letter) const;
  // The volume an open token names while its drive is present; error 1167 otherwise.
  const Volume* TokenVolume(const VolumeToken& token, uint32_t* error) const;
  Volume* TokenVolume(const VolumeToken& token, uint32_t* error);
  bool Present() const { return m_drive != nullptr && !m_vanished; }
  // Not-ready sense when the slot has no drive (medium not present) or it is off (becoming
  // ready); true when it set one.
  bool SenseNotReady(platform::ScsiRequest& request);
  bool Begin(bool byDevicePath, uint32_t* error, bool* vanishedNow);
  AtaRegisters RunAta(const AtaCommand& cmd, uint8_t* data, uint32_t bytes);
  void SatCommand(platform::ScsiRequest& request);
  void NativeAta(platform::ScsiRequest& request);
  void Inquiry(platform::ScsiRequest& request);
  // The buffer a command of `need` bytes works on: the caller's when it is large enough.
  uint8_t* TransferArea(void* callerData, uint32_t callerLength, uint32_t need, bool out);
  void FinishTransfer(void* callerData, uint32_t callerLength, uint32_t need, uint8_t* area);
  void TraceScsi(const platform::ScsiRequest& request);
  void TraceAta(const platform::AtaRequest& request);
  void Notify(bool arrived);

  mutable std::mutex m_mutex;
  const StationConfig* m_station;
  uint32_t m_number;
  uint32_t m_physicalDrive;
  std::string m_devicePath;
  std::string m_nodeName;
  std::string m_name;
  FaultConfig m_faults;
  std::unique_ptr<Bridge> m_bridge;
  std::unique_ptr<Controller> m_drive;
  bool m_vanished = false;
  uint64_t m_commands = 0;
  AtaRegisters m_lastRegisters;
  std::vector<uint8_t> m_scratch;
  Trace* m_trace;
  PresenceListener m_listener;
  std::vector<Volume> m_volumes;
  uint64_t m_driveGeneration = 0;  // counts the drives put into the slot
  uint64_t m_nextVolumeHandle = 0;
};

}  // namespace sim
