// The plane transform of a saved table, written to the simulated drive, and the flash-code
// helpers that go with it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/bring_up_station.h"

namespace {

using testsupport::BringUpStation;

// A parameter record of two CEs at locations 0 and 1, two slots per row, one die.
std::array<uint8_t, 64> Param(uint32_t rows, uint8_t planes) {
  std::array<uint8_t, 64> p = {};
  std::memcpy(p.data(), "DBTP", 4);
  std::memset(p.data() + 4, '?', 32);
  p[4] = 0;
  p[5] = 1;
  p[36] = static_cast<uint8_t>(rows);
  p[40] = 2;
  p[42] = 1;
  p[43] = 2;
  p[44] = 1;
  p[45] = planes;
  p[46] = 1;  // one sector
  p[48] = static_cast<uint8_t>(rows);
  return p;
}

class TransformStation : public BringUpStation {
 public:
  TransformStation() : BringUpStation("CE=2\nDies=1\nPlanes=1\nBlocksPerPlane=256\nCell=MLC\n") {}
  size_t Writes() {
    return OnDrive([](sim::Controller& d) { return d.GetBbt().Pieces().size(); });
  }
  std::vector<uint8_t> Table() {
    return OnDrive([](sim::Controller& d) { return d.GetBbt().Table(); });
  }
};

// The saved table of 4 rows of 2 planes: CE 0 block 0 early bad (index 0), CE 0 block 1 (index
// 1) and CE 1 block 0 (index 2).
std::unique_ptr<CSlotWorker> SavedWorker() {
  auto worker = testsupport::StartedRunWorker();
  worker->m_nCENumberMode = 1;
  worker->m_nDiePerCE = 1;
  worker->m_bPageSize16K = 1;
  auto saved = Param(4, 2);
  std::memcpy(worker->m_BBTHeader, saved.data(), 64);
  worker->m_pBBTSave.reset(new uint8_t[512]());
  worker->m_pBBTSave[0] = 0x80;
  worker->m_pBBTSave[1] = 0x24;
  worker->m_pBBTSave[2] = 0x41;
  worker->m_nBBTSaveSize = 512;
  worker->m_bBBTSaved = 1;
  return worker;
}

TEST(PlaneTransform, StatusesMoveToTheirBlocksUnderTheNewLayout) {
  TransformStation station;
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = SavedWorker();
  ASSERT_EQ(worker->m_pBlockStatusMap, nullptr);  // lookups do not depend on a current map
  uint8_t rdtInfo[64] = {'Z', 'N', 'R', 'T'};
  auto fresh = Param(8, 1);
  worker->TransformPlanes("xx2x", "xxx1", rdtInfo, fresh.data());
  EXPECT_TRUE(station.ReportHas("   Plane Transform 2 to 1 \r\n"));
  EXPECT_TRUE(station.ReportHas("   Plane Transformed OK! \r\n"));
  EXPECT_EQ(rdtInfo[52], 0x31);
  ASSERT_NE(worker->m_pBlockStatusMap, nullptr);
  EXPECT_EQ(worker->m_nBlockStatusMapSize, 512u);
  const uint8_t* map = worker->m_pBlockStatusMap.get();
  std::vector<uint8_t> table = station.Table();
  for (const uint8_t* t : {map, static_cast<const uint8_t*>(table.data())}) {
    EXPECT_EQ(t[0], 0x80);  // CE 0 block 0 stays
    EXPECT_EQ(t[1], 0x41);  // CE 1 block 0: row 0, slot 1
    EXPECT_EQ(t[2], 0x24);  // CE 0 block 1: row 1, slot 0
    EXPECT_EQ(t[3], 0x00);
  }
  // The saved table is kept.
  EXPECT_TRUE(worker->m_bBBTSaved);
  EXPECT_EQ(worker->m_pBBTSave[1], 0x24);
}

TEST(PlaneTransform, NothingIsSentWithoutAWholeTransform) {
  struct Case {
    const char* current;
    const char* target;
    uint32_t newRows;  // 2: blocks from row 2 on have no position
    bool saved;
  };
  const Case cases[] = {{"xx2x", "xxx2", 8, true}, {"xx0x", "xxx1", 8, true},
                        {"xx5x", "xxx1", 8, true}, {"x", "xxx1", 8, true},
                        {"xx2x", "xxx1", 2, true}, {"xx2x", "xxx1", 8, false}};
  for (const Case& c : cases) {
    TransformStation station;
    ASSERT_TRUE(station.ok());
    auto worker = SavedWorker();
    worker->m_pBBTSave[4] = 0x80;  // CE 0 block 2: row 1
    if (!c.saved) {
      worker->m_pBBTSave.reset();
      worker->m_bBBTSaved = 0;
    }
    uint8_t rdtInfo[64] = {'Z', 'N', 'R', 'T'};
    auto fresh = Param(c.newRows, 1);
    size_t before = station.Writes();
    worker->TransformPlanes(c.current, c.target, rdtInfo, fresh.data());
    EXPECT_EQ(station.Writes(), before) << c.current << " " << c.target << " " << c.newRows;
    EXPECT_FALSE(station.ReportHas("Plane Transformed OK!"));
    EXPECT_EQ(worker->m_pBlockStatusMap, nullptr);
  }
}

TEST(PlaneTransform, FlashCodeHelpers) {
  TransformStation station;
  ASSERT_TRUE(station.ok());
  auto worker = testsupport::StartedRunWorker();
  worker->m_nBlocksPerCE = 20480;
  struct Over {
    const char* code;
    bool over;
  };
  // 20,480 / 4 = 5,120 is over 4,096; / 5 = 4,096 is not; no digit: not over.
  for (const Over& c :
       {Over{"A31", true}, Over{"B2", false}, Over{"B32", true}, Over{"831", true},
        Over{"734", true}, Over{"735", false}, Over{"73x", false}, Over{"A34", true}}) {
    EXPECT_EQ(worker->IsOver4KBlocksPerPlane(c.code), c.over) << c.code;
  }
  struct Dies {
    const char* code;
    uint32_t ces, diesPerCe, total, perCe;
  };
  const Dies dies[] = {
      {"A31", 4, 2, 8, 2}, {"A32", 4, 2, 6, 1},   {"B34", 4, 2, 4, 1}, {"C4x", 4, 2, 6, 1},
      {"C", 4, 2, 16, 2},  {"D", 2, 8, 8, 4},     {"7", 4, 4, 12, 3},  {"A31", 16, 4, 16, 1},
      {"H", 16, 4, 24, 1}, {"xx1", 16, 4, 24, 1}, {"x", 16, 4, 32, 2}, {"B31", 0, 3, 16, 3},
  };
  for (const Dies& c : dies) {
    worker->m_nCECount = c.ces;
    worker->m_nDiePerCE = c.diesPerCe;
    EXPECT_EQ(worker->GetDieTotalByCode(c.code), c.total) << c.code << " " << c.ces;
    EXPECT_EQ(worker->GetDiePerCEByCode(c.code), c.perCe) << c.code << " " << c.ces;
  }
}

}  // namespace
