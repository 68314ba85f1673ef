// The flash configuration check: each check's failure with its code and text on a device object
// whose drive facts are set by hand, and the whole road against the simulated drive.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/drive/identity_fixture.h"

namespace drivetest {
namespace {

const char* const kFdb = ".\\paramFDB.ini";
const char* const kParam = ".\\param.ini";
const char* const kId = "98 3c 98 b3 76 72 08";

void Settings(IdentityStation& station) {
  station.Ini(kFdb, "Flash Info", "Flh_Number", "4");
  station.Ini(kFdb, "Flash Info", "Flh_Type", "TLC_16K");
  station.Ini(kFdb, "Flash Info", "Flh_MakeCode", "Toshiba");
  station.Ini(kFdb, "Flash Info", "Flh_ID", "98 3C 98 B3 76 72 08");
  station.Ini(kFdb, "Flash Info", "Flh_Capacity", "65536");
  station.Ini(kParam, "Options", "DDRSize", "512");
}

// What the identification steps would have left for a healthy 4-CE drive; the card scan is
// skipped (no controller support) so that these stand.
void DriveFacts(CSlotWorker& w) {
  w.m_bControllerSupported = 0;
  w.m_nCECount = 4;
  w.m_eCellPage = CSlotWorker::CellPage::kTlc16K;
  w.m_nFlashMakerCode = 0x98;
  const uint32_t id[7] = {0x98, 0x3C, 0x98, 0xB3, 0x76, 0x72, 0x08};
  std::memcpy(w.m_dwFlashID, id, sizeof(id));
  for (int ce = 0; ce < 64; ++ce) w.m_pStrArray[ce] = ce < 4 ? kId : "00 00 00 00 00 00 00";
  w.m_PhysicalSize = 65400;  // snapped to 65536
  w.m_dwDDRSizeMB = 512;
  w.m_nSataGen = 3;
}

struct Case {
  const char* name;
  std::function<void(IdentityStation&)> settings;
  std::function<void(CSlotWorker&)> facts;
  int kind;
  const char* code;
  const char* message;
};

void Nothing(IdentityStation&) {}
void Same(CSlotWorker&) {}
std::function<void(IdentityStation&)> Set(const char* file, const char* section, const char* key,
                                          const char* value) {
  return [=](IdentityStation& s) { s.Ini(file, section, key, value); };
}

TEST(CheckFlash, EachCheckFailsWithItsCodeAndText) {
  const Case cases[] = {
      {"pass", Nothing, Same, 1, "", ""},
      {"not supported", Nothing, [](CSlotWorker& w) { w.m_bFlashNotSupported = 1; }, 1, "M_D14",
       "Flash NOT Support by controller firmware !!!"},
      {"dash", Set(kParam, "Options", "DashVersion", "5"),
       [](CSlotWorker& w) { w.m_nDashVersion = 1; }, 4, "M_D20",
       "Use wrong F/W Bin, dash version mis-matched(5-1) !!!"},
      {"dash kind 1", Set(kParam, "Options", "DashVersion", "5"), Same, 1, "", ""},
      {"more flashes set", Set(kFdb, "Flash Info", "Flh_Number", "5"), Same, 1, "M_D09",
       "Flash Number(4) < param.ini setting(5) have CE open or put number is uncorrectly!"},
      {"fewer flashes set", Set(kFdb, "Flash Info", "Flh_Number", "2"), Same, 1, "M_D09",
       "Flash Number(4) > param.ini setting(2),check ini file setting & sample data."},
      {"dynamic CE ignores count and capacity",
       [](IdentityStation& s) {
         s.Ini(kFdb, "Options", "AutoCapacity_DynamicCE_En", "1");
         s.Ini(kFdb, "Flash Info", "Flh_Number", "7");
         s.Ini(kFdb, "Flash Info", "Flh_Capacity", "3");
       },
       Same, 1, "", ""},
      {"type lower case", Set(kFdb, "Flash Info", "Flh_Type", "tlc_16k"), Same, 1, "S_D03",
       "param.ini Flash Type Setting Is Incorrect, Not Belong To "
       "SLC,SLC_2K,SLC_4K,MLC,MLC_2K,MLC_4K"},
      {"type MLC", Set(kFdb, "Flash Info", "Flh_Type", "MLC"), Same, 1, "M_D10",
       "Device Flash Type Is No Match Param.ini Setting (MLC)"},
      {"type TLC_8K", Set(kFdb, "Flash Info", "Flh_Type", "TLC_8K"), Same, 1, "M_D10",
       "Device Flash Type Is No Match param.ini Setting (TLC_8K)"},
      {"maker", Set(kFdb, "Flash Info", "Flh_MakeCode", "SamSung"), Same, 1, "M_D12",
       "Flash MakeCode Is Not Match param.ini Setting(0x98-0xec)"},
      {"maker case", Set(kFdb, "Flash Info", "Flh_MakeCode", "toshiba"), Same, 1, "M_D12",
       "Flash MakeCode Is Not Match param.ini Setting(0x98-0x00)"},
      {"masked-out ID bits", Set(kFdb, "Flash Info", "Flh_ID", " 98 3C 98 00 76 72 FF "), Same, 1,
       "", ""},
      {"ID", Set(kFdb, "Flash Info", "Flh_ID", "98 3D 98 B3 76 72 08"), Same, 1, "M_D06",
       "Flash ID String Is Not Match param.ini Setting(98 3c 98 b3 76 72 08-98 3d 98 b3 76 72 08)"},
      {"capacity", Set(kFdb, "Flash Info", "Flh_Capacity", "64000"), Same, 1, "M_D11",
       "Device Physical Capacity Is Not Match param.ini Setting(65536-64000)"},
      {"DDR 5", Set(kParam, "Options", "DDRSize", "5"), Same, 1, "D_D01",
       "Don't set DDRSize parameter on param.ini."},
      {"DDR empty", Set(kParam, "Options", "DDRSize", " "), Same, 1, "D_D01",
       "Don't set DDRSize parameter on param.ini."},
      {"DDR wrong", Set(kParam, "Options", "DDRSize", "256"), Same, 1, "D_D01",
       "Wrong DDR Size.(Ini:256-Get:512)"},
      {"SATA", Set(kParam, "Device Info", "SATASpeed", "2"), Same, 1, "M_D02",
       "SATA Speed is un-corrected!!! ini:2, Device:3"},
      {"SATA skipped",
       [](IdentityStation& s) {
         s.Ini(kParam, "Device Info", "SATASpeed", "2");
         s.Ini(kParam, "Options", "SkipCheckSATASpeed", "1");
       },
       Same, 4, "", ""},
      {"SATA2 forced kind 1",
       [](IdentityStation& s) {
         s.Ini(kParam, "Device Info", "SATASpeed", "2");
         s.Ini(kParam, "Options", "ForceSATA2", "1");
       },
       Same, 1, "", ""},
      {"SATA2 forced kind 4",
       [](IdentityStation& s) {
         s.Ini(kParam, "Device Info", "SATASpeed", "2");
         s.Ini(kParam, "Options", "ForceSATA2", "1");
       },
       Same, 4, "M_D02", "SATA Speed is un-corrected!!! ini:2, Device:3"},
      {"empty CE entries", Nothing,
       [](CSlotWorker& w) { w.m_pStrArray[9] = "FF ff FF FF 00 11 22"; }, 1, "", ""},
      {"CE outside the map", Set(kParam, "Options", "CHCEMap", "F"),
       [](CSlotWorker& w) { w.m_pStrArray[5] = "98 3d 98 b3 76 72 08"; }, 1, "", ""},
      {"two CEs on one location",
       [](IdentityStation& s) {
         s.Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "BoardType", "B1");
         s.Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "FlashNo", "F4");
         s.Ini(".\\Configuration\\Flash Map Cfg\\B1.ini", "F4", "CE1", "U3");
         s.Ini(".\\Configuration\\Flash Map Cfg\\B1.ini", "F4", "CE2", "U3");
         s.Ini(".\\Configuration\\Flash Map Cfg\\B1.ini", "F4", "CE3", "U5");
       },
       [](CSlotWorker& w) { w.m_pStrArray[1] = w.m_pStrArray[2] = "98 3d 98 b3 76 72 08"; }, 1,
       "M_D06",
       "CE No-2: Flash ID String Is Not Match param.ini Setting(98 3d 98 b3 76 72 08)[U3]"},
  };
  for (const Case& c : cases) {
    IdentityStation station("");
    ASSERT_TRUE(station.m_sim.ok());
    station.m_dir.Write("Configuration/Flash Map Cfg/.keep", "");
    Settings(station);
    c.settings(station);
    auto worker = StartedWorker();
    DriveFacts(*worker);
    c.facts(*worker);
    bool ok = worker->CheckFlash(c.kind, false, nullptr);
    EXPECT_EQ(ok, c.code[0] == '\0') << c.name << ": " << worker->m_strErrorMsg;
    if (!ok) {
      EXPECT_EQ(worker->m_strErrorCode, c.code) << c.name;
      EXPECT_EQ(worker->m_strErrorMsg, c.message) << c.name;
    } else {
      EXPECT_TRUE(
          station.ReportHas("[ Success ] Verify param.ini with Device Info OK- Total take "))
          << c.name;
    }
  }
}

TEST(CheckFlash, FlashCountMismatchPrintsTheFlashIdTable) {
  IdentityStation station("");
  ASSERT_TRUE(station.m_sim.ok());
  Settings(station);
  station.Ini(kFdb, "Flash Info", "Flh_Number", "5");
  auto worker = StartedWorker();
  DriveFacts(*worker);
  EXPECT_FALSE(worker->CheckFlash(1, false, nullptr));
  std::string report = station.Report();
  size_t block = report.find("Flash Number(4) < param.ini setting(5)");
  size_t table = report.find("Print ScanAllFlashID Table as following:");
  ASSERT_NE(block, std::string::npos);
  ASSERT_NE(table, std::string::npos);
  EXPECT_LT(block, table);
}

// Info block 0 of the simulated drive: maker mark, a temperature log and the good-card mark.
std::vector<uint8_t> InfoBlock(uint8_t mark, bool temperatureLog) {
  std::vector<uint8_t> b(512, 0);
  std::memcpy(b.data(), "Kestro", 6);
  if (temperatureLog) {
    std::memcpy(b.data() + 401, "ZNRT", 4);
    b[401 + 19] = 0x03;  // CEs 0 and 1
  }
  std::memcpy(b.data() + 492, "BADCFEHG", 8);
  b[511] = mark;
  return b;
}

class CheckFlashOnDrive : public ::testing::Test {
 protected:
  explicit CheckFlashOnDrive(const std::string& keys = "") : m_station(keys) {
    Settings(m_station);
  }
  void PutInfoBlock(const std::vector<uint8_t>& block) {
    m_station.OnDrive([&](sim::Controller& d) { return d.GetInfo().Write(0, block.data(), 512); });
  }
  IdentityStation m_station;
};

TEST_F(CheckFlashOnDrive, QcRoadWithMarksAndRunningCode) {
  ASSERT_TRUE(m_station.m_sim.ok()) << m_station.m_sim.error();
  PutInfoBlock(InfoBlock(0x01, false));
  auto worker = StartedWorker();
  ASSERT_TRUE(worker->CheckFlash(4, true, nullptr)) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_pInfoBlock[511], 0x01);
  EXPECT_EQ(worker->m_strFlashText, "ABCDEFGH");
  EXPECT_EQ(worker->m_bFlashCodeRunning, 1);

  // Without the MP mark: the mark's code with D, and the system information kept for analysis.
  PutInfoBlock(InfoBlock(0x00, false));
  auto second = StartedWorker();
  second->m_strDriveSN = "SN/1";
  EXPECT_FALSE(second->CheckFlash(4, true, nullptr));
  EXPECT_EQ(second->m_strErrorCode, "P_D02");
  EXPECT_EQ(second->m_strErrorMsg, "Good Card Mark NOT enable(00), NOT pass PreTest-Init stage!!");
  std::string saved = m_station.m_dir.Read("RecordSystemInfoBlock_SN_1.Bin");
  ASSERT_EQ(saved.size(), 512u);
  EXPECT_EQ(static_cast<uint8_t>(saved[0]), 4u);  // the drive's CE count
}

// The whole road on the drive: card scan, then the checks on what the drive reported.
TEST_F(CheckFlashOnDrive, SettingsThatDoNotFitTheDriveFail) {
  ASSERT_TRUE(m_station.m_sim.ok()) << m_station.m_sim.error();
  struct Case {
    const char* file;
    const char* section;
    const char* key;
    const char* value;
    const char* good;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {kFdb, "Flash Info", "Flh_Type", "MLC_16K", "TLC_16K", "M_D10",
       "Device Flash Type Is No Match param.ini Setting (MLC_16K)"},
      {kFdb, "Flash Info", "Flh_Capacity", "131072", "65536", "M_D11",
       "Device Physical Capacity Is Not Match param.ini Setting(65536-131072)"},
      {kParam, "Options", "DDRSize", "1024", "512", "D_D01", "Wrong DDR Size.(Ini:1024-Get:512)"},
      {kFdb, "Flash Info", "Flh_Number", "3", "4", "F_D02", ""},  // the card scan's own check
  };
  auto worker = StartedWorker();
  ASSERT_TRUE(worker->CheckFlash(1, false, nullptr)) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_nFlashCount, 4u) << "the drive's CE count";
  for (const Case& c : cases) {
    m_station.Ini(c.file, c.section, c.key, c.value);
    auto failing = StartedWorker();
    EXPECT_FALSE(failing->CheckFlash(1, false, nullptr)) << c.key;
    EXPECT_EQ(failing->m_strErrorCode, c.code) << c.key;
    if (c.message[0] != '\0') {
      EXPECT_EQ(failing->m_strErrorMsg, c.message);
    }
    m_station.Ini(c.file, c.section, c.key, c.good);
  }
}

TEST_F(CheckFlashOnDrive, TemperatureLogGivesTheCeMap) {
  ASSERT_TRUE(m_station.m_sim.ok()) << m_station.m_sim.error();
  struct Case {
    bool logInInfoBlock;
    bool rdtRecord;
    uint16_t ceMap;
    const char* line;
  };
  const Case cases[] = {{true, true, 0x0003, "   Get CE Map=3 \r\n"},
                        {false, true, 0x000F, "   Get CE Map=f \r\n"},
                        {false, false, 0x0000, "   Reset Temperature log 64 bytes \r\n"}};
  for (const Case& c : cases) {
    PutInfoBlock(InfoBlock(0x01, c.logInInfoBlock));
    if (!c.rdtRecord) {
      m_station.OnDrive([](sim::Controller& d) {
        d.GetBbt().RemoveRdtInfo();
        return 0;
      });
    }
    auto worker = StartedWorker();
    worker->m_bFlashCodeRunning = 1;  // the flow's running-code check found the firmware
    uint8_t log[64];
    std::memset(log, 0xEE, sizeof(log));
    ASSERT_TRUE(worker->CheckFlash(1, false, log)) << worker->m_strErrorMsg;
    EXPECT_TRUE(m_station.ReportHas(c.line)) << c.line;
    EXPECT_EQ(worker->m_wCEMap, c.ceMap);
    EXPECT_EQ(worker->m_nCECount, c.ceMap == 3 ? 2u : 4u);
    EXPECT_EQ(worker->m_nFlashCount, c.ceMap == 3 ? 2u : 4u) << "the flash packages found";
    if (!c.rdtRecord) {
      EXPECT_EQ(log[0], 0);
    }
  }
}

class CheckFlashInfoReadFails : public CheckFlashOnDrive {
 protected:
  CheckFlashInfoReadFails() : CheckFlashOnDrive("FailCommand=21:28\n") {}
};

// A failed read whose buffer still holds an earlier block is a failed read.
TEST_F(CheckFlashInfoReadFails, StaleBlockInTheBufferIsNotTakenForTheDrivesAnswer) {
  ASSERT_TRUE(m_station.m_sim.ok()) << m_station.m_sim.error();
  auto worker = StartedWorker();
  worker->m_bFlashCodeRunning = 1;
  std::memcpy(worker->m_pWorkBuf2, "Kestro", 6);
  EXPECT_FALSE(worker->CheckFlash(1, false, nullptr));
  EXPECT_EQ(worker->m_strErrorCode, "I_D45");
  EXPECT_EQ(worker->m_strErrorMsg, "Issue DirectReadInfoBlock Command Failed!!!");
}

}  // namespace
}  // namespace drivetest
