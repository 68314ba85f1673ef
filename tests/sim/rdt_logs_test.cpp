// The logs a simulated drive's RDT run leaves, as the drive documents them: lengths and marks in
// the system information and IDENTIFY, and the vendor reads of the four logs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sim/controller.h"
#include "tests/sim/sim_test_util.h"
#include "tests/support/sim_fixture.h"

namespace {

using platform::DataDirection;
using simtest::PhysicalDrive;
using simtest::Send;
using simtest::SendKey;
using simtest::U32;

simtest::Reply VendorRead(uint8_t sub, uint32_t count, uint16_t first) {
  return Send(PhysicalDrive(1),
              {0xA1, 0x08, 0x0E, sub, static_cast<uint8_t>(count), 0, static_cast<uint8_t>(first),
               static_cast<uint8_t>(first >> 8), 0xA0, 0x21},
              DataDirection::kIn, count * 512u);
}

// Reads a whole log of `sectors` one sector at a time.
std::vector<uint8_t> ReadLog(uint8_t sub, uint32_t sectors) {
  std::vector<uint8_t> log;
  for (uint32_t s = 0; s < sectors; ++s) {
    simtest::Reply r = VendorRead(sub, 1, static_cast<uint16_t>(s));
    EXPECT_EQ(r.request.scsiStatus, 0) << s;
    log.insert(log.end(), r.data.begin(), r.data.end());
  }
  return log;
}

constexpr const char* kRanDrive =
    "[Station]\nSlots=1\n[Slot1]\nFirmwareState=RDTFW\nBlocksPerPlane=1000\nBadBlocks=3\n"
    "RdtSeconds=3540\nRdtDramSeconds=60\nRdtResult=18\n";

TEST(RdtLogs, RunLeavesItsLogsLengthsAndMarks) {
  testsupport::SimStation sim(kRanDrive);
  ASSERT_TRUE(sim.ok()) << sim.error();
  SendKey(PhysicalDrive(1));
  simtest::Reply info = VendorRead(0x13, 1, 0);
  ASSERT_EQ(info.request.scsiStatus, 0);
  const uint8_t* p = info.data.data();
  EXPECT_EQ(U32(p + 40), 32u);            // page length in sectors
  EXPECT_EQ(p[204] | p[205] << 8, 1000);  // blocks of a plane of a die
  EXPECT_EQ(U32(p + 328), 0x0Fu);         // fitted CEs
  EXPECT_EQ(U32(p + 332), 0u);
  EXPECT_EQ(std::string(p + 352, p + 361), "Dec012026");
  EXPECT_EQ(U32(p + 368), 1u);
  simtest::Reply identify = Send(PhysicalDrive(1), {0xA1, 0x08, 0x0E, 0, 1, 0, 0, 0, 0xA0, 0xEC},
                                 DataDirection::kIn, 512);
  EXPECT_EQ(identify.data[282], 0x30);

  // Temperature/time log: time records up to the whole run, the info record, the end mark.
  std::vector<uint8_t> t = ReadLog(0x51, (U32(p + 320) * 8 + 511) / 512);
  uint32_t longest = 0;
  size_t info64 = 0;
  for (size_t at = 0; at + 8 <= t.size(); at += 8) {
    if (std::memcmp(&t[at], "\xAA\x55\xAA\x55\xAA\x55\xAA\x55", 8) == 0) break;
    if (std::memcmp(&t[at], "ZNRT", 4) == 0 && info64 == 0) info64 = at;
    if ((t[at + 2] & 0x0F) == 15 && info64 == 0) longest = std::max(longest, U32(&t[at + 4]));
  }
  EXPECT_EQ(longest, 3540000u);
  ASSERT_NE(info64, 0u);
  EXPECT_EQ(t[info64 + 4], 18);
  EXPECT_EQ(U32(&t[info64 + 8]) >> 8, 0u);  // no later bad blocks
  EXPECT_EQ(t[info64 + 19], 0x0F);
  EXPECT_EQ(U32(&t[info64 + 60]), 3600u);

  // Bad-block log: one factory-bad record per bad block, the end of the records, and the ECC
  // section at the next 16 KB page.
  std::vector<uint8_t> b = ReadLog(0x50, U32(p + 316) * 32);
  size_t records = 0;
  bool allBad = true;
  for (size_t at = 0; at + 32 <= b.size() && b[at] == 1; at += 32, ++records) {
    uint32_t ce = b[at + 1];
    uint32_t block = b[at + 4] | b[at + 5] << 8;
    allBad = allBad && sim.slot(1).Inspect([&](sim::Controller* d, auto&, auto*) {
      return d->GetFlash().IsEarlyBad(ce, block);
    });
    EXPECT_EQ(b[at + 31], block % 2);
  }
  EXPECT_EQ(records, 4u * 2u * 2u * 3u);
  EXPECT_TRUE(allBad);
  EXPECT_EQ(std::memcmp(&b[records * 32], "\xAA\x55\xAA\x55\xAA\x55\xAA\x55", 8), 0);
  EXPECT_EQ(std::memcmp(&b[16384], "\xCC\x33\xCC\x33\x33\xCC\x33\xCC", 8), 0);

  // SDR log: pass records adding up to the DRAM seconds, then the end record.
  std::vector<uint8_t> s = ReadLog(0x52, (U32(p + 324) * 8 + 511) / 512);
  uint64_t sum = 0;
  size_t at = 0;
  for (; s[at] != 0xFF; at += 8) {
    EXPECT_EQ(s[at], 0);
    sum += U32(&s[at + 4]);
  }
  EXPECT_EQ(sum, 60000u);
  // Special test log: its end record.
  std::vector<uint8_t> x = ReadLog(0x54, 1);
  EXPECT_EQ(std::memcmp(x.data(), "\xEE\xEE\xEE\xEE\0\0\0\0\xEE\xEE\xEE\xEE\x11\x11\x11\x11", 16),
            0);
}

TEST(RdtLogs, BadBlockLogNamesEachCesChannel) {
  struct Case {
    const char* keys;
    uint8_t channelOfCe[4];
  };
  const Case cases[] = {
      {"", {0, 0, 0, 0}}, {"RdtChannels=2\n", {0, 1, 0, 1}}, {"RdtChannels=4\n", {0, 1, 2, 3}}};
  for (const Case& c : cases) {
    testsupport::SimStation sim(std::string(kRanDrive) + c.keys);
    ASSERT_TRUE(sim.ok()) << sim.error();
    SendKey(PhysicalDrive(1));
    simtest::Reply info = VendorRead(0x13, 1, 0);
    std::vector<uint8_t> b = ReadLog(0x50, U32(info.data.data() + 316) * 32);
    size_t records = 0;
    for (size_t at = 0; at + 32 <= b.size() && b[at] == 1; at += 32, ++records) {
      EXPECT_EQ(b[at + 2], c.channelOfCe[b[at + 1] & 3]) << c.keys << int{b[at + 1]};
    }
    EXPECT_EQ(records, 4u * 2u * 2u * 3u) << c.keys;
  }
}

TEST(RdtLogs, ReadsPastTheReportedLengthOrWithoutTheKeyAreRefused) {
  testsupport::SimStation sim(kRanDrive);
  ASSERT_TRUE(sim.ok()) << sim.error();
  EXPECT_EQ(VendorRead(0x54, 1, 0).request.scsiStatus, 2);
  SendKey(PhysicalDrive(1));
  EXPECT_EQ(VendorRead(0x54, 32, 0).request.scsiStatus, 0);
  EXPECT_EQ(VendorRead(0x54, 2, 31).request.scsiStatus, 2);
  sim.slot(1).Inspect([](sim::Controller* d, auto&, auto*) {
    d->GetRdt().SetLength(sim::RdtLog::kSpecial, 2);
    return 0;
  });
  simtest::Reply longer = VendorRead(0x54, 2, 31);
  EXPECT_EQ(longer.request.scsiStatus, 0);
  EXPECT_EQ(longer.data[0], 0);  // bytes the log does not hold read as zero
}

TEST(RdtLogs, DriveThatNeverRanHasNoLogsAndNoMarks) {
  struct Case {
    const char* keys;
    uint8_t marks;
  };
  for (const Case& c : {Case{"", 0x00}, Case{"RdtMarks=0x20\n", 0x20}}) {
    testsupport::SimStation sim(std::string("[Station]\nSlots=1\n[Slot1]\n") + c.keys);
    ASSERT_TRUE(sim.ok()) << sim.error();
    SendKey(PhysicalDrive(1));
    simtest::Reply info = VendorRead(0x13, 1, 0);
    for (size_t offset : {316, 320, 324, 368}) EXPECT_EQ(U32(info.data.data() + offset), 0u);
    simtest::Reply identify = Send(PhysicalDrive(1), {0xA1, 0x08, 0x0E, 0, 1, 0, 0, 0, 0xA0, 0xEC},
                                   DataDirection::kIn, 512);
    EXPECT_EQ(identify.data[282], c.marks);
    EXPECT_EQ(VendorRead(0x50, 1, 0).request.scsiStatus, 2);
  }
}

}  // namespace
