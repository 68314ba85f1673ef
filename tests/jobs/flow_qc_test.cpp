// The QC flow and the 0MB check run by real jobs on the simulated station.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "device/route_state.h"
#include "tests/support/ata_trace.h"
#include "tests/support/station_flow_fixture.h"
#include "ui/color_edit.h"

namespace {

using testsupport::StationFlow;

constexpr uint8_t kSecurityEraseUnit = 0xF4;
constexpr uint8_t kWriteCommands[] = {0x30, 0x34, 0xCA, 0x35, 0x3D};

size_t CountCommands(StationFlow& station, std::initializer_list<uint8_t> codes) {
  return testsupport::OnlyCommands(testsupport::DecodeTrace(station.m_sim.TraceLines()), codes)
      .size();
}

// A drive as MP left it: the MP image's code in flash, running it, the MP mark in info block 0.
class QcFlow : public ::testing::Test {
 protected:
  QcFlow() : m_station("") {}
  void SetUp() override {
    ASSERT_TRUE(m_station.ok()) << m_station.error();
    m_station.SetStation("QC");
    m_station.LeaveAsMp(0x01);
    m_station.m_sim.StartTrace();
  }
  std::string Run() { return m_station.RunJob(4); }
  StationFlow m_station;
};

TEST_F(QcFlow, ADriveAsMpLeftItPassesAndGetsTheQcMark) {
  EXPECT_EQ(Run(), "0_00") << m_station.Report();
  EXPECT_EQ(m_station.SlotState(), 1);
  EXPECT_EQ(m_station.CellText(), "Pass");
  EXPECT_EQ(m_station.Cell()->GetScheme().m_paintText, ui::Rgb(0, 0, 0));
  EXPECT_EQ(m_station.Cell()->GetScheme().m_paintBk, ui::Rgb(0, 255, 0));
  std::string report = m_station.Report();
  EXPECT_EQ(report.rfind(std::string(60, '*'), 0), 0u);
  EXPECT_NE(report.find("[ Success ] QC Process Total take(sec): "), std::string::npos) << report;
  EXPECT_NE(report.find("[ End ] Time: "), std::string::npos);
  EXPECT_EQ(m_station.GoodMark(), 0x03);
}

TEST_F(QcFlow, StepFailuresShowTheirCodeAndMessage) {
  struct Case {
    const char* name;
    std::function<void(StationFlow&)> prepare;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"boot code",
       [](StationFlow& s) {
         s.OnDrive([](sim::Controller& d) {
           d.SetState(sim::FirmwareState::kBoot);
           return 0;
         });
       },
       "P_B09", "[ChkRC]Device don't do initial.Not Running on Flash Code now"},
      {"mark 0x00", [](StationFlow& s) { s.SetGoodMark(0x00); }, "P_D02",
       "Good Card Mark NOT enable(00), NOT pass PreTest-Init stage!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_station.LeaveAsMp(0x01);
    c.prepare(m_station);
    EXPECT_EQ(Run(), c.code);
    EXPECT_EQ(m_station.SlotState(), 0);
    EXPECT_EQ(m_station.Cell()->GetText2(), c.message);
    EXPECT_EQ(m_station.Report().find("[ End ] Time: "), std::string::npos);
  }
}

TEST_F(QcFlow, SkipGoodMarkCheckPassesADriveWithoutTheMpMark) {
  m_station.SetGoodMark(0x00);
  m_station.Ini(".\\param.ini", "Options", "SkipGoodMarkCheck", "1");
  EXPECT_EQ(Run(), "0_00") << m_station.Report();
}

TEST_F(QcFlow, SecurityEraseOnlyForUssdDrivesThatBuildNoFat) {
  struct Case {
    const char* size;
    const char* skipBuildFat;
    const char* skipErase;
    size_t erases;
  };
  const Case cases[] = {
      {"bga_nand_ussd_256", "1", "0", 1},
      {"bga_nand_ussd_256", "0", "0", 0},
      {"bga_nand_ussd_256", "1", "1", 0},
      {"2.5inch", "1", "0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.size) + c.skipBuildFat + c.skipErase);
    m_station.Ini(".\\param.ini", "Device Info", "SSD Size", c.size);
    m_station.Ini(".\\param.ini", "Options", "SkipBuildFAT", c.skipBuildFat);
    m_station.Ini(".\\param.ini", "Options", "Skip_SecurityErase_QC", c.skipErase);
    m_station.LeaveAsMp(0x01);
    size_t before = CountCommands(m_station, {kSecurityEraseUnit});
    Run();
    EXPECT_EQ(CountCommands(m_station, {kSecurityEraseUnit}) - before, c.erases);
  }
}

TEST_F(QcFlow, BurnInEnabledWithoutPercentOrCapacityWritesNoHostSector) {
  m_station.Ini(".\\param.ini", "Write_Read BurnIn", "Enable", "1");
  size_t before = 0;
  for (uint8_t code : kWriteCommands) before += CountCommands(m_station, {code});
  EXPECT_EQ(Run(), "0_00") << m_station.Report();
  size_t writes = 0;
  for (uint8_t code : kWriteCommands) writes += CountCommands(m_station, {code});
  EXPECT_GT(CountCommands(m_station, {0xEC}), 0u);  // the trace did record the run
  EXPECT_EQ(writes, before);
}

// A loop count of 0 or below runs one loop; the drive answers a bounded number of commands, so
// that a run without end fails instead of hanging.
TEST_F(QcFlow, BurnInLoopCountOfZeroOrBelowRunsOneLoop) {
  for (const char* loop : {"-1", "0"}) {
    SCOPED_TRACE(loop);
    m_station.Ini(".\\param.ini", "Write_Read BurnIn", "Enable", "1");
    m_station.Ini(".\\param.ini", "Write_Read BurnIn", "SetPercent", "1");
    m_station.Ini(".\\param.ini", "Write_Read BurnIn", "Percent", "0.001");
    m_station.Ini(".\\param.ini", "Write_Read BurnIn", "Loop", loop);
    sim::FaultConfig faults = m_station.m_sim.slot(1).Faults();
    faults.vanishAfter = 100000;
    m_station.m_sim.slot(1).SetFaults(faults);
    EXPECT_EQ(Run(), "0_00") << m_station.Report();
    EXPECT_TRUE(m_station.ReportHas("Do Write-Read BurnIn Test, Loop=0, Percent="));
    EXPECT_FALSE(m_station.ReportHas("Loop-0:"));
  }
}

TEST(QcFlowKey, ARefusedKeyIsAnIcVersionError) {
  StationFlow station("KeyRefused=1\n");
  ASSERT_TRUE(station.ok()) << station.error();
  station.SetStation("QC");
  EXPECT_EQ(station.RunJob(4), "I_V01");
  EXPECT_EQ(station.Cell()->GetText2(), "IC ver error!!");
  EXPECT_NE(station.Report().find("IC ver error!!"), std::string::npos);  // the flow's own block
}

// The 0MB check of the RDTResult station in job mode 4, on a job built as the page builds it.
class ZeroMbCheck : public ::testing::Test {
 protected:
  ZeroMbCheck() : m_station("FirmwareState=BOOT\n") {}
  void SetUp() override {
    ASSERT_TRUE(m_station.ok()) << m_station.error();
    m_station.SetStation("0MB");
  }
  StationFlow m_station;
};

TEST_F(ZeroMbCheck, ABootCodeDrivePasses) {
  EXPECT_EQ(m_station.RunJob(4), "0_00") << m_station.Report();
  EXPECT_EQ(m_station.SlotState(), 1);
  EXPECT_EQ(m_station.CellText(), "Pass");
  EXPECT_NE(m_station.Report().find("[ Success ] 0MB Check Process Total take(sec): "),
            std::string::npos);
}

}  // namespace
