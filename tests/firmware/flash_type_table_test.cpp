// The flash-type table's group search and the plane-change choice of the MP flow, read from the
// settings files of a station folder; the saved copy of the bad-block table from a simulated
// drive.
#include "firmware/flash_type_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/bring_up_station.h"

namespace {

using testsupport::BringUpStation;

constexpr const char* kRuZeri = ".\\Configuration\\System\\RUZeriSetting.ini";

TEST(FlashTypeTable, EveryBinTypeEndsInAPlaneDigit) {
  size_t headers = 0;
  for (const firmware::FlashTypeRow& row : firmware::FlashTypeTable) {
    if (firmware::IsFlashTypeHeader(row)) {
      ++headers;
      EXPECT_STREQ(row.rdtBinType, "0");
      EXPECT_STREQ(row.mpBinType, "0");
      continue;
    }
    EXPECT_TRUE(std::strlen(row.key) == 1 && row.key[0] >= '0' && row.key[0] <= '9') << row.key;
    for (const char* type : {row.rdtBinType, row.mpBinType}) {
      EXPECT_EQ(std::strlen(type), 4u) << type;
      EXPECT_GE(firmware::PlaneDigitOfBinType(type), 1) << type;
    }
  }
  EXPECT_EQ(headers, 24u);
}

TEST(FlashTypeTable, GroupSearchLooksInTheFileNameInTableOrder) {
  struct Case {
    const char* iniFilePath;
    const char* group;  // null: none
  };
  const Case cases[] = {
      {"C:\\st\\X_B17A_S3_C1S_2.ini", "FT_B17A"},
      {"  D:\\prod\\SSD_BiCS4Q_S1_.ini ", "FT_BiCS4Q"},
      {"Q_Hynix_V5Q_S0_.ini", "FT_Hynix_V5Q"},
      {"C:\\st\\P_BiCS_S2_C2_.ini", "FT_BiCS"},
      {"C:\\B17A\\plain.ini", nullptr},  // only the file name counts
      {"C:\\st\\X_B17A\\", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iniFilePath);
    size_t i = firmware::FindFlashTypeGroup(firmware::FlashTypeSearchName(c.iniFilePath));
    if (c.group == nullptr) {
      EXPECT_EQ(i, firmware::kFlashTypeRowCount);
    } else {
      ASSERT_LT(i, firmware::kFlashTypeRowCount);
      EXPECT_STREQ(firmware::FlashTypeTable[i].key, c.group);
    }
  }
}

class PlaneChange : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_station.ok()) << m_station.error(); }
  void Fdb(const char* key, const std::string& value) {
    m_station.Ini(".\\paramFDB.ini", "Flash Info", key, value);
  }
  BringUpStation m_station{""};
};

TEST_F(PlaneChange, PlaneBinTypeComesFromTheSettingsGroupOnly) {
  m_station.Ini(kRuZeri, "General Info", "IniFilePath", "C:\\prod\\Y_B16A_S4_x.ini");
  auto worker = testsupport::StartedRunWorker();
  struct Case {
    uint32_t plane;
    const char* type;  // null: none, the string stays
  };
  for (const Case& c : {Case{1, "8311"}, Case{2, "83.2"}, Case{4, nullptr}}) {
    SCOPED_TRACE(c.plane);
    std::string type = "kept";
    EXPECT_EQ(worker->GetPlaneMpBinType(c.plane, &type), c.type != nullptr);
    EXPECT_EQ(type, c.type != nullptr ? c.type : "kept");
  }
  m_station.Ini(kRuZeri, "General Info", "IniFilePath", "C:\\prod\\");
  std::string type = "kept";
  EXPECT_FALSE(worker->GetPlaneMpBinType(2, &type));
  EXPECT_EQ(type, "kept");
}

TEST_F(PlaneChange, SecondBinTypeWhenThePlaneDigitDiffers) {
  Fdb("Flh_MPBinType", "8312  ");
  auto worker = testsupport::StartedRunWorker();
  worker->m_nCECount = 8;
  const bool expected[] = {false, true, false, true, true, false};  // planes 0 to 5
  for (uint32_t plane = 0; plane <= 5; ++plane) {
    EXPECT_EQ(worker->GetSecondBinType(plane), expected[plane]) << plane;
  }
  // Above the CE limit the second type is the one compared.
  Fdb("Flash2ndBinCELimit", "4");
  Fdb("Flash2ndMPBinType", "8311");
  EXPECT_FALSE(worker->GetSecondBinType(1));
  EXPECT_TRUE(worker->GetSecondBinType(2));
  worker->m_nCECount = 4;
  EXPECT_TRUE(worker->GetSecondBinType(1));
  // A type too short to carry a plane digit never asks for a change.
  Fdb("Flh_MPBinType", "83 ");
  EXPECT_FALSE(worker->GetSecondBinType(1));
}

TEST(CopyBadBlockTable, KeepsTheRecordAndTheWholeTable) {
  // 3 CEs x 2 dies x 2 planes x 5,504 blocks: a table of 129 sectors.
  BringUpStation station("CE=3\nDies=2\nPlanes=2\nBlocksPerPlane=5504\nBadBlocks=2\n");
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = testsupport::StartedRunWorker();
  ASSERT_TRUE(worker->CopyBadBlockTable()) << worker->m_strErrorMsg;
  std::vector<uint8_t> table =
      station.OnDrive([](sim::Controller& d) { return d.GetBbt().Table(); });
  auto param = station.OnDrive([](sim::Controller& d) { return d.GetBbt().Param(); });
  ASSERT_EQ(table.size(), 66048u);
  EXPECT_EQ(worker->m_bBBTSaved, 1);
  ASSERT_EQ(worker->m_nBBTSaveSize, 66048u);
  EXPECT_EQ(std::vector<uint8_t>(worker->m_pBBTSave.get(), worker->m_pBBTSave.get() + 66048),
            table);
  EXPECT_EQ(std::memcmp(worker->m_BBTHeader, param.data(), 64), 0);
}

}  // namespace
