// The drive's 3rd bad-block table as vendor 0x47 and 0x48 reach it.
#include "sim/third_bbt_area.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/sim/sim_test_util.h"
#include "tests/support/sim_fixture.h"

namespace {

using platform::DataDirection;
using simtest::PhysicalDrive;
using simtest::Send;
using simtest::SendKey;

simtest::Reply Read3rd(uint8_t selector, uint8_t count, uint16_t sector) {
  return Send(PhysicalDrive(1),
              {0xA1, 0x08, 0x0E, 0x47, count, selector, static_cast<uint8_t>(sector),
               static_cast<uint8_t>(sector >> 8), 0xA0, 0x21},
              DataDirection::kIn, count * 512u);
}

simtest::Reply Write3rd(uint8_t selector, uint8_t count, uint16_t sector,
                        const std::vector<uint8_t>& data) {
  return Send(PhysicalDrive(1),
              {0xA1, 0x0A, 0x06, 0x48, count, selector, static_cast<uint8_t>(sector),
               static_cast<uint8_t>(sector >> 8), 0xA0, 0x31},
              DataDirection::kOut, count * 512u, data);
}

// 2 CEs of 1,200 blocks (1 die, 2 planes, 600 blocks a plane): 3 records, 6 sectors a CE.
constexpr const char* kDrive =
    "[Station]\nSlots=1\n[Slot1]\nCE=2\nDies=1\nPlanes=2\nBlocksPerPlane=600\nCell=MLC\n"
    "BadBlocks=1:7,1:1100,0:499\n";

TEST(ThirdBbtArea, RecordsAreDerivedFromTheFlashWithTheirComplements) {
  testsupport::SimStation sim(kDrive);
  ASSERT_TRUE(sim.ok()) << sim.error();
  SendKey(PhysicalDrive(1));
  auto ce1 = Read3rd(1, 6, 0);
  ASSERT_EQ(ce1.request.scsiStatus, 0);
  for (int k = 0; k < 3; ++k) {
    const uint8_t* r = ce1.data.data() + 2 * k * 512;
    EXPECT_EQ(std::memcmp(r, "ZNBT", 4), 0);
    EXPECT_EQ(r[504] | r[505] << 8, 1200);
    uint32_t sum = 0;
    for (int i = 0; i < 510; ++i) sum += r[i];
    EXPECT_EQ(r[510] | r[511] << 8, sum & 0xFFFF);
    for (int i = 0; i < 512; ++i) ASSERT_EQ(r[512 + i], static_cast<uint8_t>(~r[i])) << k;
  }
  const uint8_t* r0 = ce1.data.data();
  const uint8_t* r2 = ce1.data.data() + 4 * 512;
  EXPECT_EQ(r0[4 + 7], 0x80);
  EXPECT_EQ(r0[4 + 8], 0x40);
  EXPECT_EQ(r0[508], 1);
  EXPECT_EQ(r2[4 + 100], 0x80);  // block 1,100
  EXPECT_EQ(r2[4 + 199], 0x40);  // the last block
  EXPECT_EQ(r2[4 + 200], 0x00);  // past the CE's blocks
  auto ce0 = Read3rd(0, 2, 0);
  EXPECT_EQ(ce0.data[4 + 499], 0x80);
  EXPECT_EQ(ce0.data[4 + 7], 0x40);
}

TEST(ThirdBbtArea, WrittenSectorsStandByTheirSelectorAndRangesEndAt2n) {
  testsupport::SimStation sim(kDrive);
  ASSERT_TRUE(sim.ok()) << sim.error();
  // Without the key the drive refuses.
  EXPECT_NE(Read3rd(0, 2, 0).request.scsiStatus, 0);
  SendKey(PhysicalDrive(1));
  std::vector<uint8_t> data(2 * 512, 0x5A);
  ASSERT_EQ(Write3rd(9, 2, 4, data).request.scsiStatus, 0);  // a selector of no CE
  auto back = Read3rd(9, 6, 0);
  ASSERT_EQ(back.request.scsiStatus, 0);
  EXPECT_EQ(back.data[0], 0x00);
  EXPECT_EQ(back.data[4 * 512], 0x5A);
  EXPECT_EQ(back.data[6 * 512 - 1], 0x5A);
  ASSERT_EQ(Write3rd(1, 2, 0, data).request.scsiStatus, 0);
  auto ce1 = Read3rd(1, 6, 0);
  EXPECT_EQ(ce1.data[0], 0x5A);
  EXPECT_EQ(std::memcmp(ce1.data.data() + 2 * 512, "ZNBT", 4), 0);  // the rest as derived
  EXPECT_EQ(Read3rd(0, 2, 0).data[4 + 499], 0x80);                  // CE 0 untouched

  EXPECT_NE(Read3rd(0, 2, 5).request.scsiStatus, 0);  // sectors 5 and 6 of 6
  EXPECT_NE(Write3rd(0, 1, 6, data).request.scsiStatus, 0);
  EXPECT_NE(Read3rd(2, 1, 0).request.scsiStatus, 0);  // no CE 2, nothing written
}

}  // namespace
