#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <regex>
#include <string>
#include <vector>

#include "drive/page_memory.h"
#include "drive/slot_worker.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "tests/drive/drive_fixture.h"

namespace drivetest {
namespace {

using Log = std::vector<std::string>;

class TesterBoard : public DriveFixture {
 protected:
  std::string Report() { return Read("Rep/D_Reports/STATION7_2_Report.txt"); }
  CSlotWorker m_worker{1, 1, 2, ".\\Rep", nullptr, nullptr};
};

TEST_F(TesterBoard, ForceToBootCodeSendsRegisterJumpAndRestore) {
  m_worker.WriteReport("START");
  m_drive->ClearLog();
  int64_t start = platform::ProgramClock();
  ASSERT_TRUE(m_worker.ForceToBootCode()) << m_worker.m_strErrorMsg;
  int64_t took = platform::ProgramClock() - start;
  EXPECT_EQ(m_drive->Log(), (Log{"APKey", "Write4ByteReg(04000044=2)", "APKey", "JumpToBoot",
                                 "CardDetect", "APKey", "Write4ByteReg(04000044=0)"}));
  EXPECT_EQ(m_worker.m_bForcedToBoot, 1);
  // LoadBootCodeDelayTime absent: 1500 ms, then one 300 ms status poll.
  EXPECT_GE(took, 1800);
  EXPECT_LT(took, 4000);
  EXPECT_TRUE(std::regex_search(
      Report(),
      std::regex(
          "\\[ Success \\] Force To Boot Code OK\\.- Total take \\d+\\.\\d{3} sec\\. \r\n$")))
      << Report();
}

TEST_F(TesterBoard, JumpRetriesWaitFiveSecondsThenOne) {
  m_drive->jumpFailures = 2;
  Ini(".\\param.ini", "Options", "LoadBootCodeDelayTime", "100");
  int64_t start = platform::ProgramClock();
  ASSERT_TRUE(m_worker.JumpToBoot(100));
  int64_t took = platform::ProgramClock() - start;
  EXPECT_GE(took, 5000 + 1000 + 100 + 300);
  EXPECT_LT(took, 9000);
  Log log = m_drive->Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "JumpToBoot"), 3);
}

TEST_F(TesterBoard, ForceToBootCodeFailuresKeepTheirCodes) {
  m_worker.WriteReport("START");
  m_drive->failCommands["Write4ByteReg"] = 1;
  EXPECT_FALSE(m_worker.ForceToBootCode());
  EXPECT_EQ(m_worker.m_strErrorCode, "I_x33");
  EXPECT_EQ(m_worker.m_strErrorMsg, "Failed! Write4ByteReg command Failed-1 !!");
  EXPECT_NE(Report().find("Error Code : 0x420"), std::string::npos);

  m_drive->jumpFailures = 10;
  EXPECT_FALSE(m_worker.ForceToBootCode());
  EXPECT_EQ(m_worker.m_strErrorCode, "I_x05");

  m_drive->failCommands["APKey"] = 3;
  EXPECT_FALSE(m_worker.ForceToBootCode());
  EXPECT_EQ(m_worker.m_strErrorCode, "I_x01");
  EXPECT_NE(Report().find("[ Success ] Set AP Key retry = 2 \r\n"), std::string::npos);
}

TEST_F(TesterBoard, JumpStatusFailureAndTimeOutMessages) {
  m_drive->cardStates = {0x00, 0x00};
  EXPECT_FALSE(m_worker.JumpToBoot(0));
  EXPECT_EQ(m_worker.m_strErrorCode, "I_x24");
  EXPECT_EQ(m_worker.m_strErrorMsg, "After ISP Jump, Device status(00) failed !!");

  m_drive->cardStates = {0x40};
  int64_t start = platform::ProgramClock();
  EXPECT_FALSE(m_worker.JumpToBoot(0));
  int64_t took = platform::ProgramClock() - start;
  EXPECT_EQ(m_worker.m_strErrorCode, "I_x87");
  EXPECT_EQ(m_worker.m_strErrorMsg, "After ISP Jump, polling Device status(40) TimeOut(20 sec) !!");
  EXPECT_GT(took, 20000);
  EXPECT_LT(took, 23000);
}

TEST_F(TesterBoard, StatusWaitRecoversOnceAndIsBoundedOnTheClock) {
  uint8_t state = 0;
  // With the U2A route 0x51 is ready.
  m_drive->cardStates = {0x51};
  EXPECT_EQ(m_worker.PowerReset(&state, 10), 1);
  // A card that reads 0 gets one recovery (no power reset card on this route), a second 0 fails.
  m_drive->cardStates = {0x00, 0x50};
  EXPECT_EQ(m_worker.PowerReset(&state, 10), 1);
  m_drive->cardStates = {0xFF, 0x00};
  EXPECT_EQ(m_worker.PowerReset(&state, 10), 0);
  EXPECT_EQ(state, 0x00);
  Log log = m_drive->Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "PowerResetCard(35,0,0,1)"), 0);

  // A busy card times out only once the elapsed time exceeds the limit.
  m_drive->cardStates = {0x40};
  int64_t start = platform::ProgramClock();
  EXPECT_EQ(m_worker.PowerReset(&state, 3), 2);
  int64_t took = platform::ProgramClock() - start;
  EXPECT_GT(took, 3000);
  EXPECT_LT(took, 5000);
  EXPECT_GT(m_worker.m_dPowerResetElapsed, 3.0);
}

// Without the U2A route the state comes from the tester's own card detect: 0x51 is not ready
// and gets one access-key recovery, 0 gets one power reset of the card.
TEST_F(TesterBoard, StatusWaitWithoutTheU2aRouteRecoversThroughTheTester) {
  gbU2AMode = 0;
  uint8_t state = 0;
  struct Case {
    std::deque<uint8_t> states;
    int result;
    const char* recovery;
  } cases[] = {{{0x51, 0x50}, 1, "APKey"},
               {{0x51, 0x51}, 0, "APKey"},
               {{0x00, 0x50}, 1, "PowerResetCard(35,0,0,1)"},
               {{0xFF, 0x00}, 0, "PowerResetCard(35,0,0,1)"}};
  for (const Case& c : cases) {
    m_drive->cardStates = c.states;
    m_drive->ClearLog();
    EXPECT_EQ(m_worker.PowerReset(&state, 10), c.result) << c.recovery;
    EXPECT_EQ(state, c.states.back());
    Log log = m_drive->Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "CardDetect"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), c.recovery), 1) << c.recovery;
  }
  EXPECT_EQ(m_drive->lastCdb[2], 0x50);  // the block went as it is
  gbU2AMode = 1;
}

TEST_F(TesterBoard, PollDeviceStatusWritesFailureBlock) {
  m_worker.WriteReport("START");
  m_drive->cardStates = {0x40};
  EXPECT_FALSE(m_worker.PollDeviceStatus(1));
  EXPECT_EQ(m_worker.m_strErrorCode, "I_x87");
  EXPECT_EQ(m_worker.m_strErrorMsg, "Polling Device Status Timeout, Status=0x40");
  EXPECT_NE(Report().find("Error Code : 0x457"), std::string::npos);
  m_drive->failCommands["CardDetect"] = 1;
  EXPECT_FALSE(m_worker.PollDeviceStatus(1));
  EXPECT_EQ(m_worker.m_strErrorCode, "I_x24");
}

TEST_F(TesterBoard, CardDetectResults) {
  struct Case {
    uint8_t busy, presence;
    int result;
    const char* code;
  } cases[] = {{0, 1, 1, ""}, {1, 4, 4, ""}, {1, 5, 5, ""}, {0, 2, 0, "T_x07"}, {1, 1, 0, "T_x07"}};
  for (const Case& c : cases) {
    m_worker.m_strErrorCode.clear();
    m_drive->cardBusy = c.busy;
    m_drive->cardPresence = c.presence;
    m_drive->ClearLog();
    EXPECT_EQ(m_worker.CardDetect(3), c.result);
    EXPECT_EQ(m_worker.m_strErrorCode, c.code);
    EXPECT_EQ(m_drive->Log().size(), c.busy ? 3u : 1u);
  }
  m_drive->failCommands["CardDetect"] = 1;
  EXPECT_EQ(m_worker.CardDetect(3), 0);
  EXPECT_EQ(m_worker.m_strErrorMsg, "Issue Card Detect command Fail");
}

TEST_F(TesterBoard, CardCurrentFormulaOffsetAndBadReading) {
  double mA = 0;
  m_drive->currentRaw = {0x1000, 0x0800};  // the last reading counts
  ASSERT_TRUE(m_worker.GetCardCurrent(&mA));
  EXPECT_NEAR(mA, 0x0800 * 0.0763 / 200.0 / 20.0 * 1000.0, 1e-9);

  m_drive->testerPage[484] = 4;  // SATA III tester: 100 ohm
  m_drive->testerPage[458] = 'T';
  m_drive->testerPage[459] = 'U';
  m_drive->testerPage[460] = 'C';
  m_drive->testerPage[461] = 'R';
  m_drive->testerPage[462] = 0x00;
  m_drive->testerPage[463] = 0x40;
  ASSERT_TRUE(m_worker.GetCardCurrent(&mA));
  double unit = 0.0763 / 100.0 / 20.0 * 1000.0;
  EXPECT_NEAR(mA, 0x0800 * unit - 0x40 * unit + 1.3, 1e-9);
  ASSERT_TRUE(m_worker.GetMaxCurrent(&mA));
  EXPECT_NEAR(mA, 0x0300 * unit - 0x40 * unit + 1.25, 1e-9);

  m_worker.WriteReport("START");
  m_drive->currentRaw = {0xFFFF};
  m_drive->ClearLog();
  EXPECT_FALSE(m_worker.GetCardCurrent(&mA));
  EXPECT_EQ(m_worker.m_strErrorCode, "T_I11");
  Log log = m_drive->Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "GetCardCurrent"), 1);
  EXPECT_NE(Report().find("un-correct Current value (0xFF)"), std::string::npos);
}

TEST_F(TesterBoard, ShortTestPowersOffFirstAndAdjustsVoltage) {
  m_worker.m_nTesterKind = 2;
  Ini(".\\param.ini", "Options", "SkipPowerGroundShortTest", "1");
  ASSERT_TRUE(m_worker.PowerGroundShortTest()) << m_worker.m_strErrorMsg;
  EXPECT_EQ(m_drive->Log(), (Log{"SetCardPower(0,60,1,1)", "AdjustCardVoltage(3)"}));

  Ini(".\\param.ini", "Options", "SkipPowerGroundShortTest", "0");
  m_worker.m_nTesterKind = 4;
  m_drive->shortReply5V = 1;
  m_drive->ClearLog();
  EXPECT_FALSE(m_worker.PowerGroundShortTest());
  EXPECT_EQ(m_worker.m_strErrorCode, "M_x01");
  EXPECT_EQ(m_worker.m_strErrorMsg, "Detect Card have Power-Ground Short on 5V");
  EXPECT_EQ(m_drive->Log(),
            (Log{"SetCardPower(0,60,1,1)", "PowerGroundShort", "PowerGroundShort"}));
  m_drive->shortReply3V3 = 1;
  EXPECT_FALSE(m_worker.PowerGroundShortTest());
  EXPECT_EQ(m_worker.m_strErrorMsg, "Detect Card have Power-Ground Short on 5V & 3.3V.");
}

TEST_F(TesterBoard, PowerOnCardDelaysVoltageAndFailureTexts) {
  // Run objects take PowerOn_Delay_3111 (0 means 60); the switch-board byte follows the
  // tester-power flag.
  ASSERT_TRUE(m_worker.PowerOnCard(2, false, 0, false));
  EXPECT_EQ(m_drive->Log(), (Log{"SetCardPower(2,60,0,1)", "CardDetect"}));
  m_worker.WriteReport("START");
  m_drive->ClearLog();
  Ini(".\\param.ini", "Options", "PowerOn_5V", "1");
  m_worker.m_nPowerOnDelay = 7;
  ASSERT_TRUE(m_worker.PowerOnCard(3, false, 0, false));
  EXPECT_EQ(m_drive->Log(), (Log{"SetCardPower(3,7,1,1)", "CardDetect"}));
  EXPECT_NE(Report().find("[ Success ] Power On test for Micron test(3V3) OK. \r\n"),
            std::string::npos);

  m_drive->failCommands["SetCardPower"] = 1;
  EXPECT_FALSE(m_worker.PowerOnCard(3, true, 0, false));
  EXPECT_EQ(m_worker.m_strErrorCode, "T_x06");
  EXPECT_EQ(m_worker.m_strErrorMsg, "Power on Test for Micron 3.3V Failed");

  m_drive->cardStates = {0x00, 0x00};
  m_drive->cardPresence = 1;
  EXPECT_FALSE(m_worker.PowerOnCard(1, true, 0, false));
  EXPECT_EQ(m_worker.m_strErrorCode, "I_x24");
  EXPECT_EQ(m_worker.m_strErrorMsg, "Power On fail , Card State Is 0x00(Have detected Device)");
}

TEST_F(TesterBoard, AccessKeyRetriesThenFails) {
  m_worker.WriteReport("START");
  m_drive->failCommands["APKey"] = 2;
  EXPECT_TRUE(m_worker.SetAPKey(true, 300));
  std::string report = Report();
  EXPECT_NE(
      report.find("[ Success ] Set AP Key retry = 0 \r\n[ Success ] Set AP Key retry = 1 \r\n"),
      std::string::npos);
  m_drive->failCommands["APKey"] = 3;
  EXPECT_FALSE(m_worker.SetAPKey(true, 300));
  EXPECT_EQ(m_worker.m_strErrorCode, "I_x01");
  EXPECT_EQ(m_worker.m_strErrorMsg, "Issue Set AP key command Fail.");
}

TEST_F(TesterBoard, PowerResetCardAndTesterCommands) {
  // On the U2A route the card reset sends nothing; the status wait still runs.
  ASSERT_TRUE(m_worker.PowerResetCard(false));
  EXPECT_EQ(m_drive->Log(), (Log{"CardDetect"}));
  m_drive->ClearLog();
  ASSERT_TRUE(m_worker.PowerResetTester(false, true));
  EXPECT_EQ(m_drive->Log(), (Log{"PowerResetTester(32)", "DevSlp(2)"}));
  m_drive->failCommands["PowerResetTester"] = 4;
  EXPECT_FALSE(m_worker.PowerResetTester(false, false));
  EXPECT_EQ(m_worker.m_strErrorCode, "T_x03");
  m_worker.m_nTesterKind = 3;
  EXPECT_FALSE(m_worker.DevSlpControl(false, false, true));
  EXPECT_EQ(m_worker.m_strErrorCode, "P_x15");
}

TEST_F(TesterBoard, AllocationFailureFailsStepsCleanly) {
  pagememory::FailNextAllocationsForTest(1);
  CSlotWorker crippled(1, 1, 2, ".\\Rep", nullptr, nullptr);
  m_drive->ClearLog();
  EXPECT_FALSE(crippled.SetAPKey(true, 300));
  EXPECT_EQ(crippled.m_strErrorCode, "I_x51");
  EXPECT_EQ(crippled.m_strErrorMsg, "Cannot allocate page memory !");
  EXPECT_FALSE(crippled.ForceToBootCode());
  EXPECT_EQ(crippled.PowerReset(nullptr, 1), 0);
  EXPECT_TRUE(m_drive->Log().empty());
  crippled.WriteReport("START");
  crippled.WriteErrorReport();  // still reports, without touching absent buffers
  EXPECT_NE(Report().find("Error Code : 0x432"), std::string::npos);
}

// Ports are the listing's index + 1 and may lie past the route table.
class TesterBoardPastTheRouteTable : public DriveFixture {
 protected:
  TesterBoardPastTheRouteTable() : DriveFixture(30) {}
};

TEST_F(TesterBoardPastTheRouteTable, CardStateIsRead) {
  CSlotWorker worker{30, 1, 30, ".\\Rep", nullptr, nullptr};
  m_drive->cardStates = {0x51};
  uint8_t state = 0;
  ASSERT_TRUE(worker.GetCardState(&state, nullptr, true)) << worker.m_strErrorMsg;
  EXPECT_EQ(state, 0x51);
  EXPECT_EQ(m_drive->Log(), (Log{"CardDetect"}));
}

}  // namespace
}  // namespace drivetest
