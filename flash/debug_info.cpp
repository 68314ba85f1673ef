// Small reads from the drive: its debug information (selector 0 the SMART data, 1 the info
// block), a flash unique ID, and the check that block 0 of the first CE is not early bad.
#include <cstdlib>
#include <cstring>

#include "device/sata_cmd.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/step_letter.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kPieceSectors = 128;
constexpr uint32_t kPieceBytes = kPieceSectors * kSector;
constexpr uint32_t kKeyDelayMs = 300;
constexpr uint32_t kUniqueIdClear = 16384;
constexpr uint16_t kUniqueIdMaxLength = 512;
constexpr uint32_t kFirstCeCandidates = 8;
const char* const kDebugReadFailed = "Issue Read Debug Infomation Command Failed !!!";

}  // namespace

bool CSlotWorker::ReadDebugInfo(uint8_t* out, uint32_t sectors, uint8_t selector) {
  if (!BuffersReady()) return false;
  auto readFailed = [&]() {
    Fail("F_x50", kDebugReadFailed);
    WriteReport(m_strErrorMsg, true);
    WriteErrorReport();
    return false;
  };
  // The command carries the first sector in 16 bits.
  if (out == nullptr || sectors > 0x10000) return readFailed();
  std::memset(out, 0, size_t{sectors} * kSector);
  uint32_t whole = sectors / kPieceSectors;
  uint32_t rest = sectors % kPieceSectors;
  for (uint32_t k = 0; k <= whole; ++k) {
    uint32_t count = k < whole ? kPieceSectors : rest;
    if (count == 0) break;
    if (!SetAPKey(false, kKeyDelayMs)) {
      ReplaceStepLetter(m_strErrorCode, 'J');
      WriteErrorReport();
      return false;
    }
    std::memset(m_pDataBufB, 0, kPieceBytes);
    uint16_t first = static_cast<uint16_t>(k * kPieceSectors);
    if (m_pSataCmd->ReadDebugInfo(m_pDataBufB, selector, count, first) == 0) return readFailed();
    std::memcpy(out + size_t{k} * kPieceBytes, m_pDataBufB, count * kSector);
  }
  return true;
}

bool CSlotWorker::ReadUniqueID(uint8_t ce, uint16_t address, uint16_t length) {
  if (!m_bUniqueIDKindA && !m_bUniqueIDKindB) return true;
  if (!BuffersReady()) return false;
  std::memset(m_pDataBufB, 0, kUniqueIdClear);
  if (!SetAPKey(false, kKeyDelayMs)) {
    ReplaceStepLetter(m_strErrorCode, 'J');
    WriteErrorReport();
    return false;
  }
  if (length == 0 || length > kUniqueIdMaxLength) length = kUniqueIdMaxLength;
  if (m_pSataCmd->ReadUniqueID(m_pDataBufB, ce, address) == 0) {
    // The read has no code of its own; the block carries the unused unique-ID code.
    Fail("I_J16", "Issue ReadUniqueID Command Failed !!!");
    WriteErrorReport();
    return false;
  }
  return true;
}

bool CSlotWorker::CheckFirstBlocksBad(const uint8_t* param, bool* blockWritten) {
  bool written = false;
  if (blockWritten == nullptr) blockWritten = &written;
  *blockWritten = false;
  auto failWithBlock = [&](const char* code, const char* message) {
    Fail(code, message);
    WriteErrorReport();
    *blockWritten = true;
    return false;
  };
  uint8_t record[64] = {};
  bool tableHeld;
  if (param != nullptr) {
    std::memcpy(record, param, sizeof(record));
    tableHeld = m_pBlockStatusMap != nullptr;
  } else {
    uint8_t rdtInfo[64] = {};
    if (ReadRDTInfo(rdtInfo, nullptr) && (rdtInfo[12] & 0x02) != 0) {
      m_wCEMap = static_cast<uint16_t>(rdtInfo[19] | rdtInfo[20] << 8);
      SetCEMap(0, true);
    }
    uint16_t checksum = 0;
    tableHeld = ReadBBT(record, &checksum);
  }
  if (!tableHeld) return failWithBlock("F_T34", "Bad blocks map is not exist!!!");
  if (!BuffersReady() || !SetAPKey(true, kKeyDelayMs)) return false;
  uint8_t* ids = m_pWorkBuf2;
  std::memset(ids, 0, kSector);
  if (m_pSataCmd->ScanAllFlashID(ids) == 0) {
    Fail("I_x07", "Issue Scan all Flash ID command Failed!!!");
    return false;
  }
  std::memcpy(m_FlashIDTable, ids, kSector);
  std::string maskText = driveini::ReadTrimmed(g_ParamIniPath, "Options", "CHCEMap", "", 10);
  uint16_t mask =
      maskText.empty() ? 0 : static_cast<uint16_t>(std::strtoul(maskText.c_str(), nullptr, 16));
  int first = -1;
  for (uint32_t n = 0; n < kFirstCeCandidates && first < 0; ++n) {
    if (m_FlashIDTable[n * 8] == 0) continue;
    if (mask != 0 && (mask >> n & 1) == 0) continue;
    first = static_cast<int>(n);
  }
  m_bRDTFail = 0;
  m_strRDTFailMark.clear();
  if (first >= 0 && (GetBlockStatus(0, static_cast<uint8_t>(first), 0, record) & 0x80) != 0) {
    m_bRDTFail = 1;
    m_strRDTFailMark = "CE0 Blk 0";
    return failWithBlock("F_T34", "CE0 Blk 0 is bad!!");
  }
  return true;
}
