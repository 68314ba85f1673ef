// The normal-mode current check against the simulated tester's current reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/bring_up_station.h"

namespace {

using testsupport::BringUpStation;

TEST(NormalCurrent, LimitAppliesToModeZeroOnly) {
  BringUpStation station("CurrentmA=450\n");
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = testsupport::StartedRunWorker();
  EXPECT_FALSE(worker->CheckNormalCurrent(0));
  EXPECT_EQ(worker->m_strErrorCode, "M_I16");
  EXPECT_EQ(
      worker->m_strErrorMsg.rfind("Device Normal mode Current Over Spec Current, Current= 4", 0),
      0u);
  EXPECT_NE(worker->m_strErrorMsg.find(" mA (setting= 400 mA)"), std::string::npos);
  EXPECT_EQ(station.ReportCount("[ Fail ]"), 1u);

  // Mode 1 only logs, into the write/read log.
  EXPECT_TRUE(worker->CheckNormalCurrent(1));
  EXPECT_FALSE(station.ReportHas("Check Device Normal mode Current="));
  EXPECT_NE(station.m_dir.Read("1_WRCurrent.txt").find("."), std::string::npos);
  EXPECT_EQ(station.m_dir.Read("1_IdleCurrent.txt"), "");
}

TEST(NormalCurrent, RdtStationKeepsTheValueForTheSummary) {
  BringUpStation station("CurrentmA=150\n");
  ASSERT_TRUE(station.ok());
  station.Ini(".\\param.ini", "Current Check", "Statistics_StandBy", "1");
  auto worker = testsupport::StartedRunWorker();
  EXPECT_EQ(worker->m_strIdleCurrentStat, "0000");
  EXPECT_TRUE(worker->CheckNormalCurrent(0));
  EXPECT_EQ(worker->m_strIdleCurrentStat, "0000") << "not an RDT station";
  worker->m_bRdtStationCurrent = 1;
  EXPECT_TRUE(worker->CheckNormalCurrent(0));
  EXPECT_EQ(worker->m_strIdleCurrentStat.rfind("15", 0), 0u) << worker->m_strIdleCurrentStat;
  std::string log = station.m_dir.Read("1_IdleCurrent.txt");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
}

}  // namespace
