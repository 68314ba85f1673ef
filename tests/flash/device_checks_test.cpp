// Thermal sensor, SMART status and device-sleep checks on a simulated drive.
#include <gtest/gtest.h>

#include <string>

#include "device/route_state.h"
#include "tests/drive/identity_fixture.h"
#include "tests/support/ata_trace.h"

namespace {

using drivetest::IdentityStation;
using drivetest::StartedWorker;

TEST(ThermalSensor, TemperatureOfTheLastEntryIsCheckedAgainstItsRange) {
  struct Case {
    const char* temperatures;
    bool pass;
    int shown;  // -1: no temperature line
    const char* code;
  };
  const Case cases[] = {
      {"9", false, 9, "M_x28"},     {"10", true, 10, ""},    {"150", true, 150, ""},
      {"151", false, 151, "M_x28"}, {"30,45", true, 45, ""}, {"none", false, -1, "M_S05"},
  };
  for (const Case& c : cases) {
    IdentityStation station(std::string("Temperature=") + c.temperatures + "\n");
    ASSERT_TRUE(station.ok()) << station.error();
    auto worker = StartedWorker();
    EXPECT_EQ(worker->CheckThermalSensor(), c.pass) << c.temperatures;
    EXPECT_EQ(worker->m_strErrorCode, c.code) << c.temperatures;
    std::string line = c.shown < 0
                           ? std::string("Got Thermal Sensor")
                           : "   Got Thermal Sensor, and temperature= " + std::to_string(c.shown) +
                                 " degree C \r\n";
    EXPECT_EQ(station.ReportHas(line), c.shown >= 0) << c.temperatures;
    EXPECT_EQ(station.ReportHas("[ Success ] Check Thermal Sensor ok. \r\n"), c.pass);
  }
  IdentityStation station("Temperature=none\n");
  auto worker = StartedWorker();
  EXPECT_FALSE(worker->CheckThermalSensor());
  EXPECT_EQ(worker->m_strErrorMsg, "Don't detect Thermal Sensor on device Smart !!!");
}

TEST(ThermalSensor, AFailedSmartReadIsTheCommandsFailure) {
  IdentityStation station("FailCommand=B0:D0\n");
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = StartedWorker();
  EXPECT_FALSE(worker->CheckThermalSensor());
  EXPECT_EQ(worker->m_strErrorCode, "I_x72");
  EXPECT_EQ(worker->m_strErrorMsg, "Issue SMART_READ_DATA Command Failed");
}

// The probe finds the sensor where the drive has one; the finding must agree with the setting.
TEST(ThermalSensor, DetectionAgainstTheSetting) {
  struct Case {
    const char* keys;
    const char* setting;
    bool pass;
    const char* message;  // empty when it passes
    int position;         // m_nThermalSensor afterwards
  };
  const Case cases[] = {
      {"ThermalSensorAt=1\n", "1", true, "", 1},
      {"ThermalSensorAt=0\n", "1", true, "", 0},
      {"", "0", true, "", 0},
      {"", "1", false, "Don't detect Thermal Sensor but ini file have setting.", 0},
      {"ThermalSensorAt=2\n", "0", false, "Detect Thermal Sensor but ini file don't have setting.",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + c.setting);
    IdentityStation station(c.keys);
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\param.ini", "Options", "Put_Thermal_Sensor", c.setting);
    auto worker = StartedWorker();
    EXPECT_EQ(worker->DetectThermalSensor(), c.pass);
    EXPECT_EQ(worker->m_nThermalSensor, static_cast<uint32_t>(c.position));
    EXPECT_EQ(station.ReportHas("Thermal Sensor Existing."), std::string(c.keys) != "");
    if (c.pass) {
      EXPECT_TRUE(station.ReportHas("[ Success ] Detect Thermal Sensor OK, Total take "));
    } else {
      EXPECT_EQ(worker->m_strErrorCode, "M_S05");
      EXPECT_EQ(worker->m_strErrorMsg, c.message);
    }
  }
}

// The drive answers the threshold signature in LBA mid and high of RETURN STATUS: on the SCSI
// route in the sense of the pass-through, on the ATA route in the returned registers.
TEST(SmartStatus, ThresholdSignatureAndFailedCommandOnBothRoutes) {
  struct Case {
    const char* keys;
    bool pass;
    const char* code;
  };
  const Case cases[] = {
      {"", true, ""},
      {"SmartThreshold=1\n", false, "F_x26"},
      {"CardStates=F4\n", true, ""},  // 0xF4 in the card state alone
      {"FailCommand=B0\n", false, "I_xxx"},
  };
  for (bool ataRoute : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.keys) + (ataRoute ? " ATA route" : " SCSI route"));
      IdentityStation station(c.keys);
      ASSERT_TRUE(station.ok()) << station.error();
      gbAtaPassThrough = ataRoute ? 1 : 0;
      route::SetPortAtaRoute(1, ataRoute ? 1 : 0);
      // A power cycle starts the card-state script.
      station.Slot().Inspect([](sim::Controller* d, auto&, sim::Bridge* b) {
        uint8_t cdb[16] = {0x08, 0xF2, 0x85};
        uint32_t moved = 0;
        return b->Native(cdb, nullptr, 0, d, &moved);
      });
      station.m_sim.StartTrace();
      auto worker = StartedWorker();
      EXPECT_EQ(worker->CheckSmartReturnStatus(), c.pass);
      EXPECT_EQ(worker->m_strErrorCode, c.code);
      EXPECT_EQ(
          station.ReportHas("[Error] The device has detected a threshold exceeded condition."),
          std::string(c.code) == "F_x26");
      if (std::string(c.code) == "F_x26") {
        EXPECT_EQ(worker->m_strErrorMsg,
                  "Device can't be used, reserved block not enough, Replace Flash.");
      }
      // RETURN STATUS went on the route under test, on the SCSI route with CK_COND.
      const std::string sent = ataRoute
                                   ? "ATA NONE 0 00 00 00 00 00 00 00 00 | DA 00 00 4F C2 A0 B0"
                                   : "SCSI NONE 0 A1 06 20 DA 00 00 4F C2 A0 B0";
      bool found = false;
      for (const std::string& line : station.m_sim.TraceLines()) {
        if (line.find(sent) != std::string::npos) found = true;
      }
      EXPECT_TRUE(found) << sent;
    }
  }
  gbAtaPassThrough = 0;
  route::ClearPortAtaRoutes();
}

TEST(DeviceSleep, U2aRouteChecksOnlyTheSupportBit) {
  for (bool supported : {true, false}) {
    IdentityStation station(supported ? "DevSleep=1\n" : "DevSleep=0\n");
    ASSERT_TRUE(station.ok()) << station.error();
    auto worker = StartedWorker();
    worker->m_bNewTester = 0;  // the tester firmware plays no part
    EXPECT_EQ(worker->CheckDEVSLP(), supported);
    if (supported) {
      EXPECT_TRUE(station.ReportHas("[ Success ] Check DEVSLP Supported Done. \r\n"));
    } else {
      EXPECT_TRUE(station.ReportHas("[ Success ] Check DEVSLP Supported fail. \r\n"));
      EXPECT_EQ(worker->m_strErrorCode, "T_W10");
      EXPECT_EQ(CSlotWorker::ErrorCodeToNumber(worker->m_strErrorCode), "0x609");
    }
  }
}

// Without the U2A route the tester runs the whole sequence: the feature is set, the signal puts
// the drive to sleep and its release wakes it, and the feature is cleared again.
TEST(DeviceSleep, FullSequenceWithoutTheU2aRoute) {
  IdentityStation station("");
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = StartedWorker();
  gbU2AMode = 0;
  worker->m_bNewTester = 0;
  EXPECT_FALSE(worker->CheckDEVSLP());
  EXPECT_EQ(worker->m_strErrorCode, "P_W19");
  EXPECT_EQ(worker->m_strErrorMsg, "Tester F/W must ~v3.03 for check DEVSLP !");

  worker->m_bNewTester = 1;
  station.m_sim.StartTrace();
  EXPECT_TRUE(worker->CheckDEVSLP()) << worker->m_strErrorMsg;
  EXPECT_FALSE(station.ReportHas("retry_"));
  EXPECT_TRUE(station.ReportHas("   DEVSLP_IO_Control enable. \r\n"));
  EXPECT_TRUE(station.ReportHas("[ Success ] Check DEVSLP Done. \r\n"));
  auto all = testsupport::DecodeTrace(station.m_sim.TraceLines());
  int released = 0, asserted = 0, enables = 0, disables = 0;
  for (const auto& t : all) {
    if (t.cdb.size() < 5 || t.cdb[0] != 0x08 || t.cdb[2] != 0x50) continue;
    released += t.cdb[3] == 0x05 && t.cdb[4] == 0x02;
    asserted += t.cdb[3] == 0x05 && t.cdb[4] == 0x01;
    enables += t.cdb[3] == 0x06 && t.cdb[4] == 0x01;
    disables += t.cdb[3] == 0x06 && t.cdb[4] == 0x00;
  }
  EXPECT_EQ(released, 2);
  EXPECT_EQ(asserted, 1);
  EXPECT_EQ(enables, 1);
  EXPECT_EQ(disables, 1);
  EXPECT_FALSE(station.OnDrive([](sim::Controller& d) { return d.DevSleepEnabled(); }));
}

}  // namespace
