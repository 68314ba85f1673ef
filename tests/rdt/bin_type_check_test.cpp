// The configured bin type against the flash-type table for the flash type and stage that the
// settings file's name carries, and the query whether the drive runs its flash code.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/bring_up_station.h"

namespace {

using testsupport::BringUpStation;

constexpr const char* kRuZeri = ".\\Configuration\\System\\RUZeriSetting.ini";

TEST(CheckBinTypeTable, ConfiguredTypeAgainstTheTableRow) {
  struct Case {
    const char* iniFilePath;
    bool rdt;
    const char* configured;
    bool passes;
    const char* line;  // the report line of a mismatch
  };
  const Case cases[] = {
      {"C:\\st\\X_B17A_S3_C1S_2.ini", false, "8315", true, nullptr},
      {"C:\\st\\X_B17A_S3_C1S_2.ini", false, " 83.4 ", false, "INIBintype=83.4, TableBintype=8315"},
      {"C:\\st\\X_B17A_S3_C1S_2.ini", true, "7315", true, nullptr},
      {"C:\\st\\Y_B16A_S4_S1_x.ini", false, "8312", true, nullptr},  // the first suffix listed
      {"C:\\st\\Q_B27A_S7_x.ini", false, "A3.2", true, nullptr},     // no stage 9 row: default
      {"C:\\st\\Plain_B16A.ini", false, "83.2", true, nullptr},      // no suffix: stage 0
      {"C:\\st\\", false, "", true, nullptr},
      {"C:\\st\\", false, "8312", false, "INIBintype=8312, TableBintype="},
      {"C:\\st\\M_M16A_S1_.ini", false, "C315", false, "INIBintype=C315, TableBintype="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.iniFilePath) + " " + c.configured);
    BringUpStation station("");
    ASSERT_TRUE(station.ok());
    station.Ini(kRuZeri, "General Info", "IniFilePath", c.iniFilePath);
    station.Ini(".\\paramFDB.ini", "Flash Info", c.rdt ? "Flh_RDTBinType" : "Flh_MPBinType",
                c.configured);
    auto worker = testsupport::StartedRunWorker();
    EXPECT_EQ(worker->CheckBinTypeTable(c.rdt), c.passes);
    EXPECT_EQ(station.ReportHas("INIBintype="), !c.passes);
    if (c.line != nullptr) {
      EXPECT_TRUE(station.ReportHas(std::string("   ") + c.line + " \r\n"));
    }
    EXPECT_EQ(worker->m_strErrorCode, "") << "no code of its own";
  }
}

TEST(BinTypeStageIndex, FirstSuffixOfTheListThatOccurs) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  auto worker = testsupport::StartedRunWorker();
  EXPECT_EQ(worker->BinTypeStageIndex("X_B17A_S3_C1S_2.ini"), 4u);
  EXPECT_EQ(worker->BinTypeStageIndex("X_S4_S1_.ini"), 1u);
  EXPECT_EQ(worker->BinTypeStageIndex("X_S3_C1_S7_.ini"), 3u);
  EXPECT_EQ(worker->BinTypeStageIndex("X_S9_.ini"), 0u);
}

TEST(IsFlashCodeRunning, FlashFirmwareYesBootCodeNo) {
  struct Case {
    const char* state;
    bool flash;
  };
  for (const Case& c :
       {Case{"MPFW", true}, Case{"RDTFW", true}, Case{"BOOT", false}, Case{"MPCODE", false}}) {
    SCOPED_TRACE(c.state);
    BringUpStation station(std::string("FirmwareState=") + c.state + "\n");
    ASSERT_TRUE(station.ok());
    auto worker = testsupport::StartedRunWorker();
    worker->m_bFlashCodeRunning = c.flash ? 0 : 1;  // a stale flag does not count
    EXPECT_EQ(worker->IsFlashCodeRunning(), c.flash);
  }
}

}  // namespace
