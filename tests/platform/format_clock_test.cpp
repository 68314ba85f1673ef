#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/clock.h"
#include "platform/format.h"

namespace {

TEST(Format, PrintfRulesAndLongOutput) {
  EXPECT_EQ(Format("0x%03X", 0x417), "0x417");
  EXPECT_EQ(Format("%02d:%02d:%02d", 1, 2, 3), "01:02:03");
  EXPECT_EQ(Format("%s_%d_Report.txt", "00-11-22", 7), "00-11-22_7_Report.txt");
  std::string big(2000, 'x');
  EXPECT_EQ(Format("[%s]", big.c_str()), "[" + big + "]");
  // Bytes are kept as they are, including high ones.
  EXPECT_EQ(Format("%s", "\xB2\xE2"), "\xB2\xE2");
}

TEST(Clock, FastClockMakesLongWaitsCheap) {
  platform::ClockSpeedGuard fast(1000);
  auto realStart = std::chrono::steady_clock::now();
  int64_t start = platform::ProgramClock();
  platform::Sleep(3000);
  int64_t elapsed = platform::ProgramClock() - start;
  auto real = std::chrono::steady_clock::now() - realStart;
  EXPECT_GE(elapsed, 3000);
  EXPECT_LT(real, std::chrono::seconds(2));
}

TEST(Clock, SpeedChangeKeepsClockMonotonic) {
  int64_t before = platform::ProgramClock();
  {
    platform::ClockSpeedGuard fast(500);
    platform::Sleep(100);
  }
  EXPECT_GE(platform::ProgramClock(), before + 100);
  platform::SystemTime t{};
  platform::GetLocalTime(&t);
  EXPECT_GE(t.wYear, 2024);
  EXPECT_LE(t.wMonth, 12);
}

}  // namespace
