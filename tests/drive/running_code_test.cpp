// The running-code check against the simulated drive in each of its firmware states.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/drive/identity_fixture.h"

namespace drivetest {
namespace {

struct StateCase {
  const char* keys;
  uint8_t boot, mcode, flash, rdt;
  const char* name;
  const char* bootVer;
  const char* mcodeVer;
};

class RunningCodeStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(RunningCodeStates, ClassifiesTheReportedFirmwareName) {
  const StateCase& c = GetParam();
  IdentityStation station(c.keys);
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  ASSERT_TRUE(worker->CheckRunningCode(3, false, true, "")) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_strFwName, c.name);
  EXPECT_EQ(worker->m_bBootCodeRunning, c.boot);
  EXPECT_EQ(worker->m_bMCodeRunning, c.mcode);
  EXPECT_EQ(worker->m_bFlashCodeRunning, c.flash);
  EXPECT_EQ(worker->m_bRdtFwRunning, c.rdt);
  EXPECT_EQ(worker->m_strBootCodeVer, c.bootVer);
  EXPECT_EQ(worker->m_strMCodeVer, c.mcodeVer);
  EXPECT_EQ(worker->m_bUltraMlcFw, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Drive, RunningCodeStates,
    ::testing::Values(
        StateCase{"FirmwareState=BOOT\nBootCode=SBR12345\n", 1, 0, 0, 0, "SBR12345", "2345", "0.0"},
        StateCase{"FirmwareState=MPCODE\nMCode=SBB1A2B3\n", 0, 1, 0, 0, "SBB1A2B3", "0.0", "2B3"},
        StateCase{"FirmwareState=MPFW\nFirmware=SBF10100\n", 0, 0, 1, 0, "SBF10100", "0.0", "0.0"},
        StateCase{"FirmwareState=MPFW\nFirmware=sbf10100\n", 0, 0, 1, 0, "sbf10100", "0.0", "0.0"},
        StateCase{"FirmwareState=RDTFW\nRdtFirmware=RDT10100\n", 0, 0, 1, 1, "RDT10100", "0.0",
                  "0.0"},
        StateCase{"FirmwareState=RDTFW\nRdtFirmware=SBS20200\n", 0, 0, 1, 1, "SBS20200", "0.0",
                  "0.0"},
        StateCase{"FirmwareState=RDTFW\nRdtFirmware=RBS30300\n", 0, 0, 1, 1, "RBS30300", "0.0",
                  "0.0"},
        // Only leading blanks are taken off the name.
        StateCase{"FirmwareState=MPFW\nFirmware=SBF101\n", 0, 0, 1, 0, "SBF101  ", "0.0", "0.0"}));

struct ModeCase {
  const char* keys;
  int mode;
  uint32_t station;
  const char* code;  // empty: passes
  const char* message;
};

class RunningCodeModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(RunningCodeModes, RequiresTheModesCode) {
  const ModeCase& c = GetParam();
  IdentityStation station(c.keys);
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  worker->m_nTestStation = c.station;
  bool ok = worker->CheckRunningCode(c.mode, false, true, "");
  if (std::string(c.code).empty()) {
    EXPECT_TRUE(ok) << worker->m_strErrorMsg;
    EXPECT_EQ(station.Report().find("Error Code"), std::string::npos);
    return;
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(worker->m_strErrorCode, c.code);
  EXPECT_EQ(worker->m_strErrorMsg, c.message);
  EXPECT_TRUE(station.ReportHas(c.message)) << station.Report();
}

INSTANTIATE_TEST_SUITE_P(
    Drive, RunningCodeModes,
    ::testing::Values(
        // On the U2A route mode 0 asks nothing of the code.
        ModeCase{"FirmwareState=MPFW\n", 0, 3, "", ""},
        ModeCase{"FirmwareState=BOOT\n", 0, 3, "", ""},
        ModeCase{"FirmwareState=MPFW\n", 1, 3, "I_B66", "[ChkRC]Not Running on mCode now"},
        ModeCase{"FirmwareState=MPCODE\n", 1, 3, "", ""},
        ModeCase{"FirmwareState=BOOT\n", 2, 5, "P_B09",
                 "[ChkRC]Device don't do initial.Not Running on Flash Code now"},
        ModeCase{"FirmwareState=BOOT\n", 2, 3, "I_B67", "[ChkRC]Not Running on Flash Code now"},
        ModeCase{"FirmwareState=RDTFW\n", 2, 3, "", ""},
        // A name that matches nothing: flash code in modes 3 and 4, refused before mode 2's test.
        ModeCase{"Firmware=XYZ10100\n", 3, 3, "", ""},
        ModeCase{"Firmware=XYZ10100\n", 4, 3, "", ""},
        ModeCase{"Firmware=XYZ10100\n", 2, 3, "P_B03", "[ChkRC]Got FW-Name not correctly !!!"},
        // Boot code must report the controller's model.
        ModeCase{"FirmwareState=BOOT\nBootModel=QX123456\n", 3, 3, "M_x03",
                 "[ChkRC]Model Name NOT correct on Boot Code !!!"},
        ModeCase{"FirmwareState=BOOT\nBootModel=zn00abcd\n", 3, 3, "", ""},
        ModeCase{"FirmwareState=MPFW\nFailCommand=EC\n", 3, 3, "I_B06",
                 "[ChkRC]GetIdentify Command Fail"}));

TEST(RunningCode, ExpectedNameFromSettingsClassifiesCustomFirmware) {
  IdentityStation station("Firmware=XYZ10100\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  station.Ini(".\\param.ini", "Options", "Set Firmware Name", "XYZ1");
  auto worker = StartedWorker();
  EXPECT_TRUE(worker->CheckRunningCode(2, false, false, "")) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_bFlashCodeRunning, 1);

  // Without custom names only the six codes classify in mode 2.
  station.Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "SetCustomFwName",
              "0");
  EXPECT_FALSE(worker->CheckRunningCode(2, false, false, ""));
  EXPECT_EQ(worker->m_strErrorCode, "P_B03");
  EXPECT_EQ(worker->m_strFwName, "XYZ10100");  // kept although the check failed
}

TEST(RunningCode, TwoCharacterExpectedNameComparesTwoCharacters) {
  IdentityStation station("Firmware=XYQ10100\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  station.Ini(".\\param.ini", "Options", "Set Firmware Name", "XY");
  auto worker = StartedWorker();
  EXPECT_TRUE(worker->CheckRunningCode(2, false, false, "")) << worker->m_strErrorMsg;
  station.Ini(".\\param.ini", "Options", "Set Firmware Name", "XZ");
  EXPECT_FALSE(worker->CheckRunningCode(2, false, false, ""));
}

TEST(RunningCode, UltraFlagNeedsAnUpperCaseUAsThirdCharacter) {
  for (const auto& [firmware, ultra] :
       {std::pair{"XYU10100", 1}, std::pair{"XYu10100", 0}, std::pair{"SBF1U100", 0}}) {
    IdentityStation station(std::string("Firmware=") + firmware + "\n");
    ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
    auto worker = StartedWorker();
    ASSERT_TRUE(worker->CheckRunningCode(3, false, false, "")) << worker->m_strErrorMsg;
    EXPECT_EQ(worker->m_bUltraMlcFw, ultra) << firmware;
  }
}

TEST(RunningCode, IdentifyDataCopiedForFlashCodeAndAlwaysInMode4) {
  IdentityStation station("FirmwareState=RDTFW\nSerial=RDTDRIVE\n");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  uint8_t identify[512];
  std::memset(identify, 0xEE, sizeof identify);
  ASSERT_TRUE(worker->CheckRunningCode(3, false, false, "", identify));
  EXPECT_EQ(identify[0], 0xEE);  // RDT firmware: not copied
  ASSERT_TRUE(worker->CheckRunningCode(4, false, false, "", identify));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(identify) + 20, 2), "DR");  // "RD" byte-swapped
}

// Without the U2A route the name comes from the vendor firmware-name read, and mode 0 then
// really requires the boot code.
TEST(RunningCode, PhysicalDriveModeReadsTheVendorName) {
  struct Case {
    const char* state;
    const char* name;
    bool boot;
  } cases[] = {{"BOOT", "SBR10100", true}, {"MPFW", "SBF10100", false}};
  for (const Case& c : cases) {
    IdentityStation station(std::string("FirmwareState=") + c.state + "\n");
    ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
    auto worker = StartedWorker();
    gbU2AMode = 0;
    EXPECT_TRUE(worker->CheckRunningCode(3, false, false, "")) << c.state;
    EXPECT_EQ(worker->m_strFwName, c.name);
    EXPECT_EQ(worker->m_bBootCodeRunning, c.boot ? 1 : 0);
    EXPECT_EQ(worker->CheckRunningCode(0, false, false, ""), c.boot) << c.state;
    EXPECT_EQ(worker->m_strErrorCode, c.boot ? "" : "I_B65");
  }
}

TEST(RunningCode, UnsupportedControllerFails) {
  IdentityStation station("");
  ASSERT_TRUE(station.m_sim.ok()) << station.m_sim.error();
  auto worker = StartedWorker();
  worker->m_bControllerSupported = 0;
  EXPECT_FALSE(worker->CheckRunningCode(3, false, false, ""));
  EXPECT_EQ(worker->m_strErrorCode, "S_B07");
  EXPECT_EQ(worker->m_bFlashCodeRunning, 0);
}

}  // namespace
}  // namespace drivetest
