// The EraseAll, UpdateFW and RMADBG stations on the demo station: the program starts headless,
// the operator presses Scan and Start, and the cells, result codes and slot reports are read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/station_app.h"
#include "drive/error_codes.h"
#include "drive/ini_access.h"
#include "jobs/run_globals.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "sim/controller.h"
#include "sim/station.h"
#include "tests/app/app_fixture.h"
#include "tests/app/page_fixture.h"
#include "tests/e2e/demo_run.h"
#include "ui/color_edit.h"

namespace {

namespace fs = std::filesystem;

using e2etest::DemoRun;
using e2etest::DemoText;
using e2etest::Has;
using e2etest::kDemoDrives;

// The demo's drives with more than one CE lay them out over both channels.
const char* const kTwoChannels =
    "\n[Slot1]\nChannels=2\n[Slot2]\nChannels=2\n[Slot3]\nChannels=2\n[Slot4]\nChannels=2\n"
    "[Slot6]\nChannels=2\n";

TEST(DemoStationFlows, EraseAllErasesEveryDrive) {
  DemoRun demo("EraseAll");
  demo.RunDemo(kTwoChannels);
  for (int slot : kDemoDrives) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(demo.Result(slot), "0_00");
    EXPECT_EQ(demo.m_cells[slot - 1], "Pass");
    EXPECT_EQ(g_SlotTestState[slot - 1].load(), kSlotPass);
    std::string report = demo.Report(slot);
    EXPECT_TRUE(Has(report, "[ Success ] Erase Progress OK, Total take(sec): ")) << report;
    EXPECT_EQ(demo.OnSlot(slot, [](sim::Controller& d) { return d.FlashCode().size(); }), 0u);
  }
}

TEST(DemoStationFlows, UpdateFWUpdatesTheDrivesOfTheProductsFlashCount) {
  DemoRun demo("UpdateFW");
  // Two drives of another flash count than the product's four.
  demo.RunDemo("\n[Slot3]\nCE=2\n[Slot6]\nCE=8\n");
  for (int slot : {1, 2, 4}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(demo.Result(slot), "0_00");
    EXPECT_EQ(demo.m_cells[slot - 1], "Pass");
    EXPECT_EQ(demo.OnSlot(slot, [](sim::Controller& d) { return d.Config().firmware; }),
              "SBFB1001");
    EXPECT_TRUE(Has(demo.Report(slot), "[ Success ] Upgrade  Firmware Total take(sec): "));
  }
  // 2 and 8 CEs where the product has 4.
  for (int slot : {3, 6}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(demo.m_cells[slot - 1].substr(0, 5), "0x301") << demo.m_cells[slot - 1];
    EXPECT_EQ(g_SlotTestState[slot - 1].load(), kSlotFail);
    // The card-information read writes no failure block; its code is the cell's.
    EXPECT_FALSE(Has(demo.Report(slot), "[ Fail ]  Error Message")) << demo.Report(slot);
    EXPECT_EQ(demo.OnSlot(slot, [](sim::Controller& d) { return d.Config().firmware; }),
              "SBF10100");
  }
}

TEST(DemoStationFlows, RMADBGReadsTheSmartListOfEveryDrive) {
  DemoRun demo("RMADBG");
  std::string keys;
  for (int slot : kDemoDrives) {
    keys += Format("\n[Slot%d]\nGoodMark=0x01\nSmartDebugTable=1\n", slot);
  }
  demo.RunDemo(keys);
  for (int slot : kDemoDrives) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(demo.Result(slot), "0_00");
    EXPECT_EQ(demo.m_cells[slot - 1].rfind("Pass*Smart ID*01 : (00)*05 : (00)*09 : (3E8)*", 0), 0u)
        << demo.m_cells[slot - 1];
    EXPECT_TRUE(Has(demo.Report(slot), "   u8bKestroInfoMark : Kestro"));
  }
}

TEST(DemoStationFlows, ScanBBCountsADriveOverTheLimitBad) {
  DemoRun demo("ScanBB");
  demo.m_station.WriteIni(
      "param.ini", DemoText("param.ini") + "\n[Options]\nSetSSDSize=60\nSkipCheckRDTBinType=1\n");
  // The product file Scan picks judges one-CE drives for 60 GB at 2 %: 20 bad blocks per plane.
  const std::string product = "INI_files/ini_Toshiba(98)/Demo_983C98B3767208.ini";
  demo.m_station.WriteIni(product, DemoText(product) +
                                       "AutoCapacity_SizeArray=60\n"
                                       "AutoCapacity_MaxBadPercent_1CE=2\n");
  std::string keys;
  for (int slot : kDemoDrives) {
    keys += Format("\n[Slot%d]\nCE=1\nDies=2\nPlanes=2\nBlocksPerPlane=1024\nBadBlocks=%d\n", slot,
                   slot == 2 ? 21 : 2);
  }
  demo.RunDemo(keys);
  CPropertyPage_ZNMP& page = demo.m_app.m_ZNMPPage;
  for (int slot : kDemoDrives) {
    SCOPED_TRACE(slot);
    if (slot == 2) {
      EXPECT_EQ(demo.Result(slot), "F_J10");
      EXPECT_EQ(demo.m_cells[slot - 1],
                "0x309*CE:OB/RB*00: 84/ 0 (P: 0):X[]*OB/RB:84/0*P OLB+RB:0*E OLB+RB:0*R OLB+RB:0*");
    } else {
      EXPECT_EQ(demo.Result(slot), "0_00") << demo.Report(slot);
      EXPECT_EQ(demo.m_cells[slot - 1],
                "Pass*CE:OB/RB*00: 8/ 0 (P: 0)*OB/RB:8/0*P OLB+RB:0*E OLB+RB:0*R OLB+RB:0*");
    }
  }
  EXPECT_EQ(driveini::ReadInt(page.m_strTotalLog, "Total Results", "Good", -1), 4);
  EXPECT_EQ(driveini::ReadInt(page.m_strTotalLog, "Total Results", "Bad", -1), 1);
}

}  // namespace
