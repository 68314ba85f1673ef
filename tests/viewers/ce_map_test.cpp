// The CE map dialog against a simulated drive of four CEs whose RDT record uses three: the
// scanned CEs, the CE map and the disabled CE with the mark the drive keeps for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/controller.h"
#include "tests/support/demo_images.h"
#include "tests/support/sim_slot_fixture.h"
#include "tests/support/ui_driver.h"
#include "ui/busy_cursor.h"
#include "viewers/ce_map_dlg.h"

namespace {

struct CeCase {
  const char* keys;
  int rbb;  // written to the info block; -1 leaves it
  const char* scan;
  const char* map;
  const char* disabled;
};

class CeMap : public ::testing::TestWithParam<CeCase> {};

TEST_P(CeMap, ShowsScanMapAndDisabledCes) {
  const CeCase& c = GetParam();
  testsupport::SimSlotStation station(
      testsupport::OneSlotStation(std::string("CE=4\nRDTInfo=19:07 00\n") + c.keys));
  ASSERT_TRUE(station.ok()) << station.error();
  testsupport::UiDriver driver;
  std::vector<uint8_t> image = testsupport::DemoMpBinFile();
  station.m_dir.Write("FW/MP_Demo.bin", std::string(image.begin(), image.end()));
  std::string bin = std::string(".\\") + testsupport::kDemoMpBinName;
  station.Ini(".\\param.ini", "Device Info", "ISP_MPBINCode", bin);
  if (c.rbb >= 0) {
    station.OnDrive([&](sim::Controller& d) {
      std::vector<uint8_t> block(512, 0);
      d.GetInfo().Read(0, block.data(), 512);
      block[CCEMapDlg::kRbbMaskOffset] = static_cast<uint8_t>(c.rbb);
      block[CCEMapDlg::kRbbMaskOffset + 1] = static_cast<uint8_t>(c.rbb >> 8);
      return d.GetInfo().Write(0, block.data(), 512);
    });
  }
  // The dialog reads the drive on the UI thread: the busy pointer shows at every command.
  std::vector<bool> busyAtCommands;
  station.m_sim.station().GetTrace().SetCallback(
      [&](const std::string&) { busyAtCommands.push_back(ui::IsBusy()); });
  CCEMapDlg dialog;
  dialog.m_nPort = 2;
  dialog.m_nDeviceIndex = 1;
  dialog.m_strMpBinCode = bin;
  bool created = dialog.Create();
  station.m_sim.station().GetTrace().Close();
  ASSERT_TRUE(created);
  EXPECT_FALSE(busyAtCommands.empty());
  EXPECT_EQ(std::count(busyAtCommands.begin(), busyAtCommands.end(), false), 0);
  EXPECT_FALSE(ui::IsBusy());
  EXPECT_EQ(dialog.GetDlgItemText(CCEMapDlg::kIdScanCe), c.scan);
  EXPECT_EQ(dialog.GetDlgItemText(CCEMapDlg::kIdCeMap), c.map);
  EXPECT_EQ(dialog.GetDlgItemText(CCEMapDlg::kIdDisableCe), c.disabled);
  dialog.DestroyWindow();
}

constexpr const char* kScan4 = "1 1 1 1 0 0 0 0   0 0 0 0 0 0 0 0 ";
constexpr const char* kMap3 = "1 1 1 0 0 0 0 0   0 0 0 0 0 0 0 0 ";
constexpr const char* kNone = "0 0 0 0 0 0 0 0   0 0 0 0 0 0 0 0";

INSTANTIATE_TEST_SUITE_P(
    Drives, CeMap,
    ::testing::Values(CeCase{"", 0x0008, kScan4, kMap3, "CE 3(RBB), "},
                      CeCase{"", 0x0000, kScan4, kMap3, "CE 3(OBB), "},
                      CeCase{"", 0xFFFF, kScan4, kMap3, "CE 3, "},
                      CeCase{"FirmwareState=RDTFW\n", 0x0008, kScan4, kMap3, "CE 3, "},
                      CeCase{"NoRDTInfo=1\n", 0x0008, kScan4, kNone, ""},
                      CeCase{"FailCommand=21:61\n", -1, kNone, kNone, "IC ver error!!"}));

}  // namespace
