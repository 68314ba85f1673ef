// Which code the drive runs (boot code, mCode, firmware from flash), judged from the firmware
// name it reports.
#include <cstring>

#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "drive/ata_text.h"
#include "drive/ini_access.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "platform/clock.h"

namespace {

constexpr uint32_t kPageSize = 512;
constexpr int kIdentifyTries = 10;
constexpr uint32_t kIdentifyRetryMs = 50;
constexpr uint32_t kQcStation = 5;

// CString::Left(3) of both texts compared without case; an empty reference matches nothing.
bool SameCode(const std::string& name, const std::string& reference, size_t n) {
  if (reference.empty()) return false;
  std::string a = name.substr(0, n);
  std::string b = reference.substr(0, n);
  return atatext::EqualsNoCase(a, b);
}

}  // namespace

bool CSlotWorker::ClassifyFirmwareWord(const std::string& name) {
  auto is = [&](const char* code) { return atatext::PrefixEqualsNoCase(name, code, 3); };
  if (is("SBR")) {
    m_bBootCodeRunning = 1;
    m_strBootCodeVer = name.size() > 4 ? name.substr(4) : std::string();
  } else if (is("SBB")) {
    m_bMCodeRunning = 1;
    m_strMCodeVer = name.size() > 5 ? name.substr(5) : std::string();
  } else if (is("SBF")) {
    m_bFlashCodeRunning = 1;
  } else if (is("SBS") || is("RBS") || is("RDT")) {
    m_bFlashCodeRunning = 1;
    m_bRdtFwRunning = 1;
  } else {
    return false;
  }
  return true;
}

bool CSlotWorker::CheckRunningCode(int mode, bool /*version*/, bool report, std::string hint,
                                   uint8_t* identify) {
  auto fail = [&](const char* code, const char* message) {
    Fail(code, message);
    if (report) WriteErrorReport();
    return false;
  };
  if (!BuffersReady()) {
    if (report) WriteErrorReport();
    return false;
  }
  std::string expected = BuildFirmwareName(false, hint);
  if (driveini::ReadInt(kRUZeriSettingPath, "General Info", "SetCustomFwName", 1) == 0) {
    expected.clear();
  }
  size_t prefix = 3;
  if (!expected.empty() && expected.size() < 3) prefix = expected.size();

  uint8_t page[kPageSize] = {};
  if (gbU2AMode) {
    bool read = false;
    for (int attempt = 0; attempt < kIdentifyTries && !read; ++attempt) {
      read = m_pSataCmd->IdentifyDevice(page);
      if (!read) platform::Sleep(kIdentifyRetryMs);
    }
    if (!read) return fail("I_B06", "[ChkRC]GetIdentify Command Fail");
  } else {
    if (m_pSataCmd->GetICFWName(page) == 0) return fail("I_B06", "[ChkRC]GetICFWName Command Fail");
  }
  std::string name = TakeFirmwareName(page);
  if (!m_bControllerSupported) return fail("S_B07", "[ChkRC]Controller Type NOT supported by AP.");

  m_bUltraMlcFw = 0;
  m_bRdtFwRunning = 0;
  if (!ClassifyFirmwareWord(name)) {
    if (SameCode(name, expected, 3) || SameCode(name, hint, 3) || mode == 3 || mode == 4 ||
        SameCode(name, expected, prefix) || SameCode(name, hint, prefix)) {
      m_bFlashCodeRunning = 1;
    } else {
      return fail("P_B03", "[ChkRC]Got FW-Name not correctly !!!");
    }
  }

  if (identify != nullptr && ((m_bFlashCodeRunning && !m_bRdtFwRunning) || mode == 4)) {
    std::memcpy(identify, page, kPageSize);
  }

  switch (mode) {
    case 0:
      if (!gbU2AMode && !m_bBootCodeRunning) {
        return fail("I_B65", "[ChkRC]Not Running on Boot Code now");
      }
      break;
    case 1:
      if (!m_bMCodeRunning) return fail("I_B66", "[ChkRC]Not Running on mCode now");
      break;
    case 2:
      if (!m_bFlashCodeRunning) {
        if (m_nTestStation == kQcStation) {
          return fail("P_B09", "[ChkRC]Device don't do initial.Not Running on Flash Code now");
        }
        return fail("I_B67", "[ChkRC]Not Running on Flash Code now");
      }
      break;
    default:
      break;
  }

  if (!m_bBootCodeRunning) {
    if (name.size() >= 3 && name[2] == 'U') m_bUltraMlcFw = 1;
    return true;
  }
  if (!m_pSataCmd->IdentifyDevice(page))
    return fail("I_x06", "[ChkRC]Issue Identify Command Failed.");
  std::string model = atatext::Trim(atatext::AtaString(page, 54, 40));
  if (m_bControllerSupported && !atatext::PrefixEqualsNoCase(model, "ZN00", 4)) {
    return fail("M_x03", "[ChkRC]Model Name NOT correct on Boot Code !!!");
  }
  return true;
}
