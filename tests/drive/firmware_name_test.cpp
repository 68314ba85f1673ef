// Expected firmware name from the image file name, the MP version record, the firmware-name,
// flash-ID and info-block pages and the flash-type lookup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/drive/identity_fixture.h"

namespace drivetest {
namespace {

const char* const kParam = ".\\param.ini";
const char* const kRuzeri = ".\\Configuration\\System\\RUZeriSetting.ini";

struct NameCase {
  const char* image;  // ISP_MPBINCode
  const char* build;  // BuildVersion
  const char* argument;
  const char* name;
  const char* line;  // a report line written, or empty
};

class FirmwareNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FirmwareNames, FollowTheImageFileName) {
  const NameCase& c = GetParam();
  IdentityStation station("");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  station.Ini(kParam, "Device Info", "ISP_MPBINCode", c.image);
  station.Ini(kRuzeri, "General Info", "BuildVersion", c.build);
  auto worker = StartedWorker();
  EXPECT_EQ(worker->BuildFirmwareName(false, c.argument), c.name);
  if (*c.line != '\0') {
    EXPECT_TRUE(station.ReportHas(std::string("   ") + c.line + " \r\n")) << station.Report();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drive, FirmwareNames,
    ::testing::Values(
        NameCase{"C:\\FW\\MP\\ABCDEFGH12345678.bin", "ZN7408_V0102_T12_A", "", "01345c78", ""},
        NameCase{"C:\\FW\\MP\\ABCDEFGH12345678.bin", "ZN7408_V0102", "", "01345678", ""},
        NameCase{"ABCDEFGH12345678.bin", "ZN7408(T7)", "", "01345778", ""},
        NameCase{"ABCDEFGH12345678.bin", "ZN7408_T255_", "", "01345f78", ""},
        // A mark in the first place is not a test number.
        NameCase{"ABCDEFGH12345678.bin", "_T12_", "", "01345678", ""},
        NameCase{".\\MP\\ABCDEFGHIJKLMNOPQRSTU.bin", "", "", "000PRSTU", ""},
        NameCase{"ABCDEFGHIJKLMNOPQ.bin", "", "", "", "The format of file Name is not correct!"},
        NameCase{"", "", "", "", "File Name is not empty!"},
        NameCase{"", "", "D:\\x\\ABCDEFGH12345678.BIN", "01345678", ""}));

TEST(FirmwareName, SetFirmwareNameStandsForAnEmptyFileName) {
  IdentityStation station("");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  station.Ini(kParam, "Options", "Set Firmware Name", "  CUSTOM123456 ");
  station.Ini(kParam, "Device Info", "ISP_MPBINCode", "ABCDEFGH12345678.bin");
  auto worker = StartedWorker();
  EXPECT_EQ(worker->BuildFirmwareName(false, ""), "CUSTOM123");  // a 10-byte read
  EXPECT_EQ(worker->BuildFirmwareName(false, "x.bin"), "01345678");
  EXPECT_EQ(worker->BuildFirmwareName(true, "x.bin"), "CUSTOM123");
}

struct VersionCase {
  const char* build;
  const char* project;
  const char* image;
  uint8_t bytes[5];
};

class MpVersions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(MpVersions, RecordFromTheSettings) {
  const VersionCase& c = GetParam();
  IdentityStation station("");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  station.Ini(kRuzeri, "General Info", "BuildVersion", c.build);
  station.Ini(kRuzeri, "General Info", "MPVerProjectName", c.project);
  station.Ini(kParam, "Device Info", "ISP_MPBINCode", c.image);
  auto worker = StartedWorker();
  uint8_t record[5];
  std::memset(record, 0xEE, sizeof record);
  worker->GetMpVersionName(record);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(record[i], c.bytes[i]) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Drive, MpVersions,
    ::testing::Values(
        // Build digit 4 stands in for the project; edition IM; test 5; image 07.
        VersionCase{"ZN7408_V01234_IM_T05_",
                    "ZN7408L",
                    "C:\\FW\\ZN_15002_07.bin",
                    {2 | 4 << 2 | 1 << 5, 1, 23, 5, 7}},
        VersionCase{"ZN7408_V0203_ST", "zn7408l", "a.bin", {1 | 0 << 5, 2, 3, 0, 0xFF}},
        VersionCase{"V1011", "QM6120", "", {3 | 2 << 5, 10, 11, 0, 0xFF}},
        // No "V": no version; neither IM nor ST: edition 2.
        VersionCase{"ZN7408", "other", "ZN_1500_2.bin", {2 << 5, 0, 0, 0, 0xFF}}));

TEST(FirmwareName, FlashTypeLookupIgnoresCase) {
  IdentityStation station("");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  const char* info = ".\\Configuration\\System\\FlashInfo.ini";
  station.Ini(info, "General Info", "TotalCount", "2");
  station.Ini(info, "Flh_0", "Flh_ID", "98 3c 98 b3 76 72 08");
  station.Ini(info, "Flh_0", "Flh_MPBinType", " T3CA ");
  station.Ini(info, "Flh_1", "Flh_ID", "98 ee 95 32 7a 55 0a");
  station.Ini(info, "Flh_1", "Flh_MPBinType", "K5EE");
  station.Ini(info, "Flh_2", "Flh_ID", "45 3c 98 b3 76 72 08");  // beyond TotalCount
  station.Ini(info, "Flh_2", "Flh_MPBinType", "NONE");
  auto worker = StartedWorker();
  EXPECT_EQ(worker->LookupFlashInfoBinType("98 3C 98 B3 76 72 08"), "T3CA");
  EXPECT_EQ(worker->LookupFlashInfoBinType("98 ee 95 32 7a 55 0a"), "K5EE");
  EXPECT_EQ(worker->LookupFlashInfoBinType("45 3c 98 b3 76 72 08"), "");
}

TEST(FirmwareName, PagesOfTheDrive) {
  IdentityStation station("Firmware=SBF10100\nCE=2\nFlashID=98 3C 98 B3 76 72 08\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  uint8_t page[512];
  ASSERT_TRUE(worker->GetICFWName(page, true)) << worker->m_strErrorMsg;
  EXPECT_EQ(std::string(reinterpret_cast<char*>(page) + 46, 8), "BS1F1000");  // ATA byte order
  ASSERT_TRUE(worker->GetICFWName(page, false)) << worker->m_strErrorMsg;
  EXPECT_EQ(std::string(reinterpret_cast<char*>(page), 8), "BS1F1000");

  ASSERT_TRUE(worker->ReadInfoPage512(page)) << worker->m_strErrorMsg;
  const uint8_t id[7] = {0x98, 0x3C, 0x98, 0xB3, 0x76, 0x72, 0x08};
  EXPECT_EQ(std::memcmp(page, id, 7), 0);
  EXPECT_EQ(std::memcmp(page + 8, id, 7), 0);
  EXPECT_EQ(page[16], 0);  // CE 2 is not fitted
}

TEST(FirmwareName, InfoBlockWriteAndRead) {
  IdentityStation station("");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  std::memset(worker->m_pWorkBuf2, 0, CSlotWorker::kWorkBuffer2Size);
  std::memcpy(worker->m_pWorkBuf2, "Kestro-second", 13);
  ASSERT_TRUE(worker->DirectInfoBlockSecondSystemInfo(1, true, 0)) << worker->m_strErrorMsg;
  std::memset(worker->m_pWorkBuf2, 0, CSlotWorker::kWorkBuffer2Size);
  ASSERT_TRUE(worker->DirectInfoBlockSecondSystemInfo(1, false, 0)) << worker->m_strErrorMsg;
  EXPECT_EQ(std::string(reinterpret_cast<char*>(worker->m_pWorkBuf2), 13), "Kestro-second");
}

// A refused read must not pass on the mark left in the buffer by an earlier read.
TEST(FirmwareName, FailedInfoBlockReadIgnoresOldBufferData) {
  IdentityStation station("");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  std::memcpy(worker->m_pWorkBuf2, "Kestro", 6);
  EXPECT_FALSE(worker->DirectInfoBlockSecondSystemInfo(7, false, 0));  // no such block
  EXPECT_EQ(worker->m_strErrorMsg, "Issue DirectReadInfoBlock Command Fail");
  EXPECT_FALSE(station.ReportHas("Read Second SystemInfo."));
  EXPECT_TRUE(station.ReportHas("Issue DirectReadInfoBlock Command Fail"));
}

TEST(FirmwareName, CustomNameCheckForcesBootCodeForAForeignModel) {
  IdentityStation station("Firmware=SBF10100\nModel=ZN7408 SATA SSD\nBootModel=ZN007408\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  uint8_t page[512] = {};
  ASSERT_TRUE(worker->CheckCustomFwName(4, false, false, "", page)) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_strFwName, "SBF10100");
  EXPECT_EQ(page[47], 'S');  // flash code: the identify data is handed out
  EXPECT_EQ(worker->m_bBootCodeRunning, 1);
  EXPECT_EQ(worker->m_bFlashCodeRunning, 0);
  EXPECT_EQ(station.OnDrive([](sim::Controller& d) { return d.State(); }),
            sim::FirmwareState::kBoot);
}

TEST(FirmwareName, CustomNameCheckJudgesTheName) {
  IdentityStation station("Firmware=XYZ10100\nModel=ZN00 TEST\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  EXPECT_TRUE(worker->CheckCustomFwName(4, false, false, "")) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_bFlashCodeRunning, 1);
  EXPECT_FALSE(worker->CheckCustomFwName(0, false, false, ""));
  EXPECT_EQ(worker->m_strErrorMsg, "Got FW-Name not correctly !!! ");
  EXPECT_TRUE(worker->CheckCustomFwName(0, false, false, "XYZ.bin")) << worker->m_strErrorMsg;
}

}  // namespace
}  // namespace drivetest
