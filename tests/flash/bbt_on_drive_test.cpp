// The bad-block table, its parameter record and the RDT information record, read and written on
// the simulated drive.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "sim/bbt_area.h"
#include "tests/drive/identity_fixture.h"

namespace {

using drivetest::IdentityStation;
using drivetest::StartedWorker;
using Pieces = std::vector<std::pair<uint32_t, uint32_t>>;

// One CE, one die, one plane, 1024 blocks: a table of 2 sectors.
constexpr const char* kSmallDrive = "CE=1\nDies=1\nPlanes=1\nBlocksPerPlane=1024\nCell=MLC\n";

// Sets the drive's table length (in sectors) as its parameter record states it.
void SetTableSectors(IdentityStation& station, uint16_t sectors) {
  station.OnDrive([&](sim::Controller& d) {
    std::array<uint8_t, 64> p = d.GetBbt().Param();
    p[46] = static_cast<uint8_t>(sectors);
    p[47] = static_cast<uint8_t>(sectors >> 8);
    d.GetBbt().SetParam(p);
    return 0;
  });
}

Pieces DrivePieces(IdentityStation& station) {
  return station.OnDrive([](sim::Controller& d) { return d.GetBbt().Pieces(); });
}

TEST(BbtOnDrive, TableIsReadInPiecesOfAtMost128Sectors) {
  struct Case {
    uint16_t sectors;
    Pieces pieces;
  };
  const Case cases[] = {{128, {{0, 128}}}, {129, {{0, 128}, {128, 1}}}, {2, {{0, 2}}}};
  for (const Case& c : cases) {
    IdentityStation station(kSmallDrive);
    ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
    SetTableSectors(station, c.sectors);
    auto worker = StartedWorker();
    station.m_sim.StartTrace();
    uint8_t param[64] = {};
    ASSERT_TRUE(worker->ReadBBT(param, nullptr)) << worker->m_strErrorMsg;
    EXPECT_EQ(DrivePieces(station), c.pieces) << c.sectors;
    EXPECT_EQ(worker->m_nBlockStatusMapSize, c.sectors * 512u);
    EXPECT_TRUE(station.ReportHas("   Find BBT parameter \r\n"));
    // Every command goes after an access key.
    std::vector<std::string> trace = station.m_sim.TraceLines();
    int reads = 0;
    for (size_t i = 0; i < trace.size(); ++i) {
      if (trace[i].find(" A1 08 0E 7F ") == std::string::npos) continue;
      ++reads;
      ASSERT_GT(i, 0u);
      EXPECT_NE(trace[i - 1].find(" 8A "), std::string::npos) << trace[i - 1];
    }
    EXPECT_EQ(reads, static_cast<int>(c.pieces.size()) + 1);  // and the parameter record
  }
}

TEST(BbtOnDrive, MapHoldsTheDrivesBadBlocks) {
  IdentityStation station(std::string(kSmallDrive) + "BadBlocks=0:5,0:700\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  uint8_t param[64] = {};
  ASSERT_TRUE(worker->ReadBBT(param, nullptr));
  EXPECT_EQ(std::memcmp(param, "DBTP", 4), 0);
  const uint8_t* map = worker->m_pBlockStatusMap.get();
  EXPECT_EQ(map[5], 0x80);
  EXPECT_EQ(map[700], 0x80);
  EXPECT_EQ(map[6], 0x00);
  EXPECT_EQ(worker->GetBlockStatus(700, 0, 0, param), 0x80);
}

TEST(BbtOnDrive, ChecksumOfTheKnownTextAndWriteThenReadRoundTrip) {
  IdentityStation station(kSmallDrive);
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  // The checksum covers blocks per plane x CEs x planes bytes: nine here.
  worker->m_nBlocksPerPlane = 9;
  worker->m_nCECount = 1;
  worker->m_nPlaneCount = 1;
  worker->m_bPageSize16K = 1;
  uint8_t param[64] = {};
  ASSERT_TRUE(worker->ReadBBT(param, nullptr));
  std::vector<uint8_t> table(2 * 512, 0x00);
  std::memcpy(table.data(), "123456789", 9);
  table[600] = 0x42;
  uint16_t written = 0xFFFF;
  ASSERT_TRUE(worker->WriteBBT(table.data(), nullptr, param, &written, 1)) << worker->m_strErrorMsg;
  EXPECT_EQ(written, 0xD64E);
  EXPECT_TRUE(station.ReportHas("   Write BBT checksum:d64e \r\n"));

  uint16_t read = 0;
  ASSERT_TRUE(worker->ReadBBT(param, &read));
  EXPECT_EQ(read, 0xD64E);
  EXPECT_TRUE(station.ReportHas("   Read BBT checksum:d64e \r\n"));
  EXPECT_EQ(std::vector<uint8_t>(worker->m_pBlockStatusMap.get(),
                                 worker->m_pBlockStatusMap.get() + table.size()),
            table);

  // The record the write made carries the mark, the build mode and the checksum.
  uint8_t record[64] = {};
  uint16_t fromRdt = 0;
  ASSERT_TRUE(worker->ReadRDTInfo(record, &fromRdt));
  EXPECT_EQ(fromRdt, 0xD64E);
  EXPECT_EQ(record[27] & 3, 1);
  EXPECT_TRUE(station.ReportHas("   Find RDT Info \r\n"));
  EXPECT_TRUE(station.ReportHas("   BBT check sum from RDT:d64e \r\n"));
  EXPECT_TRUE(station.ReportHas("   RDT_BuildBBT:0 \r\n"));
}

TEST(BbtOnDrive, WriteGoesInPagePiecesAndTheRecordAfterTheLastWholePage) {
  IdentityStation station(kSmallDrive);
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  SetTableSectors(station, 40);
  auto worker = StartedWorker();
  worker->m_bPageSize16K = 1;
  uint8_t param[64] = {};
  ASSERT_TRUE(worker->ReadBBT(param, nullptr));
  std::vector<uint8_t> table(40 * 512, 0);
  uint8_t record[64] = {};
  std::memcpy(record, "ZNRT", 4);
  record[27] = 0xFE;
  record[40] = 0x5A;
  record[21] = 0x11;
  size_t before = DrivePieces(station).size();
  ASSERT_TRUE(worker->WriteBBT(table.data(), record, param, nullptr, 1));
  Pieces pieces = DrivePieces(station);
  EXPECT_EQ(Pieces(pieces.begin() + static_cast<long>(before), pieces.end()),
            (Pieces{{0, 32}, {32, 8}, {64, 1}}));
  // A record with its mark keeps every byte but the build mode (no checksum asked for).
  EXPECT_EQ(record[27], 0xFD);
  std::array<uint8_t, 64> onDrive =
      station.OnDrive([](sim::Controller& d) { return d.GetBbt().RdtInfo(); });
  EXPECT_EQ(std::memcmp(onDrive.data(), record, 64), 0);
  EXPECT_EQ(onDrive[21], 0x11);
}

TEST(BbtOnDrive, MissingParameterRecordLeavesNoMapAndNoLine) {
  IdentityStation station(kSmallDrive);
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  station.OnDrive([](sim::Controller& d) {
    d.GetBbt().RemoveParam();
    d.GetBbt().RemoveRdtInfo();
    return 0;
  });
  auto worker = StartedWorker();
  uint8_t param[64] = {};
  EXPECT_FALSE(worker->ReadBBT(param, nullptr));
  EXPECT_EQ(worker->m_pBlockStatusMap, nullptr);
  EXPECT_FALSE(station.ReportHas("Find BBT parameter"));
  EXPECT_FALSE(station.ReportHas("Issue Read BBT"));
  uint8_t record[64] = {};
  EXPECT_FALSE(worker->ReadRDTInfo(record, nullptr));
  EXPECT_FALSE(station.ReportHas("Find RDT Info"));
}

TEST(BbtOnDrive, FailedCommandsReportTheirMessages) {
  {
    IdentityStation station(std::string(kSmallDrive) + "FailCommand=21:7F\n");
    ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
    auto worker = StartedWorker();
    uint8_t param[64] = {};
    EXPECT_FALSE(worker->ReadBBT(param, nullptr));
    EXPECT_EQ(worker->m_pBlockStatusMap, nullptr);
    EXPECT_TRUE(station.ReportHas("   Issue Read BBT Command Failed !!! \r\n"));
    EXPECT_FALSE(worker->ReadRDTInfo(param, nullptr));
    EXPECT_TRUE(station.ReportHas("   Issue ReadRDTInfo Command Failed !!! \r\n"));
  }
  {
    IdentityStation station(std::string(kSmallDrive) + "FailCommand=31:81\n");
    ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
    auto worker = StartedWorker();
    uint8_t param[64] = {};
    ASSERT_TRUE(worker->ReadBBT(param, nullptr));
    std::vector<uint8_t> table(2 * 512, 0);
    EXPECT_FALSE(worker->WriteBBT(table.data(), nullptr, param, nullptr, 0));
    EXPECT_EQ(worker->m_strErrorCode, "F_T32");
    EXPECT_EQ(worker->m_strErrorMsg, "Issue Write BBT Command Failed !!!");
    EXPECT_TRUE(station.ReportHas("Issue Write BBT Command Failed !!!"));
  }
}

TEST(BbtOnDrive, RefusedAccessKeyEndsTheWriteWithTheStepLetter) {
  IdentityStation station(std::string(kSmallDrive) + "FailCommand=8A\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  uint8_t param[64] = {};
  param[46] = 2;
  std::vector<uint8_t> table(2 * 512, 0);
  EXPECT_FALSE(worker->WriteBBT(table.data(), nullptr, param, nullptr, 0));
  EXPECT_EQ(worker->m_strErrorCode, "I_T01");
  EXPECT_EQ(worker->m_strErrorMsg, "Issue Set AP key command Fail.");
  // The parameter and RDT records are read without the enable check: their letter is J.
  EXPECT_FALSE(worker->ReadRDTInfo(param, nullptr));
  EXPECT_EQ(worker->m_strErrorCode, "I_J01");
}

TEST(BbtOnDrive, BufferSizeOfTheRecordOrOfTheGeometry) {
  IdentityStation station(kSmallDrive);
  ASSERT_TRUE(station.m_sim.ok());
  auto worker = StartedWorker();
  uint8_t param[64] = {};
  param[46] = 3;
  EXPECT_EQ(worker->GetBufferSize(param), 1536u);
  worker->m_nBlocksPerPlane = 1000;
  worker->m_nCECount = 4;
  worker->m_nPlaneCount = 2;
  worker->m_bPageSize16K = 1;
  EXPECT_EQ(worker->GetBufferSize(nullptr), 16384u);  // 8000 up to a 16 KB page
  worker->m_bPageSize16K = 0;
  worker->m_nBlocksPerPlane = 1024;
  EXPECT_EQ(worker->GetBufferSize(nullptr), 8192u);  // already whole 2 KB pages
}

TEST(BbtOnDrive, ChecksumLengthNeverRunsPastTheTable) {
  IdentityStation station(kSmallDrive);
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  worker->m_nBlocksPerPlane = 1 << 20;  // far more than the table's 1024 bytes
  worker->m_nCECount = 4;
  worker->m_nPlaneCount = 2;
  uint8_t param[64] = {};
  uint16_t sum = 0;
  ASSERT_TRUE(worker->ReadBBT(param, &sum));
  std::vector<uint8_t> table =
      station.OnDrive([](sim::Controller& d) { return d.GetBbt().Table(); });
  EXPECT_EQ(sum, sim::BbtArea::Checksum(table.data(), table.size()));
}

}  // namespace
