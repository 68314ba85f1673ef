// The bad-block scan on simulated drives: its report lines, the record, the judgement and the
// capacity choice.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drive/block_info_record.h"
#include "flash/bad_block_scan_state.h"
#include "tests/support/bring_up_station.h"

namespace {

using testsupport::BringUpStation;

// A drive of 4,096 blocks per CE: 2 dies of 2 planes of 1,024 blocks; flash locations from a
// board map file.
std::string Drive(int ces, const std::string& extra) {
  return "CE=" + std::to_string(ces) + "\nDies=2\nPlanes=2\nBlocksPerPlane=1024\nChannels=1\n" +
         extra;
}

class ScanStation : public BringUpStation {
 public:
  explicit ScanStation(const std::string& slotKeys) : BringUpStation(slotKeys) {}
  // Board locations of CEs 0, 1, ...
  void Locations(const std::vector<std::string>& locations) {
    Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "BoardType", "Board");
    Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "FlashNo", "F1");
    std::string map = "[F1]\n";
    for (size_t i = 0; i < locations.size(); ++i) {
      map += "CE" + std::to_string(i) + "=" + locations[i] + "\n";
    }
    m_dir.Write("Configuration/Flash Map Cfg/Board.ini", map);
  }
  void Param(const char* key, const std::string& value) {
    Ini(".\\param.ini", "Options", key, value);
  }
  void Fdb(const char* key, const std::string& value) {
    Ini(".\\paramFDB.ini", "Options", key, value);
  }
  bool Line(const std::string& text) const { return ReportHas("   " + text + " \r\n"); }
};

struct Scan {
  std::unique_ptr<CSlotWorker> worker = testsupport::StartedRunWorker();
  std::unique_ptr<BlockInfoRecord> record = std::make_unique<BlockInfoRecord>();
  bool ok = false;
};

// Scan form (1) or read-back form (0) with arguments 5 and 7.
std::unique_ptr<Scan> RunScan(int form, int mode = 0, int address = 0, int driveInfo = 0) {
  auto scan = std::make_unique<Scan>();
  EXPECT_TRUE(scan->worker->GetSystemInfo()) << scan->worker->m_strErrorMsg;
  scan->record->Clear();
  scan->ok = scan->worker->ScanBadBlockAutoCapacity(
      static_cast<uint8_t>(form), mode, nullptr, 10, static_cast<uint8_t>(address),
      scan->record.get(), static_cast<uint8_t>(driveInfo));
  return scan;
}

TEST(BadBlockScan, ScanFormCountsEarlyBadBlocksPerDieAndPlane) {
  ScanStation station(
      "CE=2\nDies=1\nPlanes=2\nBlocksPerPlane=1024\nChannels=1\n"
      "BadBlocks=0:0:0*3,0:0:1*5,1:0:1*1\n");
  ASSERT_TRUE(station.ok()) << station.error();
  station.Param("Scan_MaxBadPercent", "2");
  station.Param("SkipCheckRDTBinType", "1");
  auto scan = RunScan(1);
  EXPECT_TRUE(scan->ok) << scan->worker->m_strErrorMsg;
  for (const char* line :
       {"Die Per Flash= 1;", "Plane Number = 2;", "Max Block Per CE= 2048;",
        "Get Max Bad block number per Plane= 20", "FlashNumber=2, MaxBad_perPlane/Die=20",
        "     CENo_0/Die_0-> Early Bad Count: Plane0=3, Plane1=5",
        "     CENo_1/Die_0-> Early Bad Count: Plane0=0, Plane1=1"}) {
    EXPECT_TRUE(station.Line(line)) << line;
  }
  EXPECT_EQ(scan->worker->m_strBadCountList, ",8/NA,1/NA");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(scan->record->bytes), 4), "SCA1");
  EXPECT_EQ(scan->record->U32(4), 20u);
  EXPECT_EQ(scan->record->U32(12), 3u);
  EXPECT_EQ(scan->record->U32(16), 5u);
  EXPECT_EQ(scan->record->U32(272), 1u);
  EXPECT_TRUE(station.ReportHas("Scan Bad Process OK- Total take "));
}

TEST(BadBlockScan, JudgementAndCapacityChoice) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> param, fdb;
    int worst;
    bool pass;
    std::vector<std::string> lines;
    uint32_t recordLimit;  // 0: not checked
  };
  const Case cases[] = {
      {"limit with offset, equal passes",
       {{"Scan_MaxBadPercent", "2"}, {"MaxBBOffset", "5"}},
       {},
       15,
       true,
       {"Get Max Bad block number per Plane= 15"},
       0},
      {"limit with offset, one over fails",
       {{"Scan_MaxBadPercent", "2"}, {"MaxBBOffset", "5"}},
       {},
       16,
       false,
       {"Following Flash Bad Block Over Spec. Replace it:", "   1. CENo= 0"},
       0},
      {"capacity chosen",
       {{"Scan_MaxBadPercent", "10"}, {"SetSSDSize", "480"}},
       {{"AutoCapacity_Enable", "1"},
        {"AutoCapacity_SizeArray", "240, 120 480"},
        {"AutoCapacity_MaxBadPercent", "2 5 10"}},
       101,
       true,
       {"Enable auto capacity", "Select capacity size = 480, Max Bad Percent = 10, Max Bad = 102"},
       102},
      {"no capacity fits: every size tried largest first",
       {{"Scan_MaxBadPercent", "10"}, {"SetSSDSize", "480"}},
       {{"AutoCapacity_Enable", "1"},
        {"AutoCapacity_SizeArray", "240, 120 480"},
        {"AutoCapacity_MaxBadPercent", "2 5 10"}},
       102,
       false,
       {"Auto capacity size = 480, Max Bad Percent = 10, Max Bad = 102",
        "Auto capacity size = 240, Max Bad Percent = 5, Max Bad = 51",
        "Auto capacity size = 120, Max Bad Percent = 2, Max Bad = 20"},
       0},
  };
  for (const Case& c : cases) {
    ScanStation station(Drive(1, "BadBlocks=0:1:1*" + std::to_string(c.worst) + ",0:0:0*7\n"));
    ASSERT_TRUE(station.ok()) << station.error();
    station.Locations({"U1"});
    for (const auto& [k, v] : c.param) station.Param(k, v);
    for (const auto& [k, v] : c.fdb) station.Fdb(k, v);
    station.Param("SkipCheckRDTBinType", "1");
    auto scan = RunScan(1);
    EXPECT_EQ(scan->ok, c.pass) << c.name;
    std::string report = station.Report();
    size_t at = 0;
    for (const std::string& line : c.lines) {  // in this order
      size_t found = report.find("   " + line + " \r\n", at);
      EXPECT_NE(found, std::string::npos) << c.name << ": " << line;
      if (found != std::string::npos) at = found;
    }
    if (c.pass) {
      EXPECT_TRUE(station.ReportHas("Scan Bad Process OK-")) << c.name;
    } else {
      EXPECT_EQ(scan->worker->m_strErrorCode, "F_J10") << c.name;
      EXPECT_EQ(CSlotWorker::ErrorCodeToNumber("F_J10"), "0x309");
      EXPECT_EQ(scan->worker->m_strErrorMsg,
                "Flash Bad Block Too Much, Ref. CENo-CHNo to replace corresponding Flash.[U1]")
          << c.name;
    }
    if (c.recordLimit != 0) {
      EXPECT_EQ(scan->record->U32(4), c.recordLimit) << c.name;
      EXPECT_EQ(scan->worker->GetAutoCapacitySize(), 480u);
    }
  }
}

TEST(BadBlockScan, ReplacementListNamesEachLocationOnce) {
  struct Case {
    std::vector<std::string> locations;
    const char* list;
  };
  const Case cases[] = {{{"U1", "U1"}, "[U1]"}, {{"U10", "U1"}, "[U10,U1]"}};
  for (const Case& c : cases) {
    ScanStation station(Drive(2, "BadBlocks=0:0:0*30,1:1:1*30\n"));
    ASSERT_TRUE(station.ok()) << station.error();
    station.Locations(c.locations);
    station.Param("Scan_MaxBadPercent", "2");
    station.Param("SkipCheckRDTBinType", "1");
    auto scan = RunScan(1);
    EXPECT_FALSE(scan->ok);
    EXPECT_TRUE(station.Line("   2. CENo= 1"));
    EXPECT_EQ(
        scan->worker->m_strErrorMsg,
        std::string("Flash Bad Block Too Much, Ref. CENo-CHNo to replace corresponding Flash.") +
            c.list);
  }
}

TEST(BadBlockScan, LaterBadLimitPerCeInReadBackForm) {
  struct Case {
    int mode;
    bool pass;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{3, true}}) {
    ScanStation station(Drive(1, "BlockStatus=0:10=0x20,0:11=0x20,0:12=0x20\n"));
    ASSERT_TRUE(station.ok()) << station.error();
    station.Locations({"U1"});
    station.Param("LaterBad_Spec", "2");
    station.Param("max_badblock_perplane", "50");
    auto scan = RunScan(0, c.mode);
    EXPECT_EQ(scan->ok, c.pass) << c.mode;
    EXPECT_TRUE(station.Line("Set LaterBad_Spec= 2 per CE"));
    if (!c.pass) {
      EXPECT_EQ(scan->worker->m_strErrorCode, "F_J27");
      EXPECT_EQ(CSlotWorker::ErrorCodeToNumber("F_J27"), "0x31A");
      EXPECT_EQ(scan->worker->m_strErrorMsg,
                "Flash Bad Block Too Much(Later), Ref. CENo-CHNo to replace corresponding "
                "Flash.[U1]");
      EXPECT_TRUE(station.Line("     CENo_0/Die_0-> Channel:0,LaterBad:Plane0=2,Plane1=1"));
      EXPECT_EQ(scan->worker->m_strBadCountList, ",3/3");
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(scan->record->bytes), 4), "SCA2");
    }
  }
}

TEST(BadBlockScan, AddressLinesKindsAndCaps) {
  // 12 later erase failures in die 0 of CE 1, a read failure at block 5 (plane 1) of CE 0.
  std::string statuses = "BlockStatus=0:5=0x21";
  for (int b = 100; b < 112; ++b) statuses += ",1:" + std::to_string(b) + "=0x24";
  ScanStation station(Drive(4, statuses + "\nSpareBlocks=25\n"));
  ASSERT_TRUE(station.ok()) << station.error();
  station.Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "SmartC4ReInit", "1");
  station.Param("max_badblock_perplane", "50");
  station.Param("LaterBad_Spec", "100");
  auto scan = RunScan(0, 0, 1, 1);
  EXPECT_TRUE(scan->ok) << scan->worker->m_strErrorMsg;
  EXPECT_TRUE(station.Line("Later    Bad Count = 10"));
  EXPECT_EQ(station.ReportCount("Erase Bad-Run"), 10u);
  EXPECT_TRUE(station.Line(
      "     Channel:0,CE:0,Die:0,Plane:1;     Later Bad Block_5 (0x0005)Read Bad-Run"));
  EXPECT_TRUE(station.ReportHas(
      "     Channel:0,CE:1,Die:0,Plane:0;    Later Bad Block_100 (0x0064)Erase Bad-Run"));
  EXPECT_TRUE(station.Line("SMART_Spare Block = 100"));
  EXPECT_TRUE(station.ReportHas("Identify_FW Version = "));
}

TEST(BadBlockScan, RdtSettingsAndFirmwareDate) {
  ScanStation station(Drive(1,
                            "RdtFwDate=20240131A\n"
                            "RDTInfo=56:03 05 20 40;23:80;50:42 31 32 33;60:4D 0E 00 00\n"));
  ASSERT_TRUE(station.ok()) << station.error();
  station.Param("max_badblock_perplane", "50");
  auto scan = RunScan(0, 1);
  EXPECT_TRUE(scan->ok) << scan->worker->m_strErrorMsg;
  for (const char* line :
       {"[RDT Setting]", "RDT Info_RDT Loop(XLC/SLC) = 10/6", "RDT Info_RDT ECC (XLC/SLC) = 64/32",
        "RDT Info_Read Retry   = Disable", "RDT_TotalTime      = 1:01:01",
        "RDT_FWVersion      B123", "RDT_FWDate         = 20240131A",
        "RAW = \r\n          32 30 32 34 30 31 33 31 41"}) {
    EXPECT_TRUE(station.ReportHas(line)) << line;
  }
}

TEST(BadBlockScan, GeometryOutsideTheCountsFailsBeforeCounting) {
  struct Case {
    uint32_t ces, dies, planes, physical;
  };
  const Case cases[] = {{0, 1, 2, 0}, {2, 0, 2, 0}, {2, 17, 2, 0}, {65, 1, 2, 0}, {2, 1, 0, 0}};
  for (const Case& c : cases) {
    ScanStation station(Drive(1, ""));
    ASSERT_TRUE(station.ok());
    auto worker = testsupport::StartedRunWorker();
    worker->m_nCECount = c.ces;
    worker->m_nDiePerCE = c.dies;
    worker->m_nPlaneCount = c.planes;
    worker->m_nBlocksPerCE = 4096;
    EXPECT_FALSE(worker->ScanBadBlockAutoCapacity(1, 0, nullptr, 10, 0, nullptr, 0));
    EXPECT_EQ(worker->m_strErrorCode, "F_J42") << c.ces << " " << c.dies;
    EXPECT_NE(worker->m_strErrorMsg.find(std::to_string(c.dies)), std::string::npos);
    EXPECT_FALSE(station.ReportHas("Start Scan Bad Block Progress"));
  }
}

TEST(BadBlockScan, PlaneDigitOfTheBinTypeMustMatchTheRdtFirmware) {
  struct Case {
    const char* binType;
    const char* rdtVersion;  // bytes 50-53
    bool pass;
  };
  const Case cases[] = {{"8312", "42 31 32 33", true},  // ".2"/"312" expect 2
                        {"83.2", "42 31 31 33", false},
                        {"8311", "42 31 31 33", true}};
  for (const Case& c : cases) {
    ScanStation station(Drive(1, std::string("RDTInfo=50:") + c.rdtVersion + "\n"));
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\paramFDB.ini", "Flash Info", "Flh_MPBinType", c.binType);
    station.Param("Scan_MaxBadPercent", "2");
    auto scan = RunScan(1);
    EXPECT_EQ(scan->ok, c.pass) << c.binType;
    if (!c.pass) {
      EXPECT_EQ(scan->worker->m_strErrorCode, "S_x28");
      EXPECT_EQ(scan->worker->m_strErrorMsg, "RDT Plane num fail !!(Bin:2) (RDT:1)");
    }
  }
}

TEST(BadBlockScan, TableChecksumAgainstTheRdtRecord) {
  struct Case {
    const char* keys;
    bool pass;
  };
  const Case cases[] = {{"", true},
                        {"RDTInfo=21:00 00\n", false},
                        {"NoRDTInfo=1\n", false},
                        {"RDTInfo=17:00\n", false},
                        {"Dies=1\nPlanes=1\nBadBlocks=0:1,0:2\n", true}};
  for (const Case& c : cases) {
    ScanStation station(Drive(1, c.keys));
    ASSERT_TRUE(station.ok()) << station.error();
    station.Param("Scan_MaxBadPercent", "2");
    station.Param("SkipCheckRDTBinType", "1");
    station.Param("CheckBBT", "1");
    auto worker = testsupport::StartedRunWorker();
    ASSERT_TRUE(worker->GetSystemInfo());
    worker->m_nTestStation = 3;
    bool ok = worker->ScanBadBlockAutoCapacity(1, 0, nullptr, 10, 0, nullptr, 0);
    EXPECT_EQ(ok, c.pass) << c.keys;
    if (!c.pass) {
      EXPECT_EQ(worker->m_strErrorMsg, "Bad blocks map is not match!!!");
      EXPECT_EQ(worker->m_strRDTFailMark, "RDT Fail");
    }
  }
}

TEST(BadBlockScan, ReadBackModesJudgeTheirOwnCounts) {
  struct Case {
    int mode;
    bool pass;
    const char* line;
  };
  // 30 early bad blocks in plane 1 of die 1, one later bad block in plane 0 of die 0.
  const Case cases[] = {
      {3, false, "     CENo_0/Die_1-> Early Bad Count: Plane0=0, Plane1=30"},
      {2, true, "     CENo_0/Die_0-> Later Bad Count: Plane0=1, Plane1=0"},
      {0, false, "     CENo_0/Die_1-> Channel:0,EarlyBad:Plane0=0,Plane1=30"},
  };
  for (const Case& c : cases) {
    ScanStation station(Drive(1, "BadBlocks=0:1:1*30\nBlockStatus=0:2=0x20\n"));
    ASSERT_TRUE(station.ok()) << station.error();
    station.Param("Scan_MaxBadPercent", "2");
    station.Param("LaterBad_Spec", "5");
    auto scan = RunScan(0, c.mode);
    EXPECT_EQ(scan->ok, c.pass) << c.mode;
    EXPECT_TRUE(station.Line(c.line)) << c.mode;
    EXPECT_TRUE(station.Line("Max Block Per CE= 4096; ")) << c.mode;
    if (!c.pass) {
      EXPECT_EQ(scan->worker->m_strErrorCode, "F_J10") << c.mode;
    }
  }
}

// The flag is the process's, not a device object's: set before the object exists, it holds for
// that object's scan; the read-back form takes the limit once and clears it.
TEST(BadBlockScan, ScanWithoutAutoCapacityTakesTheLaterBadResultLimitOnce) {
  ScanStation station(Drive(1, "BadBlocks=0:1:1*25\n"));
  ASSERT_TRUE(station.ok()) << station.error();
  station.Fdb("AutoCapacity_Enable", "1");
  station.Param("Scan_MaxBadPercent", "10");
  g_strLaterBadLimit = "2%";
  g_bScanWithoutAutoCapacity = 1;
  auto scan = std::make_unique<Scan>();
  ASSERT_TRUE(scan->worker->GetSystemInfo());
  scan->ok = scan->worker->ScanBadBlockAutoCapacity(0, 3, nullptr, 50, 1, nullptr, 0);
  const bool left = g_bScanWithoutAutoCapacity != 0;
  g_bScanWithoutAutoCapacity = 0;
  g_strLaterBadLimit.clear();
  EXPECT_FALSE(scan->ok);  // 25 is over the 20 of 2 %, and automatic capacity is off
  EXPECT_TRUE(station.Line("Later Bad Result Bad Block limit = 2%"));
  EXPECT_TRUE(station.Line("Later Bad Result max bad pre plane = 20"));
  EXPECT_EQ(station.ReportCount("Later Bad Result max bad pre plane"), 1u);
  EXPECT_FALSE(left);
  EXPECT_EQ(scan->worker->m_strErrorCode, "F_J10");
}

// The scan form leaves the flag to its setter (the ScanBB flow clears it after the call), and
// while it is set no capacity is chosen for a drive over its limit.
TEST(BadBlockScan, ScanFormKeepsScanWithoutAutoCapacityAndChoosesNoCapacity) {
  for (bool without : {false, true}) {
    SCOPED_TRACE(without);
    ScanStation station(Drive(1, "BadBlocks=0:1:1*101\n"));
    ASSERT_TRUE(station.ok()) << station.error();
    station.Param("Scan_MaxBadPercent", "10");
    station.Param("SetSSDSize", "480");
    station.Param("SkipCheckRDTBinType", "1");
    station.Fdb("AutoCapacity_Enable", "1");
    station.Fdb("AutoCapacity_SizeArray", "240, 120 480");
    station.Fdb("AutoCapacity_MaxBadPercent", "2 5 10");
    station.Param("MaxBad_Spec_PerPlane", "50");
    g_bScanWithoutAutoCapacity = without ? 1 : 0;
    auto scan = RunScan(1);
    const bool left = g_bScanWithoutAutoCapacity != 0;
    g_bScanWithoutAutoCapacity = 0;
    EXPECT_EQ(left, without);
    EXPECT_EQ(scan->ok, !without);
    EXPECT_EQ(station.ReportHas("Enable auto capacity"), !without);
  }
}

TEST(BadBlockScan, FailureAtAnMpStationCarriesTheBinsAsItsMark) {
  ScanStation station(Drive(1, "BadBlocks=0:1:1*30\n"));
  ASSERT_TRUE(station.ok()) << station.error();
  station.Locations({"U1"});
  station.Param("Scan_MaxBadPercent", "2");
  station.Param("SkipCheckRDTBinType", "1");
  station.Param("ShowBinLevel", "1");
  station.Param("SetBin1Cap", "240");
  station.Fdb("AutoCapacity_SizeArray", "240");
  station.Fdb("AutoCapacity_MaxBadPercent_1CE", "5");
  auto scan = std::make_unique<Scan>();
  ASSERT_TRUE(scan->worker->GetSystemInfo());
  scan->worker->m_nTestStation = 3;
  scan->record->Clear();
  EXPECT_FALSE(scan->worker->ScanBadBlockAutoCapacity(1, 0, nullptr, 10, 0, scan->record.get(), 0));
  EXPECT_TRUE(scan->worker->m_bRDTFail);
  EXPECT_EQ(scan->worker->m_strRDTFailMark, "CE:Bin number*CE0:Bin 1[U1]");
}

TEST(BadBlockScan, PhysicalCeNumbersAndTheLoopOverAllPositions) {
  struct Case {
    const char* keys;
    uint32_t byPosition;
    std::vector<std::string> lines;
    const char* list;
  };
  // Two channels: CEs 0-3 sit at positions 0, 8, 1 and 9 (channel = position / 8).
  const Case cases[] = {
      {"Channels=2\nBadBlocks=2:0:1*2\n",
       0,
       {"     CENo_1/Die_0-> Channel:0,EarlyBad:Plane0=0,Plane1=0",
        "     CENo_8/Die_0-> Channel:1,EarlyBad:Plane0=0,Plane1=2",
        "     CENo_9/Die_1-> Channel:1,LaterBad:Plane0=0,Plane1=0"},
       ",0/0,0/0,2/0,0/0"},
      // By position: the loop runs over the 64 positions, skipping those not fitted.
      {"Channels=1\nRDTInfo=12:00\nBadBlocks=1:1:0*3\n",
       1,
       {"     CENo_0/Die_0-> Channel:0,EarlyBad:Plane0=0,Plane1=0",
        "     CENo_1/Die_1-> Channel:0,EarlyBad:Plane0=3,Plane1=0"},
       ",0/0,3/0"},
  };
  for (const Case& c : cases) {
    ScanStation station("CE=" + std::string(c.byPosition ? "2" : "4") +
                        "\nDies=2\nPlanes=2\nBlocksPerPlane=1024\n" + c.keys);
    ASSERT_TRUE(station.ok()) << station.error();
    station.Param("max_badblock_perplane", "50");
    auto scan = std::make_unique<Scan>();
    ASSERT_TRUE(scan->worker->GetSystemInfo());
    scan->worker->m_bPhysicalCEIndex = c.byPosition;
    scan->ok = scan->worker->ScanBadBlockAutoCapacity(0, 0, nullptr, 10, 0, nullptr, 0);
    EXPECT_TRUE(scan->ok) << scan->worker->m_strErrorMsg;
    for (const std::string& line : c.lines) EXPECT_TRUE(station.Line(line)) << line;
    EXPECT_EQ(scan->worker->m_strBadCountList, c.list) << c.keys;
  }
}

TEST(BadBlockScan, ProgramFailuresReadBackAsReadFailuresForTheFirstTenLines) {
  std::string statuses = "BlockStatus=";
  for (int b = 20; b < 42; b += 2) statuses += "0:" + std::to_string(b) + "=0x22,";
  statuses.pop_back();
  ScanStation station(Drive(1, statuses + "\n"));
  ASSERT_TRUE(station.ok()) << station.error();
  station.Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "ProgramtoRead", "1");
  station.Param("max_badblock_perplane", "50");
  station.Param("LaterBad_Spec", "100");
  auto scan = RunScan(0, 0, 1);
  EXPECT_TRUE(scan->ok) << scan->worker->m_strErrorMsg;
  EXPECT_EQ(station.ReportCount(")Read Bad-Run(P) \r\n"), 10u);
  EXPECT_TRUE(station.Line(
      "     Channel:0,CE:0,Die:0,Plane:0;    Later Bad Block_40 (0x0028)Program Bad-Run"));
  EXPECT_TRUE(station.Line("          <Plane0><Erase= 0; Program= 11; Read= 0>"));
}

}  // namespace

namespace {

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The table buffer goes at the end of the scan, passed or failed, so a later first-blocks check
// given a record finds no table.
TEST(BadBlockScan, TheTableBufferIsReleasedAtTheEnd) {
  struct Case {
    int form;
    const char* badBlocks;
    bool pass;
  };
  for (const Case& c : {Case{1, "2", true}, Case{0, "2", true}, Case{1, "30", false}}) {
    SCOPED_TRACE(std::to_string(c.form) + " " + c.badBlocks);
    ScanStation station(Drive(1, std::string("BadBlocks=") + c.badBlocks + "\n"));
    ASSERT_TRUE(station.ok()) << station.error();
    station.Param("Scan_MaxBadPercent", "2");
    station.Param("SkipCheckRDTBinType", "1");
    auto scan = RunScan(c.form);
    EXPECT_EQ(scan->ok, c.pass) << scan->worker->m_strErrorMsg;
    EXPECT_EQ(scan->worker->m_pBlockStatusMap, nullptr);
    EXPECT_EQ(scan->worker->m_nBlockStatusMapSize, 0u);
    uint8_t param[64] = {'D', 'B', 'T', 'P'};
    EXPECT_FALSE(scan->worker->CheckFirstBlocksBad(param));
    EXPECT_EQ(scan->worker->m_strErrorMsg, "Bad blocks map is not exist!!!");
  }
}

// A failed table read: the first-blocks check works from the record the scan holds (it reads
// nothing again), writes its failure block, and the scan writes its own after it.
TEST(BadBlockScan, FirstBlocksCheckAfterAFailedTableRead) {
  ScanStation station(Drive(1, "BadBlocks=2\nFailCommand=21:7F\n"));
  ASSERT_TRUE(station.ok()) << station.error();
  station.Param("Scan_MaxBadPercent", "2");
  station.Param("SkipCheckRDTBinType", "1");
  station.Param("ChkFirst4Blk", "1");
  auto scan = RunScan(1);
  EXPECT_FALSE(scan->ok);
  EXPECT_EQ(scan->worker->m_strErrorCode, "F_T34");
  EXPECT_EQ(scan->worker->m_strErrorMsg, "Bad blocks map is not exist!!!");
  const std::string report = station.Report();
  EXPECT_EQ(Occurrences(report, "Error Message : Bad blocks map is not exist!!!"), 2u) << report;
  EXPECT_EQ(Occurrences(report, "Issue Read BBT Command Failed !!!"), 1u) << report;
}

}  // namespace
