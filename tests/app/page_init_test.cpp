// Production page initialisation and its station refresh: combos, check boxes, mapping
// settings, totals and the device information shown.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/page_globals.h"
#include "app/station_app.h"
#include "device/route_state.h"
#include "jobs/run_globals.h"
#include "platform/clock.h"
#include "tests/app/page_fixture.h"

namespace {

using apptest::PageOnSheet;
using apptest::StationFolder;

std::vector<std::string> Entries(ui::Control* combo) {
  std::vector<std::string> out;
  for (int i = 0; i < combo->GetCount(); ++i) out.push_back(combo->GetLBText(i));
  return out;
}

TEST(PageInit, MappingSettingsSetBoxesAndGlobals) {
  {
    StationFolder station("[General Info]\nMappingType=0\nMappingLock=5\n");
    PageOnSheet on;
    EXPECT_FALSE(on.page.IsDlgButtonChecked(znmp::kIdMappingByHub));
    EXPECT_FALSE(on.page.IsDlgButtonChecked(znmp::kIdMappingByDriveNo));
    EXPECT_EQ(g_nMappingType, 0);
    EXPECT_EQ(g_bMappingLock, 1);
    EXPECT_TRUE(on.page.IsDlgButtonChecked(znmp::kIdMappingLock));
  }
  {
    StationFolder station("[General Info]\nMappingType=2\n");
    PageOnSheet on;
    EXPECT_FALSE(on.page.IsDlgButtonChecked(znmp::kIdMappingByHub));
    EXPECT_TRUE(on.page.IsDlgButtonChecked(znmp::kIdMappingByDriveNo));
    EXPECT_EQ(g_nMappingType, 2);
    EXPECT_EQ(g_bMappingLock, 0);
  }
}

TEST(PageInit, StationListFollowsSetStationMask) {
  {
    StationFolder station(
        "[General Info]\nTestStation=MP\nStationName01=Erase\n[OP Setting]\nSetStation=9\n");
    PageOnSheet on;
    ui::Control* combo = on.page.GetDlgItem(znmp::kIdStation);
    EXPECT_EQ(Entries(combo), (std::vector<std::string>{"Erase", "04"}));
    EXPECT_EQ(combo->GetCurSel(), 1);
  }
  {
    StationFolder station("[General Info]\nTestStation=RMADBG\n");
    PageOnSheet on;
    ui::Control* combo = on.page.GetDlgItem(znmp::kIdStation);
    EXPECT_EQ(combo->GetCount(), 11);
    EXPECT_EQ(combo->GetLBText(10), "11");
    EXPECT_EQ(combo->GetCurSel(), ui::kErr);
  }
}

TEST(PageInit, CapacityClassAndBoardCombos) {
  StationFolder station(
      "[General Info]\nCapacity=128\nClass=s3_c1\nBoardType=Default\nEnable_AutoClass=1\n"
      "KeepSN=1\nShort=0\nDoMPAutoRun=1\nIL2B=1\n");
  station.WriteIni("paramFDB.ini",
                   "[Options]\nAutoCapacity_SizeArray=128, 256 ,,64\nFlhIDMask=FF00FF00FF00FF\n"
                   "[RDT]\nCycle= 30 \nECC_threshold=40\n");
  PageOnSheet on;
  CPropertyPage_ZNMP& page = on.page;
  ui::Control* capacity = page.GetDlgItem(znmp::kIdCapacity);
  EXPECT_EQ(Entries(capacity),
            (std::vector<std::string>{"default", "MaxSize", "256", "128", "64"}));
  EXPECT_EQ(capacity->GetLBText(capacity->GetCurSel()), "128");
  ui::Control* cls = page.GetDlgItem(znmp::kIdClass);
  EXPECT_EQ(cls->GetCount(), 12);
  EXPECT_EQ(cls->GetLBText(11), "Auto");
  EXPECT_EQ(cls->GetLBText(cls->GetCurSel()), "S3_C1");  // prefix search, case ignored
  ui::Control* board = page.GetDlgItem(znmp::kIdBoard);
  EXPECT_EQ(board->GetLBText(board->GetCurSel()), "None");
  EXPECT_EQ(page.GetFlashIdMaskText(), "FF00FF00FF00FF");
  EXPECT_TRUE(page.IsDlgButtonChecked(znmp::kIdKeepSn));
  EXPECT_FALSE(page.IsDlgButtonChecked(znmp::kIdShort));
  EXPECT_TRUE(page.IsDlgButtonChecked(znmp::kIdAutoRun));
  EXPECT_TRUE(page.IsDlgButtonChecked(znmp::kIdIL2B));
  EXPECT_EQ(page.GetDlgItemText(znmp::kIdCycle), "30");
  EXPECT_EQ(page.GetDlgItemText(znmp::kIdEccThreshold), "40");
  EXPECT_EQ(ParseCapacitySizes("64 ,512,  8"), (std::vector<int>{512, 64, 8}));
}

TEST(PageInit, RouteFlagsAndTimers) {
  StationFolder station("[General Info]\nPortType=1\n");
  route::SetPortAtaRoute(3, 1);
  PageOnSheet on;
  EXPECT_EQ(route::PortAtaRouteOf(3), 0);
  EXPECT_EQ(gbAtaPassThrough, 1);
  EXPECT_EQ(on.page.TimerPeriod(znmp::kTimerCustomMode), 500u);
  EXPECT_TRUE(on.page.IsDiskNotificationRegistered());
  EXPECT_TRUE(station.Exists("drives/c/MP_SSD_NODE"));
  // PortType 0 leaves the pass-through flag as it was.
  StationFolder plain("[General Info]\nPortType=0\n");
  gbAtaPassThrough = 0;
  PageOnSheet again;
  EXPECT_EQ(gbAtaPassThrough, 0);
}

TEST(PageInit, CustomModeCaptionAndTheAtaRoutePageColours) {
  auto colors = [](bool ata) {
    StationFolder station(ata ? "[General Info]\nPortType=1\n" : "[General Info]\n");
    PageOnSheet on;
    ui::Control* caption = on.page.GetDlgItem(znmp::kIdCustomMode);
    ui::COLORREF text = 0;
    EXPECT_TRUE(caption->GetTextColor(&text));
    EXPECT_EQ(text, ui::Rgb(255, 0, 0));
    EXPECT_EQ(caption->GetFont(), (ui::Font{"Arial", 14, 0, 400}));
    int plain = 0, yellow = 0;
    for (ui::Control* c : on.page.Controls()) {
      if (c->IsCustomDrawn()) continue;
      ++plain;
      ui::COLORREF bk = 0;
      if (c->GetBkColor(&bk) && bk == 0xA6EBFF) ++yellow;
    }
    EXPECT_GT(plain, 0);
    return std::make_pair(plain, yellow);
  };
  auto ata = colors(true);
  EXPECT_EQ(ata.second, ata.first);
  gbAtaPassThrough = 0;
  EXPECT_EQ(colors(false).second, 0);
}

TEST(PageInit, CustomModeCaptionIsEnabledInEvenSecondsOfTheRunClockAndDisabledInOdd) {
  StationFolder station;
  PageOnSheet on;
  ui::Control* caption = on.page.GetDlgItem(znmp::kIdCustomMode);
  for (int64_t ago : {500, 1500, 2500, 3500}) {
    on.page.m_clkRunStart = platform::ProgramClock() - ago;
    ASSERT_TRUE(station.ui.FireTimer(on.page, znmp::kTimerCustomMode));
    EXPECT_EQ(caption->IsWindowEnabled(), ago / 1000 % 2 == 0) << ago;
    // The red is the enabled caption's; the back end draws the disabled one greyed.
    ui::COLORREF text = 0;
    EXPECT_TRUE(caption->GetTextColor(&text));
    EXPECT_EQ(text, ui::Rgb(255, 0, 0));
  }
}

TEST(PageInit, ParameterFileOfIniFilePathIsCopiedToParamFdb) {
  StationFolder station;
  station.WriteIni("prod_A.ini", "[Flash Info]\nFlh_Capacity=512\n");
  station.WriteIni(
      "Configuration/System/RUZeriSetting.ini",
      "[General Info]\nTestStation=MP\nIniFilePath=" + platform::CurrentFolder() + "prod_A.ini\n");
  PageOnSheet on;
  EXPECT_EQ(station.Read("paramFDB.ini"), station.Read("prod_A.ini"));
  ui::Control* combo = on.page.GetDlgItem(znmp::kIdIniFile);
  EXPECT_EQ(combo->GetLBText(combo->GetCurSel()), "prod_A.ini");
  EXPECT_FALSE(combo->IsWindowEnabled());
}

TEST(PageRefresh, TotalsComeFromTheStationsTotalLog) {
  StationFolder station("[General Info]\nTestStation=QC\n");
  station.WriteIni("_STATION1/QC/Total_Init.log", "[Total Results]\nTotal=12\nGood=10\nBad=2\n");
  PageOnSheet on;
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdTotal), "12");
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdGood), "10");
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdBad), "2");
  // An existing log keeps its counters; a fresh station folder starts at zero.
  StationFolder fresh("[General Info]\nTestStation=MP\n");
  PageOnSheet other;
  EXPECT_EQ(other.page.GetDlgItemText(znmp::kIdTotal), "0");
}

TEST(PageRefresh, DeviceSizeCaption) {
  EXPECT_EQ(DeviceSizeText(131072, 4, 2), "64 GB");
  EXPECT_EQ(DeviceSizeText(512, 0, 0), "512 MB");
  EXPECT_EQ(DeviceSizeText(131072, 4, 17), "128 GB");  // CE count out of range: not rescaled
  EXPECT_EQ(DeviceSizeText(2047, 0, 0), "1 GB");
  EXPECT_EQ(DeviceSizeText(131072, 0, 2), "128 GB");  // flash number 0: not rescaled
}

TEST(PageRefresh, DeviceInformationCaptions) {
  StationFolder station;
  station.WriteIni(
      "param.ini",
      "[General Info]\nModelName=ZN-64G\n[Device Info]\nISP_MPBINCode=C:\\FW\\mp_1.bin\n"
      "ISP_RDTBINCode=.\\FW\\rdt_2.bin\n[Options]\nSet Firmware Name=ZNFW0001\n");
  station.WriteIni("paramFDB.ini",
                   "[Flash Info]\nFlh_Type=TLC\nFlh_ID=2C 44\nFlh_Number=4\nFlh_Capacity=131072\n");
  PageOnSheet on;
  CPropertyPage_ZNMP& page = on.page;
  EXPECT_EQ(page.GetDlgItemText(znmp::kIdCe), "Flash CE :4");
  EXPECT_EQ(page.GetDlgItemText(znmp::kIdFlash), "Flash : TLC 2C 44");
  EXPECT_EQ(page.GetDlgItemText(znmp::kIdDeviceSize), "Device Size :128 GB");
  EXPECT_EQ(page.GetDlgItemText(znmp::kIdMpFw), "MP FW :   mp_1.bin");
  EXPECT_EQ(page.GetDlgItemText(znmp::kIdRdtFw), "RDT FW : rdt_2.bin");
  EXPECT_EQ(page.GetDlgItemText(znmp::kIdModelName), "ZN-64G");
  EXPECT_EQ(page.GetDlgItemText(znmp::kIdFirmwareName), "ZNFW0001");
  EXPECT_EQ(g_strModelName, "ZN-64G");
  // An identified drive with 2 CEs rescales the size and names its own flash ID.
  page.m_nFlashCeCount = 2;
  page.m_strFlashId = "2c 44 64";
  page.ShowDeviceInfo();
  EXPECT_EQ(page.GetDlgItemText(znmp::kIdCe), "Flash CE :2");
  EXPECT_EQ(page.GetDlgItemText(znmp::kIdDeviceSize), "Device Size :64 GB");
  EXPECT_EQ(page.GetDlgItemText(znmp::kIdFlash), "Flash : TLC 2c 44 64");
}

TEST(PageRefresh, BarCodeShownOnlyOutsideAutoRun) {
  StationFolder station;
  station.WriteIni("drives/c/SATA_Setting.ini",
                   "[General Info]\nSerialNum=SN777\n[Options]\nUseBarCode=1\n");
  PageOnSheet on;
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdSerialNumber), "Using Barcode!");
  g_bAutoRunMode = 1;
  on.page.ShowDeviceInfo();
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdSerialNumber), "SN777");
}

TEST(PageRefresh, StationIdentityAndSlotFlags) {
  StationFolder station;
  PageOnSheet on;
  EXPECT_EQ(g_strMacAddress, "001A2B3C4D5E");
  EXPECT_EQ(g_strComputerName, "STATION1");
  EXPECT_NE(station.Read("PC_MAC_Address.txt").find("MAC_Address=001A2B3C4D5E"), std::string::npos);
  EXPECT_EQ(g_ActivePage, kActivePageProduction);
  for (int i = 0; i < 49; ++i) EXPECT_EQ(on.page.m_SlotEnabled[i], 1);
  EXPECT_EQ(g_CurrentFolder, platform::CurrentFolder());
}

TEST(PageRefresh, ActivationKeepsTheChosenParameterFile) {
  StationFolder station;
  station.WriteIni("a.ini", "[x]\n");
  station.WriteIni("b.ini", "[x]\n");
  PageOnSheet on;
  ui::Control* combo = on.page.GetDlgItem(znmp::kIdIniFile);
  ASSERT_EQ(combo->GetCount(), 2);
  combo->SetCurSel(1);
  on.page.OnSetActive();
  EXPECT_EQ(combo->GetCurSel(), 1);
}

}  // namespace

namespace {

TEST(PageObject, PathAndTextHelpers) {
  EXPECT_EQ(CPropertyPage_ZNMP::FolderOfPath("C:\\st\\INI_files\\a.ini"), "C:\\st\\INI_files\\");
  EXPECT_EQ(CPropertyPage_ZNMP::FolderOfPath("x/y/z.ini"), "x/y\\");
  EXPECT_EQ(CPropertyPage_ZNMP::FolderOfPath("a.ini"), "");
  EXPECT_TRUE(CPropertyPage_ZNMP::SameText("S0", "S0"));
  EXPECT_FALSE(CPropertyPage_ZNMP::SameText("S0", "s0"));
}

TEST(PageObject, ApplicationReadsTheHiddenMaskEdit) {
  StationFolder station;
  station.WriteIni("paramFDB.ini", "[Options]\nFlhIDMask=FFFF6F000F3200\n");
  std::string seen;
  station.ui.OnNextModal([&seen](ui::Dialog& dialog) {
    seen = AfxGetApp()->GetMainPageCtrlText();
    dialog.EndDialog(ui::kIdCancel);
  });
  CRUZeriApp app;
  app.InitInstance();
  EXPECT_EQ(seen, "FFFF6F000F3200");
}

}  // namespace
