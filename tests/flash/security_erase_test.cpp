// The security erase test on a simulated drive.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/clock.h"
#include "tests/drive/identity_fixture.h"

namespace {

using drivetest::IdentityStation;
using drivetest::StartedWorker;

TEST(SecurityErase, FrozenDriveIsUnfrozenThenErased) {
  IdentityStation station("SecurityFrozen=1\nEraseBusy=3\n");
  ASSERT_TRUE(station.ok()) << station.error();
  std::array<uint8_t, 512> data;
  data.fill(0x3C);
  station.OnDrive([&](sim::Controller& d) {
    d.GetMedia().Write(1000, 1, data.data());
    return 0;
  });
  auto worker = StartedWorker();
  ASSERT_TRUE(worker->SecurityEraseTest()) << worker->m_strErrorMsg;
  const std::string report = station.Report();
  size_t frozen = report.find("   Security Frozen !!! \r\n");
  size_t unlocked = report.find("   UnLock_Forzen done. \r\n");
  size_t disabled = report.find("   Disable Forzen ok. \r\n");
  ASSERT_NE(frozen, std::string::npos);
  EXPECT_LT(frozen, unlocked);
  EXPECT_LT(unlocked, disabled);
  EXPECT_NE(disabled, std::string::npos);
  EXPECT_TRUE(station.ReportHas("[ Success ] Do Security Erase OK- Total take "));
  station.OnDrive([](sim::Controller& d) {
    std::array<uint8_t, 512> sector;
    sector.fill(0xEE);
    d.GetMedia().Read(1000, 1, sector.data());
    EXPECT_EQ(sector, (std::array<uint8_t, 512>{}));
    EXPECT_EQ(d.SecurityWord() & 0x000E, 0);  // neither enabled, locked nor frozen
    return 0;
  });
}

TEST(SecurityErase, SecurityStatesAndEraseOutcomes) {
  struct Case {
    const char* keys;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"", "", ""},
      {"SecurityFrozen=1\nUnfreezeFails=1\n", "P_U12", "Security Frozen again!!!"},
      {"SecurityFrozen=1\nFailCommand=31:05\n", "I_U73",
       "Issue Vendor_UnLock_Forzen Command Failed !!!"},
      {"SecurityLocked=1\n", "P_U13", "Security Lock !!!"},
      {"SecurityExpired=1\n", "P_U14", "Security Password count expired !!!"},
      {"EraseBusy=2\nEraseState=51\n", "I_U76", "Security Erase Failed , Card State Is 0x51"},
      {"EraseState=00\n", "I_U76", "Security Erase Failed , Card State Is 0x00"},
      {"FailCommand=F4\n", "I_U76", "Issue SECURITY_ERASE_UNIT Command Failed !!!"},
      {"FailCommand=F1\n", "I_U74", "Issue SECURITY_SET_PASSWORD Command Failed !!!"},
  };
  for (const Case& c : cases) {
    IdentityStation station(c.keys);
    ASSERT_TRUE(station.ok()) << station.error();
    auto worker = StartedWorker();
    EXPECT_EQ(worker->SecurityEraseTest(), c.code[0] == '\0') << c.keys;
    EXPECT_EQ(worker->m_strErrorCode, c.code) << c.keys;
    EXPECT_EQ(worker->m_strErrorMsg, c.message) << c.keys;
    EXPECT_EQ(station.ReportHas("Security Frozen !!!"),
              std::string(c.keys).find("Frozen") != std::string::npos)
        << c.keys;
  }
}

TEST(SecurityErase, BusyDriveIsGivenUpAfterItsEraseTime) {
  struct Case {
    const char* eraseTime;
    int64_t limitMs;
  };
  const Case cases[] = {{"0", 300000}, {"2", 300000}, {"3", 360000}};
  for (const Case& c : cases) {
    IdentityStation station(std::string("EraseBusy=forever\nEraseTime=") + c.eraseTime + "\n");
    ASSERT_TRUE(station.ok()) << station.error();
    auto worker = StartedWorker();
    int64_t before = platform::ProgramClock();
    EXPECT_FALSE(worker->SecurityEraseTest());
    int64_t took = platform::ProgramClock() - before;
    EXPECT_EQ(worker->m_strErrorCode, "I_U76");
    EXPECT_EQ(worker->m_strErrorMsg, "Security Erase Timeout");
    EXPECT_GT(took, c.limitMs) << c.eraseTime;
    // Given up at its own limit: before the next limit up (360 s) would have run out.
    if (c.limitMs < 360000) {
      EXPECT_LT(took, 360000) << c.eraseTime;
    }
  }
}

}  // namespace
