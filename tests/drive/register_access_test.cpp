// Controller register access (against the simulated controller) and the CE map (against the
// recording tester drive, which keeps each command's name).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/drive/drive_fixture.h"
#include "tests/drive/identity_fixture.h"

namespace drivetest {
namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

TEST(RegisterAccess, WriteThenReadBackThroughTheMailbox) {
  IdentityStation station("");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  ASSERT_TRUE(worker->Write4ByteReg(0x04001234, 0xCAFEF00D, 4)) << worker->m_strErrorMsg;
  EXPECT_EQ(station.OnDrive([](sim::Controller& d) { return d.Register(0x04001234); }),
            0xCAFEF00Du);
  ASSERT_TRUE(worker->Read4ByteReg(0x04001234, 4)) << worker->m_strErrorMsg;
  EXPECT_EQ(Le32(worker->m_pWorkBuf1 + 4), 0xCAFEF00Du);
  EXPECT_EQ(Le32(worker->m_pWorkBuf2), 0x04001234u);  // the address announced
}

struct FaultCase {
  const char* keys;
  bool write;
  const char* code;
  const char* message;
};

class RegisterFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(RegisterFaults, FailedCommandsKeepTheCallersLetter) {
  const FaultCase& c = GetParam();
  IdentityStation station(c.keys);
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  EXPECT_FALSE(c.write ? worker->Write4ByteReg(0x04002400, 3, 4)
                       : worker->Read4ByteReg(0x04002400, 4));
  EXPECT_EQ(worker->m_strErrorCode, c.code);
  EXPECT_EQ(worker->m_strErrorMsg, c.message);
  EXPECT_EQ(station.Report().find("Error Code"), std::string::npos);  // no failure block
}

INSTANTIATE_TEST_SUITE_P(Drive, RegisterFaults,
                         ::testing::Values(FaultCase{"FailCommand=31:60\n", true, "I_x33",
                                                     "Issue Write4ByteReg command Failed !!"},
                                           FaultCase{"FailCommand=31:24\n", false, "I_x20",
                                                     "Issue DirectWriteSRAM command Failed !!"},
                                           FaultCase{"FailCommand=21:61\n", false, "I_x34",
                                                     "Read4ByteReg command Failed !!"}));

class CeMap : public DriveFixture {
 protected:
  std::string Report() { return Read("Rep/D_Reports/STATION7_1_Report.txt"); }
  std::vector<std::string> Sent() {
    std::vector<std::string> sent;
    for (const std::string& name : m_drive->Log()) {
      if (name == "Ata(31/06)") sent.push_back(name);
    }
    return sent;
  }
  CSlotWorker m_worker{1, 1, 1, ".\\Rep", nullptr, nullptr};
};

struct MapCase {
  uint16_t device, ui;
  bool compare;
  uint16_t result;
  uint32_t ces;  // CE count after the call
  bool sent;
};

class CeMapCases : public CeMap, public ::testing::WithParamInterface<MapCase> {};

TEST_P(CeMapCases, NarrowsOrReplacesTheDevicesMap) {
  const MapCase& c = GetParam();
  m_worker.WriteReport("START");
  m_worker.m_wCEMap = c.device;
  m_worker.m_nCECount = 77;
  m_drive->ClearLog();
  ASSERT_TRUE(m_worker.SetCEMap(c.ui, c.compare)) << m_worker.m_strErrorMsg;
  EXPECT_EQ(m_worker.m_wCEMap, c.result);
  EXPECT_EQ(m_worker.m_nCECount, c.ces);
  EXPECT_EQ(Sent().size(), c.sent ? 1u : 0u);
  std::string report = Report();
  EXPECT_NE(report.find(Format("   Original CE Map=%x, UI CE Map=%x, Compare=%d \r\n", c.device,
                               c.ui, c.compare ? 1 : 0)),
            std::string::npos)
      << report;
  EXPECT_NE(report.find(Format("   Set CE Map=%x \r\n", c.result)), std::string::npos);
  if (c.sent) {
    EXPECT_EQ(m_worker.m_pWorkBuf2[0] | m_worker.m_pWorkBuf2[1] << 8, c.result);
  }
}

INSTANTIATE_TEST_SUITE_P(Drive, CeMapCases,
                         ::testing::Values(MapCase{0x0F0F, 0x00FF, true, 0x000F, 4, true},
                                           MapCase{0x0F0F, 0x00FF, false, 0x00FF, 8, true},
                                           MapCase{0x0F0F, 0x0000, false, 0x0000, 77, false},
                                           MapCase{0x0000, 0x0030, true, 0x0030, 2, true},
                                           MapCase{0x0F0F, 0x0000, true, 0x0F0F, 8, true}));

TEST_F(CeMap, DynamicFlagFollowsTheStation) {
  Ini(".\\paramFDB.ini", "RDT", "RDT_DynamicCE_En", "1");
  Ini(".\\paramFDB.ini", "Options", "AutoCapacity_DynamicCE_En", "2");
  m_worker.m_nTestStation = 7;  // ReRDT
  ASSERT_TRUE(m_worker.SetCEMap(0x3, false));
  EXPECT_EQ(m_worker.m_pWorkBuf2[2], 1);
  m_worker.m_nTestStation = 3;  // MP
  ASSERT_TRUE(m_worker.SetCEMap(0x3, false));
  EXPECT_EQ(m_worker.m_pWorkBuf2[2], 2);
}

TEST_F(CeMap, RefusedCommandFailsWithoutACodeOfItsOwn) {
  m_drive->failCommands["Ata(31/06)"] = -1;
  m_worker.m_strErrorCode.clear();
  EXPECT_FALSE(m_worker.SetCEMap(0x3, false));
  EXPECT_EQ(m_worker.m_strErrorCode, "");
}

}  // namespace
}  // namespace drivetest
