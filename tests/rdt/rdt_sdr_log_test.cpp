// The SDR (DRAM test) log and the completion checks of the read-out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/rdt_station.h"

namespace {

using sim::RdtLog;
using testsupport::BadBlockLog;
using testsupport::BadBlockRecord;
using testsupport::Bytes;
using testsupport::Join;
using testsupport::RdtCall;
using testsupport::RdtInfo;
using testsupport::RdtStation;
using testsupport::SdrRecord;

constexpr const char* kRanDrive = "RdtSeconds=60\nRdtDramSeconds=1\n";

TEST(RdtSdrLog, RecordsAreListedAndTheirTimeSummed) {
  RdtStation station(kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  station.SetLog(RdtLog::kSdr, Join({SdrRecord(0, 1, 2, 6, 1000), SdrRecord(0, 1, 3, 16, 2000),
                                     SdrRecord(0, 2, 0, 17, 5), SdrRecord(0xFF, 0, 0, 0, 0),
                                     SdrRecord(1, 9, 0, 0, 9)}));
  ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
  for (const char* line : {"DDR Log:", "Cycle,Step,Temp,Results,Time(ms)",
                           "1,2,20,SDR Test PASS,1000", "1,3,>110,SDR Test PASS,2000",
                           "2,0,>110,SDR Test PASS,5", "     SDR testing time= 3 seconds"}) {
    EXPECT_TRUE(station.Has("   " + std::string(line) + " \r\n")) << line;
  }
  EXPECT_FALSE(station.Has(",9 \r\n"));
}

TEST(RdtSdrLog, FindingsThatFailTheReadOut) {
  struct Case {
    Bytes log;
    bool skipDram;
    bool passes;
    std::vector<std::string> blocks;
  };
  const Bytes emptyLog = {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33};
  const Case cases[] = {
      {emptyLog, false, false, {"[end] SDR Log is empty!!!", "[end]Don't do SDR Testing !!!"}},
      {emptyLog, true, false, {"[end] SDR Log is empty!!!"}},
      {SdrRecord(2, 1, 0, 4, 10), false, false, {"[end]SDR Testing Failed, replace it."}},
      {SdrRecord(2, 1, 0, 4, 10), true, true, {}},
  };
  for (const Case& c : cases) {
    RdtStation station(kRanDrive);
    ASSERT_TRUE(station.ok()) << station.error();
    if (c.skipDram) station.Ini(".\\paramFDB.ini", "RDT", "skip_DRAM", "1");
    station.SetLog(RdtLog::kSdr, c.log);
    EXPECT_EQ(station.Read(), c.passes);
    EXPECT_EQ(station.ReportCount("[ Fail ]"), c.blocks.size());
    for (const std::string& message : c.blocks) {
      EXPECT_TRUE(station.Has("[ Fail ]  Error Message : " + message + " \r\n")) << message;
    }
    // The completion checks still ran.
    EXPECT_TRUE(station.Has("RDT Total testing time= "));
  }
}

TEST(RdtSdrLog, TotalTestingTime) {
  struct Case {
    uint32_t flashMs;
    uint32_t sdrMs;    // 0: no SDR log
    const char* wait;  // start_wait_time, null: its default 15
    const char* text;
    uint32_t seconds;
  };
  const Case cases[] = {{3000000, 599999, nullptr, "1:0:0", 3600},
                        {59984, 0, nullptr, "0:0:59", 59},
                        {60000, 0, "-15", "0:0:59", 59},
                        {60000, 0, "-60001", "0:0:0", 0},
                        {0xFFFFFFFF, 0xFFFFFFFF, "0", "2386:5:34", 8589934}};
  for (const Case& c : cases) {
    RdtStation station(kRanDrive);
    ASSERT_TRUE(station.ok()) << station.error();
    if (c.wait) station.Ini(".\\paramFDB.ini", "RDT", "start_wait_time", c.wait);
    station.SetTemperature(c.flashMs, RdtInfo());
    if (c.sdrMs == 0) {
      station.SetLength(RdtLog::kSdr, 0);
    } else {
      station.SetLog(RdtLog::kSdr, SdrRecord(0, 1, 0, 6, c.sdrMs));
    }
    ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
    EXPECT_TRUE(station.Has("   RDT Total testing time= " + std::string(c.text) + ". \r\n"));
    EXPECT_EQ(station.worker->m_nRdtTotalTestSeconds, c.seconds);
    EXPECT_EQ(station.Has("DDR Log:"), c.sdrMs != 0);
  }
}

TEST(RdtSdrLog, TotalLaterBadLimit) {
  std::vector<BadBlockRecord> records;
  for (uint16_t block = 1; block <= 4; ++block) {
    BadBlockRecord r;
    r.type = 2;
    r.block = block;
    r.slc = block == 4;
    records.push_back(r);
  }
  struct Case {
    const char* spec;
    bool passes;
  };
  for (const Case& c : {Case{"3", false}, Case{"4", true}, Case{"0", true}}) {
    RdtStation station(kRanDrive);
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\param.ini", "Options", "Total_LaterBad_Spec", c.spec);
    station.SetLog(RdtLog::kBadBlock, BadBlockLog(records));
    EXPECT_EQ(station.Read(), c.passes) << c.spec;
    if (!c.passes) {
      EXPECT_EQ(station.worker->m_strErrorCode, "F_T27");
      EXPECT_EQ(station.worker->m_strErrorMsg,
                "[end]RDT Test Failed, Total Later Bad(4) > Setting Spec.(3)");
    }
  }
}

}  // namespace
