// Cell clicks: the slot's report viewer with the report the writer names, the Flash ID dialog
// while "Scan all ID" is ticked, and the restart by Space at station RDTResult.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive/station_utils.h"
#include "platform/clock.h"
#include "tests/app/page_fixture.h"
#include "viewers/flash_id_dlg.h"
#include "viewers/test_message_dlg.h"

namespace {

using apptest::PageOnSheet;
using apptest::StationFolder;

struct Seen {
  std::string title, path, folder;
  bool any = false;
};

// Clicks slot's cell and records the viewer it opened.
Seen ClickCell(StationFolder& station, PageOnSheet& on, int slot) {
  Seen seen;
  station.ui.OnNextModal([&](ui::Dialog& dialog) {
    seen.any = true;
    seen.title = dialog.GetWindowText();
    if (auto* viewer = dynamic_cast<CTestMessageDlg*>(&dialog)) {
      seen.path = viewer->m_strReportPath;
      seen.folder = viewer->m_strReportFolder;
    }
  });
  EXPECT_TRUE(station.ui.Click(on.page, znmp::kIdCellFirst + slot - 1));
  return seen;
}

TEST(SlotReportView, ReportNamedAsTheWriterNamesIt) {
  StationFolder station;
  platform::ClockSpeedGuard fast(1000);
  PageOnSheet on;
  on.page.m_strLogRoot = "D:\\Logs";
  struct Case {
    const char* mac;
    const char* file;
  } cases[] = {{"001A2B3C4D5E", "D:\\Logs\\D_Reports\\001A2B3C4D5E_3_Report.txt"},
               {"", "D:\\Logs\\D_Reports\\STATION1_3_Report.txt"},
               {"A/B", "D:\\Logs\\D_Reports\\A_B_3_Report.txt"}};
  for (const Case& c : cases) {
    station.WriteIni("PC_MAC_Address.txt", std::string("[PC Info]\nMAC_Address=") + c.mac + "\n");
    Seen seen = ClickCell(station, on, 3);
    EXPECT_EQ(seen.title, "Result :  Port [ 3 ]");
    EXPECT_EQ(seen.path, c.file) << c.mac;
  }
  on.page.m_strLogRoot = ".\\W1_PC\\MP";
  Seen seen = ClickCell(station, on, 3);
  EXPECT_EQ(seen.folder, GetProgramFolder() + "\\W1_PC\\MP\\D_Reports\\");
}

TEST(SlotReportView, OpenFileAndOpenFolderGiveTheDesktopTheHostPaths) {
  StationFolder station;
  platform::ClockSpeedGuard fast(1000);
  PageOnSheet on;
  on.page.m_strLogRoot = ".\\W1_PC\\MP";
  station.WriteIni("PC_MAC_Address.txt", "[PC Info]\nMAC_Address=AA\n");
  station.ui.OnNextModal([&](ui::Dialog& dialog) {
    EXPECT_TRUE(station.ui.Click(dialog, CTestMessageDlg::kIdOpenFile));
    EXPECT_TRUE(station.ui.Click(dialog, CTestMessageDlg::kIdOpenFolder));
    dialog.EndDialog(ui::kIdCancel);
  });
  EXPECT_TRUE(station.ui.Click(on.page, znmp::kIdCellFirst + 2));
  std::vector<ui::headless::ShellOpenRecord> opens = station.ui.Backend().ShellOpens();
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[0].path, station.path() + "/W1_PC/MP/D_Reports/AA_3_Report.txt");
  EXPECT_EQ(opens[0].verb, "open");
  EXPECT_EQ(opens[1].path, station.path() + "/W1_PC/MP/D_Reports/");
  EXPECT_EQ(opens[1].verb, "explore");
}

TEST(SlotReportView, ScanAllIdOpensTheFlashIdDialogOfADriveOnly) {
  StationFolder station;
  PageOnSheet on;
  on.page.CheckDlgButton(znmp::kIdScanAllId, 1);
  on.page.m_SlotEnabled[0] = 1;
  on.page.m_SlotDevice[1] = 0;
  Seen seen = ClickCell(station, on, 1);
  EXPECT_FALSE(seen.any);
}

TEST(SlotReportView, SpaceInTheViewerRestartsTheSlotAtRdtResultOnly) {
  for (const char* s : {"MP", "RDTResult"}) {
    StationFolder station(std::string("[General Info]\nTestStation=") + s + "\nSlotNumber=8\n");
    platform::ClockSpeedGuard fast(1000);
    PageOnSheet on;
    on.page.m_nTestStation = GetTestStation();
    bool closedByKey = false;
    station.ui.OnNextModal([&](ui::Dialog& dialog) {
      station.ui.PressKey(dialog, ui::kKeySpace);
      closedByKey = static_cast<CTestMessageDlg&>(dialog).m_bClosedByKey != 0;
    });
    station.ui.Click(on.page, znmp::kIdCellFirst + 4);
    bool rdt = std::string(s) == "RDTResult";
    EXPECT_EQ(closedByKey, rdt) << s;
    // The restart is a Start: without param.ini it says so.
    std::vector<std::string> expected;
    if (rdt) expected.push_back("Don't found param.ini file !!!");
    EXPECT_EQ(station.ui.MessageTexts(), expected) << s;
  }
}

}  // namespace
