// The block-status map operations on maps laid out by hand, and on the table the simulated
// drive keeps for its configured bad blocks.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "drive/slot_worker.h"
#include "platform/paths.h"
#include "tests/drive/identity_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

struct Geometry {
  uint32_t rows = 4;
  uint8_t slotDivisor = 2;
  uint8_t dieExtension = 0;
  uint8_t extensionDivisor = 1;
  uint8_t slots = 2;
  uint8_t dies = 1;
  uint8_t planes = 2;
  uint16_t sectors = 1;
  uint16_t rowsPerDie = 4;
  std::vector<uint8_t> locations = {0, 1};
};

std::array<uint8_t, 64> Param(const Geometry& g) {
  std::array<uint8_t, 64> p = {};
  std::memcpy(p.data(), "DBTP", 4);
  std::memset(p.data() + 4, '?', 32);
  for (size_t i = 0; i < g.locations.size(); ++i) p[4 + i] = g.locations[i];
  for (int i = 0; i < 4; ++i) p[36 + i] = static_cast<uint8_t>(g.rows >> (8 * i));
  p[40] = g.slotDivisor;
  p[41] = g.dieExtension;
  p[42] = g.extensionDivisor;
  p[43] = g.slots;
  p[44] = g.dies;
  p[45] = g.planes;
  p[46] = static_cast<uint8_t>(g.sectors);
  p[47] = static_cast<uint8_t>(g.sectors >> 8);
  p[48] = static_cast<uint8_t>(g.rowsPerDie);
  p[49] = static_cast<uint8_t>(g.rowsPerDie >> 8);
  return p;
}

class BlockStatusMap : public ::testing::Test {
 protected:
  BlockStatusMap() : m_guard(m_dir.path()), m_worker(1, 11, "", false, false) {
    m_worker.m_nCENumberMode = 1;
    m_worker.m_nDiePerCE = 1;
  }
  // A map of `bytes` bytes, all good.
  uint8_t* Map(uint32_t bytes) {
    m_worker.m_pBlockStatusMap.reset(new uint8_t[bytes]);
    std::memset(m_worker.m_pBlockStatusMap.get(), 0, bytes);
    m_worker.m_nBlockStatusMapSize = bytes;
    return m_worker.m_pBlockStatusMap.get();
  }

  testsupport::TempDir m_dir;
  platform::StationFolderGuard m_guard;
  CSlotWorker m_worker;
  std::vector<uint16_t> m_list = std::vector<uint16_t>(32768, 0);
};

// Two CEs side by side, two planes: row r holds CE 0 planes 0-1, then CE 1 planes 0-1.
TEST_F(BlockStatusMap, BlocksRunPlaneInterleavedThroughTheRows) {
  Geometry g;
  auto p = Param(g);
  uint8_t* map = Map(512);
  map[0] = 0x80;  // CE 0 row 0 plane 0: block 0
  map[1] = 0x40;  // CE 0 row 0 plane 1: block 1
  map[4] = 0x02;  // CE 0 row 1 plane 0: block 2
  map[5] = 0x01;  // CE 0 row 1 plane 1: block 3
  map[2] = 0x04;  // CE 1 row 0 plane 0: block 0
  EXPECT_EQ(m_worker.GetBlockStatus(0, 0, 0, p.data()), 0x80);
  EXPECT_EQ(m_worker.GetBlockStatus(1, 0, 0, p.data()), 0x40);
  EXPECT_EQ(m_worker.GetBlockStatus(2, 0, 0, p.data()), 0x02);
  EXPECT_EQ(m_worker.GetBlockStatus(3, 0, 0, p.data()), 0x01);
  EXPECT_EQ(m_worker.GetBlockStatus(0, 1, 0, p.data()), 0x04);
  EXPECT_EQ(m_worker.GetBlockStatus(8, 0, 0, p.data()), 0);  // no such row

  // Channel-interleaved numbering: location 8 is slot 1.
  m_worker.m_nCENumberMode = 2;
  g.locations = {0, 8};
  auto p2 = Param(g);
  EXPECT_EQ(m_worker.GetBlockStatus(0, 1, 0, p2.data()), 0x04);
}

TEST_F(BlockStatusMap, ACeThatIsNotFittedHasNoBlocks) {
  Geometry g;
  g.locations = {0, '?'};
  auto p = Param(g);
  uint8_t* map = Map(512);
  std::memset(map, 0x80, 512);
  EXPECT_EQ(m_worker.GetBlockStatus(0, 1, 0, p.data()), 0);
  EXPECT_EQ(m_worker.ListBadBlocksByType(m_list.data(), 1, 0, p.data(), 1, 0), 0u);
  for (uint16_t e : m_list) ASSERT_EQ(e, 0xFFFF);
  uint32_t totals[4];
  m_worker.CountBlockTotals(totals, 2, p.data());
  EXPECT_EQ(totals[0], 8u);  // the 4 rows x 2 planes of CE 0 only
}

TEST_F(BlockStatusMap, CountsFollowTheCeMapAndTheClasses) {
  Geometry g;
  g.slotDivisor = g.slots = 4;
  g.locations = {0, 1, 2, 3};
  auto p = Param(g);
  uint8_t* map = Map(512);
  // Row 0, every CE and plane: early bad; row 1 plane 0 of every CE: erase fail only;
  // row 2 plane 1: RDT bad with a program fail.
  for (int ce = 0; ce < 4; ++ce) {
    map[ce * 2] = map[ce * 2 + 1] = 0x80;
    map[8 + ce * 2] = 0x04;
    map[16 + ce * 2 + 1] = 0x42;
  }
  m_worker.m_wCEMap = 0x0005;
  static uint32_t counts[64][16][4];
  m_worker.CountBadBlocksPerPlane(counts, 4, p.data(), 1, 0);  // early and RDT bad
  EXPECT_EQ(counts[0][0][0], 1u);
  EXPECT_EQ(counts[0][0][1], 2u);
  EXPECT_EQ(counts[1][0][1], 0u);  // CE 1 is outside the map
  EXPECT_EQ(counts[2][0][1], 2u);
  m_worker.CountBadBlocksPerPlane(counts, 4, p.data(), 2, 1);  // erase fail, not early/RDT
  EXPECT_EQ(counts[0][0][0], 1u);
  EXPECT_EQ(counts[0][0][1], 0u);

  uint32_t totals[4];
  m_worker.CountBlockTotals(totals, 4, p.data());
  EXPECT_EQ(totals[0], 4u);
  EXPECT_EQ(totals[1], 2u);
  EXPECT_EQ(totals[2], 2u);
  EXPECT_EQ(totals[3], 4u * 2 * 1 * 4 - 8);

  EXPECT_EQ(m_worker.CountBadBlocksByCE(4, -1, p.data(), 0x40, 0), 2u);
  EXPECT_EQ(m_worker.CountBadBlocksByCE(4, 2, p.data(), 0x04, 0xC0), 1u);
  m_worker.m_wCEMap = 0;
  EXPECT_EQ(m_worker.CountBadBlocksByCE(4, -1, p.data(), 0x80, 0), 8u);
}

TEST_F(BlockStatusMap, ListsHoldBlockNumbersInRowOrder) {
  Geometry g;
  auto p = Param(g);
  uint8_t* map = Map(512);
  map[1] = 0x80;   // block 1
  map[4] = 0x04;   // block 2
  map[13] = 0x38;  // block 7: raid bad with both later-bad bits
  EXPECT_EQ(m_worker.ListBadBlocksByType(m_list.data(), 0, 0, p.data(), 1, 0), 1u);
  EXPECT_EQ(m_list[0], 1);
  EXPECT_EQ(m_list[1], 0xFFFF);
  EXPECT_EQ(m_worker.ListBadBlocksByType(m_list.data(), 0, 0, p.data(), 2, 4), 1u);
  EXPECT_EQ(m_list[0], 7);

  uint32_t count = 99;
  m_worker.ListBlocksByMask(m_list.data(), &count, 0, 0, p.data(), 0x01, 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(m_list[0], 0xFFFF);
  m_worker.ListBlocksByMask(m_list.data(), &count, 0, 0, p.data(), 0xFF, 0);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ((std::vector<uint16_t>{m_list[0], m_list[1], m_list[2]}),
            (std::vector<uint16_t>{1, 2, 7}));
}

TEST_F(BlockStatusMap, MarkingTakesTheListBetweenTheEqualsSignAndTheSemicolon) {
  Geometry g;
  auto p = Param(g);
  Map(512);
  struct Case {
    const char* text;
    std::vector<uint16_t> marked;
  };
  const Case cases[] = {
      {"CE0 = 1, 6 ;", {1, 6}},
      {"CE0=   ;", {}},
      {"CE0=1;", {}},   // the ';' stands too close
      {"CE0 = 3", {}},  // no ';'
      {"5", {5}},       // a bare block number
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> target(512, 0);
    m_worker.MarkBlocksFromList(target.data(), c.text, 0, 0, p.data(), 0x80, 0x01);
    std::vector<uint16_t> marked;
    for (uint16_t b = 0; b < 8; ++b) {
      // Block b of CE 0: row b / 2, plane b % 2.
      if (target[(b / 2) * 4 + b % 2] != 0) {
        EXPECT_EQ(target[(b / 2) * 4 + b % 2], 0x81);
        marked.push_back(b);
      }
    }
    EXPECT_EQ(marked, c.marked) << c.text;
  }
}

// A record that claims more rows than the map holds only loses the positions outside it.
TEST_F(BlockStatusMap, GeometryLargerThanTheMapNeverReachesPastIt) {
  Geometry g;
  g.rows = 0x10000000;
  g.dies = 16;
  g.locations = {0, 1};
  auto p = Param(g);
  uint8_t* map = Map(512);
  std::memset(map, 0x80, 512);
  m_worker.m_nDiePerCE = 16;
  uint32_t totals[4];
  m_worker.CountBlockTotals(totals, 2, p.data());
  EXPECT_EQ(totals[0], 512u);
  static uint32_t counts[64][16][4];
  m_worker.CountBadBlocksPerPlane(counts, 64, p.data(), 1, 0);
  EXPECT_GT(counts[0][0][0], 0u);
  std::vector<uint8_t> target(512, 0);
  m_worker.MarkBlocksFromList(target.data(), "0 1 2", 1, 15, p.data(), 0x80, 0);
}

TEST(BlockStatusMapOnDrive, CountsMatchTheBadBlocksTheDriveWasBuiltWith) {
  drivetest::IdentityStation station("CE=4\nDies=2\nPlanes=2\nBlocksPerPlane=256\nBadBlocks=3\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = drivetest::StartedWorker();
  ASSERT_TRUE(worker->GetSystemInfo()) << worker->m_strErrorMsg;
  uint8_t param[64] = {};
  ASSERT_TRUE(worker->ReadBBT(param, nullptr)) << worker->m_strErrorMsg;
  static uint32_t counts[64][16][4];
  worker->CountBadBlocksPerPlane(counts, worker->m_nCECount, param, 1, 0);
  for (int ce = 0; ce < 4; ++ce) {
    for (int die = 0; die < 2; ++die) {
      for (int plane = 0; plane < 2; ++plane) EXPECT_EQ(counts[ce][die][plane], 3u);
    }
  }
  uint32_t totals[4];
  worker->CountBlockTotals(totals, worker->m_nCECount, param);
  EXPECT_EQ(totals[0], 48u);
  EXPECT_EQ(totals[3], 4u * 2 * 2 * 256 - 48);
}

}  // namespace
