// Flash clock codes and the interface mode from the paramFDB.ini settings.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/bring_up_station.h"

namespace {

using testsupport::BringUpStation;

constexpr const char* kFdb = ".\\paramFDB.ini";

TEST(ClockLevel, MapsTheClockAndTheLevelOverrides) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = testsupport::StartedRunWorker();
  struct Case {
    const char* key;
    const char* mhz;
    bool rdt;
    uint32_t code;
  } cases[] = {{"RDTClock", "133", true, 9}, {"RDTClock", "120", true, 5},
               {"RDTClock", "0", true, 5},   {"MPClock", "0", false, 7},
               {"MPClock", "120", false, 7}, {"MPClock", "266", false, 8},
               {"MPClock", "50", false, 3}};
  for (const Case& c : cases) {
    station.Ini(kFdb, "Options", c.key, c.mhz);
    EXPECT_EQ(worker->SetRDTClockLevel(c.rdt), c.code) << c.key << " " << c.mhz;
  }

  station.Ini(kFdb, "Options", "RDTClock", "133");
  station.Ini(kFdb, "Options", "Level_1_CERDTClock", "200");
  station.Ini(kFdb, "Options", "Level_1_RDTCE", "4, 8");
  worker->m_nCECount = 8;
  EXPECT_EQ(worker->SetRDTClockLevel(true), 7u);
  EXPECT_TRUE(station.ReportHas("Level_1_CERDTClock=200, Level_1_RDTCE=8"));
  worker->m_nCECount = 2;
  EXPECT_EQ(worker->SetRDTClockLevel(true), 9u) << "no level holds 2 CEs";
  station.Ini(kFdb, "Options", "EnableToggle2", "1");
  worker->m_nCECount = 8;
  EXPECT_EQ(worker->SetRDTClockLevel(true), 9u) << "EnableToggle2 skips the levels";
}

TEST(ClockLevel, LevelSearchStopsAtAZeroClockAndKeepsUnmappedWinners) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  auto worker = testsupport::StartedRunWorker();
  worker->m_nCECount = 4;
  station.Ini(kFdb, "Options", "MPClock", "200");
  station.Ini(kFdb, "Options", "Level_1_CEClock", "100");
  station.Ini(kFdb, "Options", "Level_1_CE", "2");
  station.Ini(kFdb, "Options", "Level_3_CEClock", "50");
  station.Ini(kFdb, "Options", "Level_3_CE", "4");
  EXPECT_EQ(worker->SetRDTClockLevel(false), 7u) << "level 2's clock of 0 ends the search";
  station.Ini(kFdb, "Options", "Level_1_CE", "4");
  station.Ini(kFdb, "Options", "Level_1_CEClock", "150");
  EXPECT_EQ(worker->SetRDTClockLevel(false), 7u) << "150 MHz is not in the map";
  station.Ini(kFdb, "Options", "Level_1_CEClock", "83");
  EXPECT_EQ(worker->SetRDTClockLevel(false), 4u);
}

TEST(ClockLevel, FlashIdRuleLowersOnlyAFastClockAtEightCes) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  auto worker = testsupport::StartedRunWorker();
  station.Ini(kFdb, "Options", "MPClock", "200");
  worker->m_strFlashID = "89 cc f9 32 aa 01 00";
  worker->m_bFlashIDRule = 1;
  worker->m_nCECount = 4;
  EXPECT_EQ(worker->SetRDTClockLevel(false), 7u);
  worker->m_nCECount = 8;
  EXPECT_EQ(worker->SetRDTClockLevel(false), 6u);
  EXPECT_TRUE(station.ReportHas("B0KB 8CE up, Change Clock to 6"));
  station.Ini(kFdb, "Options", "MPClock", "100");
  EXPECT_EQ(worker->SetRDTClockLevel(false), 5u) << "never lowers a code of 5";
  station.Ini(kFdb, "Options", "MPClock", "200");
  worker->m_bFlashIDRule = 0;
  EXPECT_EQ(worker->SetRDTClockLevel(false), 7u);
}

TEST(ClockLevel, InterfaceMode) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  auto worker = testsupport::StartedRunWorker();
  EXPECT_EQ(worker->GetEnableToggle2(false), 3);
  worker->m_bUniqueIDKindA = 1;
  EXPECT_EQ(worker->GetEnableToggle2(false), 5);
  station.Ini(kFdb, "Options", "EnableToggle2", "2");
  EXPECT_EQ(worker->GetEnableToggle2(false), 4);
  worker->m_bUniqueIDKindA = 0;
  EXPECT_EQ(worker->GetEnableToggle2(false), 2);
  station.Ini(kFdb, "Options", "RDT_EnableToggle2", "3");
  EXPECT_EQ(worker->GetEnableToggle2(false), 2) << "RDT_EnableToggle2 is for RDT runs";
  EXPECT_EQ(worker->GetEnableToggle2(true), 1);
}

}  // namespace
