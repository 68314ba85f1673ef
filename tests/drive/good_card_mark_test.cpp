// The good-card mark in the last byte of the drive's info block, on the simulated drive.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/drive/identity_fixture.h"

namespace drivetest {
namespace {

std::vector<uint8_t> InfoBlock(uint8_t mark, uint8_t rma = 0) {
  std::vector<uint8_t> block(512, 0);
  std::memcpy(block.data(), "Kestro", 6);
  block[100] = 0x33;
  block[510] = rma;
  block[511] = mark;
  return block;
}

void PutInfoBlock(IdentityStation& station, const std::vector<uint8_t>& block) {
  station.OnDrive([&](sim::Controller& d) { return d.GetInfo().Write(0, block.data(), 512); });
}

std::vector<uint8_t> DriveInfoBlock(IdentityStation& station) {
  return station.OnDrive([](sim::Controller& d) {
    std::vector<uint8_t> out(512);
    d.GetInfo().Read(0, out.data(), 512);
    return out;
  });
}

TEST(GoodCardMark, StageBitsJoinTheMarksOnTheDrive) {
  struct Case {
    int stage;
    uint8_t onDrive;
    uint8_t expected;
  };
  const Case cases[] = {
      {3, 0x02, 0x07}, {1, 0x00, 0x01}, {2, 0x01, 0x03}, {4, 0x00, 0x10}, {9, 0x02, 0x02}};
  for (const Case& c : cases) {
    IdentityStation station("");
    ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
    PutInfoBlock(station, InfoBlock(c.onDrive));
    auto worker = StartedWorker();
    worker->m_nTestStation = 3;  // MP
    ASSERT_TRUE(worker->ReadSecondSystemInfoPage()) << worker->m_strErrorMsg;
    EXPECT_EQ(worker->m_nGoodCardMark, c.onDrive & 0x05u);
    // The station's own record equals what the drive holds.
    std::memcpy(worker->m_pInfoBlock2, worker->m_pInfoBlock, 512);
    ASSERT_TRUE(worker->GoodCardMark(c.stage)) << worker->m_strErrorMsg;
    EXPECT_EQ(DriveInfoBlock(station)[511], c.expected) << "stage " << c.stage;
    EXPECT_TRUE(station.ReportHas("[ Success ] Check InfoBlock progress OK. \r\n"));
    EXPECT_TRUE(station.ReportHas("[ Success ] GoodCard Mark OK. \r\n"));
  }
}

TEST(GoodCardMark, CarriedMarksDependOnTheStation) {
  struct Case {
    uint32_t station;
    uint32_t carried;
  };
  for (const Case& c :
       {Case{3, 0x05}, Case{1, 0x05}, Case{8, 0x05}, Case{5, 0x17}, Case{6, 0x17}}) {
    IdentityStation station("");
    ASSERT_TRUE(station.m_sim.ok());
    PutInfoBlock(station, InfoBlock(0x17));
    auto worker = StartedWorker();
    worker->m_nTestStation = c.station;
    ASSERT_TRUE(worker->ReadSecondSystemInfoPage());
    EXPECT_EQ(worker->m_nGoodCardMark, c.carried) << "station " << c.station;
    EXPECT_EQ(worker->m_pInfoBlock[511], 0x17);
  }
}

TEST(GoodCardMark, RdtFirmwareLeavesTheBufferUntouched) {
  IdentityStation station("");
  ASSERT_TRUE(station.m_sim.ok());
  PutInfoBlock(station, InfoBlock(0x17));
  auto worker = StartedWorker();
  worker->m_bControllerSupported = 1;
  worker->m_bRdtFwRunning = 1;
  worker->m_nGoodCardMark = 0x33;
  worker->m_pInfoBlock[0] = 0xAB;
  EXPECT_TRUE(worker->ReadSecondSystemInfoPage());
  EXPECT_EQ(worker->m_nGoodCardMark, 0u);
  EXPECT_EQ(worker->m_pInfoBlock[0], 0xAB);
}

TEST(GoodCardMark, FailedReadWithStaleDataInThePageFails) {
  IdentityStation station("FailCommand=21:28\n");
  ASSERT_TRUE(station.m_sim.ok());
  auto worker = StartedWorker();
  // What an earlier read left in the page is not the drive's answer now.
  std::memcpy(worker->m_abDriveInfoBlock, "Kestro", 6);
  EXPECT_FALSE(worker->ReadSecondSystemInfoPage());
  EXPECT_EQ(worker->m_strErrorCode, "I_D45");
  EXPECT_EQ(worker->m_strErrorMsg, "Issue ReadInfoPage Command Failed!!!");
  EXPECT_FALSE(station.ReportHas("Read Second SystemInfo."));
}

TEST(GoodCardMark, FailedWriteLeavesTheDriveUnchangedAndTheBufferMarked) {
  IdentityStation station("FailCommand=31:25\n");
  ASSERT_TRUE(station.m_sim.ok());
  PutInfoBlock(station, InfoBlock(0x02));
  auto worker = StartedWorker();
  ASSERT_TRUE(worker->ReadSecondSystemInfoPage());
  std::memcpy(worker->m_pInfoBlock2, worker->m_pInfoBlock, 512);
  EXPECT_FALSE(worker->GoodCardMark(1));
  EXPECT_EQ(worker->m_strErrorCode, "I_Q10");
  EXPECT_EQ(worker->m_strErrorMsg, "Issue Write Info Block Command Failed.");
  EXPECT_EQ(worker->m_pInfoBlock[511], 0x03);
  EXPECT_EQ(DriveInfoBlock(station)[511], 0x02);
}

TEST(GoodCardMark, InfoBlockMismatchFailsWithQ) {
  IdentityStation station("");
  ASSERT_TRUE(station.m_sim.ok());
  PutInfoBlock(station, InfoBlock(0x02));
  auto worker = StartedWorker();
  ASSERT_TRUE(worker->ReadSecondSystemInfoPage());
  std::memcpy(worker->m_pInfoBlock2, worker->m_pInfoBlock, 512);
  worker->m_pInfoBlock2[98] = 0x01;
  EXPECT_FALSE(worker->GoodCardMark(1));
  EXPECT_EQ(worker->m_strErrorCode, "I_G15");
  EXPECT_EQ(worker->m_strErrorMsg, "Device Type setting(byte-98) NOT matched !!! (01-00)");
  EXPECT_EQ(DriveInfoBlock(station)[511], 0x02);
}

TEST(CheckGoodCardMark, MissingStagesAndStationRules) {
  struct Case {
    uint8_t mark, rma;
    bool mp, qc, burnIn, pcBurnIn;
    uint32_t station;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {0x00, 0, true, false, false, false, 3, "P_x02",
       "Good Card Mark NOT enable(00), NOT pass PreTest-Init stage!!"},
      {0x01, 0, true, true, false, false, 3, "P_x02",
       "Good Card Mark NOT enable(01), NOT pass QC stage!!"},
      {0x03, 0, true, false, true, false, 5, "P_x02",
       "Good Card Mark NOT enable(03), NOT pass (Self_)BurnIn stage!!"},
      {0x07, 0, false, false, false, true, 5, "P_x02",
       "Good Card Mark NOT enable(07), NOT pass PC BurnIn Test!!"},
      {0x21, 0, false, false, false, false, 5, "S_x18",
       "Have UpLoad Good Mark but don't set RunUpLoad on param.ini file!!"},
      {0x01, 1, false, false, false, false, 5, "S_x23", "Testing sample have do RMA Test!!"},
      {0x21, 1, false, false, false, false, 3, "", ""},
      {0x15, 0, true, false, true, true, 5, "", ""},
  };
  IdentityStation station("");
  ASSERT_TRUE(station.m_sim.ok());
  auto worker = StartedWorker();
  for (const Case& c : cases) {
    worker->m_strErrorCode.clear();
    worker->m_strErrorMsg.clear();
    worker->m_nTestStation = c.station;
    worker->m_pInfoBlock[511] = c.mark;
    worker->m_pInfoBlock[510] = c.rma;
    bool ok = worker->CheckGoodCardMark(c.mp, c.qc, c.burnIn, c.pcBurnIn);
    EXPECT_EQ(ok, c.code[0] == '\0') << c.message;
    EXPECT_EQ(worker->m_strErrorCode, c.code);
    EXPECT_EQ(worker->m_strErrorMsg, c.message);
  }
  // With the settings that allow upload and RMA drives, QC passes them.
  station.Ini(".\\param.ini", "Options", "RunUpLoad", "1");
  station.Ini(".\\param.ini", "Options", "RMATest", "1");
  worker->m_nTestStation = 5;
  worker->m_pInfoBlock[511] = 0x21;
  worker->m_pInfoBlock[510] = 1;
  EXPECT_TRUE(worker->CheckGoodCardMark(false, false, false, false));
}

}  // namespace
}  // namespace drivetest
