#include <gtest/gtest.h>

#include "sim/controller.h"
#include "tests/sim/sim_test_util.h"
#include "tests/support/sim_fixture.h"

namespace {

using platform::DataDirection;
using simtest::PhysicalDrive;
using simtest::Send;
using simtest::SendKey;

// Vendor read (0x21) as ATA PASS-THROUGH(12), PIO in: sub-code, count, LBA low, mid, high.
simtest::Reply VendorRead(uint8_t sub, uint8_t count, uint8_t low, uint8_t mid, uint8_t high) {
  return Send(PhysicalDrive(1), {0xA1, 0x08, 0x0E, sub, count, low, mid, high, 0xA0, 0x21},
              DataDirection::kIn, count * 512u);
}

simtest::Reply VendorWrite(uint8_t sub, uint8_t count, uint8_t low, uint8_t mid, uint8_t high,
                           const std::vector<uint8_t>& data) {
  return Send(PhysicalDrive(1), {0xA1, 0x0A, 0x06, sub, count, low, mid, high, 0xA0, 0x31},
              DataDirection::kOut, count * 512u, data);
}

constexpr const char* kDrive =
    "[Station]\nSlots=1\n[Slot1]\nCE=4\nDies=2\nPlanes=2\nBlocksPerPlane=1000\n"
    "PagesPerBlock=256\nPageSize=16384\nCell=TLC\nDRAM=512\nBadBlocks=3\nDashVersion=07\n"
    "FlashID=98 3C 98 B3 76 72 08\n";

TEST(VendorCommands, RefusedUntilTheAccessKeyOpensThem) {
  testsupport::SimStation sim(kDrive);
  ASSERT_TRUE(sim.ok()) << sim.error();
  auto before = VendorRead(0x13, 1, 0, 0, 0);
  ASSERT_TRUE(before.ioOk);
  EXPECT_EQ(before.request.scsiStatus, 2);
  EXPECT_EQ(before.request.sense[2], 0x0B);
  EXPECT_EQ(before.request.sense[3], 0x04);  // ABORT

  // A wrong key is refused and leaves the gate closed.
  auto wrong = Send(PhysicalDrive(1), {0xA1, 0x06, 0x00, 0x00, 0x5A, 0xA5, 0x37, 0x75, 0xA0, 0x8A},
                    DataDirection::kUnspecified, 0);
  EXPECT_EQ(wrong.request.scsiStatus, 2);
  EXPECT_EQ(VendorRead(0x13, 1, 0, 0, 0).request.scsiStatus, 2);

  auto key = SendKey(PhysicalDrive(1));
  ASSERT_TRUE(key.ioOk);
  EXPECT_EQ(key.request.scsiStatus, 0);
  EXPECT_TRUE(sim.slot(1).Inspect([](sim::Controller* d, auto&, auto*) { return d->KeyOpen(); }));
  auto after = VendorRead(0x13, 1, 0, 0, 0);
  EXPECT_EQ(after.request.scsiStatus, 0);

  // A power reset of the card closes the gate again.
  Send(PhysicalDrive(1), {0x08, 0xF2, 0x85, 32, 0, 0, 0, 0, 0}, DataDirection::kUnspecified, 0);
  EXPECT_EQ(VendorRead(0x13, 1, 0, 0, 0).request.scsiStatus, 2);
}

TEST(VendorCommands, AcceptedKeyAnswersCountOneAndLbaOne) {
  testsupport::SimStation sim(kDrive);
  ASSERT_TRUE(sim.ok());
  auto r = Send(PhysicalDrive(1), {0xA1, 0x06, 0x20, 0x00, 0x5A, 0xA5, 0x37, 0x74, 0xA0, 0x8A},
                DataDirection::kUnspecified, 0);
  const uint8_t* s = r.request.sense;
  ASSERT_EQ(r.request.senseLength, 22);
  EXPECT_EQ(s[1], 0x01);
  EXPECT_EQ(s[13], 0x01);  // count
  EXPECT_EQ(s[15], 0x01);  // LBA low
  EXPECT_EQ(s[21], 0x50);  // status
}

TEST(VendorCommands, SystemInformationDescribesTheConfiguredFlash) {
  testsupport::SimStation sim(kDrive);
  ASSERT_TRUE(sim.ok());
  SendKey(PhysicalDrive(1));
  auto r = VendorRead(0x13, 1, 0, 0, 0);
  ASSERT_EQ(r.request.scsiStatus, 0);
  const uint8_t* p = r.data.data();
  EXPECT_EQ(p[0x00], 4);                               // CEs
  EXPECT_EQ(1u << p[0x03], 512u);                      // DRAM MB
  EXPECT_EQ(p[0x06], 2);                               // dies
  EXPECT_EQ(simtest::U32(p + 0x1C), 2u * 2u * 1000u);  // blocks per CE
  EXPECT_EQ(p[0xC9], '0');
  EXPECT_EQ(p[0xCA], '7');
  EXPECT_EQ(p[0xE4] & 0x02, 0x02);                                    // two planes
  EXPECT_EQ(p[0xE7] & 0x20, 0x20);                                    // 16K pages
  EXPECT_EQ(p[0xE5] & 0x38, 0x20);                                    // TLC only
  EXPECT_EQ(simtest::U32(p + 0xD0), 4u * 4000u - 4u * 2u * 2u * 3u);  // good blocks
  EXPECT_EQ(simtest::U32(p + 0xD4), 256u * 16384u / 512u);            // sectors per block
  EXPECT_EQ(p[0x16A], 3);                                             // most bad blocks of a plane
  EXPECT_EQ(p[0x100] | p[0x101] << 8, 0);                             // no initialisation error
  // Physical capacity as the station computes it: (A x size) >> 11 MiB, near 64 GiB.
  uint64_t mib = (uint64_t{simtest::U32(p + 0xD0)} * simtest::U32(p + 0xD4)) >> 11;
  EXPECT_GT(mib, 60000u);
  EXPECT_LT(mib, 65536u);
}

TEST(VendorCommands, FlashIdsPerChipEnableAndForAllOfThem) {
  testsupport::SimStation sim(kDrive);
  ASSERT_TRUE(sim.ok());
  SendKey(PhysicalDrive(1));
  const std::vector<uint8_t> id = {0x98, 0x3C, 0x98, 0xB3, 0x76, 0x72, 0x08};
  auto ce3 = VendorRead(0x14, 1, 0, 0, 3);
  EXPECT_EQ(std::vector<uint8_t>(ce3.data.begin(), ce3.data.begin() + 7), id);
  auto ce4 = VendorRead(0x14, 1, 0, 0, 4);  // not fitted
  EXPECT_EQ(std::vector<uint8_t>(ce4.data.begin(), ce4.data.begin() + 8),
            std::vector<uint8_t>(8, 0));
  auto all = VendorRead(0x15, 1, 0, 0, 0);
  for (int ce = 0; ce < 64; ++ce) {
    std::vector<uint8_t> entry(all.data.begin() + ce * 8, all.data.begin() + ce * 8 + 7);
    EXPECT_EQ(entry, ce < 4 ? id : std::vector<uint8_t>(7, 0)) << "CE " << ce;
  }
  auto uid1 = VendorRead(0x16, 1, 0, 0, 1);
  auto uid2 = VendorRead(0x16, 1, 0, 0, 2);
  EXPECT_NE(std::vector<uint8_t>(uid1.data.begin(), uid1.data.begin() + 16),
            std::vector<uint8_t>(uid2.data.begin(), uid2.data.begin() + 16));
}

TEST(VendorCommands, InfoBlocksKeepWhatWasWrittenWithBlockThreeLarger) {
  testsupport::SimStation sim(kDrive);
  ASSERT_TRUE(sim.ok());
  SendKey(PhysicalDrive(1));
  std::vector<uint8_t> big(2048);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i / 8 + 1);
  ASSERT_EQ(VendorWrite(0x25, 4, 3, 0, 0, big).request.scsiStatus, 0);
  std::vector<uint8_t> one(512, 0x3C);
  ASSERT_EQ(VendorWrite(0x25, 1, 0, 0, 0, one).request.scsiStatus, 0);
  auto r3 = VendorRead(0x28, 2, 3, 0, 0);
  EXPECT_EQ(r3.data, std::vector<uint8_t>(big.begin(), big.begin() + 1024));
  EXPECT_EQ(VendorRead(0x28, 1, 0, 0, 0).data, one);
  // Block 1 of a fresh drive is its SMART entry table: 16-byte entries, 0x01 and 0x05 first.
  auto r1 = VendorRead(0x28, 1, 1, 0, 0).data;
  ASSERT_EQ(r1.size(), 512u);
  EXPECT_EQ(r1[0], 0x01);
  EXPECT_EQ(r1[1], 0x32);
  EXPECT_EQ(r1[16], 0x05);
  EXPECT_EQ(r1[17], 0x32);
  EXPECT_EQ(VendorRead(0x28, 1, 2, 0, 0).data, std::vector<uint8_t>(512, 0));
  EXPECT_EQ(VendorRead(0x28, 1, 4, 0, 0).request.scsiStatus, 2);  // no block 4
}

TEST(VendorCommands, RegisterReadNamesItsAddressThroughTheSramMailbox) {
  testsupport::SimStation sim(kDrive);
  ASSERT_TRUE(sim.ok());
  SendKey(PhysicalDrive(1));
  std::vector<uint8_t> block(512, 0);
  const uint32_t address = 0x12345670;
  std::memcpy(block.data(), &address, 4);
  const uint32_t value = 0xCAFEF00D;
  std::memcpy(block.data() + 4, &value, 4);
  ASSERT_EQ(VendorWrite(0x60, 1, 0, 0, 0, block).request.scsiStatus, 0);
  std::vector<uint8_t> mailbox(512, 0);
  std::memcpy(mailbox.data(), &address, 4);
  ASSERT_EQ(VendorWrite(0x24, 1, 0, 0x00, 0x33, mailbox).request.scsiStatus, 0);
  auto r = VendorRead(0x61, 1, 0, 0, 0);
  ASSERT_EQ(r.request.scsiStatus, 0);
  EXPECT_EQ(simtest::U32(r.data.data()), address);
  EXPECT_EQ(simtest::U32(r.data.data() + 4), value);
  // SRAM reads back what was written to a window.
  EXPECT_EQ(VendorRead(0x12, 1, 0, 0x00, 0x33).data, mailbox);
}

TEST(VendorCommands, JumpToBootAndResetMoveBetweenCodes) {
  testsupport::SimStation sim(kDrive);
  ASSERT_TRUE(sim.ok());
  auto revision = [&]() {
    auto r = Send(PhysicalDrive(1), {0xA1, 0x08, 0x0E, 0, 1, 0, 0, 0, 0xA0, 0xEC},
                  DataDirection::kIn, 512);
    return simtest::AtaString(r.data.data(), 23, 4) + "|" +
           simtest::AtaString(r.data.data(), 27, 4);
  };
  EXPECT_EQ(revision(), "SBF10100|ZN7408 S");
  SendKey(PhysicalDrive(1));
  ASSERT_EQ(VendorWrite(0x0F, 1, 0, 0x20, 0, {}).request.scsiStatus, 0);
  EXPECT_EQ(revision(), "SBR10100|ZN007408");
  // Boot code keeps no media.
  auto read = Send(PhysicalDrive(1), {0xA1, 0x08, 0x0E, 0, 1, 0, 0, 0, 0xE0, 0x20},
                   DataDirection::kIn, 512);
  EXPECT_EQ(read.request.scsiStatus, 2);
  SendKey(PhysicalDrive(1));
  ASSERT_EQ(VendorWrite(0x01, 1, 0, 0x20, 0, {}).request.scsiStatus, 0);
  EXPECT_EQ(revision(), "SBF10100|ZN7408 S");
}

TEST(VendorCommands, UnknownSubCodeIsAborted) {
  testsupport::SimStation sim(kDrive);
  ASSERT_TRUE(sim.ok());
  SendKey(PhysicalDrive(1));
  auto r = VendorRead(0xEE, 1, 0, 0, 0);
  EXPECT_EQ(r.request.scsiStatus, 2);
  EXPECT_EQ(r.request.sense[3], 0x04);
}

}  // namespace

namespace {

TEST(VendorCommands, AProgramRamPieceNeedsTheProgramFlag) {
  testsupport::SimStation sim(std::string(kDrive) + "FirmwareState=BOOT\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  SendKey(PhysicalDrive(1));
  std::vector<uint8_t> seed(32 * 512, 0);
  seed[1] = 0x10;  // section 0 at 0x1000, 512 bytes
  seed[5] = 0x02;
  ASSERT_EQ(VendorWrite(0x80, 32, 0, 0, 0, seed).request.scsiStatus, 0);
  std::vector<uint8_t> parameter(512, 0);
  parameter[1] = 0x10;
  parameter[5] = 0x02;
  ASSERT_EQ(VendorWrite(0x24, 1, 0, 0, 0, parameter).request.scsiStatus, 0);
  std::vector<uint8_t> piece(512, 0x5A);
  EXPECT_EQ(VendorWrite(0x40, 1, 0, 0, 0, piece).request.scsiStatus, 2);
  EXPECT_EQ(VendorWrite(0x40, 1, 0, 1, 0, piece).request.scsiStatus, 0);
}

}  // namespace

namespace {

// The tester's thermal-sensor probe names a position; the card state's byte 12 then carries
// the sensor byte, 0 where no sensor sits, until the next power-on.
TEST(VendorCommands, ThermalProbeAnswersInTheCardState) {
  testsupport::SimStation sim(std::string(kDrive) + "ThermalSensorAt=1\nTemperature=45\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  auto cardByte12 = [] {
    return Send(PhysicalDrive(1), {0x08, 0xF2, 0x50, 0x00, 0x01}, DataDirection::kIn, 14).data[12];
  };
  EXPECT_EQ(cardByte12(), 0xA0);
  SendKey(PhysicalDrive(1));
  std::vector<uint8_t> none(512, 0);
  for (uint8_t position : {0, 1}) {
    auto probe =
        Send(PhysicalDrive(1),
             {0xA1, 0x0A, 0x06, 0x52, 1, 0, 0x20, 0, static_cast<uint8_t>(0xA0 | position), 0x31},
             DataDirection::kOut, 512, none);
    ASSERT_EQ(probe.request.scsiStatus, 0) << int(position);
    EXPECT_EQ(cardByte12(), position == 1 ? 45 : 0) << int(position);
  }
  Send(PhysicalDrive(1), {0x08, 0xF2, 0x85, 32, 0, 0, 0, 0, 0}, DataDirection::kUnspecified, 0);
  EXPECT_EQ(cardByte12(), 0xA0);
}

}  // namespace
