// Security erase of the whole drive through the ATA security feature set.
#include <algorithm>
#include <cstring>

#include "device/sata_cmd.h"
#include "drive/slot_worker.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

// IDENTIFY word 89: erase time in units of 2 minutes; word 128: security status.
constexpr int kEraseTimeWord = 89;
constexpr int kSecurityWord = 128;
constexpr uint16_t kLocked = 0x0004;
constexpr uint16_t kFrozen = 0x0008;
constexpr uint16_t kExpired = 0x0010;
constexpr int64_t kShortestLimitSeconds = 300;
constexpr uint32_t kPollMs = 300;

uint16_t Word(const uint8_t* identify, int word) {
  return static_cast<uint16_t>(identify[word * 2] | identify[word * 2 + 1] << 8);
}

}  // namespace

bool CSlotWorker::SecurityEraseTest() {
  if (!BuffersReady()) return false;
  int64_t started = platform::ProgramClock();
  uint8_t identify[512] = {};
  if (!m_pSataCmd->IdentifyDevice(identify)) {
    return FailWithReport("I_U06", "Issue Identify command fail !!!");
  }
  const int64_t limitSeconds =
      std::max<int64_t>(int64_t{Word(identify, kEraseTimeWord)} * 120, kShortestLimitSeconds);

  if (Word(identify, kSecurityWord) & kFrozen) {
    WriteReport("     Security Frozen !!!", true);
    if (!SetAPKey(false, 300)) return FailCalledStep('U');
    if (!m_pSataCmd->VendorUnlockFrozen()) {
      return FailWithReport("I_U73", "Issue Vendor_UnLock_Forzen Command Failed !!!");
    }
    WriteReport("     UnLock_Forzen done.", true);
    std::memset(identify, 0, sizeof identify);
    if (!m_pSataCmd->IdentifyDevice(identify)) {
      return FailWithReport("I_U06", "Issue Identify command fail !!!");
    }
    if (Word(identify, kSecurityWord) & kFrozen) {
      return FailWithReport("P_U12", "Security Frozen again!!!");
    }
    WriteReport("     Disable Forzen ok.", true);
  }
  uint16_t security = Word(identify, kSecurityWord);
  if (security & kLocked) return FailWithReport("P_U13", "Security Lock !!!");
  if (security & kExpired) return FailWithReport("P_U14", "Security Password count expired !!!");

  // Zero block: user password, high level, normal erase, a password of zero bytes.
  uint8_t parameters[512] = {};
  if (!m_pSataCmd->SecuritySetPassword(parameters)) {
    return FailWithReport("I_U74", "Issue SECURITY_SET_PASSWORD Command Failed !!!");
  }
  if (!m_pSataCmd->SecurityErasePrepare()) {
    return FailWithReport("I_U75", "Issue SECURITY_ERASE_PREPARE Command Failed !!!");
  }
  if (!m_pSataCmd->SecurityEraseUnit(parameters)) {
    return FailWithReport("I_U76", "Issue SECURITY_ERASE_UNIT Command Failed !!!");
  }

  int64_t t0 = platform::ProgramClock();
  for (;;) {
    platform::Sleep(kPollMs);
    uint8_t state = 0;
    uint16_t word = 0;
    if (!GetCardState(&state, &word, true)) return FailCalledStep('U');
    if (state == 0x50) break;
    if (state == 0x51 || state == 0x00 || state == 0xFF) {
      return FailWithReport("I_U76", Format("Security Erase Failed , Card State Is 0x%02X", state));
    }
    if (platform::ProgramClock() - t0 > limitSeconds * 1000) {
      return FailWithReport("I_U76", "Security Erase Timeout");
    }
  }

  std::memset(identify, 0, sizeof identify);
  if (!m_pSataCmd->IdentifyDevice(identify)) {
    return FailWithReport("I_U06", "After Security Erase, Issue Identify command fail!!!");
  }
  security = Word(identify, kSecurityWord);
  if (security & kFrozen) {
    return FailWithReport("P_U12", "After Security Erase, Security Frozen again!!!");
  }
  if (security & kLocked) return FailWithReport("P_U13", "After Security Erase, Security Lock !!!");
  if (security & kExpired) {
    return FailWithReport("P_U14", "After Security Erase, Security Password count expired !!!");
  }
  m_dStepSeconds = static_cast<double>(platform::ProgramClock() - started) / 1000.0;
  WriteReport(Format("Do Security Erase OK- Total take %.3f sec.", m_dStepSeconds));
  return true;
}
