// The drive's bad-block-table area as the vendor commands reach it.
#include "sim/bbt_area.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sim/controller.h"
#include "tests/sim/sim_test_util.h"
#include "tests/support/sim_fixture.h"

namespace {

using platform::DataDirection;
using simtest::PhysicalDrive;
using simtest::Send;
using simtest::SendKey;

simtest::Reply ReadArea(uint8_t selector, uint8_t count, uint16_t sector) {
  return Send(PhysicalDrive(1),
              {0xA1, 0x08, 0x0E, 0x7F, count, selector, static_cast<uint8_t>(sector),
               static_cast<uint8_t>(sector >> 8), 0xA0, 0x21},
              DataDirection::kIn, count * 512u);
}

simtest::Reply WriteArea(uint8_t count, uint16_t sector, const std::vector<uint8_t>& data) {
  return Send(PhysicalDrive(1),
              {0xA1, 0x0A, 0x06, 0x81, count, 0, static_cast<uint8_t>(sector),
               static_cast<uint8_t>(sector >> 8), 0xA0, 0x31},
              DataDirection::kOut, count * 512u, data);
}

// 2 CEs x 1 die x 2 planes x 512 blocks: 2048 status bytes, 4 sectors. MLC: one channel.
constexpr const char* kDrive =
    "[Station]\nSlots=1\n[Slot1]\nCE=2\nDies=1\nPlanes=2\nBlocksPerPlane=512\nCell=MLC\n"
    "BadBlocks=1:7,0:300\n";

TEST(BbtArea, ParameterRecordDescribesTheTableOfTheFlash) {
  testsupport::SimStation sim(kDrive);
  ASSERT_TRUE(sim.ok()) << sim.error();
  SendKey(PhysicalDrive(1));
  auto param = ReadArea(1, 1, 0);
  ASSERT_EQ(param.request.scsiStatus, 0);
  const uint8_t* p = param.data.data();
  EXPECT_EQ(std::memcmp(p, "DBTP", 4), 0);
  EXPECT_EQ(p[4], 0);
  EXPECT_EQ(p[5], 1);
  EXPECT_EQ(p[6], '?');
  EXPECT_EQ(p[36] | p[37] << 8, 512);
  EXPECT_EQ(p[43], 2);  // CE slots per row
  EXPECT_EQ(p[44], 1);
  EXPECT_EQ(p[45], 2);
  EXPECT_EQ(p[46] | p[47] << 8, 4);

  // Block 7 of CE 1: row 3, plane 1 -> 3 * 4 + 1 * 2 + 1; block 300 of CE 0: row 150, plane 0.
  auto table = ReadArea(0, 4, 0);
  ASSERT_EQ(table.request.scsiStatus, 0);
  EXPECT_EQ(table.data[3 * 4 + 2 + 1], 0x80);
  EXPECT_EQ(table.data[150 * 4], 0x80);
  int bad = 0;
  for (uint8_t b : table.data) bad += b != 0;
  EXPECT_EQ(bad, 2);
}

TEST(BbtArea, WrittenTableAndRecordAreWhatLaterReadsReturn) {
  testsupport::SimStation sim(kDrive);
  ASSERT_TRUE(sim.ok()) << sim.error();
  SendKey(PhysicalDrive(1));
  std::vector<uint8_t> table(4 * 512);
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(WriteArea(4, 0, table).request.scsiStatus, 0);
  std::vector<uint8_t> record(512, 0);
  std::memcpy(record.data(), "ZNRT", 4);
  record[21] = 0x34;
  EXPECT_EQ(WriteArea(1, 32, record).request.scsiStatus, 0);  // past the table

  auto back = ReadArea(0, 4, 0);
  EXPECT_EQ(back.data, table);
  auto info = ReadArea(2, 1, 0);
  EXPECT_EQ(std::memcmp(info.data.data(), "ZNRT", 4), 0);
  EXPECT_EQ(info.data[21], 0x34);
  // Outside the area the drive refuses.
  EXPECT_NE(ReadArea(0, 1, 200).request.scsiStatus, 0);
}

TEST(BbtArea, GoodMarkKeyGivesTheInfoBlockOfAStationedDrive) {
  testsupport::SimStation sim("[Station]\nSlots=1\n[Slot1]\nCE=2\nGoodMark=0x05\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  SendKey(PhysicalDrive(1));
  auto block = Send(PhysicalDrive(1), {0xA1, 0x08, 0x0E, 0x28, 1, 0, 0, 0, 0xA0, 0x21},
                    DataDirection::kIn, 512);
  ASSERT_EQ(block.request.scsiStatus, 0);
  EXPECT_EQ(std::memcmp(block.data.data(), "Kestro", 6), 0);
  EXPECT_EQ(block.data[511], 0x05);
  // The temperature log is the RDT record the table area keeps: CEs 0 and 1.
  EXPECT_EQ(std::memcmp(block.data.data() + 401, "ZNRT", 4), 0);
  EXPECT_EQ(block.data[401 + 19], 0x03);
  auto info = ReadArea(2, 1, 0);
  EXPECT_EQ(std::memcmp(info.data.data(), block.data.data() + 401, 64), 0);
}

}  // namespace
