// Moving the controller between its firmware states: forced boot code, jump, standby.
#include <cstring>

#include "device/sata_cmd.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

// Controller register that, set to 2, makes the controller start its boot code on the jump.
constexpr uint32_t kBootSelectRegister = 0x04000044;

void PutLe32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

bool CSlotWorker::ForceToBootCode() {
  if (!BuffersReady()) return false;
  int64_t start = platform::ProgramClock();
  // Register write block: bytes 0-3 address, 4-7 value, little-endian; rest zero.
  std::memset(m_pWorkBuf2, 0, 512);
  PutLe32(m_pWorkBuf2, kBootSelectRegister);
  PutLe32(m_pWorkBuf2 + 4, 2);
  if (!SetAPKey(true, 300)) return false;
  if (!m_pSataCmd->Write4ByteReg(m_pWorkBuf2, 1)) {
    Fail("I_x33", "Failed! Write4ByteReg command Failed-1 !!");
    WriteErrorReport();
    return false;
  }
  int delay = driveini::ReadInt(g_ParamIniPath, "Options", "LoadBootCodeDelayTime", 1500);
  if (!JumpToBoot(delay > 0 ? static_cast<uint32_t>(delay) : 0)) {
    WriteErrorReport();
    return false;
  }
  PutLe32(m_pWorkBuf2 + 4, 0);
  if (!SetAPKey(true, 300)) return false;
  if (!m_pSataCmd->Write4ByteReg(m_pWorkBuf2, 1)) {
    Fail("I_x33", "Failed! Write4ByteReg command Failed-1 !!");
    WriteErrorReport();
    return false;
  }
  m_bForcedToBoot = 1;
  double seconds = static_cast<double>(platform::ProgramClock() - start) / 1000.0;
  WriteReport(Format("Force To Boot Code OK.- Total take %.3f sec.", seconds));
  return true;
}

bool CSlotWorker::JumpToBoot(uint32_t delayMs) {
  if (!BuffersReady()) return false;
  if (!SetAPKey(false, 300)) return false;
  bool jumped = false;
  for (int attempt = 0; attempt < 10 && !jumped; ++attempt) {
    jumped = m_pSataCmd->JumpToBoot() == 1;
    if (!jumped && attempt < 9) platform::Sleep(attempt == 0 ? 5000 : 1000);
  }
  if (!jumped) {
    Fail("I_x05", "Failed! Jump to Boot Fail !!");
    return false;
  }
  platform::Sleep(delayMs);
  uint8_t state = 0;
  int result = PowerReset(&state, 20);
  if (result == 1) return true;
  if (result == 0) {
    Fail("I_x24", Format("After ISP Jump, Device status(%02x) failed !!", state));
  } else {
    Fail("I_x87", Format("After ISP Jump, polling Device status(%02x) TimeOut(20 sec) !!", state));
  }
  return false;
}

bool CSlotWorker::StandbyImmediate() {
  if (!BuffersReady()) return false;
  if (!m_pSataCmd->StandbyImmediate()) {
    Fail("I_x88", "issue StandBy_Imd command failed!!!");
    WriteErrorReport();
    return false;
  }
  WriteReport("StandBy.");
  return true;
}
