// A simulated station of one slot for the identification steps: the slot's keys are given per
// test, the station folder holds the settings files, the clock runs fast.
#pragma once
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "device/root_device.h"
#include "device/route_state.h"
#include "drive/error_codes.h"
#include "drive/slot_worker.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/host_identity.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "sim/controller.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/temp_dir.h"

namespace drivetest {

class IdentityStation {
 public:
  explicit IdentityStation(const std::string& slotKeys)
      : m_stationGuard(m_dir.path()),
        m_fast(1000),
        m_sim("[Station]\nSlots=1\n[Slot1]\nDrive=1\n" + slotKeys) {
    platform::SetProfileFlush(false);
    platform::SetComputerNameOverride("SIMPC");
    gbU2AMode = 1;
    gbAtaPassThrough = 0;
    route::ClearPortAtaRoutes();
    m_dir.Write("Rep/D_Reports/.keep", "");
    m_dir.Write("Rep/Fail_Log/.keep", "");
    m_dir.Write("Rep/BINInfo/.keep", "");
    m_dir.Write("Configuration/System/.keep", "");
    InitErrorCodeMap();
    if (m_sim.ok()) {
      std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
      rootdevice::Clear(&g_RootDevice);
      rootdevice::SetEntry(&g_RootDevice, 0, m_sim.slot(1).NodeName(), m_sim.slot(1).DevicePath());
      rootdevice::SetCount(&g_RootDevice, 1);
    }
  }
  ~IdentityStation() {
    platform::SetComputerNameOverride("");
    g_ErrorCodeMap.clear();
    gbU2AMode = 1;
  }

  void Ini(const char* file, const char* section, const char* key, const std::string& value) {
    platform::WritePrivateProfileStringA(section, key, value.c_str(), file);
  }
  std::string Report() const { return m_dir.Read("Rep/D_Reports/SIMPC_1_Report.txt"); }
  bool ReportHas(const std::string& text) const { return Report().find(text) != std::string::npos; }
  sim::Slot& Slot() { return m_sim.slot(1); }
  // Runs f on the slot's simulated controller.
  template <typename F>
  auto OnDrive(F&& f) {
    return Slot().Inspect([&](sim::Controller* drive, auto&, auto*) { return f(*drive); });
  }

  testsupport::TempDir m_dir;
  platform::StationFolderGuard m_stationGuard;
  platform::ClockSpeedGuard m_fast;
  testsupport::SimStation m_sim;
};

// A run object of slot 1 with its report opened.
inline std::unique_ptr<CSlotWorker> StartedWorker(int slot = 1) {
  auto worker = std::make_unique<CSlotWorker>(1, 1, slot, ".\\Rep", nullptr, nullptr);
  worker->WriteReport("START");
  return worker;
}

}  // namespace drivetest
