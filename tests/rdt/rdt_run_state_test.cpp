// Run state and RDT status marks: which drives the read-out reads, and when it stops.
#include <gtest/gtest.h>

#include <string>

#include "drive/path_globals.h"
#include "tests/support/rdt_station.h"

namespace {

using sim::RdtLog;
using testsupport::RdtCall;
using testsupport::RdtStation;

TEST(RdtRunState, RunStateOnlyJudgesTheRunningCode) {
  struct Case {
    const char* keys;
    const char* word;
    bool expected;
    const char* code;
  };
  const Case cases[] = {
      {"FirmwareState=BOOT\n", "SBR", false, "M_T50"}, {"FirmwareState=RDTFW\n", "RDT", true, ""},
      {"GoodMark=0x05\n", "SBF", false, "M_T49"},      {"GoodMark=0x01\n", "SBF", false, "M_T23"},
      {"GoodMark=0x00\n", "SBF", false, "M_T29"},
  };
  for (const Case& c : cases) {
    RdtStation station(c.keys, false);
    ASSERT_TRUE(station.ok()) << station.error();
    ASSERT_TRUE(station.worker->ClassifyFirmwareWord(c.word));
    station.m_sim.StartTrace();
    RdtCall call;
    call.runStateOnly = true;
    EXPECT_EQ(station.Read(call), c.expected) << c.keys;
    EXPECT_EQ(station.worker->m_strErrorCode, c.code) << c.keys;
    if (c.expected) {
      EXPECT_TRUE(station.m_sim.TraceLines().empty());
    } else {
      EXPECT_TRUE(station.Has("[ Fail ]")) << c.keys;
    }
  }
}

TEST(RdtRunState, FullReadOutNeedsTheRdtFirmware) {
  RdtStation station("", false);
  ASSERT_TRUE(station.ok()) << station.error();
  station.worker->ClassifyFirmwareWord("SBF");
  EXPECT_FALSE(station.Read());
  EXPECT_EQ(station.worker->m_strErrorCode, "M_T35");
  EXPECT_EQ(station.worker->m_strErrorMsg, "Device NOT run on RDT FW !!!");
}

TEST(RdtRunState, StatusMarksOfIdentifyByte282) {
  struct Case {
    const char* marks;
    bool skipCheck;
    bool expected;
    const char* code;
    bool temperatureRead;
  };
  const Case cases[] = {
      {"0x30", false, true, "", true},        {"0x00", false, false, "M_T18", false},
      {"0x10", false, false, "M_T24", false}, {"0x20", false, false, "M_T24", true},
      {"0x00", true, true, "", true},
  };
  for (const Case& c : cases) {
    RdtStation station(std::string("RdtSeconds=60\nRdtDramSeconds=1\nRdtMarks=") + c.marks + "\n");
    ASSERT_TRUE(station.ok()) << station.error();
    if (c.skipCheck) station.Ini(".\\param.ini", "Options", "Skip_RDT_Status_Check", "1");
    EXPECT_EQ(station.Read(), c.expected) << c.marks;
    if (!c.expected) {
      EXPECT_EQ(station.worker->m_strErrorCode, c.code) << c.marks;
    }
    EXPECT_EQ(!station.Pieces(RdtLog::kTemperature).empty(), c.temperatureRead) << c.marks;
  }
}

TEST(RdtRunState, MarkLinesCarryThePlainIndent) {
  RdtStation station("RdtSeconds=60\nRdtDramSeconds=1\n");
  ASSERT_TRUE(station.ok()) << station.error();
  ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
  EXPECT_TRUE(station.Has("      RDT Flash start mark ok. \r\n"));
  EXPECT_TRUE(station.Has("      RDT Flash end mark ok. \r\n"));
}

TEST(RdtRunState, StartWithoutEndReadsOnAndFailsAfterTheHistogram) {
  RdtStation station("RdtSeconds=60\nRdtDramSeconds=1\nRdtMarks=0x20\n");
  ASSERT_TRUE(station.ok()) << station.error();
  // Loop marks of the run's total loop (from its records) are listed, and nothing is counted.
  testsupport::BadBlockRecord mark;
  mark.type = 15;
  mark.ce = 1;
  mark.totalLoop = 3;
  mark.runLoop = 2;
  testsupport::BadBlockRecord erase = mark;
  erase.type = 2;
  testsupport::BadBlockRecord other = mark;  // of another total loop
  other.totalLoop = 4;
  other.runLoop = 1;
  station.SetLog(RdtLog::kBadBlock, testsupport::BadBlockLog({other, mark, erase}));
  EXPECT_FALSE(station.Read());
  EXPECT_TRUE(station.Has("   Loop Mark,1,0,3,2 \r\n"));
  EXPECT_FALSE(station.Has("Loop Mark,1,0,4,"));
  EXPECT_EQ(station.worker->m_nRDTTotalLoop, 3u);
  EXPECT_EQ(station.blockInfo->Kind(1, 0, 0, 0), 0u);
  EXPECT_EQ(station.worker->m_strErrorCode, "M_T24");
  std::string report = station.Report();
  size_t endLine = report.find("      Don't got RDT Flash testing end mark. (20) \r\n");
  size_t loopHead = report.find("Loop Mark,CE,Channel,Total_loop,Loop");
  size_t block = report.find("[ Fail ]  Error Message : RDT Testing not completed !!!");
  ASSERT_NE(endLine, std::string::npos);
  ASSERT_NE(loopHead, std::string::npos);
  ASSERT_NE(block, std::string::npos);
  EXPECT_LT(endLine, loopHead);
  EXPECT_LT(loopHead, block);
  EXPECT_EQ(report.find("[ Fail ]"), block);
}

}  // namespace
