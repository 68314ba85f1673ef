// Blocks the settings force bad: marked on every fitted CE and written back to the drive.
#include <gtest/gtest.h>

#include <vector>

#include "sim/bbt_area.h"
#include "tests/drive/identity_fixture.h"

namespace {

using drivetest::IdentityStation;
using drivetest::StartedWorker;

constexpr const char* kDrive = "CE=4\nDies=1\nPlanes=1\nBlocksPerPlane=256\n";

struct ForceRun {
  bool ok;
  size_t writes;
  std::vector<uint8_t> table;
};

ForceRun Force(IdentityStation& station, const char* list) {
  station.Ini(".\\paramFDB.ini", "Options", "MP_ForceBB", list);
  auto worker = StartedWorker();
  EXPECT_TRUE(worker->GetSystemInfo());
  uint8_t param[64] = {};
  EXPECT_TRUE(worker->ReadBBT(param, nullptr));
  size_t before = station.OnDrive([](sim::Controller& d) { return d.GetBbt().Pieces().size(); });
  ForceRun run;
  run.ok = worker->ForceBadBlocks(nullptr, param, 0x80);
  run.writes =
      station.OnDrive([](sim::Controller& d) { return d.GetBbt().Pieces().size(); }) - before;
  run.table = station.OnDrive([](sim::Controller& d) { return d.GetBbt().Table(); });
  return run;
}

TEST(ForceBadBlocks, ListedBlocksAreMarkedOnEveryCeAndWrittenOnce) {
  IdentityStation station(kDrive);
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  ForceRun run = Force(station, " 0x10, 0x20 ");
  EXPECT_TRUE(run.ok);
  EXPECT_GE(run.writes, 2u);  // the table, then its record
  int marked = 0;
  for (uint8_t b : run.table) marked += b == 0x80;
  EXPECT_EQ(marked, 8);
  station.OnDrive([&](sim::Controller& d) {
    for (uint32_t ce = 0; ce < 4; ++ce) {
      for (uint32_t block : {0x10u, 0x20u}) {
        EXPECT_EQ(run.table[static_cast<size_t>(d.GetBbt().IndexOf(ce, block))], 0x80);
      }
    }
    return 0;
  });
  EXPECT_TRUE(station.ReportHas("   MP ForceBB! \r\n"));
}

TEST(ForceBadBlocks, NothingIsWrittenUnlessEveryCeTookTheMark) {
  IdentityStation station(kDrive);
  ASSERT_TRUE(station.m_sim.ok());
  // Block 0 of CE 0 sits at map index 0, which counts as no position.
  ForceRun zero = Force(station, "0");
  EXPECT_FALSE(zero.ok);
  EXPECT_EQ(zero.writes, 0u);
  ForceRun none = Force(station, "  ");
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.writes, 0u);
  EXPECT_FALSE(station.ReportHas("MP ForceBB!"));
}

}  // namespace
