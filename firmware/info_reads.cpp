// Identification reads once the vendor command set is open: info block 0 with the SMART data,
// the SMART entry block (info block 1) and the flash-ID table with every flash's unique ID.
// They leave m_strErrorCode alone (only the access key sets one) and set m_strErrorMsg on failure.
#include <cstring>

#include "device/sata_cmd.h"
#include "drive/slot_worker.h"

namespace {

// Bytes 0-5 of an info block written by this system.
constexpr char kVendorMark[] = "Kestro";
constexpr uint32_t kSector = 512;

bool HasVendorMark(const uint8_t* block) { return std::memcmp(block, kVendorMark, 6) == 0; }

// Info block 1 as the drive keeps it: entry 0 starts 01 32, entry 1 (at 16) starts 05 32.
bool HasSmartEntrySignature(const uint8_t* block) {
  return block[0] == 0x01 && block[1] == 0x32 && block[16] == 0x05 && block[17] == 0x32;
}

}  // namespace

bool CSlotWorker::ReadSecondSystemInfo(uint8_t* smart512) {
  if (!SetAPKey(true, 300)) return false;
  if (!BuffersReady() || !smart512) return false;
  uint8_t* read = m_pWorkBuf2;
  std::memset(read, 0, kSector);
  bool ok = m_pSataCmd->DirectReadInfoBlock(read, 0);
  std::memcpy(m_pInfoBlock, read, kSector);
  if (!ok) {
    if (!HasVendorMark(read)) {
      m_strErrorMsg = "Issue DirectReadInfoBlock Command Failed";
      WriteErrorReport();
      return false;
    }
    WriteReport("Read Second SystemInfo.", false);
  }
  if (!m_pSataCmd->SmartReadData(smart512)) {
    m_strErrorMsg = "Issue SMART_READ_DATA Command Failed";
    WriteErrorReport();
    return false;
  }
  return true;
}

bool CSlotWorker::ReadSmartEntry(uint8_t* entry512) {
  if (!SetAPKey(true, 300)) return false;
  if (!BuffersReady() || !entry512) return false;
  if (m_pSataCmd->DirectReadInfoBlock(entry512, 1)) return true;
  if (HasSmartEntrySignature(entry512)) {
    WriteReport("Read Second SystemInfo.", false);
    return true;
  }
  m_strErrorMsg = "Issue DirectReadInfoBlock Smart Entry Command Failed";
  WriteErrorReport();
  return false;
}

bool CSlotWorker::ReadUniqueIDTable() {
  if (!SetAPKey(true, 300)) return false;
  if (!BuffersReady()) return false;
  uint8_t* read = m_pWorkBuf2;
  std::memset(read, 0, kSector);
  if (m_pSataCmd->ScanAllFlashID(read) != 1) return false;
  std::memcpy(m_FlashIDTable, read, kSector);
  bool result = true;
  for (int n = 0; n < 64; ++n) {
    const uint8_t* entry = m_FlashIDTable + n * 8;
    bool populated = entry[0] && entry[1] && entry[2] && entry[3] && entry[4];
    if (!populated) continue;
    if (!ReadUniqueID(static_cast<uint8_t>(n), 0, 512)) result = false;
  }
  return result;
}
