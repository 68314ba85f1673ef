// The simulated station: slots with their tester bridges and drives, built from a station file
// (see station_file.h), reachable through platform's device I/O while it is active.
//
// Paths it serves while active: "\\.\PhysicalDrive%d" (every number: the numbers of its slots
// open the slot, all others fail with error 2, so no command reaches a real disk), the
// drives' device paths "\\?\sim#slotNN#disk", which the listing library reports, and the
// volumes "\\.\X:" (every letter: the letters of the drives' volumes, see Slot::VolumeMask,
// open the volume, all others fail with error 2, so no volume call reaches a real volume).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/device_io.h"
#include "sim/slot.h"
#include "sim/station_config.h"
#include "sim/trace.h"

namespace sim {

class Station : public std::enable_shared_from_this<Station> {
 public:
  explicit Station(StationConfig config);
  // Null with *error set when the description cannot be used.
  static std::shared_ptr<Station> FromText(const std::string& text, std::string* error);
  static std::shared_ptr<Station> FromFile(const std::string& path, std::string* error);

  const StationConfig& Config() const { return m_config; }
  uint32_t SlotCount() const { return static_cast<uint32_t>(m_slots.size()); }
  // Slot n (from 1); null outside the station.
  Slot* GetSlot(uint32_t n) const;
  Slot* SlotOfPhysicalDrive(uint32_t number) const;
  Slot* SlotOfDevicePath(const std::string& path) const;
  // The slot whose present drive has the volume of this letter; null when none has.
  Slot* SlotOfVolume(char letter) const;
  Trace& GetTrace() { return m_trace; }

  struct Listed {
    uint32_t index;
    std::string node;
    std::string path;
  };
  // The drives present, as the listing library reports them (entry = slot - 1).
  std::vector<Listed> ListDrives() const;
  // Hears drives arriving and leaving (RemoveDrive, InsertDrive, a drive that vanishes).
  void SetPresenceListener(Slot::PresenceListener listener);

  // The device I/O back end serving this station.
  std::shared_ptr<platform::DeviceBackend> Backend();

 private:
  StationConfig m_config;
  std::vector<std::unique_ptr<Slot>> m_slots;
  Trace m_trace;
  std::shared_ptr<platform::DeviceBackend> m_backend;
};

// Makes the station the process's simulated station: registers its back end with platform
// (replacing a station activated before) and lets the listing library report its drives.
void Activate(std::shared_ptr<Station> station);
void Deactivate();
std::shared_ptr<Station> ActiveStation();

}  // namespace sim
