// A copy of the demo station in a temporary folder, run headless once: its settings, its
// firmware images and product files, its station file (with extra lines for a test); once the
// page is open Scan and then Start are pressed, and what the page showed is kept.
#pragma once
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/station_app.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "sim/controller.h"
#include "sim/station.h"
#include "tests/app/app_fixture.h"
#include "tests/app/page_fixture.h"
#include "ui/color_edit.h"

namespace e2etest {

namespace fs = std::filesystem;

// Slots 1 to 4 and 6 of the demo hold a drive; slot 5 is empty.
inline const std::vector<int> kDemoDrives = {1, 2, 3, 4, 6};

inline std::string ReadHost(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A demo-station file without its carriage returns (the station folder writes "\r\n" again).
inline std::string DemoText(const std::string& name) {
  std::string lf;
  for (char c : ReadHost(fs::path(ZN_DEMO_STATION) / name)) {
    if (c != '\r') lf += c;
  }
  return lf;
}

// The demo's settings with another TestStation.
inline std::string WithStation(std::string settings, const std::string& station) {
  size_t at = settings.find("TestStation=MP\n");
  if (at != std::string::npos) settings.replace(at, 15, "TestStation=" + station + "\n");
  return settings;
}

inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class DemoRun {
 public:
  explicit DemoRun(const std::string& station = "MP")
      : m_fast(1000),
        m_station(WithStation(DemoText("Configuration/System/RUZeriSetting.ini"), station)) {
    m_station.InstallListingLibrary();
    m_station.WriteIni("param.ini", DemoText("param.ini"));
    for (const char* folder : {"FW", "INI_files"}) {
      fs::copy(fs::path(ZN_DEMO_STATION) / folder, fs::path(m_station.path()) / folder,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
  }

  void RunDemo(const std::string& extraSimText) {
    m_station.WriteIni("sim/sim-station.ini", DemoText("sim/sim-station.ini") + extraSimText);
    std::string error;
    m_sim = sim::Station::FromFile(m_station.HostName("sim/sim-station.ini"), &error);
    ASSERT_TRUE(m_sim) << error;
    sim::Activate(m_sim);
    CPropertyPage_ZNMP& page = m_app.m_ZNMPPage;
    m_station.ui.OnNextModal([&](ui::Dialog&) {
      apptest::ScanDrives(m_station, page);
      m_deviceSize = page.GetDlgItemText(znmp::kIdDeviceSize);
      if (m_beforeStart) m_beforeStart();
      m_started = m_station.ui.Click(page, znmp::kIdStart);
      for (int id : {znmp::kIdTotal, znmp::kIdGood, znmp::kIdBad}) {
        m_yield.push_back(page.GetDlgItemText(id));
      }
      m_startEnabledAfter = page.GetDlgItem(znmp::kIdStart)->IsWindowEnabled();
      if (m_afterStart) m_afterStart();
      for (int slot = 1; slot <= 6; ++slot) {
        ui::CColorEdit* cell = page.SlotStatusEdit(slot);
        m_cells.push_back(cell ? cell->GetWindowText() : std::string());
      }
    });
    m_app.InitInstance();
    sim::Deactivate();
    ASSERT_TRUE(m_started);
  }

  CPropertyPage_ZNMP& Page() { return m_app.m_ZNMPPage; }
  std::string Result(int slot) { return Page().m_strResultCode[slot - 1]; }
  std::string Report(int slot) {
    std::string path = platform::Format("%s\\D_Reports\\%s_%d_Report.txt",
                                        Page().m_strLogRoot.c_str(), "001A2B3C4D5E", slot);
    std::string text;
    platform::ReadHostFile(platform::HostPath(path), &text);
    return text;
  }
  template <typename F>
  auto OnSlot(uint32_t slot, F&& f) {
    return m_sim->GetSlot(slot)->Inspect([&](sim::Controller* d, auto&, auto*) { return f(*d); });
  }
  std::string Firmware(uint32_t slot) {
    return m_sim->GetSlot(slot)->Inspect([](sim::Controller* drive, auto&, auto*) {
      return drive ? drive->Config().firmware : std::string();
    });
  }

  platform::ClockSpeedGuard m_fast;
  apptest::StationFolder m_station;
  std::shared_ptr<sim::Station> m_sim;
  CRUZeriApp m_app;
  std::function<void()> m_beforeStart;  // runs on the open page, after Scan, before Start
  std::function<void()> m_afterStart;   // runs on the open page when Start has returned
  bool m_started = false;
  bool m_startEnabledAfter = false;
  std::string m_deviceSize;
  std::vector<std::string> m_yield;
  std::vector<std::string> m_cells;
};

}  // namespace e2etest
