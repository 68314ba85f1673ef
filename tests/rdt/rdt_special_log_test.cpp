// The special test log: its four tables and the findings that fail the drive.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "drive/unrecorded_results.h"
#include "tests/support/rdt_station.h"

namespace {

using sim::RdtLog;
using testsupport::Bytes;
using testsupport::RdtCall;
using testsupport::RdtStation;
using testsupport::SpecialEnd;
using testsupport::SpecialRecord;

constexpr const char* kRanDrive = "RdtSeconds=60\nRdtDramSeconds=1\n";

// A board map of the station: CE n sits at locations[n].
void SetBoardMap(RdtStation& station, const std::vector<std::string>& locations) {
  const char* settings = ".\\Configuration\\System\\RUZeriSetting.ini";
  station.Ini(settings, "General Info", "BoardType", "Board8");
  station.Ini(settings, "General Info", "FlashNo", "F8");
  station.m_dir.Write("Configuration/Flash Map Cfg/.keep", "");
  for (size_t ce = 0; ce < locations.size(); ++ce) {
    station.Ini(".\\Configuration\\Flash Map Cfg\\Board8.ini", "F8",
                ("CE" + std::to_string(ce)).c_str(), locations[ce]);
  }
}

Bytes SpecialLog(const std::vector<SpecialRecord>& records) {
  Bytes log;
  for (const SpecialRecord& r : records) {
    Bytes b = r.Encode();
    log.insert(log.end(), b.begin(), b.end());
  }
  Bytes end = SpecialEnd();
  log.insert(log.end(), end.begin(), end.end());
  return log;
}

SpecialRecord EraseFail(uint8_t ce) {
  SpecialRecord r;
  r.type = 2;
  r.ce = ce;
  r.plane = 1;
  r.block = 291;
  r.page = 5;
  r.temperature = -10;
  r.retry = 3;
  r.bits = 16;
  r.programUs = 2500;
  r.cycle = 150;
  return r;
}

TEST(RdtSpecialLog, LaterBadFailsNamingTheFlashesToReplace) {
  struct Case {
    std::vector<uint8_t> ces;
    std::vector<std::string> map;
    const char* tail;
  };
  const Case cases[] = {
      {{1}, {"U1", "U2"}, "[U2] CE1"},
      {{0, 1}, {"U10", "U1"}, "[U10,U1] CE0 CE1"},
      {{1, 3}, {"U1", "U2", "U3", "U2"}, "[U2] CE1 CE3"},
      {{0, 1}, {}, "[] CE0 CE1"},
  };
  for (const Case& c : cases) {
    RdtStation station(kRanDrive);
    ASSERT_TRUE(station.ok()) << station.error();
    if (!c.map.empty()) SetBoardMap(station, c.map);
    std::vector<SpecialRecord> records;
    for (uint8_t ce : c.ces) records.push_back(EraseFail(ce));
    station.SetLog(RdtLog::kSpecial, SpecialLog(records));
    EXPECT_FALSE(station.Read());
    EXPECT_EQ(station.worker->m_strErrorCode, "F_T36");
    EXPECT_EQ(station.worker->m_strErrorMsg,
              std::string("RDT STL Testing failed!!! Replace above abnormal Flash.") + c.tail);
    EXPECT_TRUE(station.Has("   150,1,0,1,291,5,2.500,16,3,-10,Erase fail \r\n") || c.ces[0] != 1);
    EXPECT_TRUE(station.Has("   [Error] (CENo_" + std::to_string(c.ces[0]) +
                            ",CHNo_0)STL Later Bad Number(1) over Spec(0) \r\n"));
    EXPECT_TRUE(station.Pieces(RdtLog::kBadBlock).empty());
  }
}

TEST(RdtSpecialLog, LimitLetsCountsUpToItPass) {
  RdtStation station(kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  station.Ini(".\\param.ini", "Options", "STL_LaterBad_Spec", "2");
  station.SetLog(RdtLog::kSpecial, SpecialLog({EraseFail(1), EraseFail(1)}));
  EXPECT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
}

TEST(RdtSpecialLog, FourTablesInTheirOrder) {
  SpecialRecord slc;
  slc.kind = 0x1D;
  slc.cycle = 3;
  slc.type = 10;
  slc.block = 0x0001;
  slc.page = 0x0002;  // bytes 4-7 form one number with type 10
  SpecialRecord tlcBtl;
  tlcBtl.kind = 0x1C;
  tlcBtl.bits = 0xFFFF;
  tlcBtl.block = 77;
  SpecialRecord slcBtl = tlcBtl;
  slcBtl.btlMode = 1;
  slcBtl.type = 99;
  SpecialRecord skipped = tlcBtl;
  skipped.type = 12;
  SpecialRecord far;
  far.ce = 32;
  RdtStation station(kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  station.SetLog(RdtLog::kSpecial, SpecialLog({slc, tlcBtl, slcBtl, skipped, far}));
  ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
  std::string report = station.Report();
  const char* const lines[] = {
      "   TLC Special Test Log(STL): \r\n   Cycle,CE_No,Channel_No,Plane_No,Block_No,Page_No,"
      "Max_tProgram(ms),Raw_bit_Error,Retry_Count,Temp.,Failed_Type \r\n",
      "   SLC Special Test Log(STL): \r\n",
      "   3000,0,0,0,131073,0,0.000,0,0,0,Retry level statics \r\n",
      "   TLC Baking Test Log(BTL): \r\n   "
      "CE_No,Channel_No,Plane_No,Block_No,Raw_bit_Error,Retry_Count,Temp.,Failed_Type \r\n",
      "   0,0,0,77,Invalid,0,0,PASS \r\n",
      "   SLC Baking Test Log(BTL): \r\n",
      "   0,0,0,77,Invalid,0,0,un_known \r\n",
  };
  size_t at = 0;
  for (const char* line : lines) {
    size_t found = report.find(line, at);
    ASSERT_NE(found, std::string::npos) << line;
    at = found;
  }
  EXPECT_EQ(report.find("PASS \r\n", report.find("PASS \r\n") + 1), std::string::npos);
}

TEST(RdtSpecialLog, FindingsAfterTheLaterBadLimit) {
  SpecialRecord overEcc;
  overEcc.type = 5;
  SpecialRecord btlOver = overEcc;
  btlOver.kind = 0x1C;
  struct Case {
    std::vector<SpecialRecord> records;
    bool checkEcc;
    const char* code;
    const char* message;
  };
  auto criterion = [](uint16_t cycle, uint16_t bits) {
    SpecialRecord r;
    r.cycle = cycle;
    r.bits = bits;
    r.block = 7;
    return r;
  };
  const Case cases[] = {
      {{overEcc}, false, "F_T37", "Have found Over ECC in STL log !!!"},
      {{btlOver}, false, "F_T37", "Have found Over ECC in BTL log !!!"},
      {{overEcc, EraseFail(0)},
       false,
       "F_T36",
       "RDT STL Testing failed!!! Replace above abnormal Flash.[] CE0"},
      {{criterion(150, 26)}, true, "F_T40", "Max Error Bit Over Criteria."},
      {{criterion(150, 26)}, false, "", ""},
      {{criterion(150, 25)}, true, "", ""},
      {{criterion(1000, 900)}, true, "", ""},
      {{criterion(5, 0xFFFF)}, true, "F_T40", "Max Error Bit Over Criteria."},
  };
  for (const Case& c : cases) {
    RdtStation station(kRanDrive);
    ASSERT_TRUE(station.ok()) << station.error();
    if (c.checkEcc) station.Ini(".\\param.ini", "Options", "SpecialTest_CheckECC", "1");
    station.SetLog(RdtLog::kSpecial, SpecialLog(c.records));
    bool passed = station.Read();
    EXPECT_EQ(passed, *c.code == '\0') << c.message;
    if (passed) continue;
    EXPECT_EQ(station.worker->m_strErrorCode, c.code);
    EXPECT_EQ(station.worker->m_strErrorMsg, c.message);
  }
  RdtStation station(kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  station.Ini(".\\param.ini", "Options", "SpecialTest_CheckECC", "1");
  station.SetLog(RdtLog::kSpecial, SpecialLog({criterion(150, 26)}));
  EXPECT_FALSE(station.Read());
  EXPECT_TRUE(
      station.Has("   [Error] Max Error Bit Over Criteria On CE_0, Die_0 Plane_0, "
                  "Block_7 (PE Cycle = 150,Error Bit = 26)  \r\n"));
}

TEST(RdtSpecialLog, AllZeroRecordIsSavedPerSlotAndFails) {
  RdtStation station(kRanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  Bytes log = SpecialLog({SpecialRecord{}});
  log[13] = 0;  // kind 0: every byte of the record zero
  station.SetLog(RdtLog::kSpecial, log);
  EXPECT_FALSE(station.Read());
  EXPECT_EQ(station.worker->m_strErrorCode, "F_T38");
  EXPECT_EQ(station.worker->m_strErrorMsg, "Have found Abnormal Log (All 0x00) in STL log !!!");
  std::string dump = station.m_dir.Read("STLLogdata_1.BIN");
  ASSERT_EQ(dump.size(), 16384u);
  EXPECT_EQ(static_cast<uint8_t>(dump[32]), 0xEE);
  EXPECT_TRUE(station.m_dir.Read("STLLogdata_1.BIN.tmp").empty());
}

TEST(RdtSpecialLog, ReportThatCannotBeOpenedFailsEvenAnEmptyTable) {
  RdtStation station(kRanDrive);  // its special test log holds the end record alone
  ASSERT_TRUE(station.ok()) << station.error();
  std::remove(
      station.m_dir
          .File(std::string("Rep/D_Reports/") + testsupport::kSimComputerName + "_1_Report.txt")
          .c_str());
  EXPECT_FALSE(station.Read());
  EXPECT_EQ(station.worker->m_strErrorCode, "A_T08");
  EXPECT_EQ(station.worker->m_strErrorMsg.rfind("Open Log Save File: ", 0), 0u);
  EXPECT_NE(station.worker->m_strErrorMsg.find("_1_Report.txt Failed!!!"), std::string::npos);
  EXPECT_FALSE(station.Pieces(RdtLog::kSpecial).empty());
  EXPECT_TRUE(station.Pieces(RdtLog::kBadBlock).empty());
  unrecorded::Clear();
}

TEST(RdtSpecialLog, DramOnlyRunSkipsItWithoutBadBlockLog) {
  struct Case {
    bool emptyBadBlockLog;
    bool read;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}}) {
    RdtStation station(kRanDrive);
    ASSERT_TRUE(station.ok()) << station.error();
    if (c.emptyBadBlockLog) station.SetLength(RdtLog::kBadBlock, 0);
    RdtCall call;
    call.onlyDram = true;
    EXPECT_TRUE(station.Read(call)) << station.worker->m_strErrorMsg;
    EXPECT_EQ(!station.Pieces(RdtLog::kSpecial).empty(), c.read);
    EXPECT_TRUE(station.Pieces(RdtLog::kBadBlock).empty());
  }
}

}  // namespace
