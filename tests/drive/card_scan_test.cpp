// The card information scan against the simulated drive, whose chip enables answer the IDs the
// station file gives them (CEFlashID<n>, "none" for a chip enable that is not fitted).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/bring_up_station.h"

namespace {

using testsupport::BringUpStation;

struct Case {
  const char* name;
  const char* slotKeys;
  const char* chceMap;
  bool countFromSystem;
  bool ok;
  const char* message;
};

const Case kCases[] = {
    {"four chip enables of one ID", "", "F", false, true, ""},
    {"map of five on a drive of four", "", "1F", false, false,
     "Got Different Flash ID CE Map (1F != f)"},
    {"no map set", "", "", true, true, ""},
    {"chip enable 3 lost, count from the system", "CEFlashID3=none\n", "", true, false,
     "Found CE lost on SSD sample(System:4,Scan:3) !!!- (Check ScanAllID.txt file)"},
    {"chip enable 3 lost, count from the settings", "CEFlashID3=none\n", "", false, false,
     "Found CE lost on SSD sample(System:4,Scan:3,INI:4) !!!- (Check ScanAllID.txt file)"},
    {"blank entry counts as empty", "CE=3\nCEFlashID3=20 20 20 20 20 20 20\n", "", true, true, ""},
};

TEST(CardScan, ChipEnableMapAndCount) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BringUpStation station(c.slotKeys);
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\param.ini", "Options", "CHCEMap", c.chceMap);
    station.Ini(".\\paramFDB.ini", "Flash Info", "Flh_Number", "4");
    auto worker = testsupport::StartedRunWorker();
    bool ok = worker->GetCardInfomation(false, false, false, c.countFromSystem);
    EXPECT_EQ(ok, c.ok) << worker->m_strErrorMsg;
    if (!c.ok) {
      EXPECT_EQ(worker->m_strErrorCode, "F_x02");
      EXPECT_EQ(worker->m_strErrorMsg, c.message);
    }
    EXPECT_TRUE(station.ReportHas("   CE_00: 98 3C 98 B3 76 72 08 00 \r\n"));
    // The table and the scan file are evidence of a lost or odd chip enable only.
    bool evidence = !c.ok && std::string(c.message).rfind("Found", 0) == 0;
    EXPECT_EQ(station.ReportHas("Print ScanAllFlashID Table"), evidence && !c.countFromSystem);
    EXPECT_EQ(station.m_dir.Read("ScanAllID-1.txt").size(), evidence ? 512u : 0u);
  }
}

TEST(CardScan, DifferentIdIsListedAndTheScanSaved) {
  BringUpStation station("CEFlashID2=98 3A 98 A3 76 72 08\n");
  ASSERT_TRUE(station.ok()) << station.error();
  station.Ini(".\\paramFDB.ini", "Flash Info", "Flh_Number", "3");
  auto worker = testsupport::StartedRunWorker();
  EXPECT_FALSE(worker->GetCardInfomation(false, false, false, false));
  EXPECT_EQ(worker->m_strErrorCode, "F_x02");
  EXPECT_EQ(worker->m_strErrorMsg,
            "Got Different Flash ID on SSD sample !!!- (ScanAllID.txt file)");
  EXPECT_TRUE(station.ReportHas("   Check Following Flash- Have got Different Flash ID !!! \r\n"));
  EXPECT_TRUE(station.ReportHas("         CENo: 2 - 98 3a 98 a3 76 72 08 \r\n"));
  EXPECT_EQ(worker->m_strFailedCE, "CE:2, ");
  EXPECT_EQ(worker->m_bFailedCE, 1);
  std::string saved = station.m_dir.Read("ScanAllID-1.txt");
  ASSERT_EQ(saved.size(), 512u);
  EXPECT_EQ(static_cast<uint8_t>(saved[2 * 8 + 1]), 0x3A);
  EXPECT_TRUE(station.ReportHas("Print ScanAllFlashID Table as following:"));
}

TEST(CardScan, SkipCheckFlashGoesOnAfterTheEvidence) {
  BringUpStation station("CEFlashID1=98 3A 98 A3 76 72 08\n");
  ASSERT_TRUE(station.ok());
  station.Ini(".\\param.ini", "Options", "skip_check_Flash", "1");
  auto worker = testsupport::StartedRunWorker();
  EXPECT_TRUE(worker->GetCardInfomation(false, false, false, true));
  EXPECT_EQ(worker->m_strErrorCode, "F_x02");
  EXPECT_EQ(station.m_dir.Read("ScanAllID-1.txt").size(), 512u);
}

TEST(CardScan, IdOnlyFillsTheFlashNumberTexts) {
  BringUpStation station("CE=2\n");
  ASSERT_TRUE(station.ok());
  auto worker = testsupport::StartedRunWorker();
  EXPECT_TRUE(worker->GetCardInfomation(false, true, false, true));
  EXPECT_EQ(worker->m_pStrArray[0], "98 3c 98 b3 76 72 08");
  EXPECT_EQ(worker->m_pStrArray[1], "98 3c 98 b3 76 72 08");
  EXPECT_EQ(worker->m_pStrArray[2], "00 00 00 00 00 00 00");
  EXPECT_FALSE(station.ReportHas("Scan all ID"));
}

TEST(CardScan, InfoBlockIsReadInsteadOfTheScan) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  station.Ini(".\\paramFDB.ini", "Flash Info", "Flh_ID", "98 3C 98 B3 76 72 08");
  auto worker = testsupport::StartedRunWorker();
  EXPECT_TRUE(worker->GetCardInfomation(true, false, true, false)) << worker->m_strErrorMsg;
  EXPECT_FALSE(station.ReportHas("Scan all ID"));
}

}  // namespace
