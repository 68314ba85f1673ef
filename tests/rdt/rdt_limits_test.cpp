// The bad-block limits of the read-out on the default drive: 4,096 blocks per CE, 2 dies of
// 2 planes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/rdt_station.h"

namespace {

using testsupport::RdtStation;

constexpr const char* kRanDrive = "RdtSeconds=60\nRdtDramSeconds=1\n";

TEST(RdtLimits, PerPlaneAndAllLimitsOfThePercent) {
  struct Case {
    const char* offset;
    uint32_t perPlane;
  };
  for (const Case& c : {Case{"5", 15}, Case{"30", 0}}) {
    RdtStation station(kRanDrive);
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\param.ini", "Options", "Scan_MaxBadPercent", "2");
    station.Ini(".\\param.ini", "Options", "MaxBBOffset", c.offset);
    ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
    EXPECT_TRUE(station.Has(
        "   Get Max Bad block number per Plane = " + std::to_string(c.perPlane) + " \r\n"));
    EXPECT_TRUE(station.Has("   Max All Bad Block = 81, EarlyBad_Spec = 0 \r\n"));
    EXPECT_TRUE(station.Has("   Die Per Flash    = 2; \r\n"));
    EXPECT_EQ(station.blockInfo->U32(BlockInfoRecord::kMaxBadPerPlaneOffset), c.perPlane);
    EXPECT_EQ(station.blockInfo->U32(BlockInfoRecord::kMaxBadAllOffset), 81u);
    EXPECT_TRUE(station.Has("   [Plane Bad Spec] " + std::to_string(c.perPlane) + " \r\n"));
  }
}

TEST(RdtLimits, EarlyBadPercentMatchesItsPrefixes) {
  struct Case {
    const char* percent;
    uint32_t limit;
  };
  const Case cases[] = {{"2%", 81},    {"2.5%", 102}, {"4%", 163},
                        {"2%abc", 81}, {"2.50%", 7},  {"5%", 7}};
  for (const Case& c : cases) {
    RdtStation station(kRanDrive);
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\param.ini", "Options", "EarlyBad_Spec", "7 blocks");
    station.Ini(".\\param.ini", "Options", "EarlyBad_Spec_Percent", c.percent);
    ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
    std::string limit = std::to_string(c.limit);
    EXPECT_TRUE(station.Has("   Max All Bad Block = 0, EarlyBad_Spec = " + limit + " \r\n"))
        << c.percent;
    EXPECT_TRUE(station.Has("   Max All Bad Block = EarlyBad_Spec = " + limit + " \r\n"));
    EXPECT_EQ(station.blockInfo->U32(BlockInfoRecord::kMaxBadAllOffset), c.limit);
  }
}

TEST(RdtLimits, SetSsdSizeGivesTheCapacityByItsLeadingNumber) {
  struct Case {
    const char* size;
    const char* line;
  };
  // Without a single-CE capacity the drive's own capacity is 0.
  const Case cases[] = {{"32GB", "Get XCE 32 GB, Max Bad block number Percent= 10 "},
                        {"240", "Get XCE 240 GB, Max Bad block number Percent= 5 "},
                        {"abc", "Get XCE 0 GB, Max Bad block number Percent= 10 "},
                        {"0", "Get XCE 0 GB, Max Bad block number Percent= 10 "}};
  for (const Case& c : cases) {
    RdtStation station(kRanDrive);
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\paramFDB.ini", "Options", "AutoCapacity_SizeArray", "480 240 120");
    station.Ini(".\\paramFDB.ini", "Options", "AutoCapacity_MaxBadPercent_4CE", "2 5 10");
    station.Ini(".\\param.ini", "Options", "SetSSDSize", c.size);
    ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
    EXPECT_TRUE(station.Has(std::string("   ") + c.line + " \r\n")) << c.size;
  }
}

TEST(RdtLimits, DieSizeLineUnlessSkipped) {
  for (bool skip : {false, true}) {
    RdtStation station(kRanDrive);
    ASSERT_TRUE(station.ok()) << station.error();
    if (skip) station.Ini(".\\param.ini", "Options", "skip_BadSpec_byFW", "1");
    ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
    // Byte 361 of the default drive is 8 (GB a die): 2^8 / 2 dies.
    EXPECT_EQ(station.Has("   Die Size = 128 GB \r\n"), !skip);
    EXPECT_TRUE(station.Has("   [start]Total CE Number = 4, Die per CE = 2 \r\n"));
  }
}

}  // namespace
