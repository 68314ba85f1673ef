// The result viewers: the error-code list, the report row colours, the test message dialog (its
// views of "#%d.bin" and its report watcher) and the Flash ID dialog on a simulated drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "drive/block_info_record.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "tests/support/sim_slot_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_driver.h"
#include "ui/busy_cursor.h"
#include "ui/geometry.h"
#include "viewers/error_code_list_dlg.h"
#include "viewers/flash_id_dlg.h"
#include "viewers/report_list.h"
#include "viewers/test_message_dlg.h"

namespace {

using testsupport::TempDir;
using testsupport::UiDriver;

struct Station {
  Station() : guard(dir.path()), fast(1000) {
    dir.Write("Configuration/System/.keep", "");
    dir.Write("Configuration/Temp/.keep", "");
    platform::SetProgramFolder(dir.path());
    platform::SetProfileFlush(false);
  }
  ~Station() {
    platform::SetProgramFolder("");
    platform::SetProfileFlush(true);
  }
  TempDir dir;
  platform::StationFolderGuard guard;
  platform::ClockSpeedGuard fast;
};

TEST(ErrorCodeList, RowsFollowTheFileForm) {
  Station station;
  UiDriver driver;
  std::string text = "S_C01\tDesc\tRem\r\nS_C01\tDesc\nNoTab\r\n\r\n\t\tX\nS_C01\t" +
                     std::string(300, 'D') + "\r\n";
  station.dir.Write("Configuration/System/ErrorCodeList.txt", text);
  CErrorCodeListDlg dialog;
  ASSERT_TRUE(dialog.Create());
  ui::Control* list = dialog.GetDlgItem(CErrorCodeListDlg::kIdList);
  ASSERT_EQ(list->GetColumnCount(), 3);
  struct Row {
    std::string code, description, other;
  } rows[] = {{"S_C01", "Desc", "Rem"},
              {"S_C01", "Desc", ""},
              {"", "", ""},
              {"", "", ""},
              {"", "", "X"},
              {"S_C01", std::string(248, 'D'), ""},
              {"", "", ""}};
  ASSERT_EQ(list->GetItemCount(), 7);
  for (int r = 0; r < 7; ++r) {
    EXPECT_EQ(list->GetItemText(r, 0), rows[r].code) << r;
    EXPECT_EQ(list->GetItemText(r, 1), rows[r].description) << r;
    EXPECT_EQ(list->GetItemText(r, 2), rows[r].other) << r;
  }
  dialog.OnCancel();
  EXPECT_EQ(list->GetItemCount(), 0);
  dialog.DestroyWindow();
  EXPECT_EQ(CErrorCodeListDlg::GetField("a\tb\t", '\t', 2), "");
  EXPECT_EQ(CErrorCodeListDlg::GetField("a\t b \tc", '\t', 1), "b");
  EXPECT_EQ(CErrorCodeListDlg::GetField("a\tb", '\t', 5), "");
}

TEST(ErrorCodeList, TheDialogGrowsWithTheScreenUpToWholeDescriptions) {
  struct Case {
    ui::Rect screen;
    int listWidth;
  };
  for (Case c : {Case{{0, 0, 1024, 600}, 984}, Case{{0, 0, 1600, 1000}, 1120},
                 Case{{0, 0, 640, 480}, 600}}) {
    Station station;
    UiDriver driver;
    driver.Backend().SetWorkArea(c.screen);
    CErrorCodeListDlg dialog;
    ASSERT_TRUE(dialog.Create());
    ui::Control* list = dialog.GetDlgItem(CErrorCodeListDlg::kIdList);
    ui::Rect r = list->GetWindowRect();
    EXPECT_EQ(r.width, c.listWidth) << c.screen.width;
    // The description column (six tenths) holds 92 characters of the dialog font.
    if (c.screen.width >= 1024) {
      EXPECT_GE(list->Columns().at(1).width, 92 * 6) << c.screen.width;
    }
    // Cancel stays under the list's right edge, and the dialog within the screen's height.
    ui::Rect cancel = dialog.GetDlgItem(ui::kIdCancel)->GetWindowRect();
    EXPECT_EQ(cancel.Right(), r.Right());
    EXPECT_GT(cancel.y, r.Bottom());
    EXPECT_LE(ui::TemplateBounds(dialog).height + driver.Backend().DialogFrameHeight(),
              std::max(c.screen.height, 480))
        << c.screen.width;
    dialog.DestroyWindow();
  }
}

TEST(ErrorCodeList, MissingFileGivesAnEmptyList) {
  Station station;
  UiDriver driver;
  CErrorCodeListDlg dialog;
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.GetDlgItem(CErrorCodeListDlg::kIdList)->GetItemCount(), 0);
  dialog.DestroyWindow();
}

TEST(ReportRowData, ColumnColorsGoInAndOut) {
  CReportRowData row;
  row.m_TextColors = {1, 2, 3};
  row.m_BkColors = {4, 5, 6};
  row.InsertColumnColors(1);
  EXPECT_EQ(row.m_TextColors,
            (std::vector<ui::COLORREF>{1, ui::GetSysColor(ui::kColorWindowText), 2, 3}));
  EXPECT_EQ(row.m_BkColors,
            (std::vector<ui::COLORREF>{4, ui::GetSysColor(ui::kColorWindow), 5, 6}));
  row.RemoveColumnColors(1);
  EXPECT_EQ(row.m_TextColors, (std::vector<ui::COLORREF>{1, 2, 3}));
  EXPECT_EQ(row.m_BkColors, (std::vector<ui::COLORREF>{4, 5, 6}));
  row.RemoveColumnColors(9);
  EXPECT_EQ(row.m_TextColors.size(), 3u);
}

// Writes "#<port>.bin" of the given records (and the first `partial` bytes of one more).
void WriteBlockInfo(Station& station, int port, const std::vector<BlockInfoRecord*>& records,
                    size_t partial = 0) {
  std::string bytes;
  for (const BlockInfoRecord* r : records) {
    bytes.append(reinterpret_cast<const char*>(r->bytes), BlockInfoRecord::kSize);
  }
  if (partial) bytes.append(reinterpret_cast<const char*>(records.back()->bytes), partial);
  station.dir.Write("Configuration/Temp/#" + std::to_string(port) + ".bin", bytes);
}

void SetStation(const char* station) {
  platform::WritePrivateProfileStringA("General Info", "TestStation", station,
                                       ".\\Configuration\\System\\RUZeriSetting.ini");
}

TEST(TestMessageDialog, ShowsTheResultAndStartsInTheStationsView) {
  Station station;
  UiDriver driver;
  struct Case {
    const char* station;
    const char* label;
    const char* button;
  } cases[] = {{"ScanBB", "Scan 1 (Early Bad)", "Scan 2"},
               {"RDTResult", "RDT", "Scan 1"},
               {"MP", "Scan 2 (All Bad)", "RDT"}};
  for (const Case& c : cases) {
    SetStation(c.station);
    CTestMessageDlg dialog;
    dialog.m_nPort = 3;
    dialog.m_strState = "Error";
    dialog.m_strErrorCode = "0x606";
    dialog.m_strErrorMsg = std::string(40, 'm');
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.GetWindowText(), "Result :  Port [ 3 ]");
    EXPECT_EQ(dialog.GetDlgItemText(CTestMessageDlg::kIdState), "Error");
    EXPECT_EQ(dialog.GetDlgItemText(CTestMessageDlg::kIdErrCode), "0x606");
    EXPECT_EQ(dialog.GetDlgItemText(CTestMessageDlg::kIdErrMsg1), std::string(40, 'm'));
    EXPECT_EQ(dialog.GetDlgItemText(CTestMessageDlg::kIdErrMsg2), "");
    EXPECT_EQ(dialog.GetDlgItemText(CTestMessageDlg::kIdViewLabel), c.label) << c.station;
    EXPECT_EQ(dialog.GetDlgItemText(CTestMessageDlg::kIdViewButton), c.button) << c.station;
    EXPECT_FALSE(dialog.GetDlgItem(CTestMessageDlg::kIdChannel0)->IsWindowEnabled());
    dialog.OnCancel();
    dialog.DestroyWindow();
  }
  CTestMessageDlg dialog;
  dialog.m_strErrorMsg = std::string(40, 'm') + "x";
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.GetDlgItemText(CTestMessageDlg::kIdErrMsg2), "x");
  EXPECT_EQ(driver.Click(dialog, CTestMessageDlg::kIdViewButton), true);
  EXPECT_EQ(dialog.GetDlgItemText(CTestMessageDlg::kIdViewLabel), "RDT");
  driver.Click(dialog, CTestMessageDlg::kIdViewButton);
  EXPECT_EQ(dialog.GetDlgItemText(CTestMessageDlg::kIdViewLabel), "Scan 1 (Early Bad)");
  dialog.OnCancel();
  dialog.DestroyWindow();
}

TEST(TestMessageDialog, CountsOfTheLastWholeRecordOfTheView) {
  Station station;
  UiDriver driver;
  SetStation("RDTResult");
  static BlockInfoRecord first, second;
  first.Clear();
  second.Clear();
  std::memcpy(first.bytes, "RDT", 3);
  first.SetU32(4, 1);
  first.SetEarly(5, 0, 0, 99);
  std::memcpy(second.bytes, "RDT", 3);
  second.SetU32(4, 10);
  second.SetU32(528, 4);    // CE 2, channel 0, plane 1: early
  second.SetU32(23104, 7);  // CE 2, channel 0, plane 1: by kind
  second.SetEarly(9, 1, 0, 11);
  // Half a third record: the run may still be appending it.
  WriteBlockInfo(station, 3, {&first, &second}, 1000);

  CTestMessageDlg dialog;
  dialog.m_nPort = 3;
  dialog.m_bEnableChannels = 1;
  ASSERT_TRUE(dialog.Create());
  ui::Control* ch0 = dialog.GetDlgItem(CTestMessageDlg::kIdChannel0);
  ui::Control* ch1 = dialog.GetDlgItem(CTestMessageDlg::kIdChannel1);
  EXPECT_TRUE(ch0->IsWindowEnabled());
  EXPECT_EQ(ch0->GetItemText(2, 1), "11");
  EXPECT_EQ(ch0->GetItemText(2, 3), "4 / 7");
  EXPECT_EQ(ch0->GetItemText(5, 1), "0") << "the first record is replaced by the second";
  EXPECT_EQ(ch1->GetItemText(1, 1), "11");
  EXPECT_EQ(ch1->GetItemText(1, 2), "11 / 0");
  EXPECT_EQ(dialog.GetDlgItemText(CTestMessageDlg::kIdOverLimit),
            "CE_2, CE_9,  bad block too much!!");
  dialog.OnCancel();
  dialog.DestroyWindow();

  static BlockInfoRecord scan;
  scan.Clear();
  std::memcpy(scan.bytes, "SCA1", 4);
  scan.SetU32(4, 3);
  scan.SetEarly(3, 0, 0, 2);
  scan.SetEarly(3, 3, 0, 2);
  WriteBlockInfo(station, 4, {&scan});
  SetStation("ScanBB");
  CTestMessageDlg scanDialog;
  scanDialog.m_nPort = 4;
  ASSERT_TRUE(scanDialog.Create());
  ch0 = scanDialog.GetDlgItem(CTestMessageDlg::kIdChannel0);
  EXPECT_EQ(ch0->GetItemText(3, 1), "4");
  EXPECT_EQ(ch0->GetItemText(3, 2), "4 / 0");
  EXPECT_EQ(scanDialog.GetDlgItemText(CTestMessageDlg::kIdOverLimit),
            "CE_3,  bad block too much!!");
  scanDialog.OnCancel();
  scanDialog.DestroyWindow();
}

TEST(TestMessageDialog, WatcherFollowsTheReport) {
  Station station;
  UiDriver driver;
  SetStation("MP");
  station.dir.Write("r.txt", "one\r\ntwo\r\n\r\nthree\r\n");
  CTestMessageDlg dialog;
  dialog.m_strReportPath = ".\\r.txt";
  // The watcher thread is tested through its pass: stop it at once and drive the passes here.
  ASSERT_TRUE(dialog.Create());
  dialog.OnCancel();
  ui::Control* box = dialog.GetDlgItem(CTestMessageDlg::kIdReportLines);
  // The thread may have looked once before it stopped: start the passes afresh.
  box->ResetContent();
  dialog.ResetWatch();
  dialog.WatchReportOnce();
  ASSERT_EQ(box->GetCount(), 3);
  EXPECT_EQ(box->GetCurSel(), 2);
  EXPECT_EQ(box->GetLBText(2), "three");
  // Two appends within one second are both seen.
  station.dir.Write("r.txt", "one\r\ntwo\r\n\r\nthree\r\nfour\r\n");
  dialog.WatchReportOnce();
  EXPECT_EQ(box->GetCount(), 4);
  station.dir.Write("r.txt", "one\r\ntwo\r\n\r\nthree\r\nfour\r\nfive\r\n");
  dialog.WatchReportOnce();
  EXPECT_EQ(box->GetCount(), 5);
  EXPECT_EQ(box->GetLBText(4), "five");
  station.dir.Write("r.txt", "a\r\nb\r\n");
  dialog.WatchReportOnce();
  EXPECT_EQ(box->GetCount(), 0);
  station.dir.Write("r.txt", "a\r\nb\r\nc\r\n");
  dialog.WatchReportOnce();
  ASSERT_EQ(box->GetCount(), 3);
  EXPECT_EQ(box->GetLBText(0), "a");
  dialog.DestroyWindow();
}

TEST(TestMessageDialog, WatcherStopsBeforeTheControlsGoHoweverTheDialogEnds) {
  Station station;
  UiDriver driver;
  SetStation("MP");
  station.dir.Write("r.txt", "one\r\ntwo\r\n");
  // EndDialog without OnCancel, then the window goes (as DoModal ends it); or the window goes
  // with the dialog still open.
  for (bool endFirst : {true, false}) {
    CTestMessageDlg dialog;
    dialog.m_strReportPath = ".\\r.txt";
    ASSERT_TRUE(dialog.Create());
    ASSERT_TRUE(dialog.IsWatching());
    // Let the watcher reach the list box before the window goes.
    ui::Control* box = dialog.GetDlgItem(CTestMessageDlg::kIdReportLines);
    for (int i = 0; i < 2000 && box->GetCount() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (endFirst) dialog.EndDialog(ui::kIdCancel);
    dialog.DestroyWindow();
    EXPECT_FALSE(dialog.IsWatching()) << endFirst;
    EXPECT_EQ(dialog.GetDlgItem(CTestMessageDlg::kIdReportLines), nullptr);
  }
}

TEST(TestMessageDialog, SpaceClosesOnlyAtRdtResult) {
  Station station;
  UiDriver driver;
  for (const char* s : {"MP", "RDTResult"}) {
    SetStation(s);
    CTestMessageDlg dialog;
    ASSERT_TRUE(dialog.Create());
    EXPECT_TRUE(driver.PressKey(dialog, ui::kKeySpace));
    bool rdt = std::string(s) == "RDTResult";
    EXPECT_EQ(dialog.m_bClosedByKey, rdt ? 1u : 0u) << s;
    EXPECT_EQ(dialog.IsEnded(), rdt) << s;
    if (!rdt) dialog.OnCancel();
    dialog.DestroyWindow();
  }
}

TEST(FlashInfoLookup, MatchesByMaskedIdAndKeepsToWholeFields) {
  Station station;
  const char* kFile = ".\\Configuration\\System\\FlashInfo_s.ini";
  struct Case {
    std::vector<std::pair<std::string, std::string>> keys;
    bool found;
    std::string part;
  } cases[] = {
      {{{"98_1", "FLASH_A,983C98B3767208,FFFFFFFFFFFFFF,a,b,-512G"}}, true, "FLASH_-512G"},
      {{{"98_1", "F_A,983C98B3767209,FFFFFFFFFFFFFF,a,b,-1"},
        {"98_3", "F_B,983C98B3767208,FFFFFFFFFFFFFF,a,b,-3"}},
       false,
       ""},
      {{{"98_1", "ANY_A,11111111111111,00000000000000,a,b,-Z"}}, true, "ANY_-Z"},
      {{{"98_1", "P_A,,98 3C 98 B3 76 72 08,FFFFFFFFFFFFFF,a,b,-Z"}}, true, "P_-Z"},
      {{{"98_1", "P_A,983C"}}, false, ""},
      {{{"98_1", "P_A,983C98,FFFFFFFFFFFFFF,a,b,-Z"}}, false, ""},
  };
  for (const Case& c : cases) {
    station.dir.Write("Configuration/System/FlashInfo_s.ini", "[Flash]\r\n");
    platform::WritePrivateProfileStringA(nullptr, nullptr, nullptr, kFile);
    for (const auto& [key, value] : c.keys) {
      platform::WritePrivateProfileStringA("Flash", key.c_str(), value.c_str(), kFile);
    }
    uint8_t page[512] = {0x98, 0x3C, 0x98, 0xB3, 0x76, 0x72, 0x08, 0x00};
    EXPECT_EQ(CFlashIDDlg::LookupFlashInfo(page), c.found) << c.keys[0].second;
    if (c.found) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(page)), c.part);
    }
  }
}

class FlashIdDialogTest : public ::testing::Test {
 protected:
  void Open(const std::string& slotKeys, CFlashIDDlg* dialog) {
    station = std::make_unique<testsupport::SimSlotStation>(testsupport::OneSlotStation(slotKeys));
    ASSERT_TRUE(station->ok()) << station->error();
    dialog->m_nSlot = 1;
    dialog->m_nDeviceIndex = 1;
    // The dialog reads the drive on the UI thread: the busy pointer shows at every command.
    std::vector<bool> busyAtCommands;
    station->m_sim.station().GetTrace().SetCallback(
        [&](const std::string&) { busyAtCommands.push_back(ui::IsBusy()); });
    bool created = dialog->Create();
    station->m_sim.station().GetTrace().Close();
    ASSERT_TRUE(created);
    EXPECT_FALSE(busyAtCommands.empty());
    EXPECT_EQ(std::count(busyAtCommands.begin(), busyAtCommands.end(), false), 0);
    EXPECT_FALSE(ui::IsBusy());
  }
  UiDriver driver;
  std::unique_ptr<testsupport::SimSlotStation> station;
};

TEST_F(FlashIdDialogTest, ShowsTheDriveAndItsIds) {
  CFlashIDDlg dialog;
  Open("Serial=SN0001\n", &dialog);
  EXPECT_EQ(dialog.GetDlgItemText(CFlashIDDlg::kIdExpected), "98 3C 98 B3 76 72 08");
  EXPECT_EQ(dialog.GetDlgItemText(CFlashIDDlg::kIdError), "");
  EXPECT_EQ(dialog.GetDlgItemText(CFlashIDDlg::kIdSerial), "SN0001");
  // The names are those the firmware-name check read from the running firmware, not those of a
  // second IDENTIFY once the check has sent the drive to its ROM code.
  EXPECT_EQ(dialog.GetDlgItemText(CFlashIDDlg::kIdModel), "ZN7408 SATA SSD");
  EXPECT_EQ(dialog.GetDlgItemText(CFlashIDDlg::kIdFwName), "SBF10100");
  EXPECT_EQ(dialog.GetDlgItemText(CFlashIDDlg::kIdPartNo), "-");
  EXPECT_EQ(dialog.GetDlgItem(CFlashIDDlg::kIdChannel0)->GetItemText(0, 1), "98 3C 98 B3 76 72 08");
  dialog.DestroyWindow();
}

TEST_F(FlashIdDialogTest, NamesTheCesThatDiffer) {
  CFlashIDDlg dialog;
  Open("CE=16\nCEFlashID1=2C 44 64 3C A9 11 04\nCEFlashID9=2C 44 64 3C A9 11 04\n", &dialog);
  dialog.DestroyWindow();
  station->m_dir.Write("Configuration/Flash Map Cfg/.keep", "");
  station->Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "BoardType", "B1");
  station->Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "FlashNo", "F4");
  station->Ini(".\\Configuration\\Flash Map Cfg\\B1.ini", "F4", "CE1", "U2");
  CFlashIDDlg again;
  again.m_nSlot = 1;
  again.m_nDeviceIndex = 1;
  ASSERT_TRUE(again.Create());
  EXPECT_EQ(again.GetDlgItemText(CFlashIDDlg::kIdError), "CH0: 1(U2), CH1: 9, ");
  again.DestroyWindow();
}

TEST_F(FlashIdDialogTest, DriveWithoutSerialIsNotInRomMode) {
  CFlashIDDlg dialog;
  Open("Serial=\n", &dialog);
  EXPECT_EQ(dialog.GetDlgItemText(CFlashIDDlg::kIdModel), "Not ROM Mode");
  EXPECT_EQ(dialog.GetDlgItemText(CFlashIDDlg::kIdSerial), "Not ROM Mode");
  EXPECT_EQ(dialog.GetDlgItemText(CFlashIDDlg::kIdExpected), "98 3C 98 B3 76 72 08");
  dialog.DestroyWindow();
}

}  // namespace
