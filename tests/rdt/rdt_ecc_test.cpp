// ECC statistics of the over-threshold bit counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/rdt_station.h"

namespace {

using testsupport::RdtStation;

TEST(RdtEccStatistics, HistogramModeMeanAndMedian) {
  struct Case {
    bool slc;
    const char* range;  // RDT_ECC_Range; null: not set (0)
    std::vector<int32_t> values;
    int mode, mean, median;
    std::vector<std::string> lines;  // CE/die lines expected
  };
  const Case cases[] = {
      {false,
       "5",
       {30, 11, 12},
       20,
       20,
       20,
       {"CE: 0 Die:1", "    ECC:  11 ->  15 =   2;", "    ECC:  16 ->  20 =   0;",
        "    ECC:  21 ->  25 =   0;", "    ECC:  26 ->  30 =   1;"}},
      {true, "5", {11, 35, 36, 37}, 40, 30, 40, {}},
      {true, nullptr, {11, 35, 36, 37}, 20, 30, 40, {}},
      {false, "25", {11, 12, 30}, 20, 20, 20, {"    ECC:  26 ->  30 =   1;"}},
      {false, "-1", {11, 12, 30}, 20, 20, 20, {"    ECC:  26 ->  30 =   1;"}},
      {false, "5", {47}, 50, 50, 50, {"    ECC:  47 ->  51 =   1;"}},
      {false, nullptr, {20, 40}, 20, 30, 30, {}},
  };
  for (const Case& c : cases) {
    RdtStation station("");
    ASSERT_TRUE(station.ok()) << station.error();
    if (c.range) station.Ini(".\\paramFDB.ini", "RDT", "RDT_ECC_Range", c.range);
    std::vector<int32_t> perCeDie[16][8];
    perCeDie[0][1] = c.values;
    std::vector<int32_t> values = c.values;
    station.worker->WriteRDTEccStatistics(c.slc, c.slc ? nullptr : perCeDie, &values);
    std::string prefix = c.slc ? "SLC ECC  " : "ECC  ";
    std::string report = station.Report();
    EXPECT_NE(report.find("   " + prefix + "Mode       = " + std::to_string(c.mode) + " \r\n   " +
                          prefix + "Mean       = " + std::to_string(c.mean) + " \r\n   " + prefix +
                          "Median     = " + std::to_string(c.median) + " \r\n"),
              std::string::npos)
        << report;
    for (const std::string& line : c.lines) {
      EXPECT_NE(report.find("   " + line + " \r\n"), std::string::npos) << line;
    }
    if (c.lines.empty()) {
      EXPECT_EQ(report.find("ECC: "), std::string::npos);
    }
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  }
}

}  // namespace
