// SMART reset and the DRAM write-read test on a simulated drive.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "tests/drive/identity_fixture.h"
#include "tests/support/ata_trace.h"

namespace {

using drivetest::IdentityStation;
using drivetest::StartedWorker;
using testsupport::DecodeTrace;
using testsupport::OnlyCommands;

// Card-state reads of the trace: the bridge's card detect in its translated form.
size_t CardStateReads(IdentityStation& station) {
  size_t n = 0;
  for (const auto& t : DecodeTrace(station.m_sim.TraceLines())) {
    n += t.cdb.size() > 9 && t.cdb[0] == 0xA1 && t.cdb[1] == 0x1E && t.cdb[9] == 0x00;
  }
  return n;
}

TEST(ResetSmart, WaitsForTheCardStateAfterTheReset) {
  struct Case {
    const char* keys;
    const char* message;  // empty: passes
    size_t reads;         // card-state reads (the failure block adds one); 0: more than three
    int64_t atLeastMs;
  };
  const Case cases[] = {
      {"", "", 1, 300},
      {"SmartResetBusy=3\n", "", 4, 1200},
      {"SmartResetState=51\n", "Reset_Smart Failed , Card State Is 0x51", 2, 300},
      {"SmartResetState=00\n", "Reset_Smart Fail , Card State Is 0x00", 2, 300},
      {"SmartResetState=FF\n", "Reset_Smart Fail , Card State Is 0xFF", 2, 300},
      {"SmartResetBusy=forever\n", "Reset_Smart Timeout", 0, 20000},
  };
  for (const Case& c : cases) {
    IdentityStation station(c.keys);
    ASSERT_TRUE(station.ok()) << station.error();
    auto worker = StartedWorker();
    station.m_sim.StartTrace();
    int64_t before = platform::ProgramClock();
    bool pass = c.message[0] == '\0';
    EXPECT_EQ(worker->ResetSmart(), pass) << c.keys;
    EXPECT_GE(platform::ProgramClock() - before, c.atLeastMs) << c.keys;
    if (c.reads == 0) {
      EXPECT_GT(CardStateReads(station), 3u) << c.keys;
    } else {
      EXPECT_EQ(CardStateReads(station), c.reads) << c.keys;
    }
    EXPECT_EQ(worker->m_strErrorMsg, c.message) << c.keys;
    if (!pass) {
      EXPECT_EQ(worker->m_strErrorCode, "I_U77") << c.keys;
    }
  }
  IdentityStation station("FailCommand=31:02\n");
  auto worker = StartedWorker();
  EXPECT_FALSE(worker->ResetSmart());
  EXPECT_EQ(worker->m_strErrorMsg, "Issue Reset_Smart Command Failed !!!");
}

TEST(DramTest, WritesAndReadsTheDramBelowItsLastChunk) {
  struct Case {
    const char* sc;
    uint32_t count;  // of each command, as its 8-bit field carries it
    size_t commands;
    uint64_t lastOffset;
  };
  const Case cases[] = {{"0", 128, 511, 65280}, {"300", 0, 255, 65024}};
  for (const Case& c : cases) {
    IdentityStation station("FirmwareState=MPCODE\nDRAM=32\n");
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\param.ini", "Write_Read DDR", "SC", c.sc);
    auto worker = StartedWorker();
    station.m_sim.StartTrace();
    ASSERT_TRUE(worker->SDRWriteReadTest(nullptr, 10, false)) << worker->m_strErrorMsg;
    EXPECT_TRUE(station.ReportHas("   Do SDR Write/Read Test, SDR Size= 32 MB \r\n"));
    EXPECT_TRUE(station.ReportHas("[ Success ] DMA Write_Read SDR test ok, Total take "));
    EXPECT_EQ(worker->m_strErrorMsg.rfind("DMA Write_Read SDR test ok, Total take ", 0), 0u);
    auto all = DecodeTrace(station.m_sim.TraceLines());
    for (uint8_t command : {uint8_t{0xCA}, uint8_t{0xC8}}) {
      auto commands = OnlyCommands(all, {command});
      ASSERT_EQ(commands.size(), c.commands) << c.sc;
      EXPECT_EQ(commands.front().lba, 0u);
      EXPECT_EQ(commands.back().lba, c.lastOffset);
      EXPECT_EQ(commands.back().count, c.count);
    }
  }
}

TEST(DramTest, SizeMismatchAndAlteredData) {
  struct Case {
    const char* keys;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"DRAM=64\n", "D_S01", "Wrong DDR Size.(Ini:32-Get:64)"},
      {"DRAM=32\nDramAltered=4100\n", "D_S02", "     Compare DDR on 0x1000 Failed"},
      {"DRAM=32\nFailCommand=CA\n", "I_S30", "     DMA_Write_DDR on 0x0 Failed !!"},
      {"DRAM=32\nFailCommand=21:13\n", "I_S08", "Issue GetSystemInfo Command Failed."},
  };
  for (const Case& c : cases) {
    IdentityStation station(std::string("FirmwareState=MPCODE\n") + c.keys);
    ASSERT_TRUE(station.ok()) << station.error();
    auto worker = StartedWorker();
    EXPECT_FALSE(worker->SDRWriteReadTest(nullptr, 10, false)) << c.keys;
    EXPECT_EQ(worker->m_strErrorCode, c.code) << c.keys;
    EXPECT_EQ(worker->m_strErrorMsg, c.message) << c.keys;
  }
}

}  // namespace
