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

TEST(ResetSmart, WaitsForTheCardStateAfterTheReset) {
  struct Case {
    const char* keys;
    const char* message;  // empty: passes
    int64_t atLeastMs;
    int64_t belowMs;
  };
  const Case cases[] = {
      {"", "", 300, 1300},
      {"SmartResetBusy=3\n", "", 1200, 2200},
      {"SmartResetState=51\n", "Reset_Smart Failed , Card State Is 0x51", 300, 1300},
      {"SmartResetState=00\n", "Reset_Smart Fail , Card State Is 0x00", 300, 1300},
      {"SmartResetState=FF\n", "Reset_Smart Fail , Card State Is 0xFF", 300, 1300},
      {"SmartResetBusy=forever\n", "Reset_Smart Timeout", 20000, 22000},
      {"FailCommand=31:02\n", "Issue Reset_Smart Command Failed !!!", 0, 1000},
  };
  for (const Case& c : cases) {
    IdentityStation station(c.keys);
    ASSERT_TRUE(station.ok()) << station.error();
    auto worker = StartedWorker();
    int64_t before = platform::ProgramClock();
    bool pass = c.message[0] == '\0';
    EXPECT_EQ(worker->ResetSmart(), pass) << c.keys;
    int64_t took = platform::ProgramClock() - before;
    EXPECT_GE(took, c.atLeastMs) << c.keys;
    EXPECT_LT(took, c.belowMs) << c.keys;
    EXPECT_EQ(worker->m_strErrorMsg, c.message) << c.keys;
    if (!pass) {
      EXPECT_EQ(worker->m_strErrorCode, "I_U77") << c.keys;
    }
  }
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
