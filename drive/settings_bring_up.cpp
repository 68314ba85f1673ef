// The settings pages' bring-up of one port, and the tester readers around it.
//
// Tester firmware-version reply (16 bytes): 8 major, 9 minor. Tester page (528 bytes): 256 USB
// generation, 484 tester kind, 486 output voltage.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "drive/ini_access.h"
#include "drive/slot_worker.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "ui/backend.h"

namespace {

constexpr uint32_t kPageTesterKind = 484;
constexpr uint32_t kPageOutputVoltage = 486;
constexpr uint32_t kPageUsbGen = 256;

void Box(const std::string& text) { ui::MessageBox(nullptr, text, "", ui::kMbOk); }

// Major (first character, decimal) and minor (last two characters, hexadecimal) of a version.
void SplitVersion(const std::string& text, uint32_t* major, uint32_t* minor) {
  std::string v = driveini::Trim(text);
  *major = v.empty() ? 0 : static_cast<uint32_t>(std::strtoul(v.substr(0, 1).c_str(), nullptr, 10));
  *minor = v.size() < 2
               ? 0
               : static_cast<uint32_t>(std::strtoul(v.substr(v.size() - 2).c_str(), nullptr, 16));
}

// Reads the tester page into the second work buffer and takes the tester kind from it.
bool ReadTesterPage(CSlotWorker& worker) {
  constexpr uint32_t kPageSize = CSlotWorker::kTesterPageSize;
  std::memset(worker.m_pWorkBuf2, 0, kPageSize);
  if (!worker.m_pSataCmd->ReadUSBPage(worker.m_pWorkBuf2, kPageSize)) {
    worker.m_strErrorCode = "T_A13";
    worker.m_strErrorMsg = "issue ReadUSBPage command failed.";
    worker.WriteErrorReport();
    return false;
  }
  worker.m_nTesterKind = worker.m_pWorkBuf2[kPageTesterKind];
  return true;
}

}  // namespace

bool CSlotWorker::OpenDeviceForSettings(bool powerUp, bool devSlpFlag, std::string firmwareNameHint,
                                        bool binTypeLookup) {
  if (!BuffersReady()) return false;
  m_bBootCodeRunning = 0;
  m_bMCodeRunning = 0;
  m_bFlashCodeRunning = 0;
  m_nTesterOutputVoltage = 0;
  m_nTesterKind = 0;

  if (powerUp && !gbU2AMode) {
    if (!PowerOnCard(1, false, 0, devSlpFlag)) return false;
    if (!ReadTesterPage(*this)) return false;
    if (m_nTesterKind == 3 || m_nTesterKind == 4) {
      m_nTesterOutputVoltage = m_pWorkBuf2[kPageOutputVoltage];
    }
    if (!DevSlpControl(false, true, devSlpFlag)) return false;
    uint8_t state = 0;
    uint16_t value = 0;
    if (!GetCardState(&state, &value, true)) {
      std::replace(m_strErrorCode.begin(), m_strErrorCode.end(), 'x', 'A');
      WriteErrorReport();
      return false;
    }
    if (state != 0x50) return false;
    if (m_CardState[7] == 0xAB && m_CardState[9] == 0xCD) {
      PowerOnCard(0, false, 0, devSlpFlag);
      m_strErrorCode = "M_A31";
      m_strErrorMsg = "Device run on Self Burnin Code";
      return false;
    }
    bool keyed = false;
    for (int attempt = 0; attempt < 30 && !keyed; ++attempt) {
      keyed = SetAPKey(true, 300);
      if (!keyed) platform::Sleep(200);
    }
    if (!keyed) {
      Box("Issue AP-Key 30 times failed !!!\r\nSSD NOT ready !!!");
      return false;
    }
  }

  if (!CheckRunningCode(3, false, false, firmwareNameHint)) {
    Box("Check FW version Failed !!!");
    return false;
  }
  auto download = [&]() {
    if (IspMpBinToPram(m_strPageFolder, binTypeLookup)) return true;
    Box(Format("ISP Failed.\r\n %s", m_strPageFolder.c_str()));
    return false;
  };
  if (m_bBootCodeRunning) {
    if (m_bTesterPower && !download()) return false;
  } else {
    uint32_t s = m_nTestStation;
    bool flowStation = s == 1 || s == 3 || s == 4 || s == 7 || s == 8 || s == 9;
    if (flowStation && m_bFlashCodeRunning && m_bTesterPower) {
      GetIdentify(false, false);
      if (m_strFwName.size() >= 5 && m_strFwName[4] == 'A' && !GetSystemInfo()) {
        std::replace(m_strErrorCode.begin(), m_strErrorCode.end(), 'x', 'D');
        WriteErrorReport();
        return false;
      }
      if (!m_bSecurityLock[1]) {
        if (!ForceToBootCode()) {
          Box("Force To Boot Code Failed !!!");
          return false;
        }
        platform::Sleep(200);
        if (!CheckRunningCode(0, false, false, firmwareNameHint)) {
          Box("NOT running on Boot Code !!!");
          return false;
        }
        if (!download()) return false;
      }
    }
  }

  if (!m_bTesterPower || !GetCardInfomation(false, false, false, true)) {
    Box("GetCardInfomation Failed !!!\r\n");
    return false;
  }
  if (!gbU2AMode && !PowerOnCard(0, false, 0, devSlpFlag)) return false;
  return true;
}

bool CSlotWorker::GetTesterFWVersion(bool skipMinimumCheck) {
  if (!BuffersReady()) return false;
  if (!ReadTesterPage(*this)) return false;
  std::string minimum = m_nTesterKind == 4 ? Format("%d.%02x", 3, 9) : Format("%d.%02x", 1, 0x33);
  m_strTesterFwVer = ReadTesterFWVersionText();
  if (!skipMinimumCheck && minimum > m_strTesterFwVer) return false;
  return true;
}

std::string CSlotWorker::ReadTesterFWVersionText() {
  uint8_t reply[kTesterPageSize] = {};
  if (m_pSataCmd != nullptr) m_pSataCmd->GetTesterFwVersion(reply);
  return Format("%d.%02x", reply[8], reply[9]);
}

bool CSlotWorker::GetTesterInfoHex() {
  if (!BuffersReady()) return false;
  if (!ReadTesterPage(*this)) return false;
  m_strTesterFwVer = ReadTesterFWVersionText();
  if (m_nTesterKind == 3 || m_nTesterKind == 4) {
    uint32_t major = 0;
    uint32_t minor = 0;
    SplitVersion(m_strTesterFwVer, &major, &minor);
    if (major >= 3 && minor >= 3) m_nUSBGen = m_pWorkBuf2[kPageUsbGen];
  }
  return true;
}
