// The bad-block log: its report and CSV lines, the ECC section and what the records count.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/rdt_station.h"

namespace {

using sim::RdtLog;
using testsupport::BadBlockLog;
using testsupport::BadBlockRecord;
using testsupport::Bytes;
using testsupport::RdtCall;
using testsupport::RdtInfo;
using testsupport::RdtStation;

constexpr const char* kRanDrive = "Serial=BB1\nRdtSeconds=60\nRdtDramSeconds=1\n";
constexpr uint32_t kPage = 16384;  // the default drive's page

BadBlockRecord Record(uint8_t type, uint16_t block, uint8_t plane) {
  BadBlockRecord r;
  r.type = type;
  r.ce = 1;
  r.totalLoop = 3;
  r.block = block;
  r.page = 5;
  r.runLoop = 1;
  r.stepStage = 0x21;
  r.stamp = 77;
  r.plane = plane;
  return r;
}

TEST(RdtBadBlockLog, RecordsBecomeReportAndCsvLines) {
  BadBlockRecord slc = Record(4, 0x44, 0);
  slc.slc = 1;
  slc.bits = 12;
  BadBlockRecord far = Record(2, 0x55, 0);
  far.channel = 4;
  BadBlockRecord afterEnd = Record(2, 0x66, 1);
  BadBlockRecord blank = Record(0x20, 0x2020, 0);
  blank.ce = blank.channel = blank.totalLoop = 0x20;
  Bytes log = BadBlockLog({blank, Record(2, 0x123, 1), Record(15, 0x200, 0), Record(1, 0x10, 0),
                           slc, far, Record(0xFF, 0, 0), afterEnd},
                          kPage, {{1, 45, 0x123}, {0, 0, 0}});
  RdtStation station(kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  station.SetLog(RdtLog::kBadBlock, log);
  RdtCall call;
  call.saveCsv = true;
  ASSERT_TRUE(station.Read(call)) << station.worker->m_strErrorMsg;
  const std::vector<std::string> lines = {
      "Erase fail,1,0,0,1,0x123,5,3,1,0,2,Erase,0,77",
      "Loop Mark,1,0,NA,NA,3,1,NA,NA,NA,NA",
      "Factory bad block,1,0,0,0,0x10,5,3,1,0,NA,NA,NA,77",
      "Read uncorrectable fail(SLC Mode),1,0,0,0,0x44,5,3,1,0,2,Erase,12,77",
  };
  std::string csv = station.m_dir.Read("Rep/RDT/BadBlock/BadBlock_BB1_1.csv");
  for (const std::string& line : lines) {
    EXPECT_TRUE(station.Has("   " + line + " \r\n")) << line;
    EXPECT_NE(csv.find(line + "\r\n"), std::string::npos) << line;
  }
  EXPECT_EQ(csv.find("0x55"), std::string::npos);
  EXPECT_EQ(csv.find("0x66"), std::string::npos);
  EXPECT_NE(station.m_dir.Read("Rep/RDT/ECCBit/ECCBit_BB1_1.csv")
                .find("CE,Physical block address,Max Error bit per block\r\n1,0x123,45\r\n"
                      "0,0x0,0\r\n"),
            std::string::npos);
  EXPECT_FALSE(station.Has("0x2020"));
  const BlockInfoRecord& b = *station.blockInfo;
  EXPECT_EQ(b.Kind(1, 0, 1, 0), 2u);  // the erase fail and, past the end of the log, another
  EXPECT_EQ(b.Kind(1, 0, 1, 1), 2u);
  EXPECT_EQ(b.Kind(1, 0, 0, 0), 2u);  // the loop mark (of no kind) and the SLC read fail
  EXPECT_EQ(b.Kind(1, 0, 0, 3), 1u);
  EXPECT_EQ(b.Early(1, 0, 0), 1u);
  EXPECT_EQ(station.worker->m_SLCLaterBadPerPlane[1][0][0], 1u);
  EXPECT_EQ(station.worker->m_nRDTTotalLoop, 3u);
}

TEST(RdtBadBlockLog, WalkEndsWithoutEccHeaderAtThePageBoundary) {
  Bytes log = BadBlockLog({Record(2, 0x123, 1)});
  Bytes after = Record(2, 0x124, 1).Encode();
  log.insert(log.end(), after.begin(), after.end());
  RdtStation station(kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  station.SetLog(RdtLog::kBadBlock, log);
  ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
  EXPECT_EQ(station.blockInfo->Kind(1, 0, 1, 0), 1u);
  EXPECT_FALSE(station.Has("0x124"));
}

TEST(RdtBadBlockLog, EccSectionWithoutItsEndStopsAtTheEndOfTheLog) {
  Bytes log = BadBlockLog({}, kPage);
  log.resize(kPage + 4);        // the header, without the end of the section
  log.resize(2 * kPage, 0x01);  // entries up to the last byte of two 16 KB units
  RdtStation station(kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  station.SetLog(RdtLog::kBadBlock, log);
  RdtCall call;
  call.saveCsv = true;
  ASSERT_TRUE(station.Read(call)) << station.worker->m_strErrorMsg;
  std::string ecc = station.m_dir.Read("Rep/RDT/ECCBit/ECCBit_BB1_1.csv");
  size_t lines = 0;
  for (size_t at = ecc.find("1,0x101,1\r\n"); at != std::string::npos;
       at = ecc.find("1,0x101,1\r\n", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, (2 * kPage - kPage - 4) / 4);
}

// A drive may report its whole log area: 1 MB holding a single erase fail.
TEST(RdtBadBlockLog, WholeLogAreaIsRead) {
  RdtStation station(kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  station.SetLog(RdtLog::kBadBlock, BadBlockLog({Record(2, 0x123, 1)}, kPage));
  station.SetLength(RdtLog::kBadBlock, 64);
  ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
  auto pieces = station.Pieces(RdtLog::kBadBlock);
  ASSERT_EQ(pieces.size(), 16u);
  EXPECT_EQ(pieces.back(), std::make_pair(1920u, 128u));
  EXPECT_TRUE(station.Has("   Erase fail,1,0,0,1,0x123,5,3,1,0,2,Erase,0,77 \r\n"));
  EXPECT_EQ(station.blockInfo->Kind(1, 0, 1, 1), 1u);
}

TEST(RdtBadBlockLog, RecordsOutsideTheTablesAreListedNotCounted) {
  BadBlockRecord plane4 = Record(2, 0x123, 4);
  BadBlockRecord die31 = Record(3, 0xFFFF, 0);  // 65535 / 2048 blocks a die
  RdtStation station(kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  station.SetLog(RdtLog::kBadBlock, BadBlockLog({plane4, die31}));
  ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
  EXPECT_TRUE(station.Has("   Erase fail,1,0,0,4,0x123,"));
  EXPECT_TRUE(station.Has("   Program fail,1,0,31,0,0xffff,"));
  for (uint32_t p = 0; p < 4; ++p) EXPECT_EQ(station.blockInfo->Kind(1, 0, p, 0), 0u);
}

TEST(RdtBadBlockLog, SlcRecordsCountWhateverTheirPlaneByte) {
  struct Case {
    uint8_t type;
    uint32_t kind;
    const char* counts;
  };
  const Case cases[] = {{2, 1, "SLCEB:1/SLCPB:0/SLCRB:0"},
                        {3, 2, "SLCEB:0/SLCPB:1/SLCRB:0"},
                        {4, 3, "SLCEB:0/SLCPB:0/SLCRB:1"}};
  for (const Case& c : cases) {
    for (uint8_t planeByte : {uint8_t{4}, uint8_t{0xFF}}) {
      BadBlockRecord slc = Record(c.type, 0x45, planeByte);  // block 0x45: plane 1 of 2
      slc.slc = 1;
      RdtStation station(kRanDrive);
      ASSERT_TRUE(station.ok()) << station.error();
      station.SetLog(RdtLog::kBadBlock, BadBlockLog({slc}));
      ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
      EXPECT_TRUE(station.Has(std::string("RB = 1(") + c.counts + "/E:0/P:0/R:0/un:1)"))
          << int{c.type} << " " << int{planeByte};
      EXPECT_EQ(station.blockInfo->Kind(1, 0, 1, c.kind), 1u);
      EXPECT_EQ(station.blockInfo->Kind(1, 0, 1, 0), 1u);
    }
  }
}

TEST(RdtBadBlockLog, ProgramFailsReportedAsReadFailsWhenSet) {
  RdtStation station(kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  station.Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "ProgramtoRead", "1");
  std::vector<BadBlockRecord> records;
  for (uint16_t i = 0; i < 7; ++i) records.push_back(Record(3, static_cast<uint16_t>(2 * i), 0));
  station.SetLog(RdtLog::kBadBlock, BadBlockLog(records));
  ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
  EXPECT_EQ(station.ReportCount("   Read data compare fail(9),1,0,0,0,"), 5u);
  EXPECT_EQ(station.ReportCount("   Program fail,1,0,0,0,"), 2u);
  EXPECT_TRUE(station.Has("   Read data compare fail(9),1,0,0,0,0x0,5,3,1,0,2,NA,0,77 \r\n"));
  const BlockInfoRecord& b = *station.blockInfo;
  EXPECT_EQ(b.Kind(1, 0, 0, 0), 7u);
  EXPECT_EQ(b.Kind(1, 0, 0, 3), 6u);
  EXPECT_EQ(b.Kind(1, 0, 0, 2), 1u);
}

TEST(RdtBadBlockLog, FailuresAtOrPastTheFaaCycleFailTheReadOut) {
  RdtStation station(kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  station.Ini(".\\paramFDB.ini", "Options", "Chk_FAA_XLC_Cycle", "5");
  station.Ini(".\\paramFDB.ini", "Options", "Chk_FAA_SLC_Cycle", "3");
  RdtInfo info;
  info.slcLoops = 2;
  station.SetTemperature(60000, info);
  BadBlockRecord tlc = Record(2, 0x123, 1);
  tlc.runLoop = 2;
  BadBlockRecord slc = Record(2, 0x45, 1);
  slc.runLoop = 2;
  slc.runCycle = 1;
  slc.slc = 1;
  BadBlockRecord early = Record(2, 0x50, 1);  // cycle 2 x 0 + 0: below both
  early.runLoop = 0;
  station.SetLog(RdtLog::kBadBlock, BadBlockLog({early, tlc, slc}));
  EXPECT_FALSE(station.Read());
  EXPECT_EQ(station.worker->m_strErrorCode, "F_x14");
  EXPECT_EQ(station.worker->m_strErrorMsg, "FAA error! SLC fail(0x45) TLC fail(0x123) ");
}

TEST(RdtBadBlockLog, FaaLoopModesFromTheCallersRecordElseTheSettings) {
  struct Case {
    bool withInfo;
    uint8_t logModes;     // byte 14 of the record in the log
    const char* setting;  // RDT_EvenLoop
    bool faa;
  };
  // Cycle 2 x 2 + 0 = 4 reaches the limit 5 - 1 unless the even loop's mode (6) takes off the
  // record's SLC loop count of 2.
  const Case cases[] = {{false, 0x00, "6", false},
                        {false, 0x06, "0", true},
                        {true, 0x06, "0", false},
                        {true, 0x00, "6", true}};
  for (const Case& c : cases) {
    RdtStation station(kRanDrive);
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\paramFDB.ini", "Options", "Chk_FAA_XLC_Cycle", "5");
    station.Ini(".\\paramFDB.ini", "RDT", "RDT_EvenLoop", c.setting);
    RdtInfo info;
    info.slcLoops = 2;
    info.loopModes = c.logModes;
    station.SetTemperature(60000, info);
    BadBlockRecord tlc = Record(2, 0x123, 1);
    tlc.runLoop = 2;
    station.SetLog(RdtLog::kBadBlock, BadBlockLog({tlc}));
    RdtCall call;
    call.withInfo = c.withInfo;
    EXPECT_EQ(station.Read(call), !c.faa) << c.withInfo << " " << int{c.logModes};
    EXPECT_EQ(station.worker->m_strErrorMsg == "FAA error! TLC fail(0x123) ", c.faa);
  }
}

}  // namespace
