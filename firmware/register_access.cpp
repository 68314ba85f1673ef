// Controller register access and the CE map.
//
// A register write sends a 512-byte parameter block (address, value) from work buffer 1; a read
// announces the address through the SRAM mailbox and reads the register back into work buffer 1,
// where its four bytes stand at offsets 4 to 7.
#include <bit>
#include <cstring>

#include "device/sata_cmd.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kParameterBlockSize = 512;
constexpr BYTE kMailboxWindowHigh = 0x33;  // SRAM window 0x3300 names the register to read
constexpr uint32_t kKeyRetryMs = 300;

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool IsRdtStation(uint32_t station) { return station == 1 || station == 7 || station == 9; }

}  // namespace

bool CSlotWorker::Write4ByteReg(uint32_t address, uint32_t value, int mode) {
  if (!BuffersReady()) return false;
  std::memset(m_pWorkBuf1, 0, kParameterBlockSize);
  PutU32(m_pWorkBuf1, address);
  PutU32(m_pWorkBuf1 + 4, value);
  if (!SetAPKey(true, kKeyRetryMs)) return false;
  if (m_pSataCmd->Write4ByteReg(m_pWorkBuf1, static_cast<BYTE>(mode)) == 0) {
    Fail("I_x33", "Issue Write4ByteReg command Failed !!");
    return false;
  }
  return true;
}

bool CSlotWorker::Read4ByteReg(uint32_t address, int mode) {
  if (!BuffersReady()) return false;
  std::memset(m_pWorkBuf2, 0, kParameterBlockSize);
  PutU32(m_pWorkBuf2, address);
  if (!SetAPKey(true, kKeyRetryMs)) return false;
  if (m_pSataCmd->DirectWriteSRAM(m_pWorkBuf2, 1, 0, kMailboxWindowHigh) == 0) {
    Fail("I_x20", "Issue DirectWriteSRAM command Failed !!");
    return false;
  }
  if (!SetAPKey(true, kKeyRetryMs)) return false;
  std::memset(m_pWorkBuf1, 0, kParameterBlockSize);
  if (m_pSataCmd->Read4ByteReg(m_pWorkBuf1, static_cast<BYTE>(mode)) == 0) {
    Fail("I_x34", "Read4ByteReg command Failed !!");
    return false;
  }
  return true;
}

bool CSlotWorker::SetCEMap(uint16_t uiMap, bool compare) {
  WriteReport(
      Format("Original CE Map=%x, UI CE Map=%x, Compare=%d", m_wCEMap, uiMap, compare ? 1 : 0),
      true);
  uint16_t map = uiMap;
  if (compare) {
    if (uiMap == 0) {
      map = m_wCEMap;
    } else if (m_wCEMap != 0) {
      map = static_cast<uint16_t>(uiMap & m_wCEMap);
    }
  }
  m_wCEMap = map;
  WriteReport(Format("Set CE Map=%x", map), true);
  if (map == 0) return true;
  m_nCECount = static_cast<uint32_t>(std::popcount(map));

  int dynamic =
      IsRdtStation(m_nTestStation)
          ? driveini::ReadInt(g_ParamFDBIniPath, "RDT", "RDT_DynamicCE_En", 0)
          : driveini::ReadInt(g_ParamFDBIniPath, "Options", "AutoCapacity_DynamicCE_En", 0);
  if (!BuffersReady()) return false;
  if (!SetAPKey(true, kKeyRetryMs)) return false;
  std::memset(m_pWorkBuf2, 0, kParameterBlockSize);
  m_pWorkBuf2[0] = static_cast<uint8_t>(map);
  m_pWorkBuf2[1] = static_cast<uint8_t>(map >> 8);
  m_pWorkBuf2[2] = static_cast<uint8_t>(dynamic);
  return m_pSataCmd->SetCEMap(m_pWorkBuf2) != 0;
}
