// Tester-board control: access key, power cycles, DEVSLP, short test, card detect and state,
// status waits and current readings.
#include <cstring>

#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "device/sata_settings.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

const char* const kTesterSettingPath = ".\\TesterSetting.ini";

// Tester page (528 bytes).
constexpr size_t kPageOffsetMark = 458;   // "TUCR" when a current offset follows
constexpr size_t kPageOffsetValue = 462;  // current offset, high byte first
constexpr size_t kPageTesterKind = 484;

int SwitchBoardSetting() {
  return driveini::ReadInt(kTesterSettingPath, "Options", "SATA_Tester_Switch_Board", 0);
}

int PowerOnDelay3111() {
  return driveini::ReadInt(g_ParamIniPath, "Options", "PowerOn_Delay_3111", 0);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reading of the bridge's A/D converter in mA over the sense resistance.
double CurrentOf(uint32_t raw, double resistance) {
  return static_cast<double>(raw) * 0.0763 / resistance / 20.0 * 1000.0;
}

// Sense resistance, in ohms, of the tester kind the tester page names.
double SenseResistance(const uint8_t* page) {
  uint8_t kind = page[kPageTesterKind];
  return (kind == 2 || kind == 3 || kind == 4) ? 100.0 : 200.0;
}

// A reading less the current offset the tester page holds after "TUCR", plus `trim`; the reading
// as it is when the page holds none.
double LessPageOffset(const uint8_t* page, double current, double resistance, double trim) {
  if (std::memcmp(page + kPageOffsetMark, "TUCR", 4) != 0) return current;
  double offset = CurrentOf(page[kPageOffsetValue] * 256u + page[kPageOffsetValue + 1], resistance);
  return current - offset + trim;
}

// Sends a tester command up to `attempts` times, a second after each refusal.
template <typename Send>
bool SendRetried(int attempts, Send send) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (send()) return true;
    platform::Sleep(1000);
  }
  return false;
}

}  // namespace

void LoadAccessKeySetting() {
  // Twelve hexadecimal digits: count, LBA low, LBA mid, LBA high, device, command. Anything else
  // keeps the drive's own key.
  std::string text =
      driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", kAccessKeySettingName, "", 32);
  satasettings::AccessKey key = satasettings::DefaultAccessKey();
  uint8_t bytes[6];
  bool valid = text.size() == 12;
  for (size_t i = 0; valid && i < 6; ++i) {
    int high = HexValue(text[2 * i]);
    int low = HexValue(text[2 * i + 1]);
    valid = high >= 0 && low >= 0;
    if (valid) bytes[i] = static_cast<uint8_t>(high * 16 + low);
  }
  if (valid)
    key = satasettings::AccessKey{bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]};
  satasettings::SetAccessKey(key);
}

bool CSlotWorker::SetAPKey(bool check, uint32_t delayMs) {
  if (!BuffersReady()) return false;
  LoadAccessKeySetting();
  for (int attempt = 0; attempt < 3; ++attempt) {
    int result = m_pSataCmd->SetAPKey(check);
    if (result == 2 && check) {
      Fail("I_x02", "AP-key NOT Enable by Device.");
      return false;
    }
    if (result != 0) return true;
    WriteReport(Format("Set AP Key retry = %d", attempt));
    platform::Sleep(delayMs);
  }
  Fail("I_x01", "Issue Set AP key command Fail.");
  return false;
}

bool CSlotWorker::PowerResetCard(bool writeFail) {
  if (!BuffersReady()) return false;
  uint8_t delay = m_nTesterKind >= 4 ? 96 : 32;
  bool delayFlag = false;
  if (m_bControllerSupported) {
    int configured = PowerOnDelay3111();
    delay = static_cast<uint8_t>(configured == 0 ? 35 : configured);
    delayFlag = true;
  }
  uint8_t switchBoard = (m_bTesterPower || SwitchBoardSetting() != 0) ? 1 : 0;
  bool sent = SendRetried(
      3, [&] { return m_pSataCmd->PowerResetCard(delay, 0, switchBoard, delayFlag) != 0; });
  if (!sent) {
    Fail("T_x02", "Issue Power Reset Card Command Failed");
    if (writeFail) WriteErrorReport();
    return false;
  }
  platform::Sleep(1000);
  return WaitResetReady(60, writeFail);
}

bool CSlotWorker::WaitResetReady(int seconds, bool writeFail) {
  uint8_t state = 0;
  int result = PowerReset(&state, seconds);
  if (result == 1) return true;
  if (result == 0) {
    Fail("I_x24", Format("Reset status fail , Card State Is 0x%02x", state));
  } else {
    Fail("I_x87", Format("Reset Timeout, Status=0x%02x", state));
  }
  if (writeFail) WriteErrorReport();
  return false;
}

bool CSlotWorker::PowerResetTester(bool writeFail, bool disableDevslp) {
  if (!BuffersReady()) return false;
  bool sent = SendRetried(4, [&] { return m_pSataCmd->PowerResetTester(0x20) != 0; });
  if (!sent) {
    Fail("T_x03", "Issue Power Reset Tester Command Fail");
    if (writeFail) WriteErrorReport();
    return false;
  }
  platform::Sleep(500);
  if (disableDevslp) {
    if (!m_pSataCmd->DevSlpControl(2)) {
      Fail("T_x11", "Issue Disable DEVSLP command failed");
      if (writeFail) WriteErrorReport();
      return false;
    }
    platform::Sleep(500);
  }
  return true;
}

bool CSlotWorker::DevSlpControl(bool writeFail, bool /*unused*/, bool disableDevslp) {
  if (!BuffersReady()) return false;
  auto fail = [&](const char* code, const std::string& message) {
    Fail(code, message);
    if (writeFail) WriteErrorReport();
    return false;
  };
  auto disable = [&]() {
    if (!m_pSataCmd->DevSlpControl(2)) return false;
    platform::Sleep(500);
    return true;
  };

  if (disableDevslp) {
    if (m_nTesterKind != 4) {
      return fail("P_x15", "DevSLP control only support by SATAIII tester !!!");
    }
    if (!disable()) return fail("T_x11", "Issue Disable DEVSLP command failed");
  }
  int switchBoardSetting = SwitchBoardSetting();
  uint8_t delay = switchBoardSetting != 0 ? 101 : 48;
  bool delayFlag = false;
  if (m_bControllerSupported) {
    int configured = PowerOnDelay3111();
    delay = static_cast<uint8_t>(configured == 0 ? 35 : configured);
    delayFlag = true;
  }
  uint8_t switchBoard = (m_bTesterPower || switchBoardSetting != 0) ? 1 : 0;
  bool sent = SendRetried(
      3, [&] { return m_pSataCmd->PowerResetCard(delay, 0, switchBoard, delayFlag) != 0; });
  if (!sent) return fail("T_x02", "Issue Power Reset Card Command Fail");
  platform::Sleep(1500);
  if (!WaitResetReady(60, writeFail)) return false;
  sent = SendRetried(4, [&] { return m_pSataCmd->PowerResetTester(48) != 0; });
  if (!sent) return fail("T_x03", "Issue Power Reset Tester Command Fail");
  platform::Sleep(200);
  if (disableDevslp && !disable()) return fail("T_x11", "Issue Disable DEVSLP command failed");
  return WaitResetReady(10, writeFail);
}

bool CSlotWorker::PowerOnCard(int mode, bool writeFail, int voltage, bool devslp) {
  if (!BuffersReady()) return false;
  auto fail = [&](const char* code, const std::string& message) {
    Fail(code, message);
    if (writeFail) WriteErrorReport();
    return false;
  };
  bool powerOn = mode >= 1 && mode <= 3;
  uint8_t delay = powerOn ? 53 : (m_nTesterKind >= 4 ? 96 : 48);
  if (m_bControllerSupported) {
    int configured = PowerOnDelay3111();
    delay = static_cast<uint8_t>(configured == 0 ? 60 : configured);
  }
  if (powerOn && m_nPowerOnDelay != 0) delay = static_cast<uint8_t>(m_nPowerOnDelay);
  int volt = voltage;
  if (m_bSettingsPage) volt = 2;
  if (driveini::ReadInt(g_ParamIniPath, "Options", "PowerOn_5V", 0) != 0) volt = 1;
  if (powerOn && devslp) {
    if (!m_pSataCmd->DevSlpControl(2)) return fail("T_x11", "Issue Disable DEVSLP command failed");
    platform::Sleep(500);
  }
  uint8_t switchBoard = (m_bTesterPower || SwitchBoardSetting() != 0) ? 1 : 0;
  if (!m_pSataCmd->SetCardPower(static_cast<uint8_t>(mode), delay, static_cast<uint8_t>(volt),
                                switchBoard)) {
    static const char* const kMessages[] = {"Power off Failed", "Power on Failed",
                                            "Power on Test for Micron 5V Failed",
                                            "Power on Test for Micron 3.3V Failed"};
    return fail("T_x06", (mode >= 0 && mode <= 3) ? kMessages[mode] : kMessages[1]);
  }
  if (!powerOn) return true;
  uint8_t state = 0;
  int result = PowerReset(&state, 10);
  if (result == 0) {
    // The detect only tells which message applies; the failure stays the power-on one.
    bool detected = CardDetect(2) == 1;
    return fail("I_x24", Format(detected ? "Power On fail , Card State Is 0x%02x(Have detected "
                                           "Device)"
                                         : "Power On fail , Card State Is 0x%02x(Not detected "
                                           "Device)",
                                state));
  }
  if (result == 2) return fail("I_x87", Format("Power On Timeout, Status=0x%02x", state));
  if (mode == 2) WriteReport("Power On test for Micron test(5V) OK.");
  if (mode == 3) WriteReport("Power On test for Micron test(3V3) OK.");
  return true;
}

bool CSlotWorker::PowerGroundShortTest() {
  if (!BuffersReady()) return false;
  PowerOnCard(0, false, m_bTesterPower, m_bDevSlp != 0);
  if (driveini::ReadInt(g_ParamIniPath, "Options", "SkipPowerGroundShortTest", 0) == 0) {
    bool passed = false;
    bool short5V = false;
    bool short3V3 = false;
    for (int attempt = 0; attempt < 2 && !passed; ++attempt) {
      std::memset(m_pWorkBuf1, 0, 16);
      if (!m_pSataCmd->PowerGroundShort(m_pWorkBuf1, 16)) {
        Fail("T_A04", "Issue Power_Ground_Short Command Fail.");
        return false;
      }
      short5V = m_pWorkBuf1[7] != 0;
      short3V3 = m_pWorkBuf1[8] != 0;
      passed = !short5V && !short3V3;
      if (!passed) platform::Sleep(100);
    }
    if (!passed) {
      Fail("M_x01", short5V && short3V3 ? "Detect Card have Power-Ground Short on 5V & 3.3V."
                    : short5V           ? "Detect Card have Power-Ground Short on 5V"
                                        : "Detect Card have Power-Ground Short on 3.3V");
      return false;
    }
  }
  if (m_nTesterKind == 2 ||
      ((m_nTesterKind == 3 || m_nTesterKind == 4) && m_nTesterOutputVoltage == 2)) {
    bool adjusted = AdjustCardVoltage(3);
    platform::Sleep(1000);
    if (!adjusted) return false;
  }
  return true;
}

int CSlotWorker::CardDetect(int checks) {
  if (!BuffersReady()) return 0;
  uint8_t reply[16] = {};
  for (int check = 0; check < checks; ++check) {
    int sent = m_pSataCmd->CardDetect(reply);
    platform::Sleep(100);
    if (!sent) {
      Fail("T_x07", "Issue Card Detect command Fail");
      return 0;
    }
    if (reply[7] == 0) break;
    platform::Sleep(300);
  }
  if (reply[7] == 0 && reply[5] == 1) return 1;
  if (reply[7] != 0 && (reply[5] == 4 || reply[5] == 5)) return reply[5];
  Fail("T_x07", "UnKnown Card Detect State");
  return 0;
}

bool CSlotWorker::GetCardState(uint8_t* state, uint16_t* value, bool reportError) {
  if (!BuffersReady()) return false;
  std::memset(m_CardState, 0, sizeof(m_CardState));
  if (!m_pSataCmd->CardDetect(m_CardState)) {
    if (reportError) Fail("T_x07", "Issue Card Detect command Fail");
    return false;
  }
  bool ataRoute = gbU2AMode && gbAtaPassThrough && route::PortAtaRouteOf(m_nPort) == 1;
  if (ataRoute) {
    if (state) *state = m_pSataCmd->CurrentTaskFile()[6];
    return true;
  }
  // Card-state reply: byte 13 status, bytes 10-11 the value (low byte first). With both flags a
  // SCSI-route port's detect is the access key, which brings no state back.
  uint8_t status = m_CardState[13];
  if (status == 0 && gbU2AMode && gbAtaPassThrough) status = 0x50;
  if (state) *state = status;
  if (value) *value = static_cast<uint16_t>(m_CardState[11] * 256 + m_CardState[10]);
  return true;
}

int CSlotWorker::PowerReset(uint8_t* state, int timeoutSeconds) {
  if (!BuffersReady()) return 0;
  uint8_t localState = 0;
  uint8_t* current = state ? state : &localState;
  uint8_t delay = 48;
  bool delayFlag = false;
  if (m_bControllerSupported) {
    int configured = PowerOnDelay3111();
    delay = static_cast<uint8_t>(configured == 0 ? 35 : configured);
    delayFlag = true;
  }
  m_PowerResetStart = platform::ProgramClock();
  bool recovered = false;
  for (;;) {
    platform::Sleep(300);
    uint16_t value = 0;
    if (!GetCardState(current, &value, true)) return 0;
    if (*current == 0x50 || (gbU2AMode && *current == 0x51)) return 1;
    if (*current == 0x51) {
      if (recovered) return 0;
      if (!SetAPKey(true, 300)) return 0;
      recovered = true;
    } else if (*current == 0 || *current == 0xFF) {
      if (recovered) return 0;
      if (!gbU2AMode) {
        if (!m_pSataCmd->PowerResetCard(delay, 0, 0, delayFlag)) {
          Fail("T_x02", "Issue Power Reset Card Command Failed");
          return 0;
        }
        platform::Sleep(2000);
      }
      recovered = true;
    }
    m_PowerResetEnd = platform::ProgramClock();
    m_dPowerResetElapsed = static_cast<double>(m_PowerResetEnd - m_PowerResetStart) / 1000.0;
    if (m_dPowerResetElapsed > timeoutSeconds) return 2;
  }
}

bool CSlotWorker::PollDeviceStatus(int seconds) {
  uint8_t state = 0;
  int result = PowerReset(&state, seconds);
  if (result == 1) return true;
  if (!BuffersReady()) return false;
  if (result == 0) {
    Fail("I_x24", Format("Polling Device Status failed, State Is 0x%02x", state));
  } else {
    Fail("I_x87", Format("Polling Device Status Timeout, Status=0x%02x", state));
  }
  WriteErrorReport();
  return false;
}

bool CSlotWorker::GetCardCurrent(double* milliAmperes) {
  if (!BuffersReady()) return false;
  auto fail = [&](const char* code, const char* message) {
    Fail(code, message);
    WriteErrorReport();
    return false;
  };
  uint8_t* page = m_pWorkBuf2;
  if (!m_pSataCmd->ReadUSBPage(page, kTesterPageSize)) {
    return fail("T_I13", "Issue Read USB-Page Command Fail");
  }
  double resistance = SenseResistance(page);
  double current = 0.0;
  for (int reading = 0; reading < 10; ++reading) {
    if (reading > 0) platform::Sleep(200);
    uint8_t reply[16] = {};
    if (!m_pSataCmd->GetCardCurrent(reply, sizeof(reply))) {
      return fail("T_I12", "Issue Get Card Current Command Fail");
    }
    if (reply[10] == 0xFF && reply[11] == 0xFF) {
      return fail("T_I11", "un-correct Current value (0xFF)");
    }
    current = CurrentOf(reply[10] * 256u + reply[11], resistance);
  }
  current = LessPageOffset(page, current, resistance, 1.3);
  if (milliAmperes) *milliAmperes = current;
  return true;
}

bool CSlotWorker::GetMaxCurrent(double* milliAmperes, int /*unused*/) {
  if (!BuffersReady()) return false;
  uint8_t* page = m_pWorkBuf2;
  if (!m_pSataCmd->ReadUSBPage(page, kTesterPageSize)) {
    Fail("T_I13", "Issue Read USB-Page Command Fail");
    WriteErrorReport();
    return false;
  }
  uint8_t reply[16] = {};
  if (!m_pSataCmd->GetMaxCurrent(reply, sizeof(reply))) {
    Fail("T_x14", "Issue Get Max Current Command Fail");
    return false;
  }
  if (reply[0] == 0xFF && reply[1] == 0xFF) {
    Fail("T_x15", "Don't Get correct Current value from A/D circuit.");
    return false;
  }
  double resistance = SenseResistance(page);
  double current = CurrentOf(reply[0] * 256u + reply[1], resistance);
  current = LessPageOffset(page, current, resistance, 1.25);
  if (milliAmperes) *milliAmperes = current;
  return true;
}

bool CSlotWorker::ClearCurrentBuffer() {
  if (!BuffersReady()) return false;
  if (!m_pSataCmd->ClearCurrentBuffer()) {
    Fail("T_x16", "Issue Clear Current Buffer command Fail");
    return false;
  }
  platform::Sleep(100);
  return true;
}

bool CSlotWorker::AdjustCardVoltage(uint8_t level) {
  if (!BuffersReady()) return false;
  if (!m_pSataCmd->AdjustCardVoltage(level)) {
    Fail("T_x05", "Issue Adjust Card Voltage command Fail");
    return false;
  }
  return true;
}
