// A simulated station of one tester slot for the bring-up, card-scan and download steps: the
// slot's keys are given per test, a temporary station folder holds the settings files, the clock
// runs fast, and the command trace can be read back as (sub-code, sector count) pairs.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <sstream>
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

class BringUpStation {
 public:
  explicit BringUpStation(const std::string& slotKeys, const std::string& stationKeys = "")
      : m_stationGuard(m_dir.path()),
        m_fast(1000),
        m_sim("[Station]\nSlots=1\n" + stationKeys + "[Slot1]\nDrive=1\n" + slotKeys) {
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
  ~BringUpStation() {
    platform::SetComputerNameOverride("");
    g_ErrorCodeMap.clear();
    gbU2AMode = 1;
  }
  BringUpStation(const BringUpStation&) = delete;
  BringUpStation& operator=(const BringUpStation&) = delete;

  bool ok() const { return m_sim.ok(); }
  const std::string& error() const { return m_sim.error(); }
  void Ini(const char* file, const char* section, const char* key, const std::string& value) {
    platform::WritePrivateProfileStringA(section, key, value.c_str(), file);
  }
  std::string Report() const { return m_dir.Read("Rep/D_Reports/SIMPC_1_Report.txt"); }
  bool ReportHas(const std::string& text) const { return Report().find(text) != std::string::npos; }
  size_t ReportCount(const std::string& text) const {
    std::string r = Report();
    size_t n = 0;
    for (size_t at = r.find(text); at != std::string::npos; at = r.find(text, at + 1)) ++n;
    return n;
  }
  sim::Slot& Slot() { return m_sim.slot(1); }
  template <typename F>
  auto OnDrive(F&& f) {
    return Slot().Inspect([&](sim::Controller* drive, auto&, auto*) { return f(*drive); });
  }
  void StartTrace() { m_sim.StartTrace(); }
  // Vendor writes of one sub-code since StartTrace, as their sector counts.
  std::vector<int> VendorWriteCounts(int subCode) const {
    std::vector<int> counts;
    for (const std::string& line : m_sim.TraceLines()) {
      std::istringstream in(line);
      std::vector<std::string> f;
      for (std::string w; in >> w;) f.push_back(w);
      // "slot01 SCSI OUT n A1 proto flags features count ..." (ATA PASS-THROUGH(12))
      if (f.size() > 8 && f[2] == "OUT" && f[4] == "A1" &&
          std::stoi(f[7], nullptr, 16) == subCode) {
        counts.push_back(std::stoi(f[8], nullptr, 16));
      }
    }
    return counts;
  }

  TempDir m_dir;
  platform::StationFolderGuard m_stationGuard;
  platform::ClockSpeedGuard m_fast;
  SimStation m_sim;
};

// A run object of slot 1 with its report opened.
inline std::unique_ptr<CSlotWorker> StartedRunWorker() {
  auto worker = std::make_unique<CSlotWorker>(1, 1, 1, ".\\Rep", nullptr, nullptr);
  worker->WriteReport("START");
  return worker;
}

}  // namespace testsupport
