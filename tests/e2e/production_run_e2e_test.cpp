// The main road on the demo station: the program starts headless on the simulated drives, the
// operator presses Start, the run completes; the cells, the yield counters, the slot reports and
// the logs are read back. Until the station's flow is built the slots end with the jobs'
// placeholder failure; once it is, the same run must reach PASS.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/start_option.h"
#include "app/station_app.h"
#include "drive/ini_access.h"
#include "jobs/run_globals.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "sim/station.h"
#include "tests/app/app_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string ReadHost(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The demo station's files, with "\r\n" line ends as the station keeps them.
std::string DemoText(const std::string& name) {
  std::string text = ReadHost(fs::path(ZN_DEMO_STATION) / name);
  std::string lf;
  for (char c : text) {
    if (c != '\r') lf += c;
  }
  return lf;
}

TEST(ProductionRunE2E, DemoStationRunsEveryDriveToItsResult) {
  platform::ClockSpeedGuard fast(1000);
  apptest::StationFolder station(DemoText("Configuration/System/RUZeriSetting.ini"));
  station.InstallListingLibrary();
  station.WriteIni("param.ini", DemoText("param.ini"));
  fs::copy(fs::path(ZN_DEMO_STATION) / "FW", fs::path(station.path()) / "FW",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  station.WriteIni("sim-station.ini", DemoText("sim-station.ini"));

  std::string error;
  std::shared_ptr<sim::Station> sim =
      sim::Station::FromFile(station.HostName("sim-station.ini"), &error);
  ASSERT_TRUE(sim) << error;
  sim::Activate(sim);

  CRUZeriApp app;
  CPropertyPage_ZNMP& page = app.m_ZNMPPage;
  std::string lines;
  bool started = false;
  bool startEnabledAfter = false;
  std::string yield[3];
  station.ui.OnNextModal([&](ui::Dialog&) {
    started = station.ui.Click(page, znmp::kIdStart);
    lines = StartedSlotLines(page);
    yield[0] = page.GetDlgItemText(znmp::kIdTotal);
    yield[1] = page.GetDlgItemText(znmp::kIdGood);
    yield[2] = page.GetDlgItemText(znmp::kIdBad);
    startEnabledAfter = page.GetDlgItem(znmp::kIdStart)->IsWindowEnabled();
  });
  app.InitInstance();
  sim::Deactivate();
  ASSERT_TRUE(started);

  // Slots 1 to 4 and 6 hold a drive; slot 5 of the demo is empty.
  const std::vector<int> drives = {1, 2, 3, 4, 6};
  EXPECT_EQ(page.m_StartedSlotList, drives);
  EXPECT_EQ(page.m_strResultCode[4], "H_AF");
  const bool placeholder = page.m_strResultCode[0] == "N/A";
  std::string expectedLines;
  for (int slot : drives) {
    const std::string& code = page.m_strResultCode[slot - 1];
    if (placeholder) {
      EXPECT_EQ(code, "N/A") << slot;
      EXPECT_EQ(g_SlotTestState[slot - 1].load(), kSlotFail);
      expectedLines += Format("Slot %d: N/A*The MP flow is not available in this build\n", slot);
    } else {
      EXPECT_EQ(code, "0_00") << slot;
      EXPECT_EQ(g_SlotTestState[slot - 1].load(), kSlotPass);
      std::string report = Format("%s\\D_Reports\\%s_%d_Report.txt", page.m_strLogRoot.c_str(),
                                  "001A2B3C4D5E", slot);
      EXPECT_TRUE(platform::FileExists(report)) << report;
    }
  }
  if (placeholder) {
    EXPECT_EQ(lines, expectedLines);
  }

  const int good = placeholder ? 0 : 5;
  const int bad = 5 - good;
  EXPECT_EQ(yield[0], "5");
  EXPECT_EQ(yield[1], std::to_string(good));
  EXPECT_EQ(yield[2], std::to_string(bad));
  EXPECT_EQ(driveini::ReadInt(page.m_strTotalLog, "Total Results", "Total", -1), 5);
  EXPECT_EQ(driveini::ReadInt(page.m_strTotalLog, "Total Results", "Good", -1), good);
  std::string summary = page.m_strLogRoot + "\\_Summary.log";
  EXPECT_EQ(driveini::ReadInt(summary, "Results", "Pass", -1), good);
  EXPECT_EQ(driveini::ReadInt(summary, "Results", "TotalErrorCount", -1), bad);
  if (placeholder) {
    EXPECT_EQ(driveini::ReadInt(summary, "ErrorList", "N/A", -1), 5);
  }
  EXPECT_EQ(g_bRunning, 0);
  EXPECT_TRUE(startEnabledAfter);
}

}  // namespace
