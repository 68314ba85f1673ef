// The DMA and PIO copy-compare tests on a simulated drive.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/drive/identity_fixture.h"
#include "tests/support/ata_trace.h"

namespace {

using drivetest::IdentityStation;
using drivetest::StartedWorker;
using testsupport::DecodeTrace;
using testsupport::OnlyCommands;

constexpr const char* kMillionSectors = "Sectors=1000000\n";

std::unique_ptr<CSlotWorker> Worker(uint32_t testerKind = 4) {
  auto worker = StartedWorker();
  worker->m_PhysicalSize = 32768;
  worker->m_nTesterKind = testerKind;
  return worker;
}

TEST(CopyCompare, DmaTestsAnAreaAtEachEnd) {
  struct Case {
    bool usb3;
    const char* area2;
    size_t area2Chunks;
  };
  const Case cases[] = {
      {false, "   Area2: start LBA=0xf0640, End LBA= 0xf3840 \r\n", 100},
      {true, "   Area2: start LBA=0xf0640, End LBA= 0xf3e40 \r\n", 7},
  };
  for (const Case& c : cases) {
    IdentityStation station(kMillionSectors);
    ASSERT_TRUE(station.ok()) << station.error();
    auto worker = Worker();
    if (c.usb3) {
      worker->m_bNewTester = 1;
      worker->m_nUSBGen = 3;
    }
    station.m_sim.StartTrace();
    ASSERT_TRUE(worker->CopyCompareTestDMA(nullptr, 5)) << worker->m_strErrorMsg;
    EXPECT_TRUE(station.ReportHas("   Copy-Compare Test Start: Flash Num=0, Logical Size=488 MB"));
    EXPECT_TRUE(station.ReportHas(c.area2)) << c.usb3;
    EXPECT_EQ(station.ReportHas("   SATA3 Tester, use USB3 transfer. \r\n"), c.usb3);
    EXPECT_EQ(worker->m_bWRCurrentPending, 1);
    if (!c.usb3) {
      EXPECT_TRUE(station.ReportHas("   Write begin 6 MB \r\n"));
      EXPECT_TRUE(station.ReportHas("   Area1: start LBA=0x0, End LBA= 0x3200 \r\n"));
    }
    auto all = DecodeTrace(station.m_sim.TraceLines());
    size_t area2Reads = 0;
    for (const auto& t : OnlyCommands(all, {0x25})) area2Reads += t.lba >= 0xF0640;
    EXPECT_EQ(area2Reads, c.area2Chunks) << c.usb3;
    EXPECT_EQ(station.OnDrive([](sim::Controller& d) { return d.GetMedia().StoredSectors(); }), 0u);
  }
}

TEST(CopyCompare, FaultsNameTheChunkInEachTestsForm) {
  struct Case {
    bool pio;
    const char* fault;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {false, "UnreadableLBA=990000\n", "F_K18", "Read Data In UDMA Mode Failed,LBA=0x0f1ac0"},
      {false, "UnreadableLBA=100\n", "F_K18", "Read Data In UDMA Mode Failed,LBA=0x00000000"},
      {false, "UnwritableLBA=990000\n", "F_K17", "Write Data In UDMA Mode Fail,LBA=0x000f1ac0"},
      {false, "AlteredLBA=990000\n", "F_K19", "Compare Data In UDMA Mode Failed,LBA=0x000f1ac0"},
      {true, "UnreadableLBA=500100\n", "F_K12", "Read Data In PIO Mode Failed,LBA=0x0007a120"},
      {true, "AlteredLBA=500100\n", "F_K13", "Compare Data In PIO Mode Failed,LBA=0x0007a120"},
  };
  for (const Case& c : cases) {
    IdentityStation station(std::string(kMillionSectors) + c.fault);
    ASSERT_TRUE(station.ok()) << station.error();
    auto worker = Worker(3);
    bool ok =
        c.pio ? worker->CopyCompareTestPIO(nullptr, 40) : worker->CopyCompareTestDMA(nullptr, 5);
    EXPECT_FALSE(ok) << c.message;
    EXPECT_EQ(worker->m_strErrorCode, c.code) << c.message;
    EXPECT_EQ(worker->m_strErrorMsg, c.message);
  }
}

TEST(CopyCompare, PioUsesSectorCommandsFromTheMiddle) {
  IdentityStation station(kMillionSectors);
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = Worker(3);
  station.m_sim.StartTrace();
  ASSERT_TRUE(worker->CopyCompareTestPIO(nullptr, 40)) << worker->m_strErrorMsg;
  EXPECT_TRUE(station.ReportHas("[ Success ] Copy-Compare Test Start: Logical Size=488 MB \r\n"));
  EXPECT_TRUE(station.ReportHas("   Area: start LBA=0x7a120, End LBA= 0x7ba20 \r\n"));
  auto all = DecodeTrace(station.m_sim.TraceLines());
  EXPECT_EQ(OnlyCommands(all, {0x20}).size(), 50u);
  EXPECT_EQ(OnlyCommands(all, {0x30}).size(), 100u);  // writes and clearing writes
  EXPECT_TRUE(OnlyCommands(all, {0x25, 0x35, 0xC8, 0xCA}).empty());
}

TEST(CopyCompare, SmallDriveHasNoSecondArea) {
  IdentityStation station("Sectors=10000\n");
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = Worker();
  station.m_sim.StartTrace();
  ASSERT_TRUE(worker->CopyCompareTestDMA(nullptr, 5)) << worker->m_strErrorMsg;
  // Area 1 stops before a chunk that would pass the drive's end: 78 chunks.
  EXPECT_TRUE(station.ReportHas("   Area1: start LBA=0x0, End LBA= 0x2700 \r\n"));
  EXPECT_TRUE(station.ReportHas("   Area2: start LBA=0xffffeb10, End LBA= 0xffffeb10 \r\n"));
}

TEST(CopyCompare, PatternFileIsReadFromTheWorkingFolderOnly) {
  struct Case {
    const char* name;
    size_t bytes;  // size of the file written under the name; 0: none
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"..\\outside.bin", 100, "S_K01", "Create Pattern File handle Failed: INVALID_HANDLE_VALUE."},
      {"sub\\..\\..\\p.bin", 100, "S_K01",
       "Create Pattern File handle Failed: INVALID_HANDLE_VALUE."},
      {"C:p.bin", 100, "S_K01", "Create Pattern File handle Failed: INVALID_HANDLE_VALUE."},
      {"\\p.bin", 100, "S_K01", "Create Pattern File handle Failed: INVALID_HANDLE_VALUE."},
      {"missing.bin", 0, "S_K01", "Create Pattern File handle Failed: INVALID_HANDLE_VALUE."},
      {"empty.bin", 1, "S_K04", "Read MP BIN File fail: Byte=0."},
      {"big.bin", 2097153, "S_K04", "Read MP BIN File fail: Read Byte(2097152) != filesize"},
  };
  for (const Case& c : cases) {
    IdentityStation station(kMillionSectors);
    ASSERT_TRUE(station.ok()) << station.error();
    if (c.bytes > 0) {
      std::string file = c.name;
      for (char& ch : file) ch = ch == '\\' ? '/' : ch;
      if (file.rfind("../", 0) == 0 || file[0] == '/' || file.find(':') != std::string::npos) {
        file = "p.bin";  // the file exists inside; the name must still be refused
      }
      station.m_dir.Write(file, std::string(c.bytes == 1 ? 0 : c.bytes, 'p'));
    }
    station.Ini(".\\param.ini", "RD Debug", "WR Pattern File", std::string(" ") + c.name + " ");
    auto worker = Worker();
    EXPECT_FALSE(worker->CopyCompareTestDMA(nullptr, 5)) << c.name;
    EXPECT_EQ(worker->m_strErrorCode, c.code) << c.name;
    EXPECT_EQ(worker->m_strErrorMsg, c.message) << c.name;
  }
}

TEST(CopyCompare, ShortPatternFileIsFollowedByZeros) {
  // Reading the second chunk fails, so the chunks after it still hold the written pattern.
  IdentityStation station(std::string(kMillionSectors) + "UnreadableLBA=128\n");
  ASSERT_TRUE(station.ok()) << station.error();
  station.m_dir.Write("pattern.bin", std::string(100, '\x7E'));
  station.Ini(".\\param.ini", "RD Debug", "WR Pattern File", "pattern.bin");
  auto worker = Worker();
  EXPECT_FALSE(worker->CopyCompareTestDMA(nullptr, 5));
  EXPECT_EQ(worker->m_strErrorCode, "F_K18");
  station.OnDrive([](sim::Controller& d) {
    std::vector<uint8_t> chunk(128 * 512);
    d.GetMedia().Read(256, 128, chunk.data());
    std::vector<uint8_t> expected(128 * 512, 0);
    std::fill(expected.begin(), expected.begin() + 100, 0x7E);
    EXPECT_EQ(chunk, expected);
    return 0;
  });
}

TEST(CopyCompare, BothAreasSkippedSendNoMediaCommand) {
  IdentityStation station(kMillionSectors);
  ASSERT_TRUE(station.ok()) << station.error();
  station.Ini(".\\param.ini", "RD Debug", "WR_DisBegin", "1");
  station.Ini(".\\param.ini", "RD Debug", "WR_DisEnd", "1");
  auto worker = Worker();
  station.m_sim.StartTrace();
  ASSERT_TRUE(worker->CopyCompareTestDMA(nullptr, 8)) << worker->m_strErrorMsg;
  auto all = DecodeTrace(station.m_sim.TraceLines());
  EXPECT_TRUE(OnlyCommands(all, {0x25, 0x35, 0xC8, 0xCA}).empty());
  EXPECT_EQ(OnlyCommands(all, {0xE7}).size(), 1u);
  EXPECT_FALSE(station.ReportHas("Area1"));
}

}  // namespace
