#include <gtest/gtest.h>

#include "tests/sim/sim_test_util.h"
#include "tests/support/sim_fixture.h"

namespace {

using simtest::PhysicalDrive;

struct AtaReply {
  bool ok;
  platform::AtaRequest request;
};

AtaReply SendAta(const std::string& path, uint16_t flags, std::initializer_list<uint8_t> current,
                 std::initializer_list<uint8_t> previous, void* data, uint32_t length) {
  AtaReply r{};
  auto handle = platform::OpenDevice(path);
  if (!handle) return r;
  r.request.ataFlags = static_cast<uint16_t>(flags | platform::kAtaFlagsDrdyRequired);
  std::copy(current.begin(), current.end(), r.request.current.reg);
  std::copy(previous.begin(), previous.end(), r.request.previous.reg);
  r.request.data = data;
  r.request.dataLength = length;
  r.ok = handle->AtaPassThrough(r.request);
  return r;
}

TEST(AtaRoute, IdentifyAndKeyReturnTheirRegisters) {
  testsupport::SimStation sim("[Station]\nSlots=1\nTester=0\n[Slot1]\nSerial=HOST1\n");
  ASSERT_TRUE(sim.ok());
  uint8_t identify[512] = {};
  auto id = SendAta(PhysicalDrive(1), platform::kAtaFlagsDataIn, {0, 1, 0, 0, 0, 0xA0, 0xEC}, {},
                    identify, 512);
  ASSERT_TRUE(id.ok);
  EXPECT_EQ(id.request.current.reg[6], 0x50);
  EXPECT_EQ(simtest::AtaString(identify, 10, 10).substr(0, 5), "HOST1");
  auto key = SendAta(PhysicalDrive(1), 0, {0, 0x5A, 0xA5, 0x37, 0x74, 0xA0, 0x8A}, {}, nullptr, 0);
  ASSERT_TRUE(key.ok);
  EXPECT_EQ(key.request.current.reg[1], 1);
  EXPECT_EQ(key.request.current.reg[2], 1);
  EXPECT_EQ(key.request.current.reg[6], 0x50);
  // An unknown command is aborted in the registers; the I/O control itself succeeds.
  auto bad = SendAta(PhysicalDrive(1), 0, {0, 0, 0, 0, 0, 0xA0, 0x05}, {}, nullptr, 0);
  ASSERT_TRUE(bad.ok);
  EXPECT_EQ(bad.request.current.reg[0], 0x04);
  EXPECT_EQ(bad.request.current.reg[6], 0x51);
}

TEST(AtaRoute, FortyEightBitTransfersShareTheMediaWithTheScsiRoute) {
  testsupport::SimStation sim("[Station]\nSlots=1\nTester=0\n[Slot1]\nSectors=0x200000000\n");
  ASSERT_TRUE(sim.ok());
  std::vector<uint8_t> out(1024);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i ^ 0x5C);
  const uint16_t write48 =
      platform::kAtaFlagsDataOut | platform::kAtaFlagsUseDma | platform::kAtaFlags48BitCommand;
  // LBA 0x01_2345_6789: low bytes in the current task file, high ones in the previous.
  auto w = SendAta(PhysicalDrive(1), write48, {0, 2, 0x89, 0x67, 0x45, 0x40, 0x35},
                   {0, 0, 0x23, 0x01, 0x00}, out.data(), 1024);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.request.current.reg[6], 0x50);
  auto r = simtest::Send(
      PhysicalDrive(1),
      {0x85, 0x15, 0x0E, 0, 0, 0, 2, 0x23, 0x89, 0x01, 0x67, 0x00, 0x45, 0x40, 0x25, 0},
      platform::DataDirection::kIn, 1024);
  EXPECT_EQ(r.request.scsiStatus, 0);
  EXPECT_EQ(r.data, out);
  // The firmware-name command on the ATA route: 16 bytes into a 16-byte buffer.
  uint8_t name[16] = {};
  auto n = SendAta(
      PhysicalDrive(1),
      platform::kAtaFlagsDataIn | platform::kAtaFlagsUseDma | platform::kAtaFlags48BitCommand,
      {0, 1, 0, 0, 0, 0, 0x60}, {}, name, 16);
  ASSERT_TRUE(n.ok);
  EXPECT_EQ(simtest::AtaString(name, 0, 4), "SBF10100");
}

}  // namespace
