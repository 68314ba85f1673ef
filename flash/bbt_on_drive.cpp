// The bad-block table in the controller's reserved area and its two 64-byte records.
//
// BBT parameter record (little-endian, unaligned):
//   0 "DBTP" | 4..35 CE locations ('?' = not fitted) | 36 u32 rows | 40 slot divisor |
//   41 die extension | 42 extension divisor | 43 slots per row | 44 dies per row | 45 planes |
//   46 u16 table sectors | 48 u16 rows per die
// RDT information record: 0 "ZNRT" | 17 bit 4 the RDT firmware built the table |
//   19 u16 CE map | 21 u16 table checksum | 27 bits 0-1 build mode
//
// Drive commands: CSataCmd::ReadBBT / WriteBBT with selector 0 (table area), 1 (parameter
// record), 2 (RDT information). Reads go in pieces of at most 128 sectors, writes in pieces of one
// flash page; every command is preceded by the access key.
#include <algorithm>
#include <cstring>

#include "device/sata_cmd.h"
#include "drive/crc16.h"
#include "drive/slot_worker.h"
#include "drive/step_letter.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kRecordSize = 64;
constexpr uint32_t kReadPieceSectors = 128;
constexpr uint32_t kReadPieceBytes = kReadPieceSectors * kSector;
constexpr uint32_t kClearBytes = 16384;
constexpr uint32_t kKeyDelayMs = 300;
constexpr uint8_t kSelectTable = 0;
constexpr uint8_t kSelectParam = 1;
constexpr uint8_t kSelectRdtInfo = 2;
constexpr uint32_t kParamSectorsOffset = 46;
constexpr uint32_t kRdtChecksumOffset = 21;
constexpr uint32_t kRdtBuildOptionsOffset = 17;
constexpr uint32_t kRdtBuildModeOffset = 27;
const char* const kReadBbtFailed = "Issue Read BBT Command Failed !!!";
const char* const kReadRdtInfoFailed = "Issue ReadRDTInfo Command Failed !!!";
const char* const kWriteBbtFailed = "Issue Write BBT Command Failed !!!";

uint32_t TableSectors(const uint8_t* param) {
  return uint32_t{param[kParamSectorsOffset]} | uint32_t{param[kParamSectorsOffset + 1]} << 8;
}

// The access key before a table-area command; a refusal takes step letter 'T'.
bool TableKey(CSlotWorker& worker) {
  if (worker.SetAPKey(true, kKeyDelayMs)) return true;
  ReplaceStepLetter(worker.m_strErrorCode, 'T');
  worker.WriteErrorReport();
  return false;
}

// Reads the 64-byte record behind `selector` into `record`; false when the key or the command
// fails (reported) or when the record does not start with `signature`.
bool ReadRecord(CSlotWorker& worker, uint8_t selector, const char* failText, const char* signature,
                uint8_t* record) {
  if (!worker.BuffersReady()) return false;
  std::memset(worker.m_pDataBufB, 0, kClearBytes);
  if (!worker.SetAPKey(false, kKeyDelayMs)) {
    ReplaceStepLetter(worker.m_strErrorCode, 'J');
    worker.WriteErrorReport();
    return false;
  }
  if (worker.m_pSataCmd->ReadBBT(worker.m_pDataBufB, 1, selector, 0) == 0) {
    worker.m_strErrorMsg = failText;
    worker.WriteReport(worker.m_strErrorMsg, true);
    return false;
  }
  std::memcpy(record, worker.m_pDataBufB, kRecordSize);
  return std::memcmp(record, signature, 4) == 0;
}

}  // namespace

uint16_t CSlotWorker::TableChecksum(const uint8_t* table, uint32_t tableBytes) {
  // The length comes from the system information; it never runs past the table itself.
  uint64_t length = uint64_t{m_nBlocksPerPlane} * m_nCECount * m_nPlaneCount;
  length = std::min<uint64_t>(length, tableBytes);
  CCrc16 crc16;
  uint16_t crc = 0;
  crc16.InitCcitt(crc);
  crc16.UpdateCcitt(crc, table, static_cast<size_t>(length));
  crc16.FinalCcitt(crc);
  return crc;
}

void CSlotWorker::FreeBlockStatusMap() {
  m_pBlockStatusMap.reset();
  m_nBlockStatusMapSize = 0;
}

bool CSlotWorker::FindBBTParam(uint8_t* param) {
  if (!ReadRecord(*this, kSelectParam, kReadBbtFailed, "DBTP", param)) return false;
  WriteReport("Find BBT parameter", true);
  return true;
}

bool CSlotWorker::ReadBBT(uint8_t* param, uint16_t* checksum) {
  FreeBlockStatusMap();
  if (!FindBBTParam(param)) return false;
  uint32_t sectors = TableSectors(param);
  uint32_t bytes = sectors * kSector;
  std::unique_ptr<uint8_t[]> map(new uint8_t[std::max<uint32_t>(bytes, 1)]);
  std::memset(map.get(), 0xFF, bytes);

  uint32_t whole = sectors / kReadPieceSectors;
  uint32_t rest = sectors % kReadPieceSectors;
  for (uint32_t k = 0; k <= whole; ++k) {
    uint32_t count = k < whole ? kReadPieceSectors : rest;
    if (count == 0) break;
    if (!TableKey(*this)) return false;
    // A short last piece starts from 0xFF, so bytes the drive leaves out read as bad.
    std::memset(m_pDataBufB, k < whole ? 0x00 : 0xFF, kReadPieceBytes);
    uint16_t offset = static_cast<uint16_t>(k * kReadPieceSectors);
    if (m_pSataCmd->ReadBBT(m_pDataBufB, count, kSelectTable, offset) == 0) {
      m_strErrorMsg = kReadBbtFailed;
      WriteReport(m_strErrorMsg, true);
      return false;
    }
    std::memcpy(map.get() + k * kReadPieceBytes, m_pDataBufB, count * kSector);
  }
  m_pBlockStatusMap = std::move(map);
  m_nBlockStatusMapSize = bytes;
  if (checksum != nullptr) {
    *checksum = TableChecksum(m_pBlockStatusMap.get(), bytes);
    WriteReport(Format("Read BBT checksum:%x", *checksum), true);
  }
  return true;
}

bool CSlotWorker::WriteBBT(const uint8_t* table, uint8_t* rdtInfo, const uint8_t* param,
                           uint16_t* checksum, uint8_t buildMode) {
  if (!BuffersReady()) return false;
  uint32_t pageSize = m_bPageSize16K ? 16384 : m_bPageSize8K ? 8192 : m_bPageSize4K ? 4096 : 2048;
  uint32_t chunk = pageSize / kSector;
  uint32_t sectors = TableSectors(param);
  uint32_t whole = sectors / chunk;
  uint32_t rest = sectors % chunk;
  uint32_t endSector = rest == 0 ? sectors : sectors + chunk - rest;
  auto writeFailed = [&]() {
    Fail("F_T32", kWriteBbtFailed);
    WriteErrorReport();
    return false;
  };
  // The command carries the sector offset in 16 bits; a table whose record would land beyond
  // that cannot be written.
  if (endSector > 0xFFFF) return writeFailed();

  for (uint32_t k = 0; k <= whole; ++k) {
    uint32_t count = k < whole ? chunk : rest;
    if (count == 0) break;
    if (!TableKey(*this)) return false;
    uint32_t offset = k * chunk * kSector;
    std::memcpy(m_pDataBufA, table + offset, count * kSector);
    if (m_pSataCmd->WriteBBT(m_pDataBufA, count, kSelectTable, offset) == 0) return writeFailed();
  }

  uint8_t made[kRecordSize] = {};
  uint8_t* record = rdtInfo != nullptr ? rdtInfo : made;
  if (rdtInfo == nullptr || std::memcmp(record, "ZNRT", 4) != 0) {
    std::memset(record, 0, kRecordSize);
    std::memcpy(record, "ZNRT", 4);
  }
  record[kRdtBuildModeOffset] =
      static_cast<uint8_t>((record[kRdtBuildModeOffset] & 0xFC) | (buildMode & 3));
  if (checksum != nullptr) {
    *checksum = TableChecksum(table, sectors * kSector);
    WriteReport(Format("Write BBT checksum:%x", *checksum), true);
    record[kRdtChecksumOffset] = static_cast<uint8_t>(*checksum);
    record[kRdtChecksumOffset + 1] = static_cast<uint8_t>(*checksum >> 8);
  }
  if (!TableKey(*this)) return false;
  std::memset(m_pDataBufA, 0, kSector);
  std::memcpy(m_pDataBufA, record, kRecordSize);
  if (m_pSataCmd->WriteBBT(m_pDataBufA, 1, kSelectTable, endSector * kSector) == 0) {
    return writeFailed();
  }
  return true;
}

bool CSlotWorker::ReadRDTInfo(uint8_t* record, uint16_t* checksum) {
  if (!ReadRecord(*this, kSelectRdtInfo, kReadRdtInfoFailed, "ZNRT", record)) return false;
  WriteReport("Find RDT Info", true);
  uint16_t fromRdt =
      static_cast<uint16_t>(record[kRdtChecksumOffset] | record[kRdtChecksumOffset + 1] << 8);
  if (checksum != nullptr) *checksum = fromRdt;
  WriteReport(Format("BBT check sum from RDT:%x", fromRdt), true);
  WriteReport(Format("RDT_BuildBBT:%x", (record[kRdtBuildOptionsOffset] >> 4) & 1), true);
  return true;
}

uint32_t CSlotWorker::GetBufferSize(const uint8_t* param) {
  if (param != nullptr) return TableSectors(param) * kSector;
  uint32_t pageSize = m_bPageSize16K ? 16384 : m_bPageSize8K ? 8192 : m_bPageSize4K ? 4096 : 2048;
  uint64_t length = uint64_t{m_nBlocksPerPlane} * m_nCECount * m_nPlaneCount;
  length = (length + pageSize - 1) / pageSize * pageSize;
  return static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX / pageSize * pageSize));
}
