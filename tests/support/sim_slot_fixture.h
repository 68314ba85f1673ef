// A simulated station whose drives stand in the ROOT_Device list, with a temporary station folder
// holding the folders the drive core writes into, a fast clock, a fixed host name (so report file
// names are known) and the error-code map loaded. Header only: the drive core it prepares is
// linked by the test binaries, not by zn_test_support.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/root_device.h"
#include "device/route_state.h"
#include "drive/error_codes.h"
#include "drive/slot_worker.h"
#include "platform/clock.h"
#include "platform/host_identity.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "sim/controller.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

// The host name the station reports under.
inline constexpr const char* kSimComputerName = "SIMPC";

// Station-file text of one slot holding a drive; stationKeys go to [Station], slotKeys to [Slot1].
inline std::string OneSlotStation(const std::string& slotKeys,
                                  const std::string& stationKeys = std::string()) {
  return "[Station]\nSlots=1\n" + stationKeys + "[Slot1]\nDrive=1\n" + slotKeys;
}

// The folders of a full run: reports, fail logs, BIN information and the system settings.
inline std::vector<std::string> RunFolders() {
  return {"Rep/D_Reports", "Rep/Fail_Log", "Rep/BINInfo", "Configuration/System"};
}

class SimSlotStation {
 public:
  // stationText: the simulated station file; folders: created in the station folder (relative,
  // "/"-separated); listedSlots: slots 1..n entered in the ROOT_Device list.
  explicit SimSlotStation(const std::string& stationText, double clockSpeed = 1000,
                          const std::vector<std::string>& folders = RunFolders(),
                          uint32_t listedSlots = 1)
      : m_stationGuard(m_dir.path()), m_fast(clockSpeed), m_sim(stationText) {
    platform::SetProfileFlush(false);
    platform::SetComputerNameOverride(kSimComputerName);
    gbU2AMode = 1;
    gbAtaPassThrough = 0;
    route::ClearPortAtaRoutes();
    for (const std::string& folder : folders) m_dir.Write(folder + "/.keep", "");
    InitErrorCodeMap();
    if (m_sim.ok()) {
      std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
      rootdevice::Clear(&g_RootDevice);
      for (uint32_t slot = 1; slot <= listedSlots; ++slot) {
        rootdevice::SetEntry(&g_RootDevice, slot - 1, m_sim.slot(slot).NodeName(),
                             m_sim.slot(slot).DevicePath());
      }
      rootdevice::SetCount(&g_RootDevice, listedSlots);
    }
  }
  ~SimSlotStation() {
    platform::SetComputerNameOverride("");
    g_ErrorCodeMap.clear();
    gbU2AMode = 1;
  }
  SimSlotStation(const SimSlotStation&) = delete;
  SimSlotStation& operator=(const SimSlotStation&) = delete;

  bool ok() const { return m_sim.ok(); }
  const std::string& error() const { return m_sim.error(); }
  // Sets a key in a settings file of the station folder (Windows path such as ".\param.ini").
  void Ini(const char* file, const char* section, const char* key, const std::string& value) {
    platform::WritePrivateProfileStringA(section, key, value.c_str(), file);
  }
  // Slot 1's report.
  std::string Report() const {
    return m_dir.Read(std::string("Rep/D_Reports/") + kSimComputerName + "_1_Report.txt");
  }
  bool ReportHas(const std::string& text) const { return Report().find(text) != std::string::npos; }
  sim::Slot& Slot() { return m_sim.slot(1); }
  // Runs f on slot 1's simulated controller.
  template <typename F>
  auto OnDrive(F&& f) {
    return Slot().Inspect([&](sim::Controller* drive, auto&, auto*) { return f(*drive); });
  }

  TempDir m_dir;
  platform::StationFolderGuard m_stationGuard;
  platform::ClockSpeedGuard m_fast;
  SimStation m_sim;
};

// A run object of one slot with its report opened.
inline std::unique_ptr<CSlotWorker> StartedRunWorker(int slot = 1) {
  auto worker = std::make_unique<CSlotWorker>(1, 1, slot, ".\\Rep", nullptr, nullptr);
  worker->WriteReport("START");
  return worker;
}

}  // namespace testsupport
