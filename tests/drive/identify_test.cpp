// IDENTIFY decoding and the flash-ID read against the simulated drive.
#include <gtest/gtest.h>

#include <string>

#include "drive/flash_id_mask.h"
#include "tests/drive/identity_fixture.h"

namespace drivetest {
namespace {

TEST(Identify, SerialModeTakesSerialAndFirmwareName) {
  IdentityStation station("Serial=ABC123\nFirmware=SBF10100\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  ASSERT_TRUE(worker->GetIdentify(false, true)) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_strDriveSN, "ABC123");
  EXPECT_EQ(worker->m_strSNWork1, "ABC123");
  EXPECT_EQ(worker->m_strFwName, "SBF10100");
  EXPECT_TRUE(station.ReportHas("   Get SN: ABC123 \r\n")) << station.Report();
  EXPECT_EQ(worker->m_LogicalSize_Sectors, 0u);  // nothing else decoded
}

TEST(Identify, BlankSerialFailsInSerialModeAndAtQc) {
  IdentityStation station("");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  sim::DriveConfig blank = station.OnDrive([](sim::Controller& d) { return d.Config(); });
  blank.serial = std::string(20, ' ');
  station.Slot().InsertDrive(blank);
  auto worker = StartedWorker();
  EXPECT_FALSE(worker->GetIdentify(false, true));
  EXPECT_EQ(worker->m_strErrorCode, "S_x21");
  EXPECT_EQ(worker->m_strErrorMsg, "Serial Number is empty !!!");

  EXPECT_TRUE(worker->GetIdentify(false, false)) << worker->m_strErrorMsg;  // MP: not checked
  worker->m_nTestStation = 5;
  EXPECT_FALSE(worker->GetIdentify(false, false));
  EXPECT_EQ(worker->m_strErrorCode, "S_x21");
}

class IdentifySizes : public ::testing::TestWithParam<uint64_t> {};

// Counts that reach the 28-bit limit come from the 48-bit words, whole.
TEST_P(IdentifySizes, FullModeKeepsTheWholeSectorCount) {
  uint64_t sectors = GetParam();
  IdentityStation station("Sectors=" + std::to_string(sectors) + "\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  ASSERT_TRUE(worker->GetIdentify(false, false)) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_LogicalSize_Sectors, sectors);
  EXPECT_EQ(worker->m_CapacitySectors, sectors);
  EXPECT_EQ(worker->m_nLogicalSizeMB, sectors >> 11);
}

INSTANTIATE_TEST_SUITE_P(Drive, IdentifySizes,
                         ::testing::Values(uint64_t{0x0FFFFFFE}, uint64_t{0x0FFFFFFF},
                                           uint64_t{0x10000005}, uint64_t{6000000000},
                                           uint64_t{7814037168}));

TEST(Identify, FullModeDecodesGeometryVersionSpeedAndDevSleep) {
  IdentityStation station("Firmware=SBF12345\nDevSleep=1\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  ASSERT_TRUE(worker->GetIdentify(false, false)) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_nCylinders, 16383u);
  EXPECT_EQ(worker->m_nHeads, 16u);
  EXPECT_EQ(worker->m_nSectorsPerTrack, 63u);
  EXPECT_EQ(worker->m_strFwName, "SBF12345");
  EXPECT_EQ(worker->m_strFWVersion, "12345");
  EXPECT_EQ(worker->m_nSataGen, 3u);  // always 3 on the U2A route
  EXPECT_EQ(worker->m_bDevSlpSupported, 1);
  EXPECT_EQ(worker->m_bDevSlpEnabled, 0);
}

TEST(Identify, FailedIdentify) {
  IdentityStation station("FailCommand=EC\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  EXPECT_FALSE(worker->GetIdentify(false, false));
  EXPECT_EQ(worker->m_strErrorCode, "I_x06");
  EXPECT_EQ(worker->m_strErrorMsg, "Issue Identify Command Fail.");
}

struct IdCase {
  const char* fitted;
  const char* stored;
  uint8_t adjusted;
};

class FlashIdNormalised : public ::testing::TestWithParam<IdCase> {};

TEST_P(FlashIdNormalised, StoresTheIdAsTheTablesList) {
  IdentityStation station(std::string("FlashID=") + GetParam().fitted + "\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  ASSERT_TRUE(worker->GetFlashID(false, false)) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_strFlashID, GetParam().stored);
  EXPECT_EQ(worker->m_bFlashIDAdjusted, GetParam().adjusted);
  EXPECT_EQ(worker->m_nFlashMakerCode, 0x98u);
  EXPECT_EQ(
      worker->m_nFlashDeviceCode,
      static_cast<uint32_t>(std::stoul(std::string(GetParam().stored).substr(3, 2), nullptr, 16)));
  EXPECT_TRUE(station.ReportHas(std::string("   ") + GetParam().stored + " \r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Drive, FlashIdNormalised,
    ::testing::Values(IdCase{"98 DE 95 32 7A 55 0A", "98 ee 95 32 7a 55 0a", 1},
                      IdCase{"98 EE 95 32 7A 55 0A", "98 ee 95 32 7a 55 0a", 1},
                      IdCase{"98 D7 94 32 76 55 11", "98 e7 94 32 76 55 11", 1},
                      IdCase{"98 DE 95 32 7A 55 0B", "98 de 95 32 7a 55 0b", 0},
                      IdCase{"98 3C 98 B3 76 72 08", "98 3c 98 b3 76 72 08", 0}));

class FlashIdUnusable : public ::testing::TestWithParam<const char*> {};

TEST_P(FlashIdUnusable, SkipsEveryFlashNumber) {
  IdentityStation station(std::string("FlashID=") + GetParam() + "\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  EXPECT_FALSE(worker->GetFlashID(false, false));
  EXPECT_EQ(worker->m_strErrorCode, "I_x09");
  EXPECT_EQ(worker->m_strErrorMsg, "Don't get corrected FlashID.");

  // With the check skipped the last flash number's bytes are kept (an unfitted one: zeros).
  station.Ini(".\\param.ini", "Options", "skip_check_Flash", "1");
  ASSERT_TRUE(worker->GetFlashID(false, false)) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_strFlashID, "00 00 00 00 00 00 00");
}

INSTANTIATE_TEST_SUITE_P(Drive, FlashIdUnusable,
                         ::testing::Values("00 3C 98 B3 76 72 08", "98 00 00 00 76 72 08",
                                           "FF 3C FF FF 76 72 08", "45 45 45 B3 76 72 08"));

class FlashIdCompare : public ::testing::Test {
 protected:
  FlashIdCompare() : m_station("FlashID=98 3C 98 B3 76 72 08\n") {}
  ~FlashIdCompare() override { SetMainPageFlashIdMaskProvider(nullptr); }
  bool Compare(const std::string& expected) {
    m_station.Ini(".\\paramFDB.ini", "Flash Info", "Flh_ID", expected);
    m_worker = StartedWorker();
    return m_worker->GetFlashID(true, false);
  }
  IdentityStation m_station;
  std::unique_ptr<CSlotWorker> m_worker;
};

TEST_F(FlashIdCompare, MatchesUnderTheMask) {
  ASSERT_TRUE(m_station.m_sim.ok()) << m_station.m_sim.error();
  // Default mask FF036F000F3200: the low bits of byte 1 count, its upper bits do not.
  EXPECT_TRUE(Compare("98 38 98 b3 76 72 08")) << m_worker->m_strErrorMsg;
  EXPECT_EQ(m_worker->m_strFlashID, "98 3c 98 b3 76 72 08");
  EXPECT_FALSE(Compare("98 3d 98 b3 76 72 08"));
  EXPECT_EQ(m_worker->m_strErrorMsg, "Don't get corrected FlashID.");

  SetMainPageFlashIdMaskProvider([] { return std::string("FFFFFFFFFFFFFF"); });
  EXPECT_FALSE(Compare("98 38 98 b3 76 72 08"));
  EXPECT_TRUE(Compare("98 3C 98 B3 76 72 08"));
  SetMainPageFlashIdMaskProvider([] { return std::string(); });
  EXPECT_TRUE(Compare("11 22 33 44 55 66 77"));  // an empty mask lets any valid ID match
}

TEST_F(FlashIdCompare, MaskFromTheSettingsWithoutAPage) {
  ASSERT_TRUE(m_station.m_sim.ok()) << m_station.m_sim.error();
  m_station.Ini(".\\paramFDB.ini", "Options", "FlhIDMask", "FFFFFFFFFFFFFF");
  EXPECT_FALSE(Compare("98 38 98 b3 76 72 08"));
}

TEST_F(FlashIdCompare, FirstValidEndsWithoutComparing) {
  ASSERT_TRUE(m_station.m_sim.ok()) << m_station.m_sim.error();
  m_station.Ini(".\\paramFDB.ini", "Flash Info", "Flh_ID", "11 22 33 44 55 66 77");
  auto worker = StartedWorker();
  EXPECT_TRUE(worker->GetFlashID(true, true)) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_strFlashID, "98 3c 98 b3 76 72 08");
}

TEST(FlashId, FailedRead) {
  IdentityStation station("FailCommand=21:14\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  EXPECT_FALSE(worker->GetFlashID(false, false));
  EXPECT_EQ(worker->m_strErrorCode, "I_x09");
  EXPECT_EQ(worker->m_strErrorMsg, "Issue GetFlashID Command Failed.");
}

}  // namespace
}  // namespace drivetest
