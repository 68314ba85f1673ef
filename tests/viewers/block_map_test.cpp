// The block map dialog: the report it finds, the grid it builds from the scan and RDT-log
// layouts, the cells of bad blocks and the lines it must leave alone.
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "device/root_device.h"
#include "jobs/page_slot_state.h"
#include "platform/format.h"
#include "platform/host_identity.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_driver.h"
#include "viewers/block_map_dlg.h"
#include "viewers/result_pages.h"

namespace {

using testsupport::TempDir;
using testsupport::UiDriver;

struct MapStation {
  MapStation() : guard(dir.path()) {
    platform::SetProfileFlush(false);
    platform::SetComputerNameOverride("PC1");
    g_ActivePage = kActivePageLaterBadResult;
    dir.Write("PC_MAC_Address.txt", "[PC Info]\r\nMAC_Address= AA \r\n");
  }
  ~MapStation() {
    platform::SetComputerNameOverride("");
    platform::SetProfileFlush(true);
    g_ActivePage = 0;
  }
  // Slot 3's report in the later-bad page's folder.
  void Report(const std::string& text) { dir.Write("_PC1/QC/D_Reports/AA_3_Report.txt", text); }
  TempDir dir;
  platform::StationFolderGuard guard;
};

const std::string kScanHead =
    "Get Max Bad block number Percent= 3\r\nPlane Number = 2;\r\nDie Per Flash= 2;\r\n"
    "Max Block Per CE= 2048;\r\n";

struct CellCase {
  std::string line;
  int map, row, column;
  ui::COLORREF bk, text;
  const char* label;
};

TEST(BlockMap, ScanLayoutCellsAndRows) {
  MapStation station;
  UiDriver driver;
  CellCase cases[] = {
      {"     Channel:0,CE:1,Die:0,Plane:1;    Early Bad Block_37 (0x0025)Erase Bad-RDT", 0, 2, 24,
       CBlockMapDlg::kBlue, 0xffffff, "1_Erase-RDT"},
      {"     Channel:1,CE:9,Die:0,Plane:0;    Later Bad Block_4096 (0x1000)Raid Read Bad-Run", 1,
       256, 19, CBlockMapDlg::kDarkRed, 0xffffff, "4_RaidRead-Run"},
      {"     Channel:0,CE:2,Die:0,Plane:0;    Later Bad Block_33 (0x0021)Raid Read Bad", 0, 2,
       2 * 17 + 2 + 1, CBlockMapDlg::kViolet, 0x000000, "1_Later Bad"},
      {"     Channel:0,CE:0,Die:0,Plane:0;    Early Bad Block_1 (0x0001)Read-OLB", 0, 0, 3,
       CBlockMapDlg::kGrey, 0xffffff, "3_Read-OLB"},
      {"     Channel:1,CE:8,Die:0,Plane:0;    Early Bad Block_2 (0x0002)RDT_Bad", 1, 0, 4,
       CBlockMapDlg::kBlack, 0xffffff, "0_Early Bad"},
  };
  std::string report = kScanHead + "CENo_1/Die_0->x\r\n";
  for (const CellCase& c : cases) report += c.line + "\r\n";
  // Lines to leave alone: a CE past the maps, a negative block, a third channel.
  report += "Channel:0,CE:16,Die:0,Plane:0; Early Bad Block_5 (0x0005)\r\n";
  report += "Channel:0,CE:0,Die:0,Plane:0; Early Bad Block_-5 (0x0005)\r\n";
  report += "Channel:2,CE:0,Die:0,Plane:0; Early Bad Block_6 (0x0006)\r\n";
  station.Report(report);
  CBlockMapDlg dialog;
  dialog.m_nSlot = 3;
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.m_bRdtLayout, 0);
  ui::Control* maps[2] = {dialog.GetDlgItem(CBlockMapDlg::kIdMapCh0),
                          dialog.GetDlgItem(CBlockMapDlg::kIdMapCh1)};
  ASSERT_EQ(maps[0]->GetColumnCount(), CBlockMapDlg::kColumns);
  EXPECT_EQ(maps[1]->Columns()[1].heading, "CE_8");
  EXPECT_EQ(maps[0]->Columns()[2 + 15].heading, "f");
  ASSERT_EQ(maps[0]->GetItemCount(), 257);
  EXPECT_EQ(maps[0]->GetItemText(26, 0), "01A0 h");
  EXPECT_EQ(maps[1]->GetItemText(256, 1), "1000 h");
  for (const CellCase& c : cases) {
    ui::Cell cell;
    ASSERT_TRUE(maps[c.map]->GetCell(c.row, c.column, &cell)) << c.line;
    EXPECT_EQ(cell.bkColor, c.bk) << c.line;
    EXPECT_EQ(cell.textColor, c.text) << c.line;
    EXPECT_EQ(cell.text, c.label) << c.line;
  }
  ui::Cell ce1;
  ASSERT_TRUE(maps[0]->GetCell(5, 18, &ce1));
  EXPECT_EQ(ce1.bkColor, CBlockMapDlg::kLightCyan);
  ui::Cell untouched;
  ASSERT_TRUE(maps[0]->GetCell(0, 2 + 5, &untouched));
  EXPECT_EQ(untouched.text, "");
  ASSERT_TRUE(maps[0]->GetCell(0, 2 + 6, &untouched));
  EXPECT_EQ(untouched.text, "");
  EXPECT_TRUE(driver.Click(dialog, CBlockMapDlg::kIdNextCe));
  EXPECT_EQ(maps[0]->GetScrollX(), 380);
  dialog.DestroyWindow();
}

TEST(BlockMap, PlaneCountAndBlockCountThatMakeNoRows) {
  const char* heads[] = {"Plane Number = 1;\r\nDie Per Flash= 2;\r\nMax Block Per CE= 2048;\r\n",
                         "Plane Number = 4;\r\nDie Per Flash= 1;\r\nMax Block Per CE= 65537;\r\n",
                         "Plane Number = 4;\r\nDie Per Flash= 17;\r\nMax Block Per CE= 30000;\r\n"};
  for (const char* head : heads) {
    MapStation station;
    UiDriver driver;
    station.Report(std::string(head) + "Channel:0,CE:0,Die:0,Plane:0; Early Bad Block_1 (0x1)\r\n");
    CBlockMapDlg dialog;
    dialog.m_nSlot = 3;
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.GetDlgItem(CBlockMapDlg::kIdMapCh0)->GetItemCount(), 0) << head;
    EXPECT_EQ(dialog.GetDlgItem(CBlockMapDlg::kIdLegend)->GetItemCount(), 4);
    dialog.DestroyWindow();
  }
}

// Every geometry the scan allows gets its rows, drawn from the marks alone.
TEST(BlockMap, LargestGeometriesShowEveryRow) {
  struct Case {
    int dies, perCe, rows;
    const char* last;
  } cases[] = {{4, 16385, 4097, "10000 h"}, {16, 65536, 65537, "100000 h"}};
  for (const Case& c : cases) {
    MapStation station;
    UiDriver driver;
    int lastBlock = c.dies * c.perCe - 1;
    station.Report(platform::Format(
        "Get Max Bad block number Percent= 3\r\nPlane Number = 2;\r\nDie Per Flash= %d;\r\n"
        "Max Block Per CE= %d;\r\nCENo_9/Die_0->x\r\n"
        "Channel:1,CE:9,Die:3,Plane:1; Later Bad Block_%d (0x%x)Program Bad-Run\r\n"
        "Channel:0,CE:7,Die:0,Plane:0; Early Bad Block_0 (0x0)\r\n",
        c.dies, c.perCe, lastBlock, lastBlock));
    CBlockMapDlg dialog;
    dialog.m_nSlot = 3;
    ASSERT_TRUE(dialog.Create());
    ui::Control* ch0 = dialog.GetDlgItem(CBlockMapDlg::kIdMapCh0);
    ui::Control* ch1 = dialog.GetDlgItem(CBlockMapDlg::kIdMapCh1);
    ASSERT_EQ(ch0->GetItemCount(), c.rows) << c.dies;
    ASSERT_EQ(ch1->GetItemCount(), c.rows);
    EXPECT_TRUE(ch0->IsVirtual());  // no cell is stored per row
    EXPECT_EQ(ch0->GetItemText(0, 0), "0000 h");
    EXPECT_EQ(ch1->GetItemText(c.rows - 1, 0), c.last);
    EXPECT_EQ(ch1->GetItemText(c.rows - 1, 1 + 17 * 7), c.last);
    ui::Cell cell;
    ASSERT_TRUE(ch1->GetCell(c.rows - 2, 1 + 17, &cell));  // CE 9 was listed
    EXPECT_EQ(cell.bkColor, CBlockMapDlg::kLightCyan);
    ASSERT_TRUE(ch1->GetCell(lastBlock / 16, 17 + 2 + lastBlock % 16, &cell));
    EXPECT_EQ(cell.text, "2_Program-Run");
    EXPECT_EQ(cell.bkColor, CBlockMapDlg::kDarkRed);
    EXPECT_EQ(cell.textColor, CBlockMapDlg::kWhite);
    ASSERT_TRUE(ch0->GetCell(0, 7 * 17 + 2, &cell));
    EXPECT_EQ(cell.text, "0_Early Bad");
    EXPECT_EQ(cell.bkColor, CBlockMapDlg::kBlack);
    ASSERT_TRUE(ch0->GetCell(c.rows - 1, 7 * 17 + 3, &cell));
    EXPECT_EQ(cell.text, "");
    EXPECT_EQ(cell.bkColor, 0xe6e6e6u);  // the second plane's shade
    dialog.DestroyWindow();
  }
}

// A second geometry line puts a second set of rows ahead of the first, marks moving down.
TEST(BlockMap, SecondGeometryLineInsertsRowsAhead) {
  MapStation station;
  UiDriver driver;
  station.Report(kScanHead +
                 "Channel:0,CE:0,Die:0,Plane:0; Early Bad Block_17 (0x11)\r\n"
                 "Plane Number = 4;\r\nDie Per Flash= 1;\r\nMax Block Per CE= 32;\r\n");
  CBlockMapDlg dialog;
  dialog.m_nSlot = 3;
  ASSERT_TRUE(dialog.Create());
  ui::Control* ch0 = dialog.GetDlgItem(CBlockMapDlg::kIdMapCh0);
  ASSERT_EQ(ch0->GetItemCount(), 3 + 257);
  EXPECT_EQ(ch0->GetItemText(2, 0), "0020 h");
  EXPECT_EQ(ch0->GetItemText(3, 0), "0000 h");
  EXPECT_EQ(ch0->GetItemText(3 + 1, 3), "0_Early Bad");
  ui::Cell cell;
  ASSERT_TRUE(ch0->GetCell(0, 1, &cell));
  EXPECT_EQ(cell.bkColor, CBlockMapDlg::kWhite);  // four planes: a white CE column
  ASSERT_TRUE(ch0->GetCell(3, 1, &cell));
  EXPECT_EQ(cell.bkColor, CBlockMapDlg::kLightCyan);
  dialog.DestroyWindow();
}

TEST(BlockMap, RdtLogLayoutReadsTheBlockFromFieldSix) {
  MapStation station;
  UiDriver driver;
  station.Report(
      "Temperature_Time Log\r\nPlane Number     = 4;\r\nDie Per Flash    = 1;\r\n"
      "Max Block Per CE = 1024;\r\n   Erase fail,1,0,0,1,0x123,5,3,1,0,2,Erase,0,77\r\n"
      "   Factory bad block,9,1,0,0,0x10,0\r\n   Read data compare fail,0,0,0,0,2,0\r\n");
  CBlockMapDlg dialog;
  dialog.m_nSlot = 3;
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.m_bRdtLayout, 1);
  ui::Control* ch0 = dialog.GetDlgItem(CBlockMapDlg::kIdMapCh0);
  ui::Control* ch1 = dialog.GetDlgItem(CBlockMapDlg::kIdMapCh1);
  ASSERT_EQ(ch0->GetItemCount(), 65);
  ui::Cell cell;
  ASSERT_TRUE(ch0->GetCell(18, 22, &cell));
  EXPECT_EQ(cell.bkColor, CBlockMapDlg::kOlive);
  EXPECT_EQ(cell.textColor, 0x000000u);
  EXPECT_EQ(cell.text, "1_Erase Fail");
  ASSERT_TRUE(ch1->GetCell(1, 19, &cell));
  EXPECT_EQ(cell.text, "0_Early Bad");
  ASSERT_TRUE(ch0->GetCell(0, 4, &cell));
  EXPECT_EQ(cell.text, "3_Read Fail");
  EXPECT_EQ(cell.bkColor, CBlockMapDlg::kDarkRed);
  ui::Control* legend = dialog.GetDlgItem(CBlockMapDlg::kIdLegend);
  EXPECT_EQ(legend->GetItemText(1, 1), "1_Erase  Fail");
  EXPECT_EQ(legend->GetItemText(2, 1), "3_Read   Fail");
  dialog.DestroyWindow();
}

// One report holds both kinds of failure lines: the bad-block log's (kind first, block in field
// 6) and the special tests' (cycle first, block in field 5, page in field 6).
TEST(BlockMap, RdtLogLayoutTakesTheBlockFieldByTheLineKind) {
  MapStation station;
  UiDriver driver;
  station.Report(
      "Temperature_Time Log\r\nPlane Number     = 4;\r\nDie Per Flash    = 1;\r\n"
      "Max Block Per CE = 1024;\r\n"
      "   Program fail,1,0,0,1,0x25,7,3,1,0,2,Program,0,77\r\n"
      "TLC Special Test Log(STL):\r\n"
      "Cycle,CE_No,Channel_No,Plane_No,Block_No,Page_No,Max_tProgram(ms),Raw_bit_Error,"
      "Retry_Count,Temp.,Failed_Type\r\n"
      "5,2,0,1,3,40,0.512,12,0,45,Erase fail\r\n"
      "300,3,1,0,6,99,1.250,Invalid,2,50,Read uncorrectable fail\r\n"
      "7,1,1,1,18,3,0.900,4,0,41,Program fail\r\n");
  CBlockMapDlg dialog;
  dialog.m_nSlot = 3;
  ASSERT_TRUE(dialog.Create());
  ASSERT_EQ(dialog.m_bRdtLayout, 1);
  struct Expect {
    int map, row, column;
    const char* label;  // empty: the cell stays unmarked
  };
  const Expect cells[] = {
      {0, 2, 1 * 17 + 2 + 5, "2_Program Fail"},  // block 0x25 of CE 1
      {0, 0, 2 * 17 + 2 + 3, "1_Erase Fail"},    // block 3 of CE 2
      {1, 0, 3 * 17 + 2 + 6, "3_Read Fail"},     // block 6 of CE 3
      {0, 4, 2 * 17 + 2 + 0, ""},                // page 40 of CE 2 is no block
      {1, 9, 3 * 17 + 2 + 9, ""},                // page 99 of CE 3 is no block
      {1, 1, 1 * 17 + 2 + 2, "2_Program Fail"},  // block 18 (decimal) of CE 1
      {1, 1, 1 * 17 + 2 + 8, ""},                // not block 0x18
  };
  for (const Expect& e : cells) {
    SCOPED_TRACE(platform::Format("map %d row %d column %d", e.map, e.row, e.column));
    ui::Cell cell;
    ASSERT_TRUE(dialog.GetDlgItem(e.map ? CBlockMapDlg::kIdMapCh1 : CBlockMapDlg::kIdMapCh0)
                    ->GetCell(e.row, e.column, &cell));
    EXPECT_EQ(cell.text, e.label);
  }
  dialog.DestroyWindow();
}

TEST(BlockMap, MissingReportAsksForOneAndCancelLeavesAnEmptyGrid) {
  MapStation station;
  UiDriver driver;
  station.Report(kScanHead);
  driver.CancelFileDialog();
  CBlockMapDlg dialog;
  dialog.m_nSlot = 4;
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(driver.Backend().FileDialogs().size(), 1u);
  EXPECT_EQ(dialog.GetDlgItem(CBlockMapDlg::kIdMapCh0)->GetItemCount(), 0);
  EXPECT_EQ(dialog.GetDlgItem(CBlockMapDlg::kIdMapCh0)->GetColumnCount(), CBlockMapDlg::kColumns);
  dialog.DestroyWindow();
}

TEST(ResultPages, ActivationChoosesTheFolderAndTheLaterBadPageGivesItsPort) {
  MapStation station;
  UiDriver driver;
  station.Report(kScanHead);
  CPropertyPage_RDTResult rdt;
  CPropertyPage_LBResult laterBad;
  ASSERT_TRUE(rdt.Create());
  ASSERT_TRUE(laterBad.Create());
  rdt.OnSetActive();
  EXPECT_EQ(g_ActivePage, kActivePageRdtResult);
  laterBad.OnSetActive();
  EXPECT_EQ(g_ActivePage, kActivePageLaterBadResult);
  // Three listed drives take ports 1 to 3; the list offers ports that have a drive.
  station.dir.Write("drives/c/MP_SSD_NODE/AutoMapping.ini", "");
  {
    std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
    rootdevice::Clear(&g_RootDevice);
    for (uint32_t k = 0; k < 3; ++k) {
      rootdevice::SetEntry(&g_RootDevice, k, "node" + std::to_string(k),
                           "/dev/sim" + std::to_string(k));
    }
    rootdevice::SetCount(&g_RootDevice, 3);
  }
  ASSERT_TRUE(driver.DropDown(laterBad, CPropertyPage_LBResult::kIdPort));
  EXPECT_EQ(laterBad.GetDlgItem(CPropertyPage_LBResult::kIdPort)->GetCount(), 3);
  ASSERT_TRUE(driver.Pick(laterBad, CPropertyPage_LBResult::kIdPort, "3"));
  {
    std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
    rootdevice::Clear(&g_RootDevice);
  }
  int rows = -1;
  driver.OnNextModal([&](ui::Dialog& dialog) {
    rows = dialog.GetDlgItem(CBlockMapDlg::kIdMapCh0)->GetItemCount();
    dialog.EndDialog(ui::kIdCancel);
  });
  EXPECT_TRUE(driver.Click(laterBad, CPropertyPage_LBResult::kIdBlockMap));
  EXPECT_EQ(rows, 257);  // slot 3's report was found without a picker
  EXPECT_TRUE(driver.Backend().FileDialogs().empty());
  laterBad.DestroyWindow();
  rdt.DestroyWindow();
}

}  // namespace
