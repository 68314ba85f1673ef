// The RDTResult station's report from Start on a copy of the demo station: the page builds its
// jobs in job mode 10; the demo's drives run their normal firmware from flash, so each gets the
// read-out of its bad-block table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/station_app.h"
#include "jobs/run_globals.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "sim/station.h"
#include "tests/app/app_fixture.h"
#include "tests/app/page_fixture.h"
#include "ui/color_edit.h"

namespace {

namespace fs = std::filesystem;

std::string DemoFile(const std::string& name) {
  std::ifstream in(fs::path(ZN_DEMO_STATION) / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string lf;
  for (char c : s.str()) {
    if (c != '\r') lf += c;
  }
  return lf;
}

// Settings words replaced in the demo's RUZeriSetting.ini.
std::string WithStation(std::string settings, const std::string& station) {
  size_t at = settings.find("TestStation=MP");
  if (at != std::string::npos) settings.replace(at, 14, "TestStation=" + station);
  return settings;
}

TEST(DemoStationFlows, RdtResultReadsTheTablesOfNormalFirmwareDrives) {
  platform::ClockSpeedGuard fast(1000);
  apptest::StationFolder station(
      WithStation(DemoFile("Configuration/System/RUZeriSetting.ini"), "RDTResult"));
  station.InstallListingLibrary();
  station.WriteIni("param.ini", DemoFile("param.ini"));
  for (const char* folder : {"FW", "INI_files"}) {
    fs::copy(fs::path(ZN_DEMO_STATION) / folder, fs::path(station.path()) / folder,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  station.WriteIni("sim/sim-station.ini", DemoFile("sim/sim-station.ini"));
  std::string error;
  std::shared_ptr<sim::Station> simStation =
      sim::Station::FromFile(station.HostName("sim/sim-station.ini"), &error);
  ASSERT_TRUE(simStation) << error;
  sim::Activate(simStation);
  CRUZeriApp app;
  bool started = false;
  std::vector<std::string> cells;
  station.ui.OnNextModal([&](ui::Dialog&) {
    CPropertyPage_ZNMP& page = app.m_ZNMPPage;
    apptest::ScanDrives(station, page);
    started = station.ui.Click(page, znmp::kIdStart);
    for (int slot = 1; slot <= 6; ++slot) {
      ui::CColorEdit* cell = page.SlotStatusEdit(slot);
      cells.push_back(cell ? cell->GetWindowText() : std::string());
    }
  });
  app.InitInstance();
  sim::Deactivate();
  ASSERT_TRUE(started);
  CPropertyPage_ZNMP& page = app.m_ZNMPPage;
  // The product file the scan chose fits the demo's drives: each passes in the table's own pass
  // colour, with its bad-block counts.
  for (int slot : {1, 2, 3, 4, 6}) {
    EXPECT_EQ(page.m_strResultCode[slot - 1], "0_00") << slot;
    EXPECT_EQ(cells[slot - 1].rfind("Pass*CE:OB+OLB/RB*", 0), 0u) << cells[slot - 1];
    EXPECT_EQ(g_SlotTestState[slot - 1].load(), kSlotPass) << slot;
  }
}

}  // namespace
