// The production page's parameter-file list, its copy to .\paramFDB.ini, the "Lock" box, the
// setting controls, the flash size captions and the threshold edit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/page_globals.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "platform/clock.h"
#include "settings/sn_setting_dlg.h"
#include "tests/app/page_fixture.h"
#include "tests/support/sim_fixture.h"
#include "viewers/flash_id_dlg.h"

namespace {

using apptest::PageOnSheet;
using apptest::StationFolder;

constexpr const char* kMicron = "INI_files/ini_Micron(2C)/";

std::vector<std::string> ComboItems(ui::Control* combo) {
  std::vector<std::string> items;
  for (int i = 0; i < combo->GetCount(); ++i) items.push_back(combo->GetLBText(i));
  return items;
}

std::string Setting(const char* section, const char* key) {
  return driveini::ReadText(kRUZeriSettingPath, section, key, "(none)", 512);
}

TEST(ParamFileList, FlashIdUnderTheMaskPicksTheVendorFiles) {
  StationFolder station;
  station.WriteIni("Demo.ini", "[Flash Info]\nFlh_Number=1\n");
  for (const char* name :
       {"A_2C44643CA91104.ini", "B_2C00643CA91104.ini", "C_2C44643CA91204.ini", "X_2C.ini"}) {
    station.WriteIni(std::string(kMicron) + name, std::string("[Flash Info]\nName=") + name + "\n");
  }
  PageOnSheet on;
  on.page.m_strFlashId = "2C 44 64 3C A9 11 04";
  on.page.SetDlgItemText(znmp::kIdFlashIdMask, "FF036F000F3200");
  on.page.m_bForceIniFile = 1;
  on.page.BuildParamFileList();
  ui::Control* combo = on.page.GetDlgItem(znmp::kIdIniFile);
  std::vector<std::string> items = ComboItems(combo);
  std::sort(items.begin() + 1, items.end());
  EXPECT_EQ(items,
            (std::vector<std::string>{"Demo.ini", "INI_files\\ini_Micron(2C)\\A_2C44643CA91104.ini",
                                      "INI_files\\ini_Micron(2C)\\B_2C00643CA91104.ini"}));
  // The last matching file is applied: copied whole, then remembered.
  std::string chosen = combo->GetLBText(combo->GetCurSel());
  EXPECT_EQ(station.Read("paramFDB.ini"),
            station.Read(std::string(kMicron) + chosen.substr(chosen.rfind('\\') + 1)));
  EXPECT_EQ(Setting("General Info", "IniFilePath"), g_CurrentFolder + chosen);
}

TEST(ParamFileList, ClassFilterAndMaskErrors) {
  StationFolder station("[General Info]\nTestStation=MP\nClass=S0\n");
  for (const char* name :
       {"X_S0_2C44643CA91104.ini", "Y_2C44643CA91104.ini", "Z_S3_C1_2C44643CA91104.ini"}) {
    station.WriteIni(std::string(kMicron) + name, "[Flash Info]\n");
  }
  PageOnSheet on;
  on.page.m_strFlashId = "2C 44 64 3C A9 11 04";
  on.page.SetDlgItemText(znmp::kIdFlashIdMask, "FF036F000F3200");
  on.page.BuildParamFileList();
  std::vector<std::string> items = ComboItems(on.page.GetDlgItem(znmp::kIdIniFile));
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<std::string>{"INI_files\\ini_Micron(2C)\\X_S0_2C44643CA91104.ini",
                                             "INI_files\\ini_Micron(2C)\\Y_2C44643CA91104.ini"}));
  struct Case {
    const char* mask;
    const char* message;
  } cases[] = {{"FF036F000F320", "Input Flash ID Mask are not 14 bits!"},
               {"FF036F000F32G0", "Flash ID Mask number is not Hex!"}};
  for (const Case& c : cases) {
    on.page.SetDlgItemText(znmp::kIdFlashIdMask, c.mask);
    on.page.BuildParamFileList();
    EXPECT_EQ(station.ui.MessageTexts().back(), c.message);
    EXPECT_EQ(ComboItems(on.page.GetDlgItem(znmp::kIdIniFile)).size(), 2u) << "unchanged";
  }
}

TEST(ParamFileList, WithoutADriveOnlyTheWorkingFolder) {
  StationFolder station;
  station.WriteIni("Demo.ini", "[x]\n");
  station.WriteIni("param.ini", "[x]\n");
  station.WriteIni(std::string(kMicron) + "A_2C44643CA91104.ini", "[x]\n");
  PageOnSheet on;
  platform::WritePrivateProfileStringA("General Info", "IniFilePath", "", kRUZeriSettingPath);
  on.page.BuildParamFileList();
  ui::Control* combo = on.page.GetDlgItem(znmp::kIdIniFile);
  EXPECT_EQ(ComboItems(combo), std::vector<std::string>{"Demo.ini"});
  EXPECT_EQ(combo->GetCurSel(), 0);
  // A drive but an empty mask edit: no vendor file can match.
  on.page.m_strFlashId = "2C 44 64 3C A9 11 04";
  on.page.SetDlgItemText(znmp::kIdFlashIdMask, "");
  on.page.BuildParamFileList();
  EXPECT_EQ(ComboItems(combo), std::vector<std::string>{"Demo.ini"});
}

// A failed copy leaves .\paramFDB.ini and IniFilePath with the old file, and so the page; a FIFO
// named "*.ini" is never offered.
TEST(ParamFileList, FailedCopyShowsTheFileStillInForce) {
  StationFolder station;
  station.WriteIni("A.ini", "[x]\nName=A\n");
  station.WriteIni("B.ini", "[x]\nName=B\n");
  ASSERT_EQ(mkfifo(station.HostName("C.ini").c_str(), 0666), 0);
  PageOnSheet on;
  platform::WritePrivateProfileStringA("General Info", "IniFilePath", "", kRUZeriSettingPath);
  on.page.BuildParamFileList();
  ui::Control* combo = on.page.GetDlgItem(znmp::kIdIniFile);
  ASSERT_EQ(ComboItems(combo), (std::vector<std::string>{"A.ini", "B.ini"}));
  // The combo is never enabled: the page applies a choice itself.
  auto apply = [&](int index) {
    combo->SetCurSel(index);
    on.page.OnCbnSelchangeIniFile();
  };
  apply(0);
  ASSERT_EQ(Setting("General Info", "IniFilePath"), g_CurrentFolder + "A.ini");
  std::filesystem::remove(station.HostName("B.ini"));
  apply(1);
  EXPECT_EQ(station.ui.MessageTexts().back(), "Copy parameter file B.ini failed !!!");
  EXPECT_EQ(combo->GetCurSel(), 0);
  EXPECT_EQ(g_nIniFileSel, 0);
  EXPECT_EQ(Setting("General Info", "IniFilePath"), g_CurrentFolder + "A.ini");
  EXPECT_EQ(station.Read("paramFDB.ini"), station.Read("A.ini"));

  // The list rebuilt without the file in force: after a failed copy nothing is selected, not
  // the old index, which names another file now.
  const std::string inForce = station.Read("A.ini");
  std::filesystem::remove(station.HostName("A.ini"));
  station.WriteIni("D.ini", "[x]\nName=D\n");
  on.page.BuildParamFileList();
  ASSERT_EQ(ComboItems(combo), std::vector<std::string>{"D.ini"});
  std::filesystem::remove(station.HostName("D.ini"));
  apply(0);
  EXPECT_EQ(station.ui.MessageTexts().back(), "Copy parameter file D.ini failed !!!");
  EXPECT_EQ(combo->GetCurSel(), ui::kErr);
  EXPECT_EQ(g_nIniFileSel, ui::kErr);
  EXPECT_EQ(Setting("General Info", "IniFilePath"), g_CurrentFolder + "A.ini");
  EXPECT_EQ(station.Read("paramFDB.ini"), inForce);
}

TEST(ParamFileList, CapacityListFollowsThePercentagesAndTheSize) {
  StationFolder station;
  station.WriteIni(
      "P.ini",
      "[Options]\nAutoCapacity_SizeArray=240, 120 60\nAutoCapacity_MaxBadPercent_4CE=4 "
      "0 2\n[Flash Info]\nFlh_SingleCE_Capacity=65536\n");
  PageOnSheet on;
  on.page.m_nFlashCeCount = 4;
  on.page.OnCbnSelchangeIniFile();
  EXPECT_EQ(ComboItems(on.page.GetDlgItem(znmp::kIdCapacity)),
            (std::vector<std::string>{"default", "MaxSize", "120", "60"}));
}

TEST(LockBox, AccessCodeGuardsTheUnlock) {
  StationFolder station;
  PageOnSheet on;
  auto lockAndUnlock = [&](const char* typed) {
    on.page.CheckDlgButton(znmp::kIdLock, 1);
    on.page.OnBnClickedLock();
    EXPECT_EQ(Setting("General Info", "LockIniFile"), "1");
    EXPECT_FALSE(on.page.GetDlgItem(znmp::kIdStation)->IsWindowEnabled());
    if (typed) {
      station.ui.OnNextModal([&](ui::Dialog& d) {
        station.ui.Type(d, 1215, typed);
        station.ui.Click(d, ui::kIdOk);
      });
    }
    on.page.CheckDlgButton(znmp::kIdLock, 0);
    on.page.OnBnClickedLock();
  };
  lockAndUnlock(nullptr);
  EXPECT_EQ(Setting("General Info", "LockIniFile"), "0") << "no code: unlocked at once";
  EXPECT_TRUE(on.page.GetDlgItem(znmp::kIdStation)->IsWindowEnabled());
  platform::WritePrivateProfileStringA("OP Setting", "INIPassword", " 1234 ", kRUZeriSettingPath);
  lockAndUnlock("1243");
  EXPECT_TRUE(on.page.IsDlgButtonChecked(znmp::kIdLock));
  EXPECT_EQ(Setting("General Info", "LockIniFile"), "1") << "not written";
  lockAndUnlock("1234");
  EXPECT_FALSE(on.page.IsDlgButtonChecked(znmp::kIdLock));
  EXPECT_EQ(Setting("General Info", "LockIniFile"), "0");
}

TEST(SettingControls, StationMaskClassLockAndSlotCount) {
  StationFolder station(
      "[General Info]\nTestStation=EraseAll\nClass=S2_C2\nSlotNumber=8\n[OP Setting]\n"
      "SetStation=1C\nLockINIClass=1\n");
  PageOnSheet on;
  station.ui.Pick(on.page, znmp::kIdStation, 1);
  EXPECT_EQ(Setting("General Info", "TestStation"), "MP");
  EXPECT_EQ(on.page.m_nTestStation, 3);
  station.ui.Pick(on.page, znmp::kIdClass, "S3_C1");
  EXPECT_EQ(Setting("General Info", "Class"), "S2_C2");
  ui::Control* cls = on.page.GetDlgItem(znmp::kIdClass);
  EXPECT_EQ(cls->GetLBText(cls->GetCurSel()), "S2_C2");

  on.page.SlotStatusEdit(3)->SetWindowText("Pass");
  station.ui.Pick(on.page, znmp::kIdSlotCount, 0);
  EXPECT_EQ(on.page.SlotStatusEdit(3)->GetWindowText(), "Pass") << "the same count leaves them";
  station.ui.Pick(on.page, znmp::kIdSlotCount, 1);
  EXPECT_EQ(Setting("General Info", "SlotNumber"), "16");
  EXPECT_EQ(on.page.SlotStatusEdit(3)->GetWindowText(), "");
}

TEST(SettingControls, BlockInfoFilesAreZeroedWhateverTheirAttribute) {
  StationFolder station;
  station.WriteIni("T/#3.bin", "0123456789");
  std::filesystem::permissions(
      station.HostName("T/#3.bin"),
      std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  PageOnSheet on;
  on.page.ResetBlockInfoFiles(".\\T");
  std::string bytes = station.Read("T/#3.bin");
  EXPECT_EQ(bytes, std::string(229392, '\0'));
}

TEST(FlashSize, CapacityScaledToTheDetectedCes) {
  StationFolder station;
  station.WriteIni("paramFDB.ini", "[Flash Info]\nFlh_Capacity=1024000\nFlh_Number=8\n");
  PageOnSheet on;
  on.page.m_nFlashCeCount = 4;
  on.page.ShowFlashSize();
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdCe), "Flash CE :4");
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdDeviceSize), "Device Size :500 GB");
  on.page.m_nFlashCeCount = 20;
  on.page.ShowFlashSize();
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdCe), "Flash CE :8");
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdDeviceSize), "Device Size :1000 GB");
}

TEST(ThresholdEdit, SaveWritesBothFilesInOrder) {
  StationFolder station;
  station.WriteIni("P.ini", "[RDT]\n");
  platform::WritePrivateProfileStringA("General Info", "IniFilePath",
                                       (g_CurrentFolder + "P.ini").c_str(), kRUZeriSettingPath);
  PageOnSheet on;
  station.ui.Click(on.page, znmp::kIdRdtEdit);  // no Password.cfg: editing at once
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdRdtEdit), "Save");
  struct Field {
    int id;
    const char* value;
  } fields[] = {{znmp::kIdEccThreshold, "40"},
                {znmp::kIdSlcEccThreshold, "30"},
                {znmp::kIdCycle, "3000"},
                {znmp::kIdCycleSlc, "30000"}};
  for (const Field& f : fields) station.ui.Type(on.page, f.id, f.value);
  station.ui.Click(on.page, znmp::kIdRdtEdit);
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdRdtEdit), "Edit");
  const std::string expected =
      "[RDT]\r\nECC_threshold=40\r\nSLC_ECC_threshold=30\r\nEnable_Set_Cycle_SLC=1\r\n"
      "Cycle_SLC=30000\r\nEnable_Set_Cycle=1\r\nCycle=3000\r\n";
  EXPECT_EQ(station.Read("P.ini"), expected);
  EXPECT_EQ(station.Read("paramFDB.ini"), expected);
}

TEST(FlashIdMenu, RightPressOpensTheDialogOfTheSlotsDrive) {
  StationFolder station;
  PageOnSheet on;
  on.page.m_SlotEnabled.fill(1);
  on.page.m_SlotDevice[2] = 4;
  std::vector<uint32_t> opened;
  station.ui.AnswerMenu(1);
  station.ui.OnNextModal([&](ui::Dialog& d) {
    if (auto* flash = dynamic_cast<CFlashIDDlg*>(&d)) opened.push_back(flash->m_nDeviceIndex);
  });
  station.ui.RightClick(on.page, znmp::kIdCellFirst + 1);
  EXPECT_EQ(opened, std::vector<uint32_t>{4});
  // At the mouse position, as the cursor's point gives it.
  EXPECT_EQ(station.ui.Backend().MenuPositions().back(),
            std::make_pair(ui::Window::kAtCursor, ui::Window::kAtCursor));
  station.ui.AnswerMenu(1);
  station.ui.RightClick(on.page, znmp::kIdCellFirst + 4);
  EXPECT_EQ(opened.size(), 1u) << "an unmapped slot opens nothing";
}

}  // namespace

namespace {

TEST(SettingControls, SerialNumberEditWritesTheRuleBackAfterOk) {
  StationFolder station(
      "[General Info]\nTestStation=MP\nUseLocalSN=1\nSerialNum=AB0041\n"
      "SerialNumEnd=AB9999\nSerialNumMask=AB####\nSerialNumLength=6\n");
  station.WriteIni("param.ini", "[General Info]\nModelName=OLD\n");
  PageOnSheet on;
  station.ui.OnNextModal([&](ui::Dialog& d) {
    EXPECT_EQ(d.GetDlgItemText(CSNSettingDlg::kIdBegin), "AB004100000000000000");
    station.ui.Type(d, CSNSettingDlg::kIdModel, "NEW MODEL");
    station.ui.Click(d, CSNSettingDlg::kIdOkButton);
  });
  station.ui.Click(on.page, znmp::kIdSnSetting);
  EXPECT_TRUE(station.ui.MessageTexts().empty());
  auto setting = [](const char* section, const char* key) {
    return driveini::ReadText(kRUZeriSettingPath, section, key, "(none)", 64);
  };
  // A stored length below 12 opens with 20: the fields are filled up to it.
  EXPECT_EQ(setting("General Info", "SerialNumLength"), "20");
  EXPECT_EQ(setting("General Info", "SerialNum"), "AB004100000000000000");
  EXPECT_EQ(setting("Global_Setting", "Last SN"), "AB004100000000000000");
  EXPECT_EQ(setting("General Info", "SN_Overflow"), "0");
  EXPECT_EQ(driveini::ReadText(".\\param.ini", "General Info", "ModelName", "", 64), "NEW MODEL");
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdModelName), "NEW MODEL");
}

}  // namespace
