// The write-read burn-in on a simulated drive: its range, commands, patterns and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/drive/identity_fixture.h"
#include "tests/support/ata_trace.h"

namespace {

using drivetest::IdentityStation;
using drivetest::StartedWorker;
using testsupport::DecodeTrace;
using testsupport::OnlyCommands;
using testsupport::TracedCommand;

constexpr const char* kMillionSectors = "Sectors=1000000\n";

std::vector<TracedCommand> Commands(IdentityStation& station, std::initializer_list<uint8_t> c) {
  return OnlyCommands(DecodeTrace(station.m_sim.TraceLines()), c);
}

// (lba, count) of each command.
std::vector<std::pair<uint64_t, uint32_t>> Spans(const std::vector<TracedCommand>& commands) {
  std::vector<std::pair<uint64_t, uint32_t>> spans;
  for (const TracedCommand& t : commands) spans.emplace_back(t.lba, t.count);
  return spans;
}

std::vector<std::pair<uint64_t, uint32_t>> Walk(uint64_t start, uint64_t end, uint32_t unit) {
  std::vector<std::pair<uint64_t, uint32_t>> spans;
  for (uint64_t x = start; x < end; x += unit) {
    spans.emplace_back(x, static_cast<uint32_t>(std::min<uint64_t>(unit, end - x)));
  }
  return spans;
}

TEST(BurnIn, TenPercentWritesReadsAndClearsTheTopOfTheDrive) {
  IdentityStation station(kMillionSectors);
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = StartedWorker();
  worker->m_nTesterKind = 4;
  station.m_sim.StartTrace();
  ASSERT_TRUE(worker->WriteReadBurnInTest(nullptr, 5, 10.0f, false, 1)) << worker->m_strErrorMsg;

  EXPECT_TRUE(station.ReportHas("   Do Write-Read BurnIn Test, Loop=1, Percent=10.000000 % \r\n"));
  EXPECT_TRUE(station.ReportHas("   LogicalSize_Sectors=0xf4240 \r\n"));
  EXPECT_TRUE(station.ReportHas("[ Success ]      StartLBA= dbba0, EndLBA= f4240 \r\n"));
  EXPECT_FALSE(station.ReportHas("Loop-0:"));
  EXPECT_TRUE(station.ReportHas("[ Success ] Copy-Compare Test OK- Total take "));

  auto walk = Walk(900000, 1000000, 128);
  ASSERT_EQ(walk.size(), 782u);
  EXPECT_EQ(walk.back(), std::make_pair(uint64_t{999968}, 32u));
  // Data writes, then reads each followed by its clearing write.
  auto writes = Spans(Commands(station, {0x35}));
  auto reads = Spans(Commands(station, {0x25}));
  EXPECT_EQ(reads, walk);
  ASSERT_EQ(writes.size(), 2 * walk.size());
  EXPECT_EQ(std::vector(writes.begin(), writes.begin() + walk.size()), walk);
  EXPECT_EQ(Commands(station, {0xE7}).size(), 2u);  // one flush a phase
  EXPECT_EQ(station.OnDrive([](sim::Controller& d) { return d.GetMedia().StoredSectors(); }), 0u);
}

TEST(BurnIn, MediaFaultsNameTheFailingChunk) {
  struct Case {
    const char* fault;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"UnreadableLBA=950000\n", "F_K18", "Read Data In UDMA Mode Failed,LBA=0x000e7ea0"},
      {"AlteredLBA=950000\n", "F_K19", "Compare Data In UDMA Mode Failed,LBA=0x000e7ea0"},
      {"UnwritableLBA=950000\n", "F_K17", "Write Data In UDMA Mode Failed,LBA=0x000e7ea0"},
  };
  for (const Case& c : cases) {
    IdentityStation station(std::string(kMillionSectors) + c.fault);
    ASSERT_TRUE(station.ok()) << station.error();
    auto worker = StartedWorker();
    worker->m_nTesterKind = 4;
    EXPECT_FALSE(worker->WriteReadBurnInTest(nullptr, 5, 10.0f, false, 1)) << c.fault;
    EXPECT_EQ(worker->m_strErrorCode, c.code) << c.fault;
    EXPECT_EQ(worker->m_strErrorMsg, c.message) << c.fault;
    EXPECT_TRUE(station.ReportHas(c.message)) << c.fault;
  }
}

TEST(BurnIn, BgaPartKeepsEachLoopsPatternOnTheDrive) {
  IdentityStation station(kMillionSectors);
  ASSERT_TRUE(station.ok()) << station.error();
  station.Ini(".\\param.ini", "Device Info", "SSD Size", "bga_NAND_uSSD_x");
  auto worker = StartedWorker();
  worker->m_nTesterKind = 4;
  station.m_sim.StartTrace();
  ASSERT_TRUE(worker->WriteReadBurnInTest(nullptr, 6, 10.0f, false, 2)) << worker->m_strErrorMsg;
  EXPECT_TRUE(station.ReportHas("   Loop-0: \r\n"));
  EXPECT_TRUE(station.ReportHas("   Loop-1: \r\n"));
  // Two loops of data writes and no clearing writes.
  EXPECT_EQ(Commands(station, {0x35}).size(), 2 * 782u);
  station.OnDrive([](sim::Controller& d) {
    EXPECT_EQ(d.GetMedia().StoredSectors(), 100000u);
    std::array<uint8_t, 512> expected;
    for (int i = 0; i < 512; ++i) expected[i] = static_cast<uint8_t>(i);
    for (uint64_t lba : {900000ULL, 900127ULL, 950001ULL, 999999ULL}) {
      std::array<uint8_t, 512> sector;
      d.GetMedia().Read(lba, 1, sector.data());
      EXPECT_EQ(sector, expected) << lba;
    }
    return 0;
  });
}

TEST(BurnIn, Disabled48BitCommandsKeepABigDriveUnderTheLimit) {
  IdentityStation station("Sectors=300000000\n");
  ASSERT_TRUE(station.ok()) << station.error();
  station.Ini(".\\param.ini", "Options", "Disable48BitCommand", "1");
  auto worker = StartedWorker();
  worker->m_nTesterKind = 4;
  station.m_sim.StartTrace();
  ASSERT_TRUE(worker->WriteReadBurnInTest(nullptr, 5, 1.0f, false, 1)) << worker->m_strErrorMsg;
  EXPECT_TRUE(station.ReportHas("[ Success ]      StartLBA= ed23940, EndLBA= f000000 \r\n"));
  std::vector<TracedCommand> all = DecodeTrace(station.m_sim.TraceLines());
  EXPECT_EQ(OnlyCommands(all, {0x25, 0x35}).size(), 0u);
  EXPECT_EQ(Spans(OnlyCommands(all, {0xC8})), Walk(0xED23940, 0xF000000, 128));
}

TEST(BurnIn, SpanEdgesOfTheAmount) {
  struct Case {
    float amount;
    bool byCapacity;
    const char* range;
    size_t writes;
  };
  const Case cases[] = {
      {100.0f, false, "StartLBA= 0, EndLBA= f4240", 7813},
      {1.0f, true, "StartLBA= 0, EndLBA= f4240", 7813},  // 1 GB covers the drive
      {-5.0f, false, "StartLBA= f4240, EndLBA= f4240", 0},
      {std::nanf(""), false, "StartLBA= f4240, EndLBA= f4240", 0},
      {std::numeric_limits<float>::infinity(), true, "StartLBA= f4240, EndLBA= f4240", 0},
  };
  for (const Case& c : cases) {
    IdentityStation station(kMillionSectors);
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\param.ini", "Options", "Disable48BitCommand", "1");
    station.Ini(".\\param.ini", "Device Info", "SSD Size", "BGA_NAND_USSD");
    auto worker = StartedWorker();
    worker->m_nTesterKind = 1;
    station.m_sim.StartTrace();
    ASSERT_TRUE(worker->WriteReadBurnInTest(nullptr, 5, c.amount, c.byCapacity, 1)) << c.range;
    EXPECT_TRUE(station.ReportHas(c.range)) << c.range;
    EXPECT_EQ(Commands(station, {0xCA}).size(), c.writes) << c.range;
  }
}

TEST(BurnIn, ConfiguredSectorCountIsLimitedToTheBuffers) {
  IdentityStation station(kMillionSectors);
  ASSERT_TRUE(station.ok()) << station.error();
  station.Ini(".\\param.ini", "Write_Read BurnIn", "SC", "5000");
  auto worker = StartedWorker();
  worker->m_nTesterKind = 4;
  station.m_sim.StartTrace();
  ASSERT_TRUE(worker->WriteReadBurnInTest(nullptr, 5, 10.0f, false, 1)) << worker->m_strErrorMsg;
  EXPECT_EQ(Spans(Commands(station, {0x25})), Walk(900000, 1000000, 4096));
}

}  // namespace

namespace {

// The buffer is cleared before each read, so a chunk equal to the previous one passes only
// when the drive hands the data back; on the tester's route too, sectors never written differ.
TEST(BurnIn, ReadThatDeliversNothingFailsTheComparison) {
  IdentityStation station(kMillionSectors);
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = StartedWorker();
  worker->m_nTesterKind = 4;
  std::memset(worker->m_pDataBufA, 0x5A, 128 * 512);
  std::memset(worker->m_pDataBufB, 0x5A, 128 * 512);
  gbU2AMode = 0;
  using Cmd = CSlotWorker::MediaCommand;
  for (Cmd read : {Cmd::kDmaExt16, Cmd::kDma28, Cmd::kPio28}) {
    EXPECT_EQ(worker->ReadCompareClear(read, Cmd::kDma28, 128, 0, true),
              CSlotWorker::ChunkResult::kCompareFailed);
  }
}

}  // namespace

namespace {

TEST(BurnIn, EachLoopHasItsOwnPattern) {
  struct Case {
    unsigned loops;
    int lastByte;  // of every sector the last loop wrote; -1: random
  };
  const Case cases[] = {{3, 0x10}, {4, 0x01}, {5, 0x00}, {6, 0xFF}, {7, -1}};
  for (const Case& c : cases) {
    IdentityStation station("Sectors=10000\n");
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\param.ini", "Device Info", "SSD Size", "BGA_NAND_USSD");
    auto worker = StartedWorker();
    worker->m_nTesterKind = 4;
    ASSERT_TRUE(worker->WriteReadBurnInTest(nullptr, 5, 10.0f, false, c.loops));
    EXPECT_TRUE(station.ReportHas(Format("   Loop-%u: \r\n", c.loops - 1))) << c.loops;
    station.OnDrive([&](sim::Controller& d) {
      std::array<uint8_t, 512> sector;
      d.GetMedia().Read(9500, 1, sector.data());
      if (c.lastByte < 0) {
        EXPECT_NE(std::count(sector.begin(), sector.end(), sector[0]), 512) << c.loops;
      } else {
        EXPECT_EQ(std::count(sector.begin(), sector.end(), c.lastByte), 512) << c.loops;
      }
      return 0;
    });
  }
}

TEST(ChunkedMoves, PiecesOf128SectorsAndAShorterLast) {
  IdentityStation station(kMillionSectors);
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = StartedWorker();
  std::vector<uint8_t> data(300 * 512);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 512);
  for (bool ext48 : {false, true}) {
    station.m_sim.StartTrace();
    ASSERT_TRUE(worker->WriteSectorsChunked(data.data(), 300 * 512, 5000, ext48));
    std::vector<uint8_t> back(300 * 512);
    ASSERT_TRUE(worker->ReadSectorsChunked(back.data(), 300 * 512, 5000, ext48));
    EXPECT_EQ(back, data);
    auto writes = Spans(Commands(station, {uint8_t(ext48 ? 0x35 : 0xCA)}));
    auto reads = Spans(Commands(station, {uint8_t(ext48 ? 0x25 : 0xC8)}));
    const std::vector<std::pair<uint64_t, uint32_t>> pieces = {
        {5000, 128}, {5128, 128}, {5256, 44}};
    EXPECT_EQ(writes, pieces);
    EXPECT_EQ(reads, pieces);
  }
  EXPECT_FALSE(worker->WriteSectorsChunked(data.data(), 1000, 0, false));  // not whole sectors
}

}  // namespace
