// The serial-number rule dialog and the per-port serial-number dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "jobs/run_globals.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "settings/scan_sn_dlg.h"
#include "settings/sn_barcode_dlg.h"
#include "settings/sn_setting_dlg.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_driver.h"

namespace {

struct Station {
  Station() : guard(dir.path()) {
    platform::SetProfileFlush(false);
    dir.Write("Configuration/System/RUZeriSetting.ini", "[General Info]\r\nUseLocalSN=1\r\n");
    platform::WritePrivateProfileStringA(nullptr, nullptr, nullptr, kRUZeriSettingPath);
    g_CurrentFolder = platform::CurrentFolder();
  }
  ~Station() {
    SetPortOccupiedProvider(nullptr);
    platform::SetProfileFlush(true);
  }
  std::string Store(const char* section, const char* key) {
    return driveini::ReadText(kRUZeriSettingPath, section, key, "(none)", 260);
  }
  testsupport::TempDir dir;
  platform::StationFolderGuard guard;
  testsupport::UiDriver ui;
};

// Runs the rule dialog with the values, lets `act` work on it and returns its result.
int RunRule(Station& s, CSNSettingDlg& dialog, std::function<void(CSNSettingDlg&)> act) {
  s.ui.OnNextModal([&](ui::Dialog& d) { act(static_cast<CSNSettingDlg&>(d)); });
  return dialog.DoModal();
}

TEST(SnRuleDialog, MaskPrefixAndRangeChecks) {
  Station s;
  CSNSettingDlg dialog;
  dialog.m_nLength = 12;
  dialog.m_strBegin = "000000000001";
  dialog.m_strEnd = "999999999999";
  dialog.m_strMask = "############";
  int result = RunRule(s, dialog, [&](CSNSettingDlg& d) {
    s.ui.Type(d, CSNSettingDlg::kIdMask, "AB12########");
    EXPECT_EQ(d.GetDlgItemText(CSNSettingDlg::kIdBegin), "AB1200000001");
    EXPECT_EQ(d.GetDlgItemText(CSNSettingDlg::kIdEnd), "AB1299999999");
    s.ui.Click(d, CSNSettingDlg::kIdOkButton);
  });
  EXPECT_EQ(result, ui::kIdOk);
  EXPECT_EQ(dialog.m_strBegin, "AB1200000001");
  EXPECT_EQ(s.Store("General Info", "SN_Overflow"), "0");

  struct Case {
    int length;
    const char* begin;
    const char* end;
    const char* mask;
    const char* model;
    bool date;
    int type;
    const char* message;
  } cases[] = {
      {20, "22222222220000000001", "11111111119999999999", "####################", "", false, 0,
       "End SN error!"},
      {20, "00000000000000000001", "00000000000000000001", "####################", "", false, 0,
       "End SN error!"},
      {12, "ABCDEFGHIJKL", "ABCDEFGHIJKM", "ABCDEFGHIJKL", "", false, 0, "End SN error!"},
      {12, "000000000001", "000000000002", "############", "SSD/512", false, 0,
       "Model can't have \\ / * %"},
      {12, "0001", "000000000002", "############", "", false, 0, "Start Length error!"},
      {12, "YYMM00000001", "YYMM99999999", "YYMM########", "", true, 1, "Date Pos or Type Error!"},
  };
  for (const Case& c : cases) {
    CSNSettingDlg d2;
    d2.m_nLength = c.length;
    d2.m_strBegin = c.begin;
    d2.m_strEnd = c.end;
    d2.m_strMask = c.mask;
    d2.m_strModelName = c.model;
    d2.m_bShowModelName = true;
    d2.m_bDateUsed = c.date;
    d2.m_nDateType = c.type;
    size_t before = s.ui.MessageTexts().size();
    int r = RunRule(s, d2, [&](CSNSettingDlg& d) {
      // The length change fills the fields: restore the case's texts as typed.
      s.ui.Type(d, CSNSettingDlg::kIdBegin, c.begin);
      s.ui.Type(d, CSNSettingDlg::kIdEnd, c.end);
      s.ui.Click(d, CSNSettingDlg::kIdOkButton);
    });
    EXPECT_EQ(r, ui::kIdCancel) << c.message;
    ASSERT_EQ(s.ui.MessageTexts().size(), before + 1) << c.message;
    EXPECT_EQ(s.ui.MessageTexts().back(), c.message);
  }
}

TEST(SnRuleDialog, DateCodesOfEveryType) {
  platform::SystemTime day{};
  day.wYear = 2026;
  day.wMonth = 10;
  day.wDay = 5;
  std::vector<std::string> codes;
  for (int type = 0; type <= 6; ++type) codes.push_back(CSNSettingDlg::DateCode(type, day, 40));
  EXPECT_EQ(codes, (std::vector<std::string>{"20261005", "261005", "6A05", "202610", "2610",
                                             "202640", "2640"}));
}

TEST(SnRuleDialog, BarCodeSwitchIsWrittenAtOnceAndStoredLengthsOutsideTheListGive20) {
  Station s;
  CSNSettingDlg dialog;
  dialog.m_nLength = 24;
  int result = RunRule(s, dialog, [&](CSNSettingDlg& d) {
    EXPECT_EQ(d.GetDlgItemText(CSNSettingDlg::kIdLength), "20");
    EXPECT_FALSE(d.GetDlgItem(CSNSettingDlg::kIdBarCodeSet)->IsWindowEnabled());
    s.ui.Click(d, CSNSettingDlg::kIdUsingBarCode);
    EXPECT_TRUE(d.GetDlgItem(CSNSettingDlg::kIdBarCodeSet)->IsWindowEnabled());
    EXPECT_FALSE(d.GetDlgItem(CSNSettingDlg::kIdBegin)->IsWindowEnabled());
    s.ui.Click(d, CSNSettingDlg::kIdCancelButton);
  });
  EXPECT_EQ(result, ui::kIdCancel);
  EXPECT_EQ(s.Store("Options", "UseBarCode"), "1");
  EXPECT_EQ(s.Store("General Info", "SN_Overflow"), "(none)");
}

TEST(SnPortDialog, EmptyOccupiedPortsAreNamedAndNumbersPadded) {
  Station s;
  SetPortOccupiedProvider([](int port) { return port == 2 || port == 5 || port == 3; });
  CSNSettingBarCodeDlg dialog;
  s.ui.OnNextModal([&](ui::Dialog& d) {
    s.ui.Type(d, CSNSettingBarCodeDlg::EditId(3), "123");
    s.ui.Click(d, CSNSettingBarCodeDlg::kIdSave);
    s.ui.Type(d, CSNSettingBarCodeDlg::EditId(2), "ABCDEFGHIJKLMNO");
    s.ui.Type(d, CSNSettingBarCodeDlg::EditId(5), "5");
    s.ui.Type(d, CSNSettingBarCodeDlg::EditId(9), "123");
    s.ui.Click(d, CSNSettingBarCodeDlg::kIdSave);
  });
  dialog.DoModal();
  EXPECT_EQ(s.ui.MessageTexts(), std::vector<std::string>{"Serial Numbers Empty \r\n Port:2 5 "});
  EXPECT_EQ(s.Store("General Info", "Port_No3"), "000000000123");
  EXPECT_EQ(s.Store("General Info", "Port_No2"), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(s.Store("General Info", "Port_No9"), "123");
  EXPECT_EQ(s.Store("General Info", "Port_No1"), "");
}

TEST(SnPortDialog, EnterMovesToTheNextPortAndResetWritesNothing) {
  Station s;
  CSNSettingBarCodeDlg dialog;
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.GetFocusId(), CSNSettingBarCodeDlg::EditId(1));
  s.ui.Focus(dialog, CSNSettingBarCodeDlg::EditId(8));
  EXPECT_EQ(dialog.m_nCurrentPort, 8);
  dialog.OnOK();  // the Enter key
  EXPECT_EQ(dialog.m_nCurrentPort, 9);
  EXPECT_EQ(dialog.GetFocusId(), CSNSettingBarCodeDlg::EditId(9));
  EXPECT_FALSE(dialog.IsEnded());
  s.ui.Type(dialog, CSNSettingBarCodeDlg::EditId(9), "77");
  s.ui.Click(dialog, CSNSettingBarCodeDlg::kIdResetSn);
  EXPECT_EQ(dialog.GetDlgItemText(CSNSettingBarCodeDlg::EditId(9)), "");
  dialog.OnCancel();
  dialog.DestroyWindow();
  EXPECT_EQ(s.Store("General Info", "Port_No9"), "(none)");
}

}  // namespace

namespace {

TEST(ScanSnDialog, ChecksLengthAndDuplicatesAndTakesControlD) {
  Station s;
  for (uint32_t slot = 1; slot <= 48; ++slot) SetSlotScannedSN(slot, "");
  SetSlotScannedSN(3, "HELD3");
  SetSlotScannedSN(9, "HELD9");
  CScanSNDlg dialog;
  dialog.m_nTesterNo = 5;
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.GetDlgItemText(CScanSNDlg::kIdTesterText), "Tester [ 05 ] :");
  EXPECT_FALSE(dialog.GetDlgItem(CScanSNDlg::kIdWwn)->IsWindowVisible());
  EXPECT_EQ(dialog.GetFocusId(), CScanSNDlg::kIdSerial);
  EXPECT_TRUE(dialog.HasTimer(CScanSNDlg::kTimerShow));
  auto scan = [&](const std::string& text) {
    s.ui.Type(dialog, CScanSNDlg::kIdSerial, text);
    s.ui.PressKey(dialog, ui::kKeyReturn);
  };
  scan(std::string(21, '1'));
  EXPECT_EQ(s.ui.MessageTexts().back(),
            "SN BarCode length(21) is not correct, Please double check!!");
  EXPECT_EQ(dialog.GetDlgItemText(CScanSNDlg::kIdSerial), "");
  scan("HELD3");
  EXPECT_EQ(s.ui.MessageTexts().back(), "SN BarCode is Duplicate , Please double check!!");
  EXPECT_TRUE(s.ui.PressKey(dialog, ui::kKeyEscape));
  dialog.OnClose();
  EXPECT_FALSE(dialog.IsEnded()) << "Escape and the close box do nothing";
  scan("HELD9");
  EXPECT_TRUE(dialog.IsEnded());
  EXPECT_EQ(dialog.m_strScannedSN, "HELD9");
  dialog.DestroyWindow();

  CScanSNDlg byKey;
  ASSERT_TRUE(byKey.Create());
  EXPECT_FALSE(byKey.HasTimer(CScanSNDlg::kTimerShow)) << "tester 0: no preparation";
  s.ui.PressKey(byKey, CScanSNDlg::kKeyD, ui::kModCtrl);
  EXPECT_FALSE(byKey.IsEnded()) << "the release counts";
  s.ui.ReleaseKey(byKey, CScanSNDlg::kKeyD, ui::kModCtrl);
  EXPECT_TRUE(byKey.IsEnded());
  EXPECT_EQ(byKey.m_strScannedSN, "69522364770711474122");
  byKey.DestroyWindow();
  SetSlotScannedSN(3, "");
  SetSlotScannedSN(9, "");
}

TEST(ScanDialog, AStoppedRunEndsTheOpenDialogAsCancelled) {
  Station s;
  CScanSNDlg dialog;
  dialog.m_nTesterNo = 2;
  ASSERT_TRUE(dialog.Create());
  g_RunStopState = 0;
  s.ui.FireTimer(dialog, CScanSNDlg::kTimerShow);
  EXPECT_FALSE(dialog.IsEnded()) << "the timer only shows the window again";
  g_RunStopState = kRunStopRequested;
  s.ui.FireTimer(dialog, CScanSNDlg::kTimerShow);
  EXPECT_TRUE(dialog.IsEnded());
  EXPECT_EQ(dialog.Result(), ui::kIdCancel);
  EXPECT_EQ(dialog.m_strScannedSN, "");
  g_RunStopState = 0;
  dialog.DestroyWindow();
}

}  // namespace
