// Thermal sensor, SMART status and device-sleep (DEVSLP) checks.
#include <cstring>

#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

// SMART data: 12-byte attribute entries from offset 2; entry byte 0 the ID, bytes 5-6 the low
// 16 bits of the raw value.
constexpr uint32_t kSmartFirstEntry = 2;
constexpr uint32_t kSmartEntrySize = 12;
constexpr uint8_t kTemperatureId = 0xC2;
constexpr int kLowestTemperature = 10;
constexpr int kHighestTemperature = 150;

constexpr uint8_t kReady = 0x50;
constexpr uint8_t kSignalAssert = 1;
constexpr uint8_t kSignalRelease = 2;
constexpr uint8_t kFeatureEnable = 1;
constexpr uint8_t kFeatureDisable = 0;
constexpr int kEnableTries = 10;
constexpr int64_t kStateWaitMs = 10000;
constexpr uint32_t kPollMs = 300;
constexpr uint8_t kSensorPositions = 3;
constexpr uint32_t kSensorByte = 12;  // of the card state

}  // namespace

bool CSlotWorker::CheckThermalSensor() {
  if (!BuffersReady()) return false;
  uint8_t smart[512] = {};
  if (!m_pSataCmd->SmartReadData(smart)) {
    return FailWithReport("I_x72", "Issue SMART_READ_DATA Command Failed");
  }
  bool found = false;
  int temperature = 0;
  for (uint32_t at = kSmartFirstEntry; at + 7 <= sizeof smart; at += kSmartEntrySize) {
    if (smart[at] != kTemperatureId) continue;
    found = true;
    temperature = smart[at + 5] | smart[at + 6] << 8;
  }
  if (!found) {
    return FailWithReport("M_S05", "Don't detect Thermal Sensor on device Smart !!!");
  }
  WriteReport(Format("     Got Thermal Sensor, and temperature= %d degree C", temperature), true);
  if (temperature < kLowestTemperature || temperature > kHighestTemperature) {
    return FailWithReport("M_x28", "Thermal Sensor Not working correctly !!!");
  }
  WriteReport("Check Thermal Sensor ok.");
  return true;
}

bool CSlotWorker::DetectThermalSensor() {
  if (!BuffersReady()) return false;
  const int64_t start = platform::ProgramClock();
  int found = -1;
  for (uint8_t sensor = 0; sensor < kSensorPositions && found < 0; ++sensor) {
    if (!SetAPKey(true, kPollMs)) return FailCalledStep('S');
    // A position the tester cannot probe holds no sensor.
    if (!m_pSataCmd->DetectThermalSensor(sensor)) continue;
    const int64_t began = platform::ProgramClock();
    for (;;) {
      platform::Sleep(kPollMs);
      uint8_t state = 0;
      if (GetCardState(&state, nullptr, false) && state == kReady) {
        if (m_CardState[kSensorByte] != 0) found = sensor;
        break;
      }
      if (platform::ProgramClock() - began > kStateWaitMs) break;
    }
  }
  const bool expected = driveini::ReadInt(g_ParamIniPath, "Options", "Put_Thermal_Sensor", 0) == 1;
  if (found >= 0) {
    m_nThermalSensor = static_cast<uint32_t>(found);
    WriteReport("Thermal Sensor Existing.", true);
    if (!expected) {
      return FailWithReport("M_S05", "Detect Thermal Sensor but ini file don't have setting.");
    }
  } else if (expected) {
    return FailWithReport("M_S05", "Don't detect Thermal Sensor but ini file have setting.");
  }
  WriteReport(Format("Detect Thermal Sensor OK, Total take %.3f sec.",
                     static_cast<double>(platform::ProgramClock() - start) / 1000.0));
  return true;
}

bool CSlotWorker::CheckSmartReturnStatus() {
  if (!BuffersReady()) return false;
  if (!m_pSataCmd->SmartReturnStatus()) {
    return FailWithReport("I_xxx", "Issue SMART_Return_Status Command Failed");
  }
  // The drive answers an exceeded threshold with LBA mid 0xF4 and LBA high 0x2C; the card state
  // read below replaces the returned registers.
  const bool exceeded =
      m_pSataCmd->CurrentTaskFile()[3] == 0xF4 && m_pSataCmd->CurrentTaskFile()[4] == 0x2C;
  uint8_t state = 0;
  uint16_t word = 0;
  GetCardState(&state, &word, false);
  if (exceeded) {
    WriteReport("[Error] The device has detected a threshold exceeded condition.", true);
    return FailWithReport("F_x26",
                          "Device can't be used, reserved block not enough, Replace Flash.");
  }
  return true;
}

bool CSlotWorker::CheckDEVSLP() {
  if (!BuffersReady()) return false;
  if (gbU2AMode) {
    if (!GetIdentify(false, false)) return FailCalledStep('W');
    if (m_bDevSlpSupported) {
      WriteReport("Check DEVSLP Supported Done.");
      return true;
    }
    WriteReport("Check DEVSLP Supported fail.");
    return FailWithReport("T_W10", "Check DEVSLP Supported fail.");
  }

  if (!m_bNewTester) return FailWithReport("P_W19", "Tester F/W must ~v3.03 for check DEVSLP !");
  if (!GetIdentify(false, false)) return FailCalledStep('W');
  if (!m_pSataCmd->DevSlpIoControl(kSignalRelease)) {
    return FailWithReport("T_W11", "     issue DEVSLP_IO_Control disable command failed !");
  }
  platform::Sleep(2000);

  bool enabled = false;
  for (int attempt = 1; attempt <= kEnableTries && !enabled; ++attempt) {
    if (!m_pSataCmd->DevSlpSetFeature(kFeatureEnable)) {
      platform::Sleep(500);
      if (!m_pSataCmd->DevSlpSetFeature(kFeatureEnable)) {
        return FailWithReport("T_W10", "issue DEVSLP_SET_Feature enable command failed !");
      }
    }
    if (!GetIdentify(false, false)) return FailCalledStep('W');
    enabled = m_bDevSlpEnabled != 0;
    if (!enabled) {
      WriteReport(Format("     DEVSLP_SET_Feature enable, retry_%d", attempt), true);
      platform::Sleep(kPollMs);
    }
  }
  if (!enabled) return FailWithReport("T_W10", "DEVSLP NOT enable after set feature 10 times !");

  WriteReport("   DEVSLP_SET_Feature enable.", true);
  if (!m_pSataCmd->DevSlpIoControl(kSignalAssert)) {
    return FailWithReport("T_W11", "issue DEVSLP_IO_Control enable command failed !");
  }
  platform::Sleep(200);
  WriteReport("   DEVSLP_IO_Control enable.", true);
  platform::Sleep(4000);

  // Asleep: the card state leaves ready (or is not answered).
  uint8_t state = 0;
  uint16_t word = 0;
  int64_t began = platform::ProgramClock();
  for (;;) {
    platform::Sleep(kPollMs);
    state = 0;
    if (!GetCardState(&state, &word, false) || state != kReady) break;
    if (platform::ProgramClock() - began > kStateWaitMs) {
      return FailWithReport(
          "T_W11", Format("     Device Status == 0x%02x after IO_Control Enable !", state));
    }
  }

  if (!m_pSataCmd->DevSlpIoControl(kSignalRelease)) {
    return FailWithReport("T_W11", "issue DEVSLP_IO_Control disable command failed !");
  }
  began = platform::ProgramClock();
  for (;;) {
    platform::Sleep(kPollMs);
    state = 0;
    if (!GetCardState(&state, &word, true)) return FailCalledStep('W');
    if (state == kReady) break;
    if (platform::ProgramClock() - began > kStateWaitMs) {
      return FailWithReport(
          "T_W11", Format("     Device Status != 0x50 (0x%02x) after IO_Control disable !", state));
    }
  }

  if (!CheckRunningCode(2, false, false, "")) {
    WriteErrorReport();
    return false;
  }
  WriteReport("   DEVSLP_IO_Control disable.", true);
  if (!m_pSataCmd->DevSlpSetFeature(kFeatureDisable)) {
    platform::Sleep(500);
    if (!m_pSataCmd->DevSlpSetFeature(kFeatureDisable)) {
      return FailWithReport("T_W10", "issue DEVSLP_SET_Feature disable command failed !");
    }
  }
  platform::Sleep(kPollMs);
  WriteReport("   DEVSLP_SET_Feature disable", true);
  state = 0;
  if (!GetCardState(&state, &word, true)) return FailCalledStep('W');
  if (state != kReady) {
    return FailWithReport("T_W10", "Device Status must= 0x50 when DEVSLP Set Feature disable !");
  }
  WriteReport("Check DEVSLP Done.");
  return true;
}
