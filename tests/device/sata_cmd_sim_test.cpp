// The command layer against the simulated station: what reaches the drive and what comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "device/root_device.h"
#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "device/sata_tester_port.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "tests/device/device_test_fixture.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class SataCmdSim : public ::testing::Test {
 protected:
  void TearDown() override {
    std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
    rootdevice::Clear(&g_RootDevice);
  }

  // The ROOT_Device list as the listing library reports the station's drives.
  static void ListDrives(testsupport::SimStation& sim) {
    std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
    rootdevice::Clear(&g_RootDevice);
    auto drives = sim.station().ListDrives();
    for (const auto& d : drives) rootdevice::SetEntry(&g_RootDevice, d.index, d.node, d.path);
    rootdevice::SetCount(&g_RootDevice, static_cast<uint32_t>(drives.size()));
  }

  // True when a trace line of the slot, route and direction carries the bytes.
  static bool Traced(const std::vector<std::string>& lines, const std::string& head,
                     const std::string& bytes) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind(head, 0) == 0 && l.find(bytes) != std::string::npos;
    });
  }

  // ATA string of IDENTIFY words [first, first + words), bytes swapped in each word.
  static std::string IdentifyText(const BYTE* id, int first, int words) {
    std::string s;
    for (int w = first; w < first + words; ++w) {
      s += static_cast<char>(id[2 * w + 1]);
      s += static_cast<char>(id[2 * w]);
    }
    return s;
  }

  platform::ClockSpeedGuard m_fast{1000};

 private:
  devicetest::RouteStationGuard m_routeStation;
};

TEST_F(SataCmdSim, TesterDetectionFindsTheBridgesWithTheirSlots) {
  testsupport::SimStation sim(
      "[Station]\nSlots=3\nTester=1\nFirstPhysicalDrive=2\n"
      "[Slot1]\nDrive=1\n[Slot2]\nDrive=1\n[Slot3]\nDrive=1\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  CSataTesterPort port;
  ASSERT_TRUE(port.DetectTesters());
  EXPECT_EQ(port.SlotDrive(1), 2u);
  EXPECT_EQ(port.SlotDrive(2), 3u);
  EXPECT_EQ(port.SlotDrive(3), 4u);
  EXPECT_EQ(port.SlotDrive(4), 0u);
}

TEST_F(SataCmdSim, NoTesterOnHostPorts) {
  testsupport::SimStation sim("[Station]\nSlots=2\nTester=0\n[Slot1]\nDrive=1\n[Slot2]\nDrive=1\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  CSataTesterPort port;
  EXPECT_FALSE(port.DetectTesters());
}

TEST_F(SataCmdSim, IdentifyThroughTheAtaRouteProbe) {
  testsupport::SimStation sim(testsupport::SimDrives(2));
  ASSERT_TRUE(sim.ok()) << sim.error();
  ListDrives(sim);
  gbAtaPassThrough = 1;
  sim.StartTrace();
  CSataCmd cmd(1);
  BYTE id[512] = {};
  ASSERT_TRUE(cmd.IdentifyDevice(id));
  EXPECT_EQ(gbPortAtaRoute[1], 1);
  EXPECT_NE(IdentifyText(id, 27, 20).find("ZN7408"), std::string::npos);
  EXPECT_TRUE(Traced(sim.TraceLines(), "slot01 ATA IN 512", "00 01 00 00 00 00 EC 00"));
}

TEST_F(SataCmdSim, ExactBlocksOfEachTableReachTheDrive) {
  testsupport::SimStation sim(testsupport::SimDrives(2));
  ASSERT_TRUE(sim.ok()) << sim.error();
  ListDrives(sim);
  sim.StartTrace();
  CSataCmd cmd(2);
  std::vector<BYTE> buf(8 * 512);
  ASSERT_TRUE(cmd.IdentifyDevice(buf.data()));
  EXPECT_NE(IdentifyText(buf.data(), 27, 20).find("ZN7408"), std::string::npos);
  EXPECT_EQ(gbPortAtaRoute[2], 0);

  // 48-bit media write and read back as ATA PASS-THROUGH(16).
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<BYTE>(i * 7 + 3);
  std::vector<BYTE> written = buf;
  ASSERT_EQ(cmd.WriteDmaExt2(buf.data(), 8, 0x1000, 0), 1);
  std::fill(buf.begin(), buf.end(), 0);
  ASSERT_TRUE(cmd.ReadDmaExt2(buf.data(), 8, 0x1000, 0));
  EXPECT_EQ(buf, written);

  ASSERT_EQ(cmd.SetAPKey(true), 1);
  ASSERT_EQ(cmd.GetSystemInfo(buf.data(), 1), 1);
  ASSERT_EQ(cmd.ReadUSBPage(buf.data(), 528), 1);
  auto lines = sim.TraceLines();
  EXPECT_TRUE(Traced(lines, "slot02 SCSI IN 512", "A1 08 0E 00 01 00 00 00 00 EC"));
  EXPECT_TRUE(
      Traced(lines, "slot02 SCSI OUT 4096", "85 17 06 00 00 00 08 00 00 00 10 00 00 00 35 00"));
  EXPECT_TRUE(
      Traced(lines, "slot02 SCSI IN 4096", "85 15 0E 00 00 00 08 00 00 00 10 00 00 00 25 00"));
  EXPECT_TRUE(Traced(lines, "slot02 SCSI", "A1 06 00 00 5A A5 37 74 A0 8A"));
  EXPECT_TRUE(Traced(lines, "slot02 SCSI IN 512", "A1 08 0E 13 01 00 00 00 A0 21"));
  EXPECT_TRUE(Traced(lines, "slot02 SCSI IN 528", "08 F2 A0 00"));
}

TEST_F(SataCmdSim, AnUnopenableDriveGivesMinus256) {
  testsupport::SimStation sim(testsupport::SimDrives(2, "[Slot1]\nOpenFail=1\n"));
  ASSERT_TRUE(sim.ok()) << sim.error();
  ListDrives(sim);
  CSataCmd cmd(1);
  BYTE block[16] = {0xA1, 0x06, 0x00, 0, 0, 0, 0, 0, 0xA0, 0xE7};
  EXPECT_EQ(cmd.ScsiPassThrough(1, block, 0, nullptr, 0, 0), -256);
  EXPECT_FALSE(cmd.FlushCache());
  CSataCmd other(2);
  EXPECT_TRUE(other.FlushCache());
}

TEST_F(SataCmdSim, TenGeneralFailuresGiveOne) {
  testsupport::SimStation sim(
      testsupport::SimDrives(2, "[Slot1]\nGeneralFailures=10\n[Slot2]\nGeneralFailures=3\n"));
  ASSERT_TRUE(sim.ok()) << sim.error();
  ListDrives(sim);
  CSataCmd cmd(1);
  BYTE block[16] = {0xA1, 0x06, 0x00, 0, 0, 0, 0, 0, 0xA0, 0xE7};
  int64_t start = platform::ProgramClock();
  EXPECT_EQ(cmd.ScsiPassThrough(1, block, 0, nullptr, 0, 0), 1);
  EXPECT_GE(platform::ProgramClock() - start, 450);
  CSataCmd recovering(2);
  EXPECT_TRUE(recovering.FlushCache());  // three failures, then through
}

}  // namespace
