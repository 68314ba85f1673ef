#include <gtest/gtest.h>

#include "tests/sim/sim_test_util.h"
#include "tests/support/sim_fixture.h"

namespace {

using platform::DataDirection;
using simtest::PhysicalDrive;
using simtest::Send;

constexpr const char* kOneDrive =
    "[Station]\nSlots=1\n[Slot1]\nSerial=ZN12345678\nModel=ZN7408 SSD 64GB\nFirmware=SBF20301\n"
    "Sectors=0x200000000\n";

TEST(SatTranslation, IdentifyThroughPassThrough12ReturnsSwappedAtaStrings) {
  testsupport::SimStation sim(kOneDrive);
  ASSERT_TRUE(sim.ok()) << sim.error();
  auto r = Send(PhysicalDrive(1), {0xA1, 0x08, 0x0E, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xEC},
                DataDirection::kIn, 512);
  ASSERT_TRUE(r.ioOk);
  EXPECT_EQ(r.request.scsiStatus, 0);
  EXPECT_EQ(r.request.dataTransferred, 512u);
  const uint8_t* id = r.data.data();
  EXPECT_EQ(simtest::AtaString(id, 10, 10), "ZN12345678          ");
  EXPECT_EQ(simtest::AtaString(id, 23, 4), "SBF20301");
  EXPECT_EQ(simtest::AtaString(id, 27, 20), "ZN7408 SSD 64GB                         ");
  // "SB" stands byte-swapped in word 23.
  EXPECT_EQ(id[46], 'B');
  EXPECT_EQ(id[47], 'S');
  // Integrity word: signature 0xA5 and a zero byte sum.
  uint8_t sum = 0;
  for (uint8_t b : r.data) sum = static_cast<uint8_t>(sum + b);
  EXPECT_EQ(id[510], 0xA5);
  EXPECT_EQ(sum, 0);
  // 48-bit count in words 100-103, the 28-bit count saturated.
  uint64_t sectors = 0;
  for (int w = 0; w < 4; ++w)
    sectors |= static_cast<uint64_t>(id[200 + 2 * w] | id[201 + 2 * w] << 8) << (16 * w);
  EXPECT_EQ(sectors,
            sim.slot(1).Inspect([](sim::Controller* d, auto&, auto*) { return d->Sectors(); }));
  EXPECT_EQ(simtest::U32(id + 120), std::min<uint64_t>(sectors, 0x0FFFFFFF));
}

TEST(SatTranslation, DmaExtRoundTripAboveTheTwentyEightBitLimit) {
  testsupport::SimStation sim(kOneDrive);
  ASSERT_TRUE(sim.ok());
  const uint64_t lba = (1ULL << 28) + 0x12345;  // needs LBA 31:24
  std::vector<uint8_t> pattern(2 * 512);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7 + 3);
  auto cdb = [&](uint8_t byte1, uint8_t byte2, uint8_t command) {
    return std::vector<uint8_t>{0x85,
                                byte1,
                                byte2,
                                0,
                                0,
                                0,
                                2,
                                static_cast<uint8_t>(lba >> 24),
                                static_cast<uint8_t>(lba),
                                static_cast<uint8_t>(lba >> 32),
                                static_cast<uint8_t>(lba >> 8),
                                static_cast<uint8_t>(lba >> 40),
                                static_cast<uint8_t>(lba >> 16),
                                0x40,
                                command,
                                0};
  };
  auto w = Send(PhysicalDrive(1), cdb(0x17, 0x06, 0x35), DataDirection::kOut, 1024, pattern);
  ASSERT_TRUE(w.ioOk);
  EXPECT_EQ(w.request.scsiStatus, 0);
  auto r = Send(PhysicalDrive(1), cdb(0x15, 0x0E, 0x25), DataDirection::kIn, 1024);
  ASSERT_TRUE(r.ioOk);
  EXPECT_EQ(r.request.scsiStatus, 0);
  EXPECT_EQ(r.data, pattern);
  // The same LBA cut to 28 bits is another sector, still empty.
  sim.slot(1).Inspect([&](sim::Controller* d, auto&, auto*) {
    std::vector<uint8_t> sector(512);
    d->GetMedia().Read(lba & 0x0FFFFFFF, 1, sector.data());
    EXPECT_EQ(sector, std::vector<uint8_t>(512, 0));
    return 0;
  });
}

TEST(SatTranslation, RefusedCommandGivesAbortedCommandWithTheAtaRegisters) {
  testsupport::SimStation sim(kOneDrive);
  ASSERT_TRUE(sim.ok());
  // READ DMA EXT past the end of the drive: the drive answers IDNF.
  auto r = Send(PhysicalDrive(1),
                {0x85, 0x15, 0x0E, 0, 0, 0, 1, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x40, 0x25, 0},
                DataDirection::kIn, 512);
  ASSERT_TRUE(r.ioOk);
  EXPECT_EQ(r.request.scsiStatus, 2);
  ASSERT_GE(r.request.senseLength, 14);
  EXPECT_EQ(r.request.sense[0], 0x70);
  EXPECT_EQ(r.request.sense[2], 0x0B);  // ABORTED COMMAND
  EXPECT_EQ(r.request.sense[3], 0x10);  // ATA error: IDNF
  EXPECT_EQ(r.request.sense[4], 0x51);  // ATA status
  EXPECT_EQ(r.request.sense[12], 0x00);
  EXPECT_EQ(r.request.sense[13], 0x00);
  EXPECT_EQ(r.request.sense[8] & 0x80, 0x80);  // EXTEND
  EXPECT_EQ(r.request.dataTransferred, 0u);
}

TEST(SatTranslation, CheckConditionBitReturnsTheRegistersInDescriptorSense) {
  testsupport::SimStation sim(kOneDrive);
  ASSERT_TRUE(sim.ok());
  // CHECK POWER MODE, non-data, CK_COND set.
  auto r = Send(PhysicalDrive(1), {0xA1, 0x06, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0xE5},
                DataDirection::kUnspecified, 0);
  ASSERT_TRUE(r.ioOk);
  EXPECT_EQ(r.request.scsiStatus, 2);
  ASSERT_EQ(r.request.senseLength, 22);
  const uint8_t* s = r.request.sense;
  EXPECT_EQ(s[0], 0x72);
  EXPECT_EQ(s[1], 0x01);  // RECOVERED ERROR
  EXPECT_EQ(s[2], 0x00);
  EXPECT_EQ(s[3], 0x1D);  // ATA PASS-THROUGH INFORMATION AVAILABLE
  EXPECT_EQ(s[7], 14);
  EXPECT_EQ(s[8], 0x09);
  EXPECT_EQ(s[9], 0x0C);
  EXPECT_EQ(s[11], 0x00);  // error
  EXPECT_EQ(s[13], 0xFF);  // count: active
  EXPECT_EQ(s[20], 0xA0);  // device
  EXPECT_EQ(s[21], 0x50);  // status
  // The caller's sense area limit holds.
  platform::ScsiRequest small;
  auto handle = platform::OpenDevice(PhysicalDrive(1));
  ASSERT_TRUE(handle);
  const uint8_t cdb[] = {0xA1, 0x06, 0x20, 0, 0, 0, 0, 0, 0xA0, 0xE5};
  std::memcpy(small.cdb, cdb, sizeof(cdb));
  small.senseInfoLength = 8;
  ASSERT_TRUE(handle->ScsiPassThrough(small));
  EXPECT_EQ(small.senseLength, 8);
  EXPECT_EQ(small.sense[8], 0);
}

TEST(SatTranslation, InvalidFieldsAndUnknownOpcodesAreIllegalRequests) {
  testsupport::SimStation sim(kOneDrive);
  ASSERT_TRUE(sim.ok());
  struct Case {
    std::vector<uint8_t> cdb;
    DataDirection dir;
    uint8_t asc;
  };
  const Case cases[] = {
      // Protocol 0 (hard reset) is not offered.
      {{0xA1, 0x00, 0x00, 0, 0, 0, 0, 0, 0xA0, 0xEC}, DataDirection::kIn, 0x24},
      // PIO in with T_DIR "to the device".
      {{0xA1, 0x08, 0x06, 0, 1, 0, 0, 0, 0xA0, 0xEC}, DataDirection::kIn, 0x24},
      // PIO in while the request sends data.
      {{0xA1, 0x08, 0x0E, 0, 1, 0, 0, 0, 0xA0, 0xEC}, DataDirection::kOut, 0x24},
      // A SCSI command the target does not know.
      {{0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0}, DataDirection::kOut, 0x20},
  };
  for (const Case& c : cases) {
    auto r = Send(PhysicalDrive(1), c.cdb, c.dir, 512);
    ASSERT_TRUE(r.ioOk);
    EXPECT_EQ(r.request.scsiStatus, 2);
    EXPECT_EQ(r.request.sense[2], 0x05);
    EXPECT_EQ(r.request.sense[12], c.asc);
  }
}

TEST(SatTranslation, TraceWritesOneHexLinePerCommandBlock) {
  testsupport::SimStation sim(kOneDrive);
  ASSERT_TRUE(sim.ok());
  sim.StartTrace();
  Send(PhysicalDrive(1), {0xA1, 0x08, 0x0E, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xEC},
       DataDirection::kIn, 512);
  auto lines = sim.TraceLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "slot01 SCSI IN 512 A1 08 0E 00 01 00 00 00 00 EC 00 00 00 00 00 00");
}

}  // namespace
