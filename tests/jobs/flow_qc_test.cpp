// The QC flow and the 0MB check run by real jobs on the simulated station.
#include <gtest/gtest.h>

#include <string>

#include "device/route_state.h"
#include "tests/support/station_flow_fixture.h"
#include "ui/color_edit.h"

namespace {

using testsupport::StationFlow;

// A drive as MP left it: the MP image's code in flash, running it, the MP mark in info block 0.
class QcFlow : public ::testing::Test {
 protected:
  explicit QcFlow(const std::string& keys = "") : m_station(keys) {}
  void SetUp() override {
    ASSERT_TRUE(m_station.ok()) << m_station.error();
    m_station.SetStation("QC");
    m_station.LeaveAsMp(0x01);
  }
  StationFlow m_station;
};

TEST_F(QcFlow, ADriveAsMpLeftItPassesAndGetsTheQcMark) {
  EXPECT_EQ(m_station.RunJob(4), "0_00") << m_station.Report();
  EXPECT_EQ(m_station.SlotState(), 1);
  EXPECT_EQ(m_station.CellText(), "Pass");
  std::string report = m_station.Report();
  EXPECT_NE(report.find("[ Success ] QC Process Total take(sec): "), std::string::npos) << report;
  EXPECT_NE(report.find("[ End ] Time: "), std::string::npos);
  EXPECT_EQ(m_station.GoodMark(), 0x03);
}

}  // namespace
