// The plane transform: the table saved before a plane change (m_BBTHeader, m_pBBTSave) rebuilt
// for the layout of the drive's table now, every status at the position its block takes there.
//
// Plane texts: the third character of the current text is the plane count the table was built
// for, the fourth of the target text the count wanted ("xx2x" to "xxx1": 2 to 1). Byte 52 of the
// RDT information record takes the target character before the record goes out with the table.
//
// The flash-code helpers below read the first three characters of a flash code text.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "drive/slot_worker.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kCeLocations = 16;
constexpr uint8_t kNoCe = '?';
constexpr uint32_t kPlaneCodeOffset = 52;

uint32_t TableBytes(const uint8_t* param) {
  return (uint32_t{param[46]} | uint32_t{param[47]} << 8) * kSector;
}

int Digit(const std::string& text, size_t at) {
  if (at >= text.size() || text[at] < '0' || text[at] > '9') return -1;
  return text[at] - '0';
}

char At(const std::string& text, size_t at) { return at < text.size() ? text[at] : '\0'; }

}  // namespace

bool CSlotWorker::PreparePlaneTransform(const std::string& current, const std::string& target,
                                        uint8_t* rdtInfo, uint8_t* /*spare*/) {
  int from = Digit(current, 2);
  int to = Digit(target, 3);
  if (from <= 0 || from > 4 || to < 0 || current[2] == target[3]) return false;
  if (rdtInfo != nullptr) rdtInfo[kPlaneCodeOffset] = static_cast<uint8_t>(target[3]);
  WriteReport(Format("Plane Transform %d to %d", from, to), true);
  return true;
}

bool CSlotWorker::TransformTable(const uint8_t* savedParam, const uint8_t* newParam,
                                 const uint8_t* savedMap, uint8_t* newMap) {
  if (savedParam == nullptr || newParam == nullptr || savedMap == nullptr || newMap == nullptr) {
    return false;
  }
  uint32_t savedBytes = TableBytes(savedParam);
  if (savedMap == m_pBBTSave.get()) savedBytes = std::min(savedBytes, m_nBBTSaveSize);
  uint32_t newBytes = TableBytes(newParam);
  // Lookups go through the position lists of each CE and die: the saved record bounded by the
  // saved map, the new one by the new map.
  std::vector<std::pair<uint32_t, uint16_t>> saved;
  std::vector<std::pair<uint32_t, uint16_t>> fresh;
  std::vector<int64_t> indexOfBlock(65536);
  for (uint32_t ce = 0; ce < kCeLocations; ++ce) {
    if (savedParam[4 + ce] == kNoCe) continue;
    for (uint32_t die = 0; die < m_nDiePerCE && die < 256; ++die) {
      ListBlockPositions(savedParam, static_cast<uint8_t>(ce), static_cast<uint8_t>(die),
                         savedBytes, &saved);
      ListBlockPositions(newParam, static_cast<uint8_t>(ce), static_cast<uint8_t>(die), newBytes,
                         &fresh);
      std::fill(indexOfBlock.begin(), indexOfBlock.end(), -1);
      for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) indexOfBlock[it->second] = it->first;
      std::vector<bool> seen(savedBytes, false);
      for (const auto& [index, block] : saved) {
        if (seen[index]) continue;  // the first position of an index names its block
        seen[index] = true;
        uint8_t status = savedMap[index];
        if (status == 0 || status == 0xFF) continue;
        int64_t j = indexOfBlock[block];
        if (j < 0) return false;
        newMap[j] = status;
      }
    }
  }
  return true;
}

void CSlotWorker::TransformPlanes(const std::string& current, const std::string& target,
                                  uint8_t* rdtInfo, const uint8_t* param) {
  if (!m_bBBTSaved || !m_pBBTSave || param == nullptr) return;
  uint8_t newParam[64];
  std::memcpy(newParam, param, sizeof(newParam));
  uint8_t spare[64] = {};
  if (!PreparePlaneTransform(current, target, rdtInfo, spare)) return;
  uint32_t bytes = TableBytes(newParam);
  std::unique_ptr<uint8_t[]> map(new (std::nothrow) uint8_t[std::max<uint32_t>(bytes, 1)]);
  if (!map) return;
  std::memset(map.get(), 0, bytes);
  if (!TransformTable(m_BBTHeader, newParam, m_pBBTSave.get(), map.get())) return;
  uint16_t checksum = 0;
  if (!WriteBBT(map.get(), rdtInfo, newParam, &checksum, 0)) return;
  m_pBlockStatusMap = std::move(map);  // the previous map is released here
  m_nBlockStatusMapSize = bytes;
  WriteReport("Plane Transformed OK!", true);
}

bool CSlotWorker::IsOver4KBlocksPerPlane(std::string code) {
  char first = At(code, 0);
  char third = At(code, 2);
  int n = std::max(Digit(code, 2), 0);
  if ((first == 'A' || first == 'B') && (third == '1' || third == '2')) return true;
  if (first == '8' && third == '1') return true;
  // Without a plane digit there is nothing to divide by: not over.
  if (n == 0) return false;
  return m_nBlocksPerCE / static_cast<uint32_t>(n) / 1024 * 1024 > 4096;
}

uint32_t CSlotWorker::GetDiePerCEByCode(std::string code) {
  uint32_t total = GetDieTotalByCode(code);
  if (m_nCECount == 0) return m_nDiePerCE;
  return std::min(total / m_nCECount, m_nDiePerCE);
}

uint32_t CSlotWorker::GetDieTotalByCode(std::string code) {
  if (m_nCECount >= 16 && m_nDiePerCE >= 4) return GetDieTotalByCodeLarge(code);
  return GetDieTotalByCodeSmall(code);
}

uint32_t CSlotWorker::GetDieTotalByCodeLarge(std::string code) {
  char first = At(code, 0);
  if (first == 'A' || first == 'B' || first == 'C' || first == 'D') return 16;
  if (first == '7' || first == 'H' || At(code, 2) == '1') return 24;
  return 32;
}

uint32_t CSlotWorker::GetDieTotalByCodeSmall(std::string code) {
  char first = At(code, 0);
  char third = At(code, 2);
  switch (first) {
    case 'A':
      if (third == '1') return 8;
      if (third == '2') return 6;
      break;
    case 'B':
      if (third == '1') return 16;
      if (third == '2') return 8;
      if (third == '4') return 4;
      break;
    case 'C':
      if (third == '1' || third == '2') return 8;
      if (At(code, 1) == '4') return 6;
      break;
    case 'D':
      return 8;
    case '7':
      return 12;
    default:
      break;
  }
  return 16;
}
