// The system-information page of the simulated drive, decoded: geometry, cell and page kind,
// capacity rounding, the firmware's initialisation errors and the saved page.
#include <gtest/gtest.h>

#include <string>

#include "tests/drive/identity_fixture.h"

namespace drivetest {
namespace {

using CellPage = CSlotWorker::CellPage;

TEST(SystemInfo, DecodesTheConfiguredGeometry) {
  IdentityStation station(
      "CE=4\nDies=2\nPlanes=2\nBlocksPerPlane=1024\nPagesPerBlock=256\n"
      "PageSize=16384\nCell=TLC\nDRAM=512\nDashVersion=07\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  ASSERT_TRUE(worker->GetSystemInfo()) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_nCECount, 4u);
  EXPECT_EQ(worker->m_nMaxFlashNumber, 4u);
  EXPECT_EQ(worker->m_nDiePerCE, 2u);
  EXPECT_EQ(worker->m_nPlaneCount, 2u);
  EXPECT_EQ(worker->m_nPlaneCount2, 2u);
  EXPECT_EQ(worker->m_dwDDRSizeMB, 512u);
  EXPECT_EQ(worker->m_nDashVersion, 7);
  EXPECT_EQ(worker->m_nBlocksPerCE, 4096u);
  EXPECT_EQ(worker->m_nTotalBlocks, 16384u);
  EXPECT_EQ(worker->m_dwBlockSizeValue, 8192u);  // sectors of a 4 MiB block
  EXPECT_EQ(worker->m_bTLCFlash, 1);
  EXPECT_EQ(worker->m_bPageSize16K, 1);
  EXPECT_EQ(worker->m_eCellPage, CellPage::kTlc16K);
  EXPECT_EQ(worker->m_PhysicalSize, 65536u);  // 16384 good blocks of 4 MiB
  EXPECT_EQ(worker->m_wErrorID, 0);
}

struct KindCase {
  const char* keys;
  CellPage kind;
  uint32_t planes;
};

class SystemInfoKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(SystemInfoKinds, CellAndPageSizeGiveOneKind) {
  IdentityStation station(GetParam().keys);
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  ASSERT_TRUE(worker->GetSystemInfo()) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_eCellPage, GetParam().kind);
  EXPECT_EQ(worker->m_nPlaneCount, GetParam().planes);
}

INSTANTIATE_TEST_SUITE_P(
    Drive, SystemInfoKinds,
    ::testing::Values(KindCase{"Cell=MLC\nPageSize=8192\nPlanes=4\n", CellPage::kMlc8K, 4},
                      KindCase{"Cell=MLC\nPageSize=4096\nPlanes=1\n", CellPage::kMlc4K, 1},
                      KindCase{"Cell=SLC\nPageSize=2048\n", CellPage::kSlc2K, 2},
                      KindCase{"Cell=SLC\nPageSize=16384\n", CellPage::kSlc16K, 2},
                      KindCase{"Cell=TLC\nPageSize=8192\n", CellPage::kTlc8K, 2},
                      // A TLC page of 4 KiB has no kind of its own.
                      KindCase{"Cell=TLC\nPageSize=4096\n", CellPage::kNone, 2}));

struct CapacityCase {
  uint32_t blocks;  // good blocks of 1 MiB
  uint32_t capacity;
};

class SystemInfoCapacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(SystemInfoCapacity, SnapsToAPowerOfTwoWithinTwentyPercent) {
  IdentityStation station(
      "CE=1\nDies=1\nPlanes=1\nPagesPerBlock=64\nPageSize=16384\n"
      "BlocksPerPlane=" +
      std::to_string(GetParam().blocks) + "\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  ASSERT_TRUE(worker->GetSystemInfo()) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_PhysicalSize, GetParam().capacity) << GetParam().blocks;
}

INSTANTIATE_TEST_SUITE_P(Drive, SystemInfoCapacity,
                         ::testing::Values(CapacityCase{250, 256}, CapacityCase{300, 256},
                                           CapacityCase{320, 320}, CapacityCase{820, 1024},
                                           CapacityCase{2000, 2048}, CapacityCase{1500, 1500}));

// 2^22 blocks of 64 MiB: block count x block sectors no longer fits 32 bits.
TEST(SystemInfo, LargeFlashCapacityDoesNotWrap) {
  IdentityStation station(
      "CE=16\nDies=8\nPlanes=4\nBlocksPerPlane=8192\nPagesPerBlock=4096\n"
      "PageSize=16384\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  ASSERT_TRUE(worker->GetSystemInfo()) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_PhysicalSize, 1u << 28);
}

struct ErrorCase {
  uint32_t id, info;
  uint16_t ceMap;
  const char* message;
  const char* failLine;  // empty: none written
};

class SystemInfoErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SystemInfoErrors, FirmwareErrorOfAFittedCeFails) {
  const ErrorCase& c = GetParam();
  IdentityStation station("InitErrorID=" + std::to_string(c.id) +
                          "\nInitErrorInfo=" + std::to_string(c.info) + "\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  worker->m_wCEMap = c.ceMap;
  worker->m_nCECount = 99;
  EXPECT_FALSE(worker->GetSystemInfo());
  EXPECT_EQ(worker->m_strErrorCode, "I_x08");
  EXPECT_EQ(worker->m_strErrorMsg, c.message);
  EXPECT_TRUE(station.ReportHas(Format("   ErrorID=0x%02x, ErrorInfo=0x%04x \r\n", c.id, c.info)))
      << station.Report();
  if (*c.failLine != '\0') {
    EXPECT_TRUE(station.ReportHas(std::string("   ") + c.failLine + " \r\n")) << station.Report();
  } else {
    EXPECT_FALSE(station.ReportHas("Fail CE:"));
  }
  EXPECT_EQ(worker->m_nCECount, 99u);  // nothing decoded
}

INSTANTIATE_TEST_SUITE_P(
    Drive, SystemInfoErrors,
    ::testing::Values(
        ErrorCase{0x1001, 0x5, 0x000F, "     Erase operation time out.", "     Fail CE: 0,2,"},
        ErrorCase{0x4001, 0x2, 0x0002, "     DDR ECC/CRC/UNC error.-ZONE2_DDR_ECC", ""},
        ErrorCase{0x4001, 0x3, 0x0002, "     DDR ECC/CRC/UNC error.", ""},
        ErrorCase{0x8000, 0xFF, 0x00FF, "     DDR_TEST_TIME_OUT", ""},
        ErrorCase{0x200, 0x1, 0x0001, "     HW_INIT_ERR_CE0_NOT_EXIST", ""},
        ErrorCase{0x77, 0x8, 0x0008, "Have Error happened, check Error_ID & Error_Info. !!!",
                  "     Fail CE: 3,"}));

TEST(SystemInfo, OverdriveErrorRecordsTheFailedCes) {
  IdentityStation station("InitErrorID=4\nInitErrorInfo=3\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  worker->m_wCEMap = 0x0001;
  EXPECT_FALSE(worker->GetSystemInfo());
  EXPECT_EQ(worker->m_strErrorMsg, "     HW_SET_FLASH_OVERDRIVE_FAIL.");
  EXPECT_EQ(worker->m_bFailedCE, 1);
  EXPECT_EQ(worker->m_strFailedCE, "Fail CE: 0,1,");
}

TEST(SystemInfo, ErrorOfCesOutsideTheMapIsIgnored) {
  for (uint16_t map : {uint16_t{0x000F}, uint16_t{0}}) {
    IdentityStation station("InitErrorID=4097\nInitErrorInfo=16\n");
    ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
    auto worker = StartedWorker();
    worker->m_wCEMap = map;
    EXPECT_TRUE(worker->GetSystemInfo()) << worker->m_strErrorMsg;
    EXPECT_EQ(worker->m_wErrorID, 0x1001);
    EXPECT_EQ(worker->m_dwErrorInfo, 0x10u);
    EXPECT_EQ(worker->m_nCECount, 4u);
  }
}

TEST(SystemInfo, DynamicCeCountsTheMapAndOverridesTheCapacity) {
  IdentityStation station("CE=8\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  station.Ini(".\\paramFDB.ini", "Options", "AutoCapacity_DynamicCE_En", "1");
  station.Ini(".\\paramFDB.ini", "Flash Info", "Flh_SingleCE_Capacity", "128");
  auto worker = StartedWorker();
  worker->m_wCEMap = 0x00F0;
  ASSERT_TRUE(worker->GetSystemInfo()) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_nCECount, 4u);
  EXPECT_EQ(worker->m_nMaxFlashNumber, 8u);
  EXPECT_EQ(worker->m_PhysicalSize, 512u);

  // Any other non-zero value counts the map but keeps the page's capacity.
  station.Ini(".\\paramFDB.ini", "Options", "AutoCapacity_DynamicCE_En", "2");
  ASSERT_TRUE(worker->GetSystemInfo()) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_nCECount, 4u);
  EXPECT_EQ(worker->m_PhysicalSize, 131072u);
}

TEST(SystemInfo, DynamicCeCountStandsWhenThePageReportsAnError) {
  IdentityStation station("CE=8\nInitErrorID=4097\nInitErrorInfo=16\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  station.Ini(".\\paramFDB.ini", "Options", "AutoCapacity_DynamicCE_En", "1");
  auto worker = StartedWorker();
  worker->m_nCECount = 9;
  worker->m_wCEMap = 0x00F0;
  EXPECT_FALSE(worker->GetSystemInfo());
  EXPECT_EQ(worker->m_strErrorCode, "I_x08");
  EXPECT_EQ(worker->m_nCECount, 4u);
}

TEST(SystemInfo, DownLoadInfoSavesThePagePerSlot) {
  IdentityStation station("");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  station.Ini(".\\param.ini", "Options", "DownLoadInfo", "1");
  auto worker = StartedWorker(3);
  ASSERT_TRUE(worker->GetSystemInfo()) << worker->m_strErrorMsg;
  std::string page(512, '\0');
  station.OnDrive([&](sim::Controller& drive) {
    drive.BuildSystemInfo(reinterpret_cast<uint8_t*>(page.data()));
    return 0;
  });
  EXPECT_EQ(station.m_dir.Read("Rep/BINInfo/SystemInfo-3.bin"), page);

  worker->m_strBinInfoFolder = ".\\Missing\\";
  EXPECT_FALSE(worker->GetSystemInfo());
  EXPECT_EQ(worker->m_strErrorCode, "A_x08");
  EXPECT_EQ(worker->m_strErrorMsg, "Open SystemInfo Save File Failed !!");
}

TEST(SystemInfo, FailedReadAndRefusedKey) {
  {
    IdentityStation station("FailCommand=21:13\n");
    ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
    auto worker = StartedWorker();
    EXPECT_FALSE(worker->GetSystemInfo());
    EXPECT_EQ(worker->m_strErrorCode, "I_x08");
    EXPECT_EQ(worker->m_strErrorMsg, "Issue GetSystemInfo Command Failed.");
  }
  {
    IdentityStation station("KeyRefused=1\n");
    ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
    auto worker = StartedWorker();
    EXPECT_FALSE(worker->GetSystemInfo());
    EXPECT_EQ(worker->m_strErrorCode, "I_x08");  // the closed gate refuses the read itself
  }
}

}  // namespace
}  // namespace drivetest
