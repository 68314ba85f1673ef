// The system-information lengths, the piece-wise reads and the temperature/time log lines.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/rdt_station.h"

namespace {

using sim::RdtLog;
using testsupport::Join;
using testsupport::RdtCall;
using testsupport::RdtStation;
using testsupport::TemperatureEnd;
using testsupport::TemperatureRecord;
using Pieces = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr const char* kRanDrive = "RdtSeconds=60\nRdtDramSeconds=1\n";

TEST(RdtTemperatureLog, LogsAreReadInPiecesOfAtMost128Sectors) {
  struct Case {
    RdtLog log;
    uint32_t units;
    Pieces pieces;
  };
  const Case cases[] = {
      {RdtLog::kSpecial, 7, {{0, 128}, {128, 96}}},
      {RdtLog::kTemperature, 129 * 64, {{0, 128}, {128, 1}}},
      {RdtLog::kSdr, 64, {{0, 1}}},
  };
  for (const Case& c : cases) {
    RdtStation station(kRanDrive);
    ASSERT_TRUE(station.ok()) << station.error();
    station.SetLength(c.log, c.units);
    station.m_sim.StartTrace();
    station.Read();
    EXPECT_EQ(station.Pieces(c.log), c.pieces) << static_cast<int>(c.log);
    // Every read goes after an access key.
    std::vector<std::string> trace = station.m_sim.TraceLines();
    size_t reads = 0;
    for (size_t i = 1; i < trace.size(); ++i) {
      if (trace[i].find(" A1 08 0E 5") == std::string::npos) continue;
      ++reads;
      EXPECT_NE(trace[i - 1].find(" 8A "), std::string::npos) << trace[i - 1];
    }
    EXPECT_GE(reads, c.pieces.size());
  }
}

TEST(RdtTemperatureLog, LengthBeyondSixteenBitSectorsFailsBeforeAnyRead) {
  struct Case {
    RdtLog log;
    uint32_t units;
    uint8_t loops;  // of the run, in the system information
    bool refused;
  };
  // 2,048 units of 16 KB and 4,194,304 records of 8 bytes are 65,536 sectors, the most 16-bit
  // start sectors reach; 2^29 records of 8 bytes wrap to 0 in 32 bits. A whole log area is read
  // however little of it a run of the drive's geometry fills (39 units of bad-block log beyond
  // one loop's records, 32,833 records beyond what a cycle and step can name).
  const Case cases[] = {
      {RdtLog::kBadBlock, 2049, 1, true},       {RdtLog::kBadBlock, 2048, 1, false},
      {RdtLog::kSpecial, 2049, 1, true},        {RdtLog::kTemperature, 0x20000000, 1, true},
      {RdtLog::kTemperature, 4194305, 1, true}, {RdtLog::kTemperature, 4194304, 1, false},
      {RdtLog::kSdr, 0x20000000, 1, true},      {RdtLog::kSdr, 4194305, 1, true},
      {RdtLog::kSdr, 4194304, 1, false},        {RdtLog::kBadBlock, 39, 1, false},
      {RdtLog::kBadBlock, 71, 2, false},        {RdtLog::kTemperature, 32833, 1, false},
      {RdtLog::kSdr, 32833, 1, false}};
  for (const Case& c : cases) {
    RdtStation station(kRanDrive);
    ASSERT_TRUE(station.ok()) << station.error();
    station.SetLength(c.log, c.units);
    station.OnDrive([&](sim::Controller& d) {
      d.GetRdt().SetLoops(c.loops, 0);
      return 0;
    });
    std::string what = std::to_string(static_cast<int>(c.log)) + " " + std::to_string(c.units);
    station.Read();
    Pieces pieces = station.Pieces(c.log);
    EXPECT_EQ(pieces.empty(), c.refused) << what;
    if (c.refused) {
      EXPECT_EQ(station.worker->m_strErrorCode, "I_T51") << what;
      EXPECT_EQ(station.worker->m_strErrorMsg, "Memory malloc fail !!") << what;
    } else {
      EXPECT_NE(station.worker->m_strErrorMsg, "Memory malloc fail !!") << what;
    }
    if (c.units == 2048 || c.units == 4194304) {
      ASSERT_EQ(pieces.size(), 512u) << what;
      EXPECT_EQ(pieces.back(), std::make_pair(65408u, 128u)) << what;
    }
  }
}

TEST(RdtTemperatureLog, TimeRecordsListTheSensorsLastLabels) {
  testsupport::Bytes log = Join({
      TemperatureRecord(1, 15, 0, 0, 7),  // before any sensor
      TemperatureRecord(1, 1, 2, 6), TemperatureRecord(1, 2, 0, 7),
      TemperatureRecord(1, 15, 2, 0, 5000),
      TemperatureRecord(2, 3, 0, 17),  // no label of its own: the last one decoded
      TemperatureRecord(2, 15, 0, 0, 6000), TemperatureEnd(),
      TemperatureRecord(3, 15, 0, 0, 9999)  // after the end mark
  });
  struct Case {
    bool onlyDram;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {false, {"1,0,,,,,,,7", "1,2,20,30,,,,,5000", "2,0,20,30,30,,,,6000"}},
      {true, {"1,0,,,,7", "1,2,20,30,,5000", "2,0,20,30,30,6000"}},
  };
  for (const Case& c : cases) {
    RdtStation station(kRanDrive);
    ASSERT_TRUE(station.ok()) << station.error();
    station.SetLog(RdtLog::kTemperature, log);
    RdtCall call;
    call.onlyDram = c.onlyDram;
    station.Read(call);
    std::string report = station.Report();
    // The lines follow their heading, and each other, byte for byte.
    std::string listing =
        "   Temperature_Time Log: \r\n   "
        "Cycle,Step,Temp1,Temp2,Temp3,Temp4,Temp5,Temp6,Time(ms) \r\n";
    for (const std::string& line : c.lines) listing += "   " + line + " \r\n";
    EXPECT_NE(report.find(listing), std::string::npos) << report;
    EXPECT_EQ(report.find(",9999 \r\n"), std::string::npos);
    EXPECT_TRUE(station.Has("     Flash testing time= 6 seconds"));
  }
}

TEST(RdtTemperatureLog, EmptyLogEndsTheReadOut) {
  RdtStation station(kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  station.SetLog(RdtLog::kTemperature, TemperatureEnd());
  EXPECT_FALSE(station.Read());
  EXPECT_EQ(station.worker->m_strErrorCode, "S_T13");
  EXPECT_EQ(station.worker->m_strErrorMsg, "[end]CE_0, Temperature_Time Log is empty!!!");
  EXPECT_TRUE(station.Has("   m_RDT_Loops= 1, m_RDTFastPageLoops= 0 \r\n"));
}

}  // namespace
