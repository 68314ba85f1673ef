// Disk arrival and removal notifications for the pages: from the simulated station when one is
// active, and from udev for real drives. Each event goes to every window as a device change
// (ui::BroadcastDeviceChange) with the drive's device path as its data, the path the listing
// library reports for it.
#pragma once
#include <memory>
#include <string>

namespace sim {
class Station;
}

// Sends the station's arrivals and removals to the windows for as long as the station lives.
void WatchSimulatedStation(const std::shared_ptr<sim::Station>& station);

// Watches udev for SCSI generic devices coming and going (the /dev/sgN nodes the listing library
// reports) on a thread of its own. Stop (or destruction) ends the thread.
class UdevDiskMonitor {
 public:
  UdevDiskMonitor();
  ~UdevDiskMonitor();
  UdevDiskMonitor(const UdevDiskMonitor&) = delete;
  UdevDiskMonitor& operator=(const UdevDiskMonitor&) = delete;

  // False (with a reason) when udev cannot be watched; the program then runs without
  // notifications of real drives.
  bool Start(std::string* error);
  void Stop();
  bool IsRunning() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};
