// The 3rd bad-block table: per CE a run of 512-byte records of 500 blocks each, kept on the drive
// as 2n sectors (record k at sector 2k, its bitwise complement at 2k + 1).
//
// Record (little-endian):
//   0    4    "ZNBT", or "ZNBS" when SortBB_Mark of section Other of param.ini is non-zero
//   4    500  one entry per block: bits 7-6 class (01 good, 10 bad, 00 none), bit 2 read fail,
//             bit 1 program fail, bit 0 erase fail
//   504  2    low 16 bits of the blocks per CE
//   506  2    0
//   508  2    entries whose block has a non-zero status
//   510  2    sum of bytes 0..509
// Block B of a CE is entry B % 500 of record B / 500; for die d, row r, plane p
// B = d x (blocks per CE / dies per CE) + r x planes + p.
//
// Commands: CSataCmd::Read3rdBBT (selector, sector offset) in pieces of 128 sectors and
// CSataCmd::Write3rdBBT (selector, byte offset) in pieces of 8 sectors, each after the access key.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "device/sata_cmd.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/step_letter.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kEntries = 500;
constexpr uint32_t kReadPieceSectors = 128;
constexpr uint32_t kWritePieceSectors = 8;
// 2n sectors must stay addressable by the 16-bit sector offset of the commands.
constexpr uint32_t kMaxRecords = 0x10000 / 2;
constexpr uint32_t kCes = 16;
constexpr uint32_t kKeyDelayMs = 300;
constexpr uint8_t kNoCe = 0x3F;  // '?'
const char* const kReadFailed = "Issue Read 3rd BBT Command Failed !!!";
const char* const kWriteFailed = "Issue Write 3rd party BBT Command Failed !!!";

uint32_t RecordsPerCe(uint32_t blocksPerCe) {
  return blocksPerCe / kEntries + (blocksPerCe % kEntries != 0 ? 1 : 0);
}

// The CE's location code of the position rule (before any die extension).
uint8_t LocationCode(uint8_t loc, uint32_t numberingMode) {
  return numberingMode == 2 ? static_cast<uint8_t>((loc >> 3) + (loc & 7) * 2) : loc;
}

bool CeSelected(uint16_t ceMap, const uint8_t* param, uint32_t ce) {
  if (ceMap != 0 && (ceMap & (1u << ce)) == 0) return false;
  return param[4 + ce] != kNoCe;
}

void PutU16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

bool CSlotWorker::Read3rdBBTRaw(uint8_t* out, uint32_t records, uint8_t selector) {
  if (!BuffersReady()) return false;
  if (records > kMaxRecords) {
    Fail("F_x50", kReadFailed);
    WriteReport(m_strErrorMsg, true);
    WriteErrorReport();
    return false;
  }
  std::memset(out, 0, size_t{records} * kSector);
  uint32_t sectors = 2 * records;
  for (uint32_t first = 0; first < sectors; first += kReadPieceSectors) {
    uint32_t count = std::min(kReadPieceSectors, sectors - first);
    if (!SetAPKey(false, kKeyDelayMs)) {
      ReplaceStepLetter(m_strErrorCode, 'J');
      WriteErrorReport();
      return false;
    }
    std::memset(m_pDataBufB, 0, kReadPieceSectors * kSector);
    if (m_pSataCmd->Read3rdBBT(m_pDataBufB, count, selector, static_cast<uint16_t>(first)) == 0) {
      Fail("F_x50", kReadFailed);
      WriteReport(m_strErrorMsg, true);
      WriteErrorReport();
      return false;
    }
    // The records only; their complements stay behind.
    for (uint32_t s = 0; s < count; s += 2) {
      std::memcpy(out + size_t{(first + s) / 2} * kSector, m_pDataBufB + s * kSector, kSector);
    }
  }
  return true;
}

bool CSlotWorker::Write3rdBBTRaw(const uint8_t* records, uint32_t count, uint8_t selector) {
  if (!BuffersReady()) return false;
  if (count > kMaxRecords) {
    Fail("F_x50", kWriteFailed);
    WriteErrorReport();
    return false;
  }
  uint32_t sectors = 2 * count;
  for (uint32_t first = 0; first < sectors; first += kWritePieceSectors) {
    uint32_t pieceSectors = std::min(kWritePieceSectors, sectors - first);
    if (!SetAPKey(true, kKeyDelayMs)) {
      ReplaceStepLetter(m_strErrorCode, 'T');
      WriteErrorReport();
      return false;
    }
    for (uint32_t s = 0; s < pieceSectors; s += 2) {
      const uint8_t* record = records + size_t{(first + s) / 2} * kSector;
      uint8_t* to = m_pDataBufA + size_t{s} * kSector;
      std::memcpy(to, record, kSector);
      for (uint32_t i = 0; i < kSector; ++i) to[kSector + i] = static_cast<uint8_t>(~record[i]);
    }
    if (m_pSataCmd->Write3rdBBT(m_pDataBufA, pieceSectors, selector, first * kSector) == 0) {
      Fail("F_T32", kWriteFailed);
      WriteErrorReport();
      return false;
    }
  }
  return true;
}

namespace {

// The system information with the step letter 'T'; a drive without dies is reported as a
// failed read, since every block number divides by them.
bool ReadGeometry(CSlotWorker& worker) {
  if (!worker.GetSystemInfo()) {
    ReplaceStepLetter(worker.m_strErrorCode, 'T');
    worker.WriteErrorReport();
    return false;
  }
  if (worker.m_nDiePerCE == 0) {
    worker.m_strErrorCode = "I_T08";
    worker.m_strErrorMsg = "Issue GetSystemInfo Command Failed.";
    worker.WriteErrorReport();
    return false;
  }
  return true;
}

}  // namespace

bool CSlotWorker::Read3rdBBT(uint8_t* target, const uint8_t* param, void* /*spare*/,
                             uint32_t* rawSize) {
  if (target == nullptr || param == nullptr) return false;
  if (!ReadGeometry(*this)) return false;
  uint32_t records = RecordsPerCe(m_nBlocksPerCE);
  if (records > kMaxRecords) {
    Fail("F_x50", kReadFailed);
    WriteReport(m_strErrorMsg, true);
    WriteErrorReport();
    return false;
  }
  size_t ceBytes = size_t{records} * kSector;
  size_t rawBytes = kCes * ceBytes;
  m_pRaw3rdBbt.reset();
  m_nRaw3rdBbtSize = 0;
  std::unique_ptr<uint8_t[]> raw(new (std::nothrow) uint8_t[std::max<size_t>(rawBytes, 1)]);
  if (!raw) {
    Fail("I_x51", "Cannot allocate page memory !");
    WriteErrorReport();
    return false;
  }
  std::memset(raw.get(), 0xFF, rawBytes);
  m_pRaw3rdBbt = std::move(raw);
  m_nRaw3rdBbtSize = static_cast<uint32_t>(rawBytes);

  uint32_t planes = param[45];
  uint32_t rowsPerDie = uint32_t{param[48]} | uint32_t{param[49]} << 8;
  uint32_t blocksPerDie = m_nBlocksPerCE / m_nDiePerCE;
  for (uint32_t ce = 0; ce < kCes; ++ce) {
    if (!CeSelected(m_wCEMap, param, ce)) continue;
    uint8_t* ceRecords = m_pRaw3rdBbt.get() + ce * ceBytes;
    if (!Read3rdBBTRaw(ceRecords, records, LocationCode(param[4 + ce], m_nCENumberMode))) {
      m_strErrorMsg = "Read 3rd BBT Failed !!!";
      WriteReport(m_strErrorMsg, true);
      return false;
    }
    if (m_bPhysicalCEIndex != 0 && (m_qwCEPresentMap >> ce & 1) == 0) continue;
    // The bad entries as block numbers of the position rule, one list per kind of failure.
    std::string lists[8];
    for (uint32_t b = 0; b < records * kEntries && blocksPerDie != 0; ++b) {
      uint8_t entry = ceRecords[size_t{b / kEntries} * kSector + 4 + b % kEntries];
      if ((entry & 0xC0) != 0x80) continue;
      uint32_t number = rowsPerDie * (b / blocksPerDie) * planes + b % blocksPerDie;
      std::string& list = lists[entry & 7];
      if (!list.empty()) list += ",";
      list += Format("%x", number);
    }
    for (uint32_t die = 0; die < m_nDiePerCE && die < 256; ++die) {
      for (uint32_t kind = 0; kind < 8; ++kind) {
        if (lists[kind].empty()) continue;
        uint8_t fails = static_cast<uint8_t>((kind & 1 ? 0x04 : 0) | (kind & 2 ? 0x02 : 0) |
                                             (kind & 4 ? 0x01 : 0));
        MarkBlocksFromList(target, lists[kind], static_cast<uint8_t>(ce), static_cast<uint8_t>(die),
                           param, 0x80, fails);
      }
    }
  }
  if (rawSize != nullptr) *rawSize = m_nRaw3rdBbtSize;
  return true;
}

bool CSlotWorker::Write3rdBBT(const uint8_t* param) {
  if (param == nullptr) return false;
  if (!ReadGeometry(*this)) return false;
  const char* magic =
      driveini::ReadInt(g_ParamIniPath, "Other", "SortBB_Mark", 0) != 0 ? "ZNBS" : "ZNBT";
  uint32_t records = RecordsPerCe(m_nBlocksPerCE);
  if (records > kMaxRecords) {
    Fail("F_x50", kWriteFailed);
    WriteErrorReport();
    return false;
  }
  uint32_t rows = uint32_t{param[36]} | uint32_t{param[37]} << 8 | uint32_t{param[38]} << 16 |
                  uint32_t{param[39]} << 24;
  uint32_t planes = param[45];
  uint32_t blocksPerDie = m_nBlocksPerCE / m_nDiePerCE;
  const uint8_t* map = m_pBlockStatusMap.get();
  std::vector<uint8_t> table(size_t{records} * kSector);
  std::vector<uint32_t> counters(records);
  for (uint32_t ce = 0; ce < kCes; ++ce) {
    if (!CeSelected(m_wCEMap, param, ce)) continue;
    std::fill(table.begin(), table.end(), 0);
    std::fill(counters.begin(), counters.end(), 0);
    for (uint32_t die = 0; die < m_nDiePerCE && die < 256; ++die) {
      for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t p = 0; p < planes; ++p) {
          uint64_t block = uint64_t{die} * blocksPerDie + uint64_t{r} * planes + p;
          if (block >= uint64_t{records} * kEntries) continue;  // outside the CE's records
          uint64_t index = 0;
          if (!BlockStatusIndex(param, static_cast<uint8_t>(ce), static_cast<uint8_t>(die), r, p,
                                &index)) {
            continue;
          }
          uint8_t s = map != nullptr && index < m_nBlockStatusMapSize ? map[index] : 0;
          // Read, program and erase fail become entry bits 2, 1 and 0; raid bad counts as a read
          // fail unless a read or program fail is there already.
          uint8_t fails = 0;
          if (s & 0x01) fails |= 0x04;
          if (s & 0x02) fails |= 0x02;
          if (s & 0x04) fails |= 0x01;
          if ((s & 0x08) && (fails & 0x06) == 0) fails |= 0x04;
          bool bad = fails != 0 || (s & 0xF0) != 0;
          uint8_t entry = bad ? static_cast<uint8_t>(0x80 | fails) : 0x40;
          uint32_t k = static_cast<uint32_t>(block / kEntries);
          table[size_t{k} * kSector + 4 + block % kEntries] = entry;
          if (s != 0) ++counters[k];
        }
      }
    }
    for (uint32_t k = 0; k < records; ++k) {
      uint8_t* record = table.data() + size_t{k} * kSector;
      std::memcpy(record, magic, 4);
      PutU16(record + 504, m_nBlocksPerCE);
      PutU16(record + 508, counters[k]);
      uint32_t sum = 0;
      for (uint32_t i = 0; i < 510; ++i) sum += record[i];
      PutU16(record + 510, sum);
    }
    uint8_t loc = LocationCode(param[4 + ce], m_nCENumberMode);
    uint8_t slot = param[40] != 0 ? static_cast<uint8_t>(loc % param[40]) : loc;
    if (!Write3rdBBTRaw(table.data(), records, slot)) {
      m_strErrorMsg = "Write 3rd BBT Failed !!!";
      WriteReport(m_strErrorMsg, true);
      WriteErrorReport();
      return false;
    }
  }
  return true;
}
