// eFuse check and cut and the IC-version check against the simulated controller's registers.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/drive/identity_fixture.h"

namespace drivetest {
namespace {

constexpr uint32_t kUartClosed = 0x02;
constexpr uint32_t kJtagClosed = 0x01;
constexpr uint32_t kTrimGoodDie = 0x00010000;

struct ControllerId {
  uint32_t y, x, wafer, lot4, lot3, lot2, lot1;
};

class EFuse : public ::testing::Test {
 protected:
  explicit EFuse(const std::string& keys = "") : m_station(keys) {}
  void SetUp() override {
    ASSERT_TRUE(m_station.m_sim.ok()) << m_station.m_sim.error();
    m_worker = StartedWorker();
  }
  void SetRegister(uint32_t address, uint32_t value) {
    m_station.OnDrive([&](sim::Controller& d) {
      d.SetRegister(address, value);
      return 0;
    });
  }
  uint32_t Register(uint32_t address) {
    return m_station.OnDrive([&](sim::Controller& d) { return d.Register(address); });
  }
  void SetId(const ControllerId& c, uint32_t icVersionByte = 1) {
    uint64_t id = uint64_t{c.y} | uint64_t{c.x} << 6 | uint64_t{c.wafer} << 13 |
                  uint64_t{c.lot4} << 18 | uint64_t{c.lot3} << 24 | uint64_t{c.lot2} << 30 |
                  uint64_t{c.lot1} << 36;
    SetRegister(sim::kRegControllerIdLow, static_cast<uint32_t>(id));
    SetRegister(sim::kRegControllerIdHigh,
                static_cast<uint32_t>(id >> 32 & 0x3FF) | icVersionByte << 16);
  }
  bool Has(const std::string& text) { return m_station.ReportHas(text); }
  std::string Report() { return m_station.Report(); }

  IdentityStation m_station;
  std::unique_ptr<CSlotWorker> m_worker;
};

struct IcCase {
  uint32_t b2;
  bool pass;
  const char* line;
  uint8_t known, second;
};

class IcVersion : public EFuse, public ::testing::WithParamInterface<IcCase> {};

TEST_P(IcVersion, AcceptsOnlyTheStationsController) {
  const IcCase& c = GetParam();
  SetId({1, 2, 3, 4, 5, 6, 7}, c.b2);
  SetRegister(sim::kRegFuseEnable, 0);
  EXPECT_EQ(m_worker->CheckICVer(), c.pass);
  EXPECT_TRUE(Has(std::string("   ") + c.line + " \r\n")) << Report();
  EXPECT_EQ(m_worker->m_bICVersion1, c.known);
  EXPECT_EQ(m_worker->m_bICVersion2, c.second);
  EXPECT_EQ(m_worker->m_bICVersion3, 0);
  EXPECT_EQ(std::regex_search(Report(), std::regex("\\[ Success \\] Check ICVer\\. OK, Total take "
                                                   "\\d+\\.\\d{3} sec\\. \r\n")),
            c.pass)
      << Report();
  EXPECT_EQ(m_worker->m_strErrorCode, "");  // a wrong model leaves the code to the flow
  EXPECT_EQ(Register(sim::kRegFuseEnable), 0u);
}

INSTANTIATE_TEST_SUITE_P(Drive, IcVersion,
                         ::testing::Values(IcCase{0x00, true, "IC Ver: ZN7408", 1, 0},
                                           IcCase{0x01, true, "IC Ver: ZN7408", 1, 0},
                                           IcCase{0x02, false, "IC Ver: QM6120", 1, 1},
                                           IcCase{0x0B, false, "IC Ver: unKnown-0xb", 0, 0}));

TEST_F(EFuse, IcVersionLeavesTheFuseEnableAsFound) {
  SetRegister(sim::kRegFuseEnable, 5);
  EXPECT_TRUE(m_worker->CheckICVer());
  EXPECT_EQ(Register(sim::kRegFuseEnable), 5u);
}

struct PortCase {
  uint32_t state;
  bool uartClosed, jtagClosed;  // what the check requires
  const char* message;          // empty: passes
};

class EFusePorts : public EFuse, public ::testing::WithParamInterface<PortCase> {};

TEST_P(EFusePorts, Mode1ChecksUartAndJtagOnly) {
  const PortCase& c = GetParam();
  SetRegister(sim::kRegFuseState, kTrimGoodDie | c.state);
  SetRegister(sim::kRegFuseEnable, 0);
  bool ok = m_worker->CheckEFuse(1, false, c.uartClosed, c.jtagClosed);
  EXPECT_TRUE(Has("[ Success ] eFuse Info \r\n"));
  EXPECT_TRUE(
      Has((c.state & kUartClosed) ? "       UART : Disable \r\n" : "       UART : Enable \r\n"));
  EXPECT_TRUE(
      Has((c.state & kJtagClosed) ? "       JTAG : Disable \r\n" : "       JTAG : Enable \r\n"));
  if (*c.message == '\0') {
    EXPECT_TRUE(ok) << m_worker->m_strErrorMsg;
    EXPECT_TRUE(Has("        Check UART information Pass. \r\n"));
    EXPECT_TRUE(Has("        Check JTAG information Pass. \r\n"));
  } else {
    EXPECT_FALSE(ok);
    EXPECT_EQ(m_worker->m_strErrorCode, "M_D53");
    EXPECT_EQ(m_worker->m_strErrorMsg, c.message);
    EXPECT_TRUE(Has(c.message));
  }
  EXPECT_FALSE(Has("Check eFuse OK"));
  EXPECT_EQ(Register(sim::kRegFuseEnable), 0u);  // also after a failed check
}

INSTANTIATE_TEST_SUITE_P(
    Drive, EFusePorts,
    ::testing::Values(PortCase{0, false, false, ""},
                      PortCase{kUartClosed | kJtagClosed, true, true, ""},
                      PortCase{0, true, false, "UART Must be Disable"},
                      PortCase{kUartClosed, false, false, "UART Must be Enable"},
                      PortCase{kUartClosed, true, true, "JTAG Must be Disable"},
                      PortCase{kJtagClosed, false, false, "JTAG Must be Enable"}));

TEST_F(EFuse, Mode0ReadsAndChecksTheControllerId) {
  SetId({1, 2, 3, 4, 5, 6, 0x3F});
  ASSERT_TRUE(m_worker->CheckEFuse(0, false, false, false)) << m_worker->m_strErrorMsg;
  EXPECT_TRUE(Has("   Get Controller ID : 01_02_03_04_05_06_3F \r\n")) << Report();
  for (const char* line :
       {"       Trim good die : 01 \r\n", "       Y Coordination : 01 \r\n",
        "       X Coordination : 02 \r\n", "       Wafer ID : 03 \r\n", "       Lot ID 4 : 04 \r\n",
        "       Lot ID 3 : 05 \r\n", "       Lot ID 2 : 06 \r\n", "       Lot ID 1 : 3f \r\n",
        "       CTL Version : 01 \r\n"}) {
    EXPECT_TRUE(Has(line)) << line << Report();
  }
  EXPECT_TRUE(std::regex_search(
      Report(), std::regex("\\[ Success \\] Check eFuse OK, Total take \\d+\\.\\d{3} sec\\. \r\n")))
      << Report();
  EXPECT_EQ(m_worker->m_nLotID1, 0x3Fu);
  EXPECT_EQ(m_worker->m_nTrimGoodDie, 1u);
  EXPECT_EQ(Register(sim::kRegFuseEnable), 0u);
}

TEST_F(EFuse, ZeroBatchIdFailsAndTheEnableIsRestored) {
  SetId({1, 2, 3, 4, 5, 0, 7});
  SetRegister(sim::kRegFuseEnable, 0);
  EXPECT_FALSE(m_worker->CheckEFuse(0, false, false, false));
  EXPECT_EQ(m_worker->m_strErrorCode, "M_D52");
  EXPECT_EQ(m_worker->m_strErrorMsg, "Lot ID 2 Must not be zero 00");
  EXPECT_TRUE(Has("Lot ID 2 Must not be zero 00"));
  EXPECT_EQ(Register(sim::kRegFuseEnable), 0u);
}

TEST_F(EFuse, TrimGoodDieRequiredFromCtlVersion2) {
  SetId({1, 2, 3, 4, 5, 6, 7});
  SetRegister(sim::kRegFuseState, 0);  // trim good die 0
  SetRegister(sim::kRegCtlVersion, 1);
  EXPECT_TRUE(m_worker->CheckEFuse(0, false, false, false)) << m_worker->m_strErrorMsg;
  SetRegister(sim::kRegCtlVersion, 2);
  EXPECT_FALSE(m_worker->CheckEFuse(0, false, false, false));
  EXPECT_EQ(m_worker->m_strErrorMsg, "Trim good die Must be one 00");
}

TEST_F(EFuse, QuietModeWritesTheIdentityOnly) {
  SetId({0, 0, 0, 0, 0, 0, 0});  // not checked when quiet
  SetRegister(sim::kRegFuseEnable, 0);
  ASSERT_TRUE(m_worker->CheckEFuse(0, true, false, false)) << m_worker->m_strErrorMsg;
  std::string report = Report();
  EXPECT_NE(report.find("[ Success ] eFuse Info \r\n"), std::string::npos);
  size_t trim = report.find("Trim good die : 01");
  ASSERT_NE(trim, std::string::npos);
  EXPECT_EQ(report.find("Trim good die", trim + 1), std::string::npos);
  EXPECT_TRUE(Has("   Get Controller ID : 00_00_00_00_00_00_00 \r\n"));
  EXPECT_FALSE(Has("UART :"));
  EXPECT_FALSE(Has("Y Coordination"));
  EXPECT_FALSE(Has("CTL Version"));
  EXPECT_EQ(Register(sim::kRegFuseEnable), 0u);
}

class EFuseRegisterFault : public EFuse {
 protected:
  EFuseRegisterFault() : EFuse("FailCommand=21:61\n") {}
};

TEST_F(EFuseRegisterFault, FailedRegisterReadTakesStepLetterS) {
  EXPECT_FALSE(m_worker->CheckEFuse(0, false, false, false));
  EXPECT_EQ(m_worker->m_strErrorCode, "I_S34");
  EXPECT_EQ(m_worker->m_strErrorMsg, "Read4ByteReg command Failed !!");
  EXPECT_TRUE(Has("Read4ByteReg command Failed !!"));
  EXPECT_FALSE(m_worker->CheckICVer());
  EXPECT_EQ(m_worker->m_strErrorCode, "I_S34");
}

TEST_F(EFuse, CutClosesTheOpenPorts) {
  SetRegister(sim::kRegFuseState, kTrimGoodDie);
  ASSERT_TRUE(m_worker->CutEFuse(true, true, false)) << m_worker->m_strErrorMsg;
  EXPECT_EQ(Register(sim::kRegFuseState) & 3u, kUartClosed | kJtagClosed);
  for (const char* line :
       {"   Current eFuse Info: \r\n", "       UART : Enable \r\n", "        Do Cut UART... \r\n",
        "        UART DISABLE \r\n", "        Do Cut JTAG... \r\n", "        JTAG DISABLE \r\n",
        "[ Success ] Do Cut_EFuse Pass. \r\n"}) {
    EXPECT_TRUE(Has(line)) << line << Report();
  }
  EXPECT_EQ(Register(sim::kRegFuseEnable), 0u);
}

TEST_F(EFuse, CutSkipsAClosedPort) {
  SetRegister(sim::kRegFuseState, kTrimGoodDie | kUartClosed);
  ASSERT_TRUE(m_worker->CutEFuse(true, false, false)) << m_worker->m_strErrorMsg;
  EXPECT_FALSE(Has("Do Cut UART"));
  EXPECT_EQ(Register(sim::kRegFuseState) & kJtagClosed, 0u);
  EXPECT_TRUE(Has("[ Success ] Do Cut_EFuse Pass."));
}

// No fuse reports the AES state: a requested AES cut is refused rather than passed unsent.
TEST_F(EFuse, RequestedAesCutIsNotReportedAsDone) {
  SetRegister(sim::kRegFuseState, kTrimGoodDie);
  EXPECT_FALSE(m_worker->CutEFuse(true, true, true));
  EXPECT_EQ(m_worker->m_strErrorCode, "T_x18");
  EXPECT_FALSE(Has("Do Cut_EFuse Pass."));
  EXPECT_EQ(Register(sim::kRegFuseState), kTrimGoodDie);  // nothing burnt
}

class EFuseCutFaults : public EFuse {
 protected:
  explicit EFuseCutFaults(int failures)
      : EFuse("FailCommand=31:27*" + std::to_string(failures) + "\n") {}
};

class EFuseCutFailsTwice : public EFuseCutFaults {
 protected:
  EFuseCutFailsTwice() : EFuseCutFaults(2) {}
};

// The card power reset between tries sends nothing on the U2A route.
TEST_F(EFuseCutFailsTwice, RetriesAfterAPowerReset) {
  ASSERT_TRUE(m_worker->CutEFuse(true, false, false)) << m_worker->m_strErrorMsg;
  std::string report = Report();
  size_t first = report.find("DoCut_EFuse UART DISABLE Fail -> Rerty");
  ASSERT_NE(first, std::string::npos) << report;
  EXPECT_NE(report.find("DoCut_EFuse UART DISABLE Fail -> Rerty", first + 1), std::string::npos);
  EXPECT_EQ(Register(sim::kRegFuseState) & kUartClosed, kUartClosed);
  EXPECT_TRUE(Has("[ Success ] Do Cut_EFuse Pass."));
}

class EFuseCutFailsFourTimes : public EFuseCutFaults {
 protected:
  EFuseCutFailsFourTimes() : EFuseCutFaults(4) {}
};

TEST_F(EFuseCutFailsFourTimes, FourthFailureOverAllCutsEndsTheStep) {
  EXPECT_FALSE(m_worker->CutEFuse(true, true, false));
  EXPECT_EQ(m_worker->m_strErrorCode, "T_x18");
  EXPECT_EQ(m_worker->m_strErrorMsg, "issue DoCut_EFuse command failed_UART DISABLE !");
  EXPECT_FALSE(Has("Do Cut_EFuse Pass."));
}

}  // namespace
}  // namespace drivetest
