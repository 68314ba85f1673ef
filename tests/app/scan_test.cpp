// Scan: through the listing library the first drive's flash picks the parameter file; behind
// tester bridges each bridge's firmware is checked.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/device_list_lib.h"
#include "device/root_device.h"
#include "device/route_state.h"
#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "platform/clock.h"
#include "tests/app/page_fixture.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/sim_slot_fixture.h"

namespace {

using apptest::PageOnSheet;
using apptest::StationFolder;

constexpr const char* kToshiba = "INI_files/ini_Toshiba(98)/";

TEST(Scan, FirstDrivesFlashChoosesTheParameterFile) {
  StationFolder station("[General Info]\nTestStation=MP\nSlotNumber=8\n");
  platform::ClockSpeedGuard fast(1000);
  station.InstallListingLibrary();
  station.WriteIni(std::string(kToshiba) + "Demo_983C98B3767208.ini",
                   "[Flash Info]\nFlh_Number=4\nFlh_Capacity=65536\n");
  // Flash IDs in groups 0 and 2 only.
  testsupport::SimStation sim(testsupport::SimDrives(2, "") +
                              "[Slot1]\nDrive=1\nCEFlashID1=none\nCEFlashID3=none\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  CDeviceListLib::GetInstance();
  PageOnSheet on;
  apptest::ScanDrives(station, on.page);
  EXPECT_EQ(on.page.m_nFlashCeCount, 2);
  EXPECT_EQ(on.page.m_strFlashId, "98 3C 98 B3 76 72 08");
  EXPECT_EQ(station.Read("paramFDB.ini"),
            station.Read(std::string(kToshiba) + "Demo_983C98B3767208.ini"));
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdDeviceSize), "Device Size :32 GB");

  // Locked: the size is shown, the chosen file stays.
  station.WriteIni("paramFDB.ini", "[Flash Info]\nFlh_Number=2\nFlh_Capacity=2048\n");
  on.page.CheckDlgButton(znmp::kIdLock, 1);
  apptest::ScanDrives(station, on.page);
  EXPECT_EQ(station.Read("paramFDB.ini"), "[Flash Info]\r\nFlh_Number=2\r\nFlh_Capacity=2048\r\n");
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdDeviceSize), "Device Size :2 GB");
}

TEST(Scan, BridgesWithOldFirmwareAreNamed) {
  StationFolder station("[General Info]\nTestStation=MP\nSlotNumber=8\nZN_U2A=0\n");
  platform::ClockSpeedGuard fast(1000);
  testsupport::SimStation sim(
      "[Station]\nSlots=3\nTesterKind=4\nTesterFirmware=0x0310\n[Slot1]\nDrive=1\n[Slot2]\n"
      "Drive=1\nTesterFirmware=0x0308\n[Slot3]\nDrive=1\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  PageOnSheet on;
  gbU2AMode = 0;
  apptest::ScanDrives(station, on.page);
  gbU2AMode = 1;
  EXPECT_EQ(on.page.m_nTesterCount, 3);
  EXPECT_EQ(station.ui.MessageTexts(),
            std::vector<std::string>{
                "Error: T_x08 !\nTesters_2, need update new firmware after V3.09\n"});
}

}  // namespace

namespace {

TEST(ParamFileList, IntelFamilyFollowsTheRunningCode) {
  StationFolder station("[General Info]\nTestStation=MP\nSlotNumber=8\n");
  platform::ClockSpeedGuard fast(1000);
  station.InstallListingLibrary();
  const char* kIntel = "INI_files/ini_Intel(89)/";
  station.WriteIni(std::string(kIntel) + "X_89 CC 64 3C A9 11 04.ini", "[x]\n");
  station.WriteIni(std::string(kIntel) + "Y_89 C4 64 3C A9 11 04.ini", "[x]\n");
  testsupport::SimStation sim(testsupport::SimDrives(1, "FlashID=89 CC 64 3C A9 11 04\n"));
  ASSERT_TRUE(sim.ok()) << sim.error();
  CDeviceListLib::GetInstance();
  PageOnSheet on;
  on.page.WriteAutoMapping();
  on.page.m_strFlashId = "89 CC 64 3C A9 11 04";
  on.page.SetDlgItemText(znmp::kIdFlashIdMask, "FF036F000F3200");
  on.page.BuildParamFileList();
  EXPECT_TRUE(on.page.IsDlgButtonChecked(znmp::kIdIL2B));
  EXPECT_EQ(driveini::ReadText(kRUZeriSettingPath, "General Info", "IL2B", "", 8), "1");
  ui::Control* combo = on.page.GetDlgItem(znmp::kIdIniFile);
  ASSERT_EQ(combo->GetCount(), 1);
  EXPECT_EQ(combo->GetLBText(0), "INI_files\\ini_Intel(89)\\X_89 CC 64 3C A9 11 04.ini");
}

// The drives' flash-ID check takes the page's mask box while the page is up, also after Scan
// rewrote it, and FlhIDMask of paramFDB.ini without the page. Flash 0 differs from the setting
// only in bits of byte 1 the default mask drops, so the mask decides which flash is recorded.
TEST(ParamFileList, FlashIdChecksTakeTheMaskBoxOfThePage) {
  StationFolder station("[General Info]\nTestStation=MP\nSlotNumber=8\n");
  platform::ClockSpeedGuard fast(1000);
  station.InstallListingLibrary();
  station.WriteIni("Rep/D_Reports/.keep", "");
  station.WriteIni("paramFDB.ini", "[Flash Info]\nFlh_ID=89 CC 64 3C A9 11 04\n");
  testsupport::SimStation sim(
      testsupport::SimDrives(1, "FlashID=89 CC 64 3C A9 11 04\nCEFlashID0=89 C4 64 3C A9 11 04\n"));
  ASSERT_TRUE(sim.ok()) << sim.error();
  {
    std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
    rootdevice::Clear(&g_RootDevice);
    rootdevice::SetEntry(&g_RootDevice, 0, sim.slot(1).NodeName(), sim.slot(1).DevicePath());
    rootdevice::SetCount(&g_RootDevice, 1);
  }
  auto recordedByte1 = [] {
    auto worker = testsupport::StartedRunWorker();
    worker->m_bICFWIsSBRM07 = 1;
    EXPECT_TRUE(worker->CheckFlashID()) << worker->m_strErrorMsg;
    return worker->m_dwFlashID[1];
  };
  auto on = std::make_unique<PageOnSheet>();
  on->page.SetDlgItemText(znmp::kIdFlashIdMask, "FFFF6F000F3200");
  EXPECT_EQ(recordedByte1(), 0xCCu) << "the box's mask compares byte 1 whole";
  on->page.SetDlgItemText(znmp::kIdFlashIdMask, "FF036F000F3200");
  EXPECT_EQ(recordedByte1(), 0xC4u);
  // Scan of an Intel flash running its flash code widens the box to byte 1.
  CDeviceListLib::GetInstance();
  on->page.WriteAutoMapping();
  on->page.m_strFlashId = "89 CC 64 3C A9 11 04";
  on->page.BuildParamFileList();
  ASSERT_EQ(on->page.GetDlgItemText(znmp::kIdFlashIdMask), "FFFF6F000F3200");
  EXPECT_EQ(recordedByte1(), 0xCCu);
  on.reset();
  station.WriteIni(
      "paramFDB.ini",
      "[Flash Info]\nFlh_ID=89 CC 64 3C A9 11 04\n[Options]\nFlhIDMask=FF036F000F3200\n");
  EXPECT_EQ(recordedByte1(), 0xC4u) << "the file's mask without the page";
  station.WriteIni(
      "paramFDB.ini",
      "[Flash Info]\nFlh_ID=89 CC 64 3C A9 11 04\n[Options]\nFlhIDMask=FFFF6F000F3200\n");
  EXPECT_EQ(recordedByte1(), 0xCCu);
}

TEST(ParamFileList, AutomaticClassNeedsEnoughCesAndAClass) {
  StationFolder station("[General Info]\nTestStation=MP\nEnable_AutoClass=1\nClass=Auto\n");
  station.WriteIni(std::string(kToshiba) + "A_S1_983C98B3767208.ini", "[x]\n");
  station.WriteIni(std::string(kToshiba) + "B_983C98B3767208.ini", "[x]\n");
  PageOnSheet on;
  on.page.m_strFlashId = "98 3C 98 B3 76 72 08";
  on.page.SetDlgItemText(znmp::kIdFlashIdMask, "FF036F000F3200");
  ui::Control* combo = on.page.GetDlgItem(znmp::kIdIniFile);
  auto items = [&]() {
    std::vector<std::string> v;
    for (int i = 0; i < combo->GetCount(); ++i) v.push_back(combo->GetLBText(i));
    return v;
  };
  on.page.m_nFlashCeCount = 8;
  on.page.BuildParamFileList();  // AutoClass_CE absent: 16 needed
  std::vector<std::string> asS0 = items();
  EXPECT_EQ(asS0, std::vector<std::string>{"INI_files\\ini_Toshiba(98)\\B_983C98B3767208.ini"});
  station.WriteIni("paramFDB.ini", "[Options]\nAutoClass_CE=8\nAutoClass_Class=S0\n");
  on.page.BuildParamFileList();
  EXPECT_EQ(items(), asS0) << "S0 is no class of the automatic choice";
  station.WriteIni("paramFDB.ini", "[Options]\nAutoClass_CE=8\nAutoClass_Class=S1\n");
  on.page.BuildParamFileList();
  EXPECT_EQ(items(),
            std::vector<std::string>{"INI_files\\ini_Toshiba(98)\\A_S1_983C98B3767208.ini"});
}

}  // namespace
