// The RDT parameter block built from section RDT of paramFDB.ini.
#include <gtest/gtest.h>

#include <string>

#include "platform/format.h"
#include "tests/support/bring_up_station.h"

namespace {

using testsupport::BringUpStation;

constexpr const char* kFdb = ".\\paramFDB.ini";

std::string Hex(const uint8_t* p, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += Format(i ? " %02X" : "%02X", p[i]);
  return s;
}

class RdtBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(station.ok());
    worker = testsupport::StartedRunWorker();
  }
  void Set(const char* key, const char* value) { station.Ini(kFdb, "RDT", key, value); }
  bool Build() { return worker->BuildRdtParamBlock(block, false, 0); }

  BringUpStation station{""};
  std::unique_ptr<CSlotWorker> worker;
  uint8_t block[512] = {};
};

TEST_F(RdtBlock, LoopsAndTheirLimit) {
  Set("Cycle", "7");
  ASSERT_TRUE(Build());
  EXPECT_EQ(Hex(block, 4), "52 44 54 01");
  EXPECT_EQ(Hex(block + 12, 4), "04 00 00 00");
  EXPECT_EQ(block[25], 1);
  EXPECT_EQ(Hex(block + 22, 2), "FF FF") << "no ECC threshold";
  EXPECT_EQ(block[28], 1);
  Set("Cycle", "1");
  ASSERT_TRUE(Build());
  EXPECT_EQ(block[12], 1);
  EXPECT_EQ(block[25], 0);

  Set("Cycle", "20");
  Set("Cycle_SLC", "11");
  EXPECT_FALSE(Build());
  EXPECT_EQ(worker->m_strErrorCode, "S_x32");
  EXPECT_EQ(worker->m_strErrorMsg, "RDT Loop(SLC+xLC) must be <= 30 Loops !!");
  // A negative count runs no loops of its kind and lends the other none of the 30.
  Set("Cycle", "-100");
  Set("Cycle_SLC", "120");
  EXPECT_FALSE(Build());
  EXPECT_EQ(worker->m_strErrorCode, "S_x32");
  Set("Cycle_SLC", "30");
  ASSERT_TRUE(Build());
  EXPECT_EQ(block[8], 15);
  EXPECT_EQ(block[12], 0);
  Set("Cycle", "20");
  Set("Cycle_SLC", "11");
  Set("RDT_EvenLoop", "6");
  EXPECT_TRUE(Build());
  Set("RDT_EvenLoop", "4");
  ASSERT_TRUE(Build());
  EXPECT_EQ(block[12], 1) << "even loop 4 forces one xLC loop";
  EXPECT_EQ(block[8], 0) << "and no SLC loops";
}

TEST_F(RdtBlock, SerialNumberAndClock) {
  worker->m_strDriveSN = "ABCDE";
  station.Ini(kFdb, "Options", "RDTClock", "133");
  ASSERT_TRUE(Build());
  EXPECT_EQ(Hex(block + 32, 7), "42 41 44 43 00 45 20");
  EXPECT_EQ(block[27], 9);
  EXPECT_EQ(block[26], 3);
  EXPECT_TRUE(station.ReportHas("RDT Flash Interface: 3, Flash Clock: 9"));
  EXPECT_TRUE(station.ReportHas("     Record SN on Log: ABCDE"));
}

TEST_F(RdtBlock, TestUnits) {
  Set("RDT_TestUnit_Start", "100");
  Set("RDT_TestUnit_End", "99");
  EXPECT_FALSE(Build());
  EXPECT_EQ(worker->m_strErrorCode, "S_x29");
  EXPECT_EQ(worker->m_strErrorMsg, "RDT Start / End Units setting Error !!!");
  Set("RDT_TestUnit_Start", "400");
  Set("RDT_TestUnit_End", "65535");
  worker->m_bFourPlane = 1;
  ASSERT_TRUE(Build());
  EXPECT_EQ(Hex(block + 426, 4), "64 00 FF FF");
  worker->m_bFourPlane = 0;
  ASSERT_TRUE(Build());
  EXPECT_EQ(Hex(block + 426, 2), "90 01");
}

TEST_F(RdtBlock, SpecialTestLogQuantity) {
  worker->m_bTLCFlash = 1;
  worker->m_bFourPlane = 1;
  Set("Random_Block", "1");
  Set("Special_Test_Cycle", "10");
  Set("ECCLoginterval", "1");
  Set("Block_Quantity", "5001");
  EXPECT_FALSE(Build());
  EXPECT_EQ(worker->m_strErrorCode, "M_F55");
  EXPECT_EQ(worker->m_strErrorMsg, "Log quantity too much !!");
  Set("Block_Quantity", "5000");
  ASSERT_TRUE(Build());
  EXPECT_EQ(Hex(block + 464, 10), "0A 00 01 00 88 13 00 00 00 00");
  // An interval of 0 would divide by zero: a setting error before anything is sent.
  Set("ECCLoginterval", "0");
  EXPECT_FALSE(Build());
  EXPECT_EQ(worker->m_strErrorCode, "S_x25");
  Set("ECCLoginterval", "1");
  Set("SLC_Special_Test_Cycle", "2");
  Set("SLC_ECCLoginterval", "0");
  EXPECT_FALSE(Build());
  EXPECT_EQ(worker->m_strErrorCode, "S_x25");

  worker->m_bTLCFlash = 0;
  ASSERT_TRUE(Build());
  EXPECT_EQ(Hex(block + 464, 24), Hex(std::vector<uint8_t>(24, 0).data(), 24))
      << "no special test without TLC flash";
}

TEST_F(RdtBlock, LoopWordPerStation) {
  Set("RDT_EvenLoop", "3");
  Set("RDT_OddLoop", "2");
  struct Case {
    uint32_t station;
    uint8_t state4;
    const char* word;
  } cases[] = {{1, 0, "23 01"}, {7, 0, "32 01"}, {1, 1, "55 01"}};
  for (const Case& c : cases) {
    worker->m_nTestStation = c.station;
    worker->m_bRdtInfoState4 = c.state4;
    ASSERT_TRUE(Build());
    EXPECT_EQ(Hex(block + 430, 2), c.word) << c.station;
  }
}

TEST_F(RdtBlock, BadBlockLimitsAndRatios) {
  worker->m_nTotalBlocks = 8192;
  Set("RDT_MaxEraseBadBlkRatio", "2");
  Set("RDT_MaxProgBadBlkRatio", "0");
  Set("RDT_Plane_MaxBadBlkRatio_ZN", "150");
  ASSERT_TRUE(Build());
  EXPECT_TRUE(station.ReportHas("RDT Max Erase bad block ratio:   02 % (163)"));
  EXPECT_EQ(Hex(block + 418, 6), "02 00 FF FF 64 00");
  EXPECT_EQ(block[461], 100);
  EXPECT_EQ(block[462], 100);
  EXPECT_EQ(Hex(block + 432, 4), "FF FF FF FF");
  EXPECT_EQ(block[456] & 0x40, 0x40) << "read-retry test on by default";
}

}  // namespace
