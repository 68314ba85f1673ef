// The bad-block judgement: the counts per CE, channel, die and plane, the per-plane limit and
// the block-info record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rdt/rdt_limit.h"
#include "tests/support/rdt_station.h"

namespace {

using sim::RdtLog;
using testsupport::BadBlockLog;
using testsupport::BadBlockRecord;
using testsupport::RdtCall;
using testsupport::RdtStation;

constexpr const char* kRanDrive = "RdtSeconds=60\nRdtDramSeconds=1\n";

BadBlockRecord Record(uint8_t type, uint8_t ce, uint16_t block, uint8_t plane, uint8_t slc = 0) {
  BadBlockRecord r;
  r.type = type;
  r.ce = ce;
  r.block = block;
  r.plane = plane;
  r.slc = slc;
  return r;
}

// Two factory bad blocks at plane 0; an erase, a program and a read fail at plane 1; an SLC
// erase fail on an even block (plane 0) — all on CE 0, channel 0, die 0.
std::vector<BadBlockRecord> SixBadBlocks(uint8_t ce = 0) {
  return {Record(1, ce, 0x10, 0), Record(1, ce, 0x12, 0), Record(2, ce, 0x21, 1),
          Record(3, ce, 0x23, 1), Record(4, ce, 0x25, 1), Record(2, ce, 0x40, 0, 1)};
}

class RdtJudgement : public ::testing::Test {
 protected:
  ~RdtJudgement() override { TakeRDTResultBBLimit(nullptr); }
};

TEST_F(RdtJudgement, CountsPerDieAndPlaneAndTheBlockInfoCells) {
  RdtStation station(kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  station.SetLog(RdtLog::kBadBlock, BadBlockLog(SixBadBlocks()));
  ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
  for (const char* line : {"[OB]   CE: 0, CH: 0, Die: 0, Plane0=2, Plane1=0",
                           "[RB]   CE: 0, CH: 0, Die: 0, Plane0=0, Plane1=3",
                           "[RB_SLC] CE: 0, CH: 0, Die: 0, Plane0=1, Plane1=0",
                           "[total] CE_0, CH_0, Die_0: All Bad = 6, OB = 2, RB = "
                           "4(SLCEB:1/SLCPB:0/SLCRB:0/E:1/P:1/R:1/un:1)",
                           "[total] CE_0, CH_0, Die_1: All Bad = 0, OB = 0, RB = "
                           "0(SLCEB:0/SLCPB:0/SLCRB:0/E:0/P:0/R:0/un:0)"}) {
    EXPECT_TRUE(station.Has("   " + std::string(line) + " \r\n")) << line;
  }
  // A CE no record named prints nothing.
  EXPECT_FALSE(station.Has("CE: 1, CH: 0"));
  EXPECT_NE(station.TempReport().find("[total]CE0,CH0,Die0:AllB=6,OB=2,RB=4(SLCEB:1/SLCPB:0/"
                                      "SLCRB:0/E:1/P:1/R:1/un:1)"),
            std::string::npos);
  const BlockInfoRecord& b = *station.blockInfo;
  EXPECT_EQ(b.U32(12), 2u);
  EXPECT_EQ(b.U32(16396), 1u);
  EXPECT_EQ(b.U32(16448), 3u);
  EXPECT_EQ(b.Kind(0, 0, 1, 1) + b.Kind(0, 0, 1, 2) + b.Kind(0, 0, 1, 3), 3u);
  EXPECT_EQ(b.Kind(0, 0, 0, 1), 1u);  // the SLC erase fail
}

TEST_F(RdtJudgement, ResultPageLimitFailsThePlanesOverIt) {
  struct Case {
    const char* limit;
    const char* offset;
    bool keep;
    uint32_t perPlane;
    bool fails;
  };
  const Case cases[] = {
      {"2", "0", false, 2, true},
      {"2", "0", true, 2, false},
      {"3%", "10", false, 20, false},
      {"3", "0", false, 3, false},
  };
  for (const Case& c : cases) {
    RdtStation station(kRanDrive);
    ASSERT_TRUE(station.ok()) << station.error();
    const char* settings = ".\\Configuration\\System\\RUZeriSetting.ini";
    station.Ini(settings, "General Info", "BoardType", "Board8");
    station.Ini(settings, "General Info", "FlashNo", "F8");
    station.m_dir.Write("Configuration/Flash Map Cfg/.keep", "");
    station.Ini(".\\Configuration\\Flash Map Cfg\\Board8.ini", "F8", "CE0", "U1");
    station.Ini(".\\param.ini", "Options", "MaxBBOffset", c.offset);
    station.SetLog(RdtLog::kBadBlock, BadBlockLog(SixBadBlocks()));
    SetRDTResultBBLimit(true, c.limit);
    RdtCall call;
    call.keepOnJudgeFail = c.keep;
    EXPECT_EQ(station.Read(call), !c.fails) << c.limit;
    EXPECT_FALSE(TakeRDTResultBBLimit(nullptr));
    EXPECT_TRUE(station.Has("   RDT Result Bad Block limit = " + std::string(c.limit) + " \r\n"));
    EXPECT_TRUE(station.Has("   RDT Result max bad per plane = " + std::to_string(c.perPlane)));
    EXPECT_EQ(station.Has("   [Error] CE: 0, CH: 0, Die: 0, P0, All Bad PrePlane Number(3) over "
                          "Spec(2) \r\n"),
              c.perPlane == 2);
    EXPECT_EQ(station.Has("[ Fail ]"), c.fails);
    if (c.fails) {
      EXPECT_EQ(station.worker->m_strErrorCode, "F_T31");
      EXPECT_EQ(station.worker->m_strErrorMsg,
                "[end]RDT Testing failed!!! Replace above abnormal Flash.[U1] CE0");
      // The read-out goes on to the DRAM log after the failed judgement.
      EXPECT_FALSE(station.Pieces(RdtLog::kSdr).empty());
    }
  }
}

TEST_F(RdtJudgement, CeMapNumbersTheLogsCes) {
  RdtStation station(std::string("CE=3\nCEFlashID1=none\n") + kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  station.SetLog(RdtLog::kBadBlock, BadBlockLog({Record(1, 0, 0x10, 0), Record(1, 1, 0x10, 0)}));
  ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
  EXPECT_TRUE(station.Has("   [OB]   CE: 0, CH: 0, Die: 0, Plane0=1, Plane1=0 \r\n"));
  EXPECT_TRUE(station.Has("   [OB]   CE: 2, CH: 0, Die: 0, Plane0=1, Plane1=0 \r\n"));
  // The block-info record keeps the log's CE index.
  EXPECT_EQ(station.blockInfo->Early(1, 0, 0), 1u);
}

TEST_F(RdtJudgement, HighEccBlocksByAddressRange) {
  RdtStation station(kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  std::vector<BadBlockRecord> records;
  for (uint16_t block : {291, 4000, 5000}) {
    BadBlockRecord r = Record(5, 0, block, 0);
    r.bits = 50;
    records.push_back(r);
  }
  station.SetLog(RdtLog::kBadBlock, BadBlockLog(records));
  ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
  EXPECT_TRUE(station.Has("   CE:00 LBB Addr.: \r\n"));
  EXPECT_TRUE(station.Has("         200 ~ 299= 1   \r\n"));
  EXPECT_TRUE(station.Has("         4000 ~ 4095= 1   \r\n"));
  EXPECT_EQ(station.ReportCount(" ~ "), 2u);
}

}  // namespace
