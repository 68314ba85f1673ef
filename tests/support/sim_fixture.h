// A simulated station from a few lines of description, active for one test.
//
//   testsupport::SimStation sim("[Station]\nSlots=2\n[Slot1]\nSerial=A1\n[Slot2]\n");
//   ASSERT_TRUE(sim.ok()) << sim.error();
//   ... platform::OpenDevice("\\\\.\\PhysicalDrive1") reaches slot 1 ...
//
// The text is a station file (sim/station_file.h); SimDrives(n) writes one with n drives.
// While the object lives its station is the process's simulated station; it is deactivated
// when the object goes.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/station.h"

namespace testsupport {

class SimStation {
 public:
  explicit SimStation(const std::string& description);
  ~SimStation();
  SimStation(const SimStation&) = delete;
  SimStation& operator=(const SimStation&) = delete;

  bool ok() const { return m_station != nullptr; }
  const std::string& error() const { return m_error; }
  sim::Station& station() { return *m_station; }
  std::shared_ptr<sim::Station> shared() { return m_station; }
  // Slot n (from 1); the test fails when there is none.
  sim::Slot& slot(uint32_t n);

  // Collects the command trace from now on.
  void StartTrace();
  std::vector<std::string> TraceLines() const;

 private:
  std::shared_ptr<sim::Station> m_station;
  std::string m_error;
  mutable std::mutex m_traceMutex;
  std::vector<std::string> m_trace;
};

// Station-file text for n slots that all hold a healthy drive; extra lines are appended
// (further keys of later sections, e.g. "[Slot2]\nVanishAfter=3").
std::string SimDrives(uint32_t n, const std::string& extra = std::string());

}  // namespace testsupport
