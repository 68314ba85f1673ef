// The RDT info record of the temperature/time log: its report lines and the result code.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/rdt_station.h"

namespace {

using sim::RdtLog;
using testsupport::Join;
using testsupport::RdtCall;
using testsupport::RdtInfo;
using testsupport::RdtStation;
using testsupport::TemperatureRecord;

constexpr const char* kRanDrive = "RdtSeconds=60\nRdtDramSeconds=1\n";

TEST(RdtInfoRecord, ReportsTheRecordsSettings) {
  RdtStation station(kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  RdtInfo info;
  info.totalSeconds = 3725;
  info.testModes = 0x84;
  info.xlcLoops = 3;
  info.slcLoops = 5;
  info.ceMap = 0x000F;
  info.options = 1u << 31;
  station.SetTemperature(60000, info);
  ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
  for (const char* line : {"RDT total time= 1:2:5 (h/m/s)", "RDT_TotalTime      = 1:02:05",
                           "RDT Info_RDT Loop = 6/10", "RDT Info_Erase Mode   = Disable",
                           "RDT Info_Program Mode = Enable", "RDT Info_ReTest       = Disable",
                           "RDT Info_CacheTest    = Enable", "RDT Info_CE Map    = 000F",
                           "RDT_FWDate         =Dec012026", "Get CE Map=f, bIsDynamicCE=0"}) {
    EXPECT_TRUE(station.Has("   " + std::string(line) + " \r\n")) << line;
  }
}

TEST(RdtInfoRecord, ResultCodesThatFailTheDrive) {
  struct Case {
    uint8_t result;
    uint32_t badBlockNumber;
    const char* timeOutLimit;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {18, 0xC00, nullptr, "I_T53", "e_RDT_RESULT_FLH_TEST_BB_OVER, Bad Block Number = 12"},
      {17, 0, "3600", "I_T52",
       "e_RDT_RESULT_FLH_TEST_TIME_OUT,  total 7200 seconds,  TimeOutLimit 3600 seconds"},
      {17, 0, nullptr, "I_T52", "e_RDT_RESULT_FLH_TEST_TIME_OUT,  total 7200 seconds"},
      {21, 0, nullptr, "I_T54", "e_RDT_RESULT_SYS_BlK_ERROR, error code = 21"},
      {16, 0, nullptr, "", ""},
  };
  for (const Case& c : cases) {
    RdtStation station(kRanDrive);
    ASSERT_TRUE(station.ok()) << station.error();
    if (c.timeOutLimit) station.Ini(".\\paramFDB.ini", "RDT", "TimeOutLimit_ZN", c.timeOutLimit);
    RdtInfo info;
    info.result = c.result;
    info.badBlockNumber = c.badBlockNumber;
    info.totalSeconds = 100;  // the message takes the log's longest time, not this
    station.SetTemperature(7200000, info);
    bool passed = station.Read();
    EXPECT_EQ(station.worker->m_nRDTResultCode, c.result);
    if (*c.code == '\0') {
      EXPECT_TRUE(passed) << station.worker->m_strErrorMsg;
      continue;
    }
    EXPECT_FALSE(passed);
    EXPECT_EQ(station.worker->m_strErrorCode, c.code);
    EXPECT_EQ(station.worker->m_strErrorMsg, c.message);
    EXPECT_TRUE(station.Pieces(RdtLog::kBadBlock).empty());
  }
}

TEST(RdtInfoRecord, OnlyARecordLyingWholeInTheLogCounts) {
  RdtStation station(kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  // One sector: a time record, padding, and a marked record cut off at the end of the log.
  testsupport::Bytes log = TemperatureRecord(1, 15, 0, 0, 60000);
  log.resize(504, 0);
  RdtInfo info;
  info.result = 18;
  testsupport::Bytes record = info.Encode();
  log.insert(log.end(), record.begin(), record.begin() + 8);
  station.SetLog(RdtLog::kTemperature, log);
  EXPECT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
  EXPECT_EQ(station.worker->m_nRDTResultCode, 0u);
  EXPECT_FALSE(station.Has("RDT_TotalTime"));
}

TEST(RdtInfoRecord, DynamicCeTakesTheRecordsMapOnlyWithACopy) {
  struct Case {
    bool withInfo;
    uint16_t ceMap;
  };
  for (const Case& c : {Case{true, 0x0005}, Case{false, 0x0000}}) {
    RdtStation station(kRanDrive);
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\paramFDB.ini", "Options", "AutoCapacity_DynamicCE_En", "1");
    RdtInfo info;
    info.ceMap = 0x0005;
    station.SetTemperature(60000, info);
    RdtCall call;
    call.withInfo = c.withInfo;
    station.Read(call);
    EXPECT_EQ(station.worker->m_wCEMap, c.ceMap);
    EXPECT_EQ(station.Has("Get CE Map=5, bIsDynamicCE=1"), c.withInfo);
    if (c.withInfo) {
      EXPECT_EQ(station.info[12] & 0x02, 0x02);
    }
    EXPECT_EQ(station.blockInfo->U16(BlockInfoRecord::kCEMapOffset), 0x0005);
  }
}

TEST(RdtInfoRecord, SerialNumberFromTheSelfBurnInLog) {
  RdtStation station(std::string("Serial=BURN42\n") + kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  station.Ini(".\\param.ini", "BardCode Setting", "GetSN_From_SelfBNLog", "1");
  ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
  EXPECT_EQ(station.worker->m_strSelfBurnInSN, "BURN42");
  EXPECT_EQ(station.worker->m_strDriveSN, "BURN42");
}

}  // namespace
