// The ScanBB flow run by real jobs on simulated drives.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "drive/block_info_record.h"
#include "flash/bad_block_scan_globals.h"
#include "platform/file_ops.h"
#include "sim/controller.h"
#include "tests/support/flow_job_fixture.h"

namespace {

using testsupport::FlowJobStation;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// One-CE drives of 2 dies with 2 planes of 1,024 blocks, judged for 60 GB at 2 %: 4,096 blocks
// x 2 / 100 / 2 / 2 gives 20 bad blocks per plane.
std::string OneCeDrive(const std::string& keys) {
  return testsupport::OneSlotStation("CE=1\nDies=2\nPlanes=2\nBlocksPerPlane=1024\n" + keys);
}

class ScanBBStation : public FlowJobStation {
 public:
  ScanBBStation(const std::string& slotKeys, int slotNumber, int percent = 2, int offset = 0,
                const char* scanLimit = "")
      : FlowJobStation(OneCeDrive(slotKeys), "ScanBB", 1) {
    // The scan's own limit per plane, when set, in place of the percentage.
    Ini(".\\param.ini", "Options", "MaxBad_Spec_PerPlane", scanLimit);
    Ini(".\\param.ini", "Options", "SetSSDSize", "60");
    Ini(".\\paramFDB.ini", "Options", "AutoCapacity_SizeArray", "60");
    Ini(".\\paramFDB.ini", "Options", "AutoCapacity_MaxBadPercent_1CE", std::to_string(percent));
    // The drives' RDT records carry no BIN type to hold the settings' against.
    Ini(".\\param.ini", "Options", "SkipCheckRDTBinType", "1");
    Ini(".\\param.ini", "Options", "MaxBBOffset", std::to_string(offset));
    Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "SlotNumber",
        std::to_string(slotNumber));
  }
};

TEST(ScanBBFlow, CellShowsTheCountsAndPlanesOverTheLimitFail) {
  struct Case {
    const char* name;
    const char* keys;
    int slotNumber, percent, offset;
    const char* scanLimit;
    const char* cell;
    const char* result;
  };
  const Case cases[] = {
      {"2 bad per plane", "BadBlocks=2\n", 8, 2, 0, "",
       "Pass*CE:OB/RB*00: 8/ 0 (P: 0)*OB/RB:8/0*P OLB+RB:0*E OLB+RB:0*R OLB+RB:0*", "0_00"},
      {"16 slots", "BadBlocks=2\n", 16, 2, 0, "",
       "Pass*OB/RB:8/0*P OLB+RB:0*E OLB+RB:0*R OLB+RB:0*", "0_00"},
      {"other slot count", "BadBlocks=2\n", 4, 2, 0, "", "Pass*", "0_00"},
      {"20 bad: at the limit", "BadBlocks=20\n", 8, 2, 0, "", nullptr, "0_00"},
      // Over the limit the summary follows the code, the CE marked with its location.
      {"21 bad: over the limit", "BadBlocks=21\n", 8, 2, 0, "",
       "0x309*CE:OB/RB*00: 84/ 0 (P: 0):X[]*OB/RB:84/0*P OLB+RB:0*E OLB+RB:0*R OLB+RB:0*", "F_J10"},
      {"offset takes the limit to 0", "BadBlocks=1\n", 8, 1, 10, "",
       "0x309*CE:OB/RB*00: 4/ 0 (P: 0):X[]*OB/RB:4/0*P OLB+RB:0*E OLB+RB:0*R OLB+RB:0*", "F_J10"},
      // Unsigned: a negative offset leaves a limit of 0.
      {"negative offset", "BadBlocks=1\n", 8, 2, -1, "",
       "0x309*CE:OB/RB*00: 4/ 0 (P: 0):X[]*OB/RB:4/0*P OLB+RB:0*E OLB+RB:0*R OLB+RB:0*", "F_J10"},
      {"16 slots over the limit", "BadBlocks=21\n", 16, 2, 0, "",
       "0x309*OB/RB:84/0*P OLB+RB:0*E OLB+RB:0*R OLB+RB:0*", "F_J10"},
      // The scan passes the drive; only the flow's limit finds the planes over.
      {"over the flow's limit only", "BadBlocks=21\n", 8, 2, 0, "100",
       "0x309*CE:OB/RB*00: 84/ 0 (P: 0):X[]*OB/RB:84/0*P OLB+RB:0*E OLB+RB:0*R OLB+RB:0*", "F_J10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScanBBStation station(c.keys, c.slotNumber, c.percent, c.offset, c.scanLimit);
    ASSERT_TRUE(station.ok()) << station.error();
    station.RunSlot(1);
    std::string report = station.SlotReport(1);
    if (c.cell) {
      EXPECT_EQ(station.CellText(1), c.cell) << report;
    }
    EXPECT_EQ(station.ResultCode(1), c.result) << report;
    EXPECT_EQ(station.State(1), std::string(c.result) == "0_00" ? kSlotPass : kSlotFail);
    if (c.percent == 2) {
      EXPECT_TRUE(Has(report, "Get XCE 60 GB, Max Bad block number Percent= 2 ")) << report;
    }
    if (c.offset != 0) {
      // The scan's own limit reads the offset as the flow does.
      EXPECT_TRUE(Has(report, "   Get Max Bad block number per Plane= 0 \r\n")) << report;
    }
    // The scan's record is kept in either case.
    EXPECT_EQ(station.m_dir.Read("Configuration/Temp/#1.bin").size(), BlockInfoRecord::kSize);
    if (*c.scanLimit) {
      EXPECT_FALSE(Has(report, "[ Fail ]")) << report;
    }
  }
}

TEST(ScanBBFlow, AScanFailingWithAnotherCodeShowsItAndKeepsTheRecord) {
  ScanBBStation station("BadBlocks=2\n", 8);
  ASSERT_TRUE(station.ok()) << station.error();
  // The drive refuses reads of its bad-block-table area.
  sim::FaultConfig faults = station.m_sim.slot(1).Faults();
  sim::CommandFault refuse;
  refuse.command = 0x21;
  refuse.subCode = 0x7F;
  faults.commands.push_back(refuse);
  station.m_sim.slot(1).SetFaults(faults);
  station.RunSlot(1);
  const std::string code = station.ResultCode(1);
  EXPECT_NE(code, "0_00");
  EXPECT_NE(code, "F_J10");
  EXPECT_EQ(station.State(1), kSlotFail);
  EXPECT_EQ(station.CellText(1), CSlotWorker::ErrorCodeToNumber(code));
  EXPECT_EQ(station.m_dir.Read("Configuration/Temp/#1.bin").size(), BlockInfoRecord::kSize);
}

TEST(ScanBBFlow, BringsTheDriveUpOnlyWhileNoOtherSlotDoes) {
  ScanBBStation station("BadBlocks=2\n", 8);
  ASSERT_TRUE(station.ok()) << station.error();
  station.m_sim.StartTrace();
  // Another slot holds the run lock: the job writes its report's start but sends nothing.
  station.m_runLock.Enter();
  std::thread job([&] { station.RunSlot(1); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(station.m_sim.TraceLines().empty());
  EXPECT_TRUE(Has(station.SlotReport(1), "SlotNo:1"));
  station.m_runLock.Leave();
  job.join();
  EXPECT_FALSE(station.m_sim.TraceLines().empty());
  EXPECT_EQ(station.ResultCode(1), "0_00");
  // The job left the lock behind it.
  std::thread other([&] {
    EXPECT_TRUE(station.m_runLock.TryEnter());
    station.m_runLock.Leave();
  });
  other.join();
}

}  // namespace

namespace {

// Automatic capacity stays on for the drive's own size (16 GB here) or "MaxSize" only.
TEST(ScanBBFlow, AutomaticCapacityStaysForTheDrivesOwnSize) {
  struct Case {
    const char* size;
    const char* cellStart;
  };
  for (const Case& c : {Case{"60", "Pass*CE:OB/RB*"}, Case{"16", "Pass-Bin1*CE:OB/RB*"}}) {
    SCOPED_TRACE(c.size);
    ScanBBStation station("BadBlocks=2\n", 8);
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\param.ini", "Options", "EnableAutoCapToDeft", "1");
    station.Ini(".\\param.ini", "Options", "SetSSDSize", c.size);
    station.Ini(".\\paramFDB.ini", "Options", "AutoCapacity_SizeArray", "16,60");
    station.RunSlot(1);
    EXPECT_EQ(station.ResultCode(1), "0_00") << station.SlotReport(1);
    EXPECT_EQ(station.CellText(1).rfind(c.cellStart, 0), 0u) << station.CellText(1);
  }
}

// A fixed capacity scans with the process's flag set, which the flow clears after its scan.
TEST(ScanBBFlow, FixedCapacityScansWithoutAutomaticCapacityAndClearsTheFlag) {
  struct Case {
    const char* size;
    bool autoCapacity;
  };
  for (const Case& c : {Case{"60", false}, Case{"16", true}}) {
    SCOPED_TRACE(c.size);
    ScanBBStation station("BadBlocks=2\n", 8);
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\param.ini", "Options", "EnableAutoCapToDeft", "1");
    station.Ini(".\\paramFDB.ini", "Options", "AutoCapacity_Enable", "1");
    station.Ini(".\\param.ini", "Options", "SetSSDSize", c.size);
    station.Ini(".\\paramFDB.ini", "Options", "AutoCapacity_SizeArray", "16,60");
    station.RunSlot(1);
    EXPECT_EQ(station.ResultCode(1), "0_00") << station.SlotReport(1);
    EXPECT_EQ(Has(station.SlotReport(1), "Enable auto capacity"), c.autoCapacity);
    EXPECT_EQ(g_bScanWithoutAutoCapacity.load(), 0);
  }
}

}  // namespace
