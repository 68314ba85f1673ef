// The drive core against the simulated station: what the simulated drive and its tester bridge
// answer is computed from their own state, not from what this code expects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/sata_settings.h"
#include "platform/format.h"
#include "tests/support/sim_slot_fixture.h"

namespace drivetest {
namespace {

// The drive core writes reports and fail logs only.
class SimDrive : public ::testing::Test, public testsupport::SimSlotStation {
 protected:
  SimDrive() : SimSlotStation(testsupport::SimDrives(1), 100, {"Rep/D_Reports", "Rep/Fail_Log"}) {}
};

std::string KeyLine() {
  satasettings::AccessKey key = satasettings::GetAccessKey();
  return Format("slot01 SCSI NONE 0 A1 06 00 00 %02X %02X %02X %02X %02X %02X 00 00 00 00 00 00",
                key.count, key.lbaLow, key.lbaMid, key.lbaHigh, key.device, key.command);
}

TEST_F(SimDrive, ForceToBootCodeCommandSequence) {
  ASSERT_TRUE(m_sim.ok()) << m_sim.error();
  CSlotWorker worker(1, 1, 1, ".\\Rep", nullptr, nullptr);
  worker.WriteReport("START");
  m_sim.StartTrace();
  ASSERT_TRUE(worker.ForceToBootCode()) << worker.m_strErrorMsg;
  const std::string writeReg =
      "slot01 SCSI OUT 512 A1 0A 06 60 01 00 01 00 A0 31 00 00 00 00 00 00";
  EXPECT_EQ(m_sim.TraceLines(),
            (std::vector<std::string>{
                KeyLine(), writeReg, KeyLine(),
                "slot01 SCSI OUT 512 A1 0A 06 0F 01 00 20 00 A0 31 00 00 00 00 00 00",
                "slot01 SCSI IN 14 A1 1E 2E 00 01 00 00 00 00 00 00 00 00 00 00 00", KeyLine(),
                writeReg}));
  // The jump left the controller in its boot code, and the select register is back at 0.
  auto [state, select] = m_sim.slot(1).Inspect([](sim::Controller* drive, auto&, auto*) {
    return std::make_pair(drive->State(), drive->Register(sim::kRegBootSelect));
  });
  EXPECT_EQ(state, sim::FirmwareState::kBoot);
  EXPECT_EQ(select, 0u);
  EXPECT_NE(Report().find("[ Success ] Force To Boot Code OK.- Total take "), std::string::npos);
}

class SimDriveFaults : public SimDrive {
 protected:
  SimDriveFaults(const std::string& slotKeys, const std::string& stationKeys = "")
      : m_faulty(testsupport::OneSlotStation(slotKeys, stationKeys)) {}
  testsupport::SimStation m_faulty;  // replaces the healthy station while it lives
};

class SimBusyCard : public SimDriveFaults {
 protected:
  SimBusyCard() : SimDriveFaults("BusyPolls=3\n") {}
};

TEST_F(SimBusyCard, PowerOnWaitsForReadyCardOnTheClock) {
  ASSERT_TRUE(m_faulty.ok()) << m_faulty.error();
  CSlotWorker worker(1, 1, 1, ".\\Rep", nullptr, nullptr);
  ASSERT_TRUE(worker.PowerOnCard(0, false, 0, false));
  int64_t start = platform::ProgramClock();
  ASSERT_TRUE(worker.PowerOnCard(1, false, 0, false)) << worker.m_strErrorMsg;
  int64_t took = platform::ProgramClock() - start;
  EXPECT_GE(took, 4 * 300);  // three busy answers, then ready
  EXPECT_LT(took, 5000);
  EXPECT_TRUE(m_faulty.slot(1).Inspect(
      [](sim::Controller* drive, auto&, auto*) { return drive->IsPowered(); }));
}

class SimEndlessBusy : public SimDriveFaults {
 protected:
  SimEndlessBusy() : SimDriveFaults("BusyPolls=1000000\n") {}
};

TEST_F(SimEndlessBusy, PollDeviceStatusTimesOutAfterItsLimit) {
  ASSERT_TRUE(m_faulty.ok()) << m_faulty.error();
  CSlotWorker worker(1, 1, 1, ".\\Rep", nullptr, nullptr);
  worker.WriteReport("START");
  ASSERT_TRUE(worker.PowerOnCard(0, false, 0, false));
  int64_t start = platform::ProgramClock();
  EXPECT_FALSE(worker.PowerOnCard(1, true, 0, false));
  int64_t took = platform::ProgramClock() - start;
  EXPECT_EQ(worker.m_strErrorCode, "I_x87");
  EXPECT_EQ(worker.m_strErrorMsg, "Power On Timeout, Status=0x80");
  EXPECT_GT(took, 10000);
  EXPECT_LT(took, 13500);
  EXPECT_NE(Report().find("Error Code : 0x457"), std::string::npos);
}

class SimCurrent : public SimDriveFaults {
 protected:
  SimCurrent() : SimDriveFaults("CurrentmA=250\nPowerShort=5V\n", "TesterKind=4\n") {}
};

TEST_F(SimCurrent, CardCurrentAndShortTestReadTheBridge) {
  ASSERT_TRUE(m_faulty.ok()) << m_faulty.error();
  CSlotWorker worker(1, 1, 1, ".\\Rep", nullptr, nullptr);
  double mA = 0;
  ASSERT_TRUE(worker.PowerOnCard(1, false, 0, false)) << worker.m_strErrorMsg;
  ASSERT_TRUE(worker.GetCardCurrent(&mA)) << worker.m_strErrorMsg;
  EXPECT_NEAR(mA, 250.0, 0.5);
  EXPECT_FALSE(worker.PowerGroundShortTest());
  EXPECT_EQ(worker.m_strErrorCode, "M_x01");
  EXPECT_EQ(worker.m_strErrorMsg, "Detect Card have Power-Ground Short on 5V");
}

class SimKeyRefused : public SimDriveFaults {
 protected:
  SimKeyRefused() : SimDriveFaults("KeyRefused=1\n") {}
};

// On the U2A route the key command itself goes through; the closed vendor commands show it.
TEST_F(SimKeyRefused, RefusedKeyFailsTheRegisterWrite) {
  ASSERT_TRUE(m_faulty.ok()) << m_faulty.error();
  CSlotWorker worker(1, 1, 1, ".\\Rep", nullptr, nullptr);
  worker.WriteReport("START");
  EXPECT_FALSE(worker.ForceToBootCode());
  EXPECT_EQ(worker.m_strErrorCode, "I_x33");
  EXPECT_NE(Report().find("[ Fail ]  Error Message : Failed! Write4ByteReg command Failed-1 !! \r\n"
                          "             Error Code : 0x420 \r\n"),
            std::string::npos)
      << Report();
}

}  // namespace
}  // namespace drivetest
