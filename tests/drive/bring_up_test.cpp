// The bring-up against the simulated tester slot: the card states the slot shows after each
// power-on are scripted in the station file (CardStates), everything else is the simulated
// drive's own answer.
#include <gtest/gtest.h>

#include <string>

#include "drive/scanned_sn_sink.h"
#include "drive/station_utils.h"
#include "platform/clock.h"
#include "tests/support/bring_up_station.h"

namespace {

using testsupport::BringUpStation;

struct Case {
  const char* name;
  const char* slotKeys;
  bool ok;
  const char* code;
  const char* message;  // prefix; empty for a pass
};

// Power-on 1 is the first power-on, 2 the power cycle of the tester and drive reset.
const Case kCases[] = {
    {"healthy drive", "", true, "", ""},
    {"busy in its own burn-in", "CardStates=50,D0:ABCD\n", false, "M_A31",
     "Device run on Self Burnin Code"},
    {"never leaves busy", "CardStates=50,D0\n", false, "I_A46",
     "Card State Is 0xD0(Busy State) Timeout > 90, Status=0xd0"},
    {"busy for a while", "CardStates=50,D0*20,50\n", true, "", ""},
    {"card-state query that keeps failing", "CardStates=50,--\n", false, "I_A46",
     "Card State Is 0xD0(Busy State) Timeout > 90, Status=0x00"},
    {"card-state query failing after a few tries", "CardStates=50,--*5,50\n", true, "", ""},
    {"card-state query failing after the reset", "CardStates=50|50,--\n", false, "T_A07",
     "Issue Card Detect command Fail"},
    {"unknown state until the reset's power cycle", "CardStates=50,71|50\n", true, "", ""},
    // On the device-path route the recovery's card reset goes nowhere; its wait ends at 60 s.
    {"unknown state after the reset", "CardStates=50|50,71\n", false, "I_A87",
     "Reset Timeout, Status=0x71"},
    {"busy after the reset", "CardStates=50|50,D0\n", false, "I_A46",
     "Card State Is 0xD0(Busy State) Timeout > 5, Status=0xd0"},
    {"error state needs the key", "CardStates=50|50,51*3,50\n", true, "", ""},
    {"current over MaxCurrent", "CurrentmA=450\n", false, "M_I16",
     "Device Normal mode Current Over Spec Current, Current= 4"},
    {"security frozen", "SecurityFrozen=1\n", false, "P_A12",
     "After Power On, Security Frozen again!!!"},
    {"power-ground short", "PowerShort=5V\n", false, "M_A01",
     "Detect Card have Power-Ground Short on 5V"},
};

TEST(BringUp, PathsOfOneStation) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BringUpStation station(c.slotKeys);
    ASSERT_TRUE(station.ok()) << station.error();
    auto worker = testsupport::StartedRunWorker();
    int64_t start = platform::ProgramClock();
    bool ok = worker->BringUpDevice(1);
    EXPECT_EQ(ok, c.ok) << worker->m_strErrorCode << " " << worker->m_strErrorMsg;
    if (c.ok) {
      EXPECT_TRUE(station.ReportHas("[ Success ] Check IO State OK- Total take "));
      EXPECT_TRUE(station.ReportHas("[ Success ] Check Device Normal mode Current= 1"));
      EXPECT_NE(station.m_dir.Read("1_IdleCurrent.txt").find("\r\n"), std::string::npos);
    } else {
      EXPECT_EQ(worker->m_strErrorCode, c.code);
      EXPECT_EQ(worker->m_strErrorMsg.rfind(c.message, 0), 0u) << worker->m_strErrorMsg;
      EXPECT_TRUE(station.ReportHas("[ Fail ]  Error Message : " + worker->m_strErrorMsg));
    }
    // The waits are bounded: nothing runs past the 90 s limit of the first wait and the
    // power-on waits inside a recovery.
    EXPECT_LT(platform::ProgramClock() - start, 400 * 1000);
  }
}

TEST(BringUp, BusyPollsArePacedAndReported) {
  BringUpStation station("CardStates=50,D0\n");
  ASSERT_TRUE(station.ok());
  // 90 s of polls in 0.9 s of real time: a poll's own cost on a loaded machine stays small
  // against its 1 ms pause.
  platform::ClockSpeedGuard slower(100);
  auto worker = testsupport::StartedRunWorker();
  EXPECT_FALSE(worker->BringUpDevice(1));
  size_t polls = station.ReportCount("*** SN=0, CL=0, Status= d0");
  // A poll every 100 ms for 90 s, not thousands a second.
  EXPECT_GT(polls, 100u);
  EXPECT_LT(polls, 1000u);
}

TEST(BringUp, SelfBurnInMarkShownInThePollLine) {
  BringUpStation station("CardStates=50,D0:ABCD\n");
  ASSERT_TRUE(station.ok());
  auto worker = testsupport::StartedRunWorker();
  EXPECT_FALSE(worker->BringUpDevice(1));
  EXPECT_TRUE(station.ReportHas("   *** SN=ab, CL=cd, Status= d0 \r\n"));
  EXPECT_EQ(station.ReportCount("[ Fail ]"), 1u);
}

TEST(BringUp, CurrentFailureWritesOneFailureBlock) {
  BringUpStation station("CurrentmA=450\n");
  ASSERT_TRUE(station.ok());
  auto worker = testsupport::StartedRunWorker();
  EXPECT_FALSE(worker->BringUpDevice(1));
  EXPECT_EQ(worker->m_strErrorCode, "M_I16");
  EXPECT_EQ(station.ReportCount("[ Fail ]"), 1u);
  EXPECT_EQ(station.m_dir.Read("1_IdleCurrent.txt"), "") << "nothing logged on a failure";
}

TEST(BringUp, MaxCurrentFromTheSettings) {
  BringUpStation station("CurrentmA=450\n");
  ASSERT_TRUE(station.ok());
  station.Ini(".\\param.ini", "General Info", "MaxCurrent", "500");
  auto worker = testsupport::StartedRunWorker();
  EXPECT_TRUE(worker->BringUpDevice(1)) << worker->m_strErrorMsg;
}

TEST(BringUp, BgaModuleOnAnOldTesterFailsBeforePowerOn) {
  BringUpStation station("", "TesterKind=1\n");
  ASSERT_TRUE(station.ok());
  station.Ini(".\\param.ini", "Device Info", "SSD Size", "bga_nand_ussd_512");
  uint32_t cycles = station.OnDrive([](sim::Controller& d) { return d.PowerCycles(); });
  auto worker = testsupport::StartedRunWorker();
  EXPECT_FALSE(worker->BringUpDevice(1));
  EXPECT_EQ(worker->m_strErrorCode, "P_x15");
  EXPECT_EQ(station.OnDrive([](sim::Controller& d) { return d.PowerCycles(); }), cycles);
}

TEST(BringUp, BgaDdrSettingDecidesTheDdrFlag) {
  struct {
    const char* ddr;
    uint8_t present;
    const char* line;
  } cases[] = {{"NONE", 0, "BGA NAND_No_DDR"}, {"", 1, "BGA NAND_with_DDR"}};
  for (const auto& c : cases) {
    BringUpStation station("");
    ASSERT_TRUE(station.ok());
    station.Ini(".\\param.ini", "Device Info", "SSD Size", "BGA_NAND_uSSD");
    station.Ini(".\\param.ini", "Options", "DDRSize", c.ddr);
    auto worker = testsupport::StartedRunWorker();
    EXPECT_TRUE(worker->BringUpDevice(1)) << worker->m_strErrorMsg;
    EXPECT_EQ(worker->m_bDDRPresent, c.present) << c.ddr;
    EXPECT_TRUE(station.ReportHas(c.line));
  }
}

TEST(BringUp, NewTesterAndStationDecideTheKeysAndTheFinalBlock) {
  // 3.03 makes a new tester: no key at state 0x50 or after it, two in the final block. At
  // EraseAll the final block is skipped.
  struct {
    const char* firmware;
    const char* station;
    uint8_t newTester;
  } cases[] = {{"0x0303", "MP", 1}, {"0x0401", "MP", 0}, {"0x0210", "EraseAll", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firmware);
    BringUpStation station("", std::string("TesterFirmware=") + c.firmware + "\n");
    ASSERT_TRUE(station.ok());
    station.Ini(kRUZeriSettingPath, "General Info", "TestStation", c.station);
    auto worker = testsupport::StartedRunWorker();
    EXPECT_TRUE(worker->BringUpDevice(1)) << worker->m_strErrorMsg;
    EXPECT_EQ(worker->m_bNewTester, c.newTester);
    EXPECT_EQ(station.ReportHas("USB Gen_3, SATA Gen_3, SATA Power_On: 1"), c.newTester == 1);
  }
}

TEST(BringUp, QcModeStoresTheSerialNumberForTheSlot) {
  BringUpStation station("Serial=QC123456\n");
  ASSERT_TRUE(station.ok());
  std::string stored;
  uint32_t storedSlot = 0;
  SetSlotScannedSNSink([&](uint32_t slot, const std::string& sn) {
    storedSlot = slot;
    stored = sn;
  });
  auto worker = testsupport::StartedRunWorker();
  EXPECT_TRUE(worker->BringUpDevice(4)) << worker->m_strErrorMsg;
  SetSlotScannedSNSink(nullptr);
  EXPECT_EQ(storedSlot, 1u);
  EXPECT_EQ(stored, "QC123456");
  EXPECT_EQ(worker->m_bRdtStationCurrent, 0) << "cleared after the current check";
}

TEST(TesterVersion, MinimumByTesterKind) {
  struct {
    const char* kind;
    const char* firmware;
    bool passes;
  } cases[] = {{"4", "0x0308", false},
               {"4", "0x0309", true},
               {"4", "0x0310", true},
               {"1", "0x0133", true},
               {"1", "0x0132", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.firmware);
    BringUpStation station(
        "", std::string("TesterKind=") + c.kind + "\nTesterFirmware=" + c.firmware + "\n");
    ASSERT_TRUE(station.ok());
    auto worker = testsupport::StartedRunWorker();
    EXPECT_EQ(worker->GetTesterFWVersion(false), c.passes);
    EXPECT_TRUE(worker->GetTesterFWVersion(true));
    EXPECT_TRUE(worker->m_strErrorCode.empty());
  }
}

}  // namespace
