// The SMART attribute list of the report and its summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/drive/identity_fixture.h"

namespace {

using drivetest::IdentityStation;
using drivetest::StartedWorker;

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
  return n;
}

TEST(SmartIdList, LinesAndSummaryOfTheTable) {
  IdentityStation station("");
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = StartedWorker();
  std::vector<uint8_t> table(512, 0);
  table[0] = 0xC2;
  for (int i = 1; i <= 8; ++i) table[i] = static_cast<uint8_t>(i);
  table[9] = 0x09;
  table[10] = 0xAB;
  EXPECT_EQ(worker->WriteSmartIDs(table.data()), "Smart ID*C2 : (4030201)*09 : (AB)*");
  EXPECT_TRUE(
      station.ReportHas("   Smart ID - C2 : 0807060504030201\r\n"
                        "   Smart ID - 09 : 00000000000000ab\r\n"));

  // An empty table: the summary alone.
  std::string before = station.Report();
  table[0] = 0;
  EXPECT_EQ(worker->WriteSmartIDs(table.data()), "Smart ID*");
  EXPECT_EQ(station.Report(), before);
}

TEST(SmartIdList, AFullTableStopsBeforeTheLastEightBytes) {
  IdentityStation station("");
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = StartedWorker();
  std::vector<uint8_t> table(512, 0x11);
  std::string summary = worker->WriteSmartIDs(table.data());
  EXPECT_EQ(Occurrences(station.Report(), "   Smart ID - 11 : 1111111111111111\r\n"), 56u);
  EXPECT_EQ(Occurrences(summary, "11 : (11111111)*"), 56u);
}

}  // namespace
