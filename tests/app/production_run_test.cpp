// Start and its passes, the pass logs, the run clock and the setting controls during a run, on
// simulated drives with the fast clock.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/device_list_lib.h"
#include "app/main_sheet.h"
#include "app/page_globals.h"
#include "drive/error_codes.h"
#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "jobs/run_globals.h"
#include "jobs/run_logs.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "tests/app/page_fixture.h"
#include "tests/support/sim_fixture.h"
#include "ui/backend.h"

// app/znmp_start.cpp
int DeleteDirectoryTree(const std::string& path);

namespace {

using apptest::PageOnSheet;
using apptest::StationFolder;

constexpr const char* kMpSettings = "[General Info]\nTestStation=MP\nSlotNumber=8\n";

// A station with the listing library, param.ini and n simulated drives.
struct RunStation {
  explicit RunStation(uint32_t drives, const std::string& settings = kMpSettings,
                      const std::string& param = "[General Info]\nMaxCurrent=400\n")
      : station(settings), sim(testsupport::SimDrives(drives)) {
    station.InstallListingLibrary();
    if (!param.empty()) station.WriteIni("param.ini", param);
    CDeviceListLib::GetInstance();
  }
  StationFolder station;
  testsupport::SimStation sim;
};

int ReadCount(const std::string& file, const char* section, const char* key) {
  return driveini::ReadInt(file, section, key, -1);
}

TEST(ProductionStart, WithoutParamIniShowsMessageAndBuildsNoJob) {
  RunStation run(2, kMpSettings, "");
  PageOnSheet on;
  apptest::ScanDrives(run.station, on.page);
  ASSERT_TRUE(run.station.ui.Click(on.page, znmp::kIdStart));
  EXPECT_EQ(run.station.ui.MessageTexts(),
            std::vector<std::string>{"Don't found param.ini file !!!"});
  EXPECT_TRUE(on.page.m_BuiltJobs.empty());
  EXPECT_FALSE(on.page.HasTimer(znmp::kTimerRun));
  EXPECT_EQ(g_bRunning, 0);
  EXPECT_TRUE(on.page.GetDlgItem(znmp::kIdStart)->IsWindowEnabled());
}

TEST(ProductionStart, BarCodeModeListsSlotsWithEmptySerialNumbers) {
  std::string settings = std::string(kMpSettings) + "UseLocalSN=1\n";
  for (int slot : {1, 2, 4, 5, 6, 8}) settings += "Port_No" + std::to_string(slot) + "=SN\n";
  settings += "[Options]\nUseBarCode=1\n";
  RunStation run(8, settings);
  PageOnSheet on;
  apptest::ScanDrives(run.station, on.page);
  ASSERT_TRUE(run.station.ui.Click(on.page, znmp::kIdStart));
  EXPECT_EQ(run.station.ui.MessageTexts(),
            std::vector<std::string>{"Serial Numbers Empty \r\n Port:3 7 "});
  EXPECT_TRUE(on.page.m_BuiltJobs.empty());
}

TEST(ProductionStart, TestLoopRunsPassesWithStartIndicesCountingOn) {
  platform::ClockSpeedGuard fast(1000);
  RunStation run(3, kMpSettings, "[RD Debug]\nTestLoop=2\n");
  PageOnSheet on;
  apptest::ScanDrives(run.station, on.page);
  on.page.OnBnClickedReset();
  ASSERT_TRUE(run.station.ui.Click(on.page, znmp::kIdStart));
  std::vector<std::pair<int, uint32_t>> expected = {{1, 1}, {2, 2}, {3, 3}, {1, 4}, {2, 5}, {3, 6}};
  EXPECT_EQ(on.page.m_BuiltJobs, expected);
  // Each pass counts its three drives; the flows that are not built fail them.
  EXPECT_EQ(ReadCount(on.page.m_strTotalLog, "Total Results", "Total"), 6);
  EXPECT_EQ(ReadCount(on.page.m_strTotalLog, "Total Results", "Bad"), 6);
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdTotal), "6");
  for (int slot = 4; slot <= 8; ++slot) EXPECT_EQ(on.page.m_strResultCode[slot - 1], "H_AF");
  EXPECT_EQ(g_bRunning, 0);
  EXPECT_FALSE(on.page.HasTimer(znmp::kTimerRun));
  EXPECT_TRUE(on.page.GetDlgItem(znmp::kIdStart)->IsWindowEnabled());
  EXPECT_TRUE(on.page.GetDlgItem(znmp::kIdScan)->IsWindowEnabled());
}

TEST(ProductionStart, StopIfFailEndsThePassesAfterAFailure) {
  platform::ClockSpeedGuard fast(1000);
  RunStation run(2, kMpSettings, "[RD Debug]\nTestLoop=3\nStopIfFail=1\n");
  PageOnSheet on;
  apptest::ScanDrives(run.station, on.page);
  // The end asked of the last stopped run is not this run's.
  g_RunStopState = kRunStopRequested;
  ASSERT_TRUE(run.station.ui.Click(on.page, znmp::kIdStart));
  EXPECT_EQ(on.page.m_BuiltJobs.size(), 2u);
  EXPECT_EQ(g_bStopRun, 1);
  EXPECT_EQ(g_RunStopState, 0);
  g_bStopRun = 0;
}

TEST(ProductionStart, SettingControlsAreOffWhileTheRunGoes) {
  platform::ClockSpeedGuard fast(1000);
  RunStation run(1);
  PageOnSheet on;
  apptest::ScanDrives(run.station, on.page);
  const int ids[] = {znmp::kIdStation, znmp::kIdClass, znmp::kIdSlotCount, znmp::kIdCapacity};
  std::vector<bool> during;
  // Runs while the page waits for the pool.
  ui::Post([&] {
    for (int id : ids) during.push_back(on.page.GetDlgItem(id)->IsWindowEnabled());
    during.push_back(on.page.GetDlgItem(znmp::kIdStart)->IsWindowEnabled());
  });
  ASSERT_TRUE(run.station.ui.Click(on.page, znmp::kIdStart));
  EXPECT_EQ(during, std::vector<bool>(5, false));
  for (int id : ids) EXPECT_TRUE(on.page.GetDlgItem(id)->IsWindowEnabled()) << id;
}

TEST(ProductionStart, ARunLeavesTheLockedSettingsLocked) {
  platform::ClockSpeedGuard fast(1000);
  RunStation run(1, std::string(kMpSettings) + "LockIniFile=1\n[OP Setting]\nINIPassword=1234\n");
  PageOnSheet on;
  apptest::ScanDrives(run.station, on.page);
  ASSERT_TRUE(run.station.ui.Click(on.page, znmp::kIdStart));
  ASSERT_EQ(on.page.m_BuiltJobs.size(), 1u);
  for (int id : {znmp::kIdStation, znmp::kIdClass, znmp::kIdCapacity}) {
    EXPECT_FALSE(on.page.GetDlgItem(id)->IsWindowEnabled()) << id;
  }
  EXPECT_TRUE(on.page.GetDlgItem(znmp::kIdSlotCount)->IsWindowEnabled());
  // Unlocking still asks for the code; a wrong one keeps the lock.
  int asked = 0;
  run.station.ui.OnNextModal([&](ui::Dialog& d) {
    ++asked;
    run.station.ui.Type(d, 1215, "4321");
    run.station.ui.Click(d, ui::kIdOk);
  });
  on.page.CheckDlgButton(znmp::kIdLock, 0);
  on.page.OnBnClickedLock();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(on.page.IsDlgButtonChecked(znmp::kIdLock));
  EXPECT_EQ(driveini::ReadText(kRUZeriSettingPath, "General Info", "LockIniFile", "", 8), "1");
  EXPECT_FALSE(on.page.GetDlgItem(znmp::kIdStation)->IsWindowEnabled());
}

TEST(ProductionStart, TheLockBoxDuringARunLeavesTheSettingsOffUntilItEnds) {
  platform::ClockSpeedGuard fast(1000);
  const struct {
    const char* lockIniFile;  // at start-up
    int lockDuringRun;        // the box as the operator leaves it during the run
  } cases[] = {{"1", 0}, {"0", 1}};
  for (const auto& c : cases) {
    RunStation run(1, std::string(kMpSettings) + "LockIniFile=" + c.lockIniFile + "\n");
    PageOnSheet on;
    apptest::ScanDrives(run.station, on.page);
    const int ids[] = {znmp::kIdStation, znmp::kIdClass, znmp::kIdCapacity};
    std::vector<bool> during;
    ui::Post([&] {
      on.page.CheckDlgButton(znmp::kIdLock, c.lockDuringRun);
      on.page.OnBnClickedLock();
      for (int id : ids) during.push_back(on.page.GetDlgItem(id)->IsWindowEnabled());
    });
    ASSERT_TRUE(run.station.ui.Click(on.page, znmp::kIdStart));
    EXPECT_EQ(during, std::vector<bool>(3, false)) << c.lockIniFile;
    EXPECT_EQ(driveini::ReadInt(kRUZeriSettingPath, "General Info", "LockIniFile", -1),
              c.lockDuringRun);
    for (int id : ids) {
      EXPECT_EQ(on.page.GetDlgItem(id)->IsWindowEnabled(), c.lockDuringRun == 0) << id;
    }
  }
}

TEST(ProductionStart, AutoRunGivesEverySlotAJobUntilTheBoxIsCleared) {
  platform::ClockSpeedGuard fast(1000);
  RunStation run(2);
  PageOnSheet on;
  apptest::ScanDrives(run.station, on.page);
  on.page.CheckDlgButton(znmp::kIdAutoRun, 1);
  // The operator clears the box while the jobs wait for their drives.
  ui::Post([&] { on.page.CheckDlgButton(znmp::kIdAutoRun, 0); });
  ASSERT_TRUE(run.station.ui.Click(on.page, znmp::kIdStart));
  ASSERT_EQ(on.page.m_BuiltJobs.size(), 8u);
  for (int slot = 1; slot <= 8; ++slot) EXPECT_EQ(on.page.m_BuiltJobs[slot - 1].first, slot);
  EXPECT_NE(on.page.m_strResultCode[4], "H_AF");  // the empty slot got a job
  EXPECT_EQ(g_bAutoRunMode, 0);
  EXPECT_EQ(g_bRunning, 0);
}

TEST(ProductionStart, AutoRunIsOnlyForTheMpStations) {
  platform::ClockSpeedGuard fast(1000);
  RunStation run(1, "[General Info]\nTestStation=QC\nSlotNumber=8\n");
  PageOnSheet on;
  apptest::ScanDrives(run.station, on.page);
  on.page.CheckDlgButton(znmp::kIdAutoRun, 1);
  ASSERT_TRUE(run.station.ui.Click(on.page, znmp::kIdStart));
  EXPECT_EQ(on.page.m_BuiltJobs.size(), 1u);
  EXPECT_EQ(on.page.m_strResultCode[1], "H_AF");
}

TEST(ProductionStart, AStartPressedDuringTheRunIsIgnored) {
  platform::ClockSpeedGuard fast(1000);
  RunStation run(1);
  PageOnSheet on;
  apptest::ScanDrives(run.station, on.page);
  // The run clock may enable Start again before the pool is joined.
  ui::Post([&] {
    on.page.GetDlgItem(znmp::kIdStart)->EnableWindow(true);
    run.station.ui.Click(on.page, znmp::kIdStart);
  });
  ASSERT_TRUE(run.station.ui.Click(on.page, znmp::kIdStart));
  EXPECT_EQ(on.page.m_BuiltJobs.size(), 1u);
  EXPECT_EQ(on.page.m_bInStart, 0);
}

TEST(ProductionStart, ClosingTheWindowDuringARunShowsItAtOnceAndEndsWithTheRun) {
  platform::ClockSpeedGuard fast(1000);
  RunStation run(2, kMpSettings, "[General Info]\nMaxCurrent=400\n[RD Debug]\nTestLoop=3\n");
  CMultiPageStationDlg sheet("ZN SSD MP Tool V1.0");
  CPropertyPage_ZNMP page;
  sheet.AddPage(&page);
  ASSERT_TRUE(sheet.Create());
  apptest::ScanDrives(run.station, page);
  struct {
    bool shown = true;
    bool ended = false;
    std::string notice;
  } atClose;
  // The operator closes the window while the drives are at work.
  ui::Post([&] {
    run.station.ui.Close(sheet);
    atClose.shown = sheet.IsWindowVisible();
    atClose.ended = sheet.IsEnded();
    if (const CClosingNotice* notice = sheet.ClosingNotice()) {
      if (notice->IsWindowVisible())
        atClose.notice = notice->GetDlgItemText(CClosingNotice::kIdText);
    }
  });
  ASSERT_TRUE(run.station.ui.Click(page, znmp::kIdStart));
  EXPECT_FALSE(atClose.shown);
  EXPECT_TRUE(atClose.ended);  // its loop ends as the run's handler returns
  EXPECT_EQ(atClose.notice, CClosingNotice::Text({1, 2}));
  // The pass under way ends with its records; no further pass starts.
  EXPECT_EQ(page.m_BuiltJobs.size(), 2u);
  EXPECT_EQ(ReadCount(page.m_strTotalLog, "Total Results", "Total"), 2);
  for (int slot : {1, 2}) {
    EXPECT_TRUE(platform::FileExists(page.m_strLogRoot + "\\D_Reports\\001A2B3C4D5E_" +
                                     std::to_string(slot) + "_Report.txt"))
        << slot;
  }
  EXPECT_FALSE(page.IsRunning());
  sheet.DestroyWindow();
  EXPECT_EQ(sheet.ClosingNotice(), nullptr);
}

TEST(ProductionStart, DeleteDirectoryTreeRemovesNestedFolders) {
  StationFolder station(kMpSettings);
  station.WriteIni("Tree/a.bin", "x");
  station.WriteIni("Tree/Sub/Deeper/b.bin", "y");
  EXPECT_EQ(DeleteDirectoryTree(".\\Tree"), 1);
  EXPECT_FALSE(platform::DirectoryExists(".\\Tree"));
  EXPECT_EQ(DeleteDirectoryTree(".\\Tree"), 0);  // nothing to delete
}

TEST(PassLogs, AfterAPassTheCountersOfTheEndedDrivesAreShownWithTheEndTime) {
  StationFolder station(kMpSettings);
  PageOnSheet on;
  on.page.OnBnClickedReset();
  // The jobs counted their drives as they ended.
  platform::SystemTime t{};
  platform::GetLocalTime(&t);
  for (const char* code : {"0_00", "S_C01", "S_C01", "H_AF"}) {
    runlogs::CountPassResult(on.page.m_strLogRoot, code, t, nullptr);
  }
  const std::string& total = on.page.m_strTotalLog;
  std::string summary = on.page.m_strLogRoot + "\\_Summary.log";
  driveini::WriteText(total, "Time", "End Time", "");
  on.page.WriteResultLogs();
  EXPECT_EQ(ReadCount(total, "Total Results", "Total"), 3);
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdTotal), "3");
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdGood), "1");
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdBad), "2");
  EXPECT_FALSE(driveini::ReadText(total, "Time", "End Time", "", 64).empty());
  EXPECT_FALSE(driveini::ReadText(summary, "Time", "End Time", "", 64).empty());
  std::string key = ErrorCodeNumberText("S_C01");
  EXPECT_EQ(ReadCount(summary, "ErrorList", key.c_str()), 2);

  on.page.OnBnClickedReset();
  EXPECT_EQ(ReadCount(total, "Total Results", "Total"), 0);
  EXPECT_EQ(ReadCount(total, "Total Results", "Good"), 0);
  EXPECT_EQ(ReadCount(total, "Total Results", "Bad"), 0);
  EXPECT_EQ(ReadCount(summary, "ErrorList", key.c_str()), -1);
  EXPECT_EQ(driveini::ReadText(summary, "ErrorList", "ErrorCode", "", 64), "count");
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdTotal), "0");
}

TEST(PageTimers, RunClockShowsWholeHoursAndWaitsForTestingSlots) {
  StationFolder station(kMpSettings);
  PageOnSheet on;
  for (auto& s : g_SlotTestState) s = kSlotIdle;
  on.page.m_nStartedSlots = 3;
  on.page.m_clkRunStart = platform::ProgramClock() - (61LL * 3600 + 62) * 1000;
  on.page.SetTimer(znmp::kTimerRun, 1000);
  on.page.GetDlgItem(znmp::kIdStart)->EnableWindow(false);
  g_SlotTestState[0] = kSlotPass;
  g_SlotTestState[1] = kSlotFail;
  g_SlotTestState[2] = kSlotTesting;
  g_SlotTestState[3] = kSlotPass;
  on.page.OnTimer(znmp::kTimerRun);
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdElapsed), "61:01:02");
  EXPECT_TRUE(on.page.HasTimer(znmp::kTimerRun));  // the count stops at slot 3
  EXPECT_FALSE(on.page.GetDlgItem(znmp::kIdStart)->IsWindowEnabled());

  g_SlotTestState[2] = kSlotNoDevice;  // passed over, not counted
  g_SlotTestState[4] = kSlotPass;
  on.page.CheckDlgButton(znmp::kIdAutoRun, 1);
  on.page.OnTimer(znmp::kTimerRun);
  EXPECT_FALSE(on.page.HasTimer(znmp::kTimerRun));
  EXPECT_TRUE(on.page.GetDlgItem(znmp::kIdStart)->IsWindowEnabled());
  EXPECT_FALSE(on.page.IsDlgButtonChecked(znmp::kIdAutoRun));
  for (auto& s : g_SlotTestState) s = kSlotIdle;
}

TEST(PageTimers, AutoRunNeverCompletes) {
  StationFolder station(kMpSettings);
  PageOnSheet on;
  for (auto& s : g_SlotTestState) s = kSlotPass;
  on.page.m_nStartedSlots = 1;
  g_bAutoRunMode = 1;
  on.page.SetTimer(znmp::kTimerRun, 1000);
  on.page.OnTimer(znmp::kTimerRun);
  EXPECT_TRUE(on.page.HasTimer(znmp::kTimerRun));
  g_bAutoRunMode = 0;
  for (auto& s : g_SlotTestState) s = kSlotIdle;
}

}  // namespace
