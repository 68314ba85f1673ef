// The block-status map: one status byte per flash block, laid out as the BBT parameter record
// describes (see bbt_on_drive.cpp for the record).
//
// Status bits: 0x80 early bad, 0x40 RDT bad, 0x20/0x10 later bad, 0x08 raid bad, 0x04 erase
// fail, 0x02 program fail, 0x01 read fail; 0 is a good block.
//
// Position of the blocks of CE c, die d (P = parameter record):
//   loc = P[4 + c] ('?' = no blocks); L = loc (numbering mode 1) or (loc >> 3) + (loc & 7) * 2
//   (mode 2); with a die extension (P41) and d >= P44: L += (d / P44) * (P43 / P42), d' = d % P44;
//   q = L % P40; n = d', or q / (P43 / P42) with the die extension.
//   Row r, plane p: index r*P43*P44*P45 + d'*P43*P45 + ((q*P45 + p) % 256),
//   block (P48*n + r)*P45 + p (16 bits).
// Every index is checked against the map's real length; a record whose geometry does not fit
// the map only loses the positions outside it.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "drive/slot_worker.h"

namespace {

constexpr uint32_t kLocationCount = 32;
constexpr uint8_t kNoCe = 0x3F;  // '?'
constexpr uint32_t kListEntries = 32768;
constexpr uint32_t kCountCes = 64;
constexpr uint32_t kCountDies = 16;
constexpr uint32_t kCountPlanes = 4;

uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The positions of one CE and die.
struct CeLayout {
  bool valid = false;
  uint64_t base = 0;       // d' * P43 * P45
  uint64_t rowStride = 0;  // P43 * P44 * P45
  uint32_t rows = 0;
  uint32_t planes = 0;
  uint32_t q = 0;
  uint32_t firstRow = 0;  // P48 * n
};

CeLayout Layout(const uint8_t* param, uint32_t ce, uint32_t die, uint32_t numberingMode) {
  CeLayout out;
  if (ce >= kLocationCount) return out;
  uint8_t loc = param[4 + ce];
  if (loc == kNoCe) return out;
  uint32_t rows = U32(param + 36);
  uint8_t slotDivisor = param[40];
  uint8_t dieExtension = param[41];
  uint8_t extensionDivisor = param[42];
  uint8_t slotsPerRow = param[43];
  uint8_t diesPerRow = param[44];
  uint8_t planes = param[45];
  uint32_t rowsPerDie = uint32_t{param[48]} | uint32_t{param[49]} << 8;
  if (slotDivisor == 0 || slotsPerRow == 0 || diesPerRow == 0 || planes == 0) return out;
  uint32_t slotsPerExtension = 0;
  if (dieExtension != 0) {
    if (extensionDivisor == 0) return out;
    slotsPerExtension = slotsPerRow / extensionDivisor;
    if (slotsPerExtension == 0) return out;
  }
  uint8_t l = numberingMode == 2 ? static_cast<uint8_t>((loc >> 3) + (loc & 7) * 2) : loc;
  uint32_t dPrime = die;
  if (dieExtension != 0 && die >= diesPerRow) {
    l = static_cast<uint8_t>(l + (die / diesPerRow) * slotsPerExtension);
    dPrime = die % diesPerRow;
  }
  out.q = l % slotDivisor;
  uint32_t n = dieExtension != 0 ? out.q / slotsPerExtension : dPrime;
  out.base = uint64_t{dPrime} * slotsPerRow * planes;
  out.rowStride = uint64_t{slotsPerRow} * diesPerRow * planes;
  out.rows = rows;
  out.planes = planes;
  out.firstRow = rowsPerDie * n;
  out.valid = true;
  return out;
}

// Calls f(index, block) for every position of the layout that lies inside a map of `size`
// bytes, rows first, planes within a row; f returns false to stop.
template <typename F>
void ForEachPosition(const CeLayout& layout, uint32_t size, F&& f) {
  if (!layout.valid) return;
  for (uint32_t r = 0; r < layout.rows; ++r) {
    uint64_t rowBase = uint64_t{r} * layout.rowStride + layout.base;
    if (rowBase >= size) return;  // later rows lie further out
    for (uint32_t p = 0; p < layout.planes; ++p) {
      uint64_t index = rowBase + ((layout.q * layout.planes + p) % 256);
      if (index >= size) continue;
      uint16_t block = static_cast<uint16_t>((layout.firstRow + r) * layout.planes + p);
      if (!f(static_cast<uint32_t>(index), block, p)) return;
    }
  }
}

struct ClassSelect {
  uint8_t a = 0;
  uint8_t b = 0;
  int exact = -1;       // status must equal this, when not -1
  bool noFail = false;  // status AND 0x0F must be 0

  bool Takes(uint8_t status) const {
    if ((status & a) == 0) return false;
    if (b != 0 && (status & b) != 0) return false;
    if (exact >= 0 && status != exact) return false;
    if (noFail && (status & 0x0F) != 0) return false;
    return true;
  }
};

// Class of flags and type; forList selects the list column, else the per-plane counts.
ClassSelect Select(uint8_t flags, uint8_t type, bool forList) {
  struct Row {
    uint8_t countA, countB, listA, listB;
    int exact;
    bool noFail;
  };
  static const Row kRows[12] = {
      {0x04, 0xC0, 0x04, 0xC0, -1, false}, {0x02, 0xC0, 0x02, 0xC0, -1, false},
      {0x01, 0xC0, 0x01, 0xC0, -1, false}, {0x08, 0xC0, 0x08, 0xC0, 0x38, false},
      {0x40, 0x00, 0x40, 0x00, -1, true},  {0x44, 0xB0, 0x04, 0xB0, -1, false},
      {0x42, 0xB0, 0x02, 0xB0, -1, false}, {0x41, 0xB0, 0x01, 0xB0, -1, false},
      {0x04, 0x70, 0x04, 0x70, -1, false}, {0x02, 0x70, 0x02, 0x70, -1, false},
      {0x01, 0x70, 0x01, 0x70, -1, false}, {0x08, 0x70, 0x08, 0x70, 0x88, false},
  };
  ClassSelect s;
  if (flags & 1) s.a = forList ? (type == 0xFF ? 0xC0 : 0x80) : 0xC0;
  if (flags & 2) {
    if (type >= 1 && type <= 12) {
      const Row& row = kRows[type - 1];
      s.a = forList ? row.listA : row.countA;
      s.b = forList ? row.listB : row.countB;
      if (forList) {
        s.exact = row.exact;
        s.noFail = row.noFail;
      }
    } else {
      s.a |= 0x30;
      if (forList && type == 0xFF) s.noFail = true;
    }
  }
  return s;
}

}  // namespace

uint8_t CSlotWorker::GetBlockStatus(uint32_t block, uint8_t ce, uint8_t die, const uint8_t* param) {
  if (!m_pBlockStatusMap || param == nullptr) return 0;
  const uint8_t* map = m_pBlockStatusMap.get();
  uint8_t status = 0;
  CeLayout layout = Layout(param, ce, die, m_nCENumberMode);
  ForEachPosition(layout, m_nBlockStatusMapSize, [&](uint32_t index, uint16_t number, uint32_t) {
    if (number != block) return true;
    status = map[index];
    return false;
  });
  return status;
}

namespace {

// CE selection of the counting operations.
bool CeCounted(const uint8_t* param, uint32_t ce, uint16_t ceMap, uint32_t physicalIndex,
               uint64_t presentMap) {
  if (ce >= kLocationCount || param[4 + ce] == kNoCe) return false;
  if (ceMap != 0 && (ce >= 16 || (ceMap & (1u << ce)) == 0)) return false;
  if (physicalIndex != 0 && (ce >= 64 || (presentMap & (uint64_t{1} << ce)) == 0)) return false;
  return true;
}

}  // namespace

void CSlotWorker::CountBadBlocksPerPlane(uint32_t (*counts)[16][4], uint32_t ceCount,
                                         const uint8_t* param, uint8_t flags, uint8_t type) {
  if (counts == nullptr) return;
  std::memset(counts, 0, sizeof(uint32_t) * kCountCes * kCountDies * kCountPlanes);
  if (!m_pBlockStatusMap || param == nullptr) return;
  const uint8_t* map = m_pBlockStatusMap.get();
  ClassSelect select = Select(flags, type, false);
  for (uint32_t ce = 0; ce < ceCount && ce < kCountCes; ++ce) {
    if (!CeCounted(param, ce, m_wCEMap, m_bPhysicalCEIndex, m_qwCEPresentMap)) continue;
    for (uint32_t die = 0; die < m_nDiePerCE && die < kCountDies; ++die) {
      CeLayout layout = Layout(param, ce, die, m_nCENumberMode);
      ForEachPosition(layout, m_nBlockStatusMapSize, [&](uint32_t index, uint16_t, uint32_t p) {
        if (p < kCountPlanes && select.Takes(map[index])) ++counts[ce][die][p];
        return true;
      });
    }
  }
}

void CSlotWorker::CountBlockTotals(uint32_t* totals4, uint32_t ceCount, const uint8_t* param) {
  if (totals4 == nullptr) return;
  std::memset(totals4, 0, 4 * sizeof(uint32_t));
  if (!m_pBlockStatusMap || param == nullptr) return;
  const uint8_t* map = m_pBlockStatusMap.get();
  for (uint32_t ce = 0; ce < ceCount; ++ce) {
    if (!CeCounted(param, ce, m_wCEMap, m_bPhysicalCEIndex, m_qwCEPresentMap)) continue;
    for (uint32_t die = 0; die < m_nDiePerCE; ++die) {
      CeLayout layout = Layout(param, ce, die, m_nCENumberMode);
      ForEachPosition(layout, m_nBlockStatusMapSize, [&](uint32_t index, uint16_t, uint32_t) {
        uint8_t status = map[index];
        if (status & 0x80) ++totals4[0];
        if (status & 0x40) ++totals4[1];
        if ((status & 0x0F) != 0 && (status & 0xC0) == 0) ++totals4[2];
        return true;
      });
    }
  }
  uint64_t all = uint64_t{U32(param + 36)} * param[45] * param[44] * param[43];
  totals4[3] = static_cast<uint32_t>(all - totals4[0] - totals4[1] - totals4[2]);
}

uint32_t CSlotWorker::CountBadBlocksByCE(uint32_t ceCount, int ceFilter, const uint8_t* param,
                                         uint8_t maskA, uint8_t maskB) {
  if (!m_pBlockStatusMap || param == nullptr) return 0;
  const uint8_t* map = m_pBlockStatusMap.get();
  bool raid = maskA == 0x08 && maskB == 0xC0;
  uint32_t count = 0;
  for (uint32_t ce = 0; ce < ceCount; ++ce) {
    if (ceFilter != -1 && static_cast<int>(ce) != ceFilter) continue;
    if (!CeCounted(param, ce, m_wCEMap, m_bPhysicalCEIndex, m_qwCEPresentMap)) continue;
    for (uint32_t die = 0; die < m_nDiePerCE; ++die) {
      CeLayout layout = Layout(param, ce, die, m_nCENumberMode);
      ForEachPosition(layout, m_nBlockStatusMapSize, [&](uint32_t index, uint16_t, uint32_t) {
        uint8_t status = map[index];
        if ((status & maskA) == 0) return true;
        if (maskB != 0 && (status & maskB) != 0) return true;
        if (raid && (status & 0xC7) != 0) return true;
        ++count;
        return true;
      });
    }
  }
  return count;
}

uint32_t CSlotWorker::ListBadBlocksByType(uint16_t* list, uint8_t ce, uint8_t die,
                                          const uint8_t* param, uint8_t flags, uint8_t type) {
  if (list == nullptr) return 0;
  std::memset(list, 0xFF, kListEntries * sizeof(uint16_t));
  if (!m_pBlockStatusMap || param == nullptr) return 0;
  const uint8_t* map = m_pBlockStatusMap.get();
  ClassSelect select = Select(flags, type, true);
  uint32_t count = 0;
  CeLayout layout = Layout(param, ce, die, m_nCENumberMode);
  ForEachPosition(layout, m_nBlockStatusMapSize, [&](uint32_t index, uint16_t block, uint32_t) {
    if (select.Takes(map[index])) list[count++] = block;
    return count < kListEntries;
  });
  return count;
}

void CSlotWorker::ListBlocksByMask(uint16_t* list, uint32_t* count, uint8_t ce, uint8_t die,
                                   const uint8_t* param, uint8_t maskA, uint8_t maskB) {
  uint32_t found = 0;
  if (list != nullptr) std::memset(list, 0xFF, kListEntries * sizeof(uint16_t));
  if (list != nullptr && m_pBlockStatusMap && param != nullptr) {
    const uint8_t* map = m_pBlockStatusMap.get();
    CeLayout layout = Layout(param, ce, die, m_nCENumberMode);
    ForEachPosition(layout, m_nBlockStatusMapSize, [&](uint32_t index, uint16_t block, uint32_t) {
      uint8_t status = map[index];
      if ((status & maskA) != 0 && (maskB == 0 || (status & maskB) != 0)) list[found++] = block;
      return found < kListEntries;
    });
  }
  if (count != nullptr) *count = found;
}

void CSlotWorker::MarkBlocksFromList(uint8_t* target, const std::string& listText, uint8_t ce,
                                     uint8_t die, const uint8_t* param, uint8_t bitsA,
                                     uint8_t bitsB) {
  if (target == nullptr || param == nullptr) return;
  std::string text = listText;
  size_t eq = text.find('=');
  if (eq != std::string::npos) {
    size_t semi = text.find(';');
    if (semi == std::string::npos || semi < eq + 4) return;
    text = text.substr(eq + 1, semi - eq - 1);
  }
  std::vector<uint32_t> blocks;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of(" \t,", pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos) {
      std::string token = text.substr(pos, end - pos);
      blocks.push_back(static_cast<uint32_t>(std::strtoul(token.c_str(), nullptr, 16)));
    }
    pos = end + 1;
  }
  if (blocks.empty()) return;
  // Block numbers are 16 bits: one flag each, so a long list costs one pass over the CE.
  std::vector<bool> listed(65536, false);
  for (uint32_t b : blocks) {
    if (b <= 0xFFFF) listed[b] = true;
  }
  uint32_t size = GetBufferSize(param);
  CeLayout layout = Layout(param, ce, die, m_nCENumberMode);
  ForEachPosition(layout, size, [&](uint32_t index, uint16_t block, uint32_t) {
    if (listed[block]) target[index] |= static_cast<uint8_t>(bitsA | bitsB);
    return true;
  });
}

bool CSlotWorker::TransformPlaneCore(uint32_t value, const uint8_t* param, uint8_t ce, uint8_t die,
                                     uint8_t direction, uint32_t* result) {
  return TransformPlaneCore(value, param, ce, die, direction, result, m_nBlockStatusMapSize);
}

void CSlotWorker::ListBlockPositions(const uint8_t* param, uint8_t ce, uint8_t die,
                                     uint32_t mapBytes,
                                     std::vector<std::pair<uint32_t, uint16_t>>* out) {
  if (out == nullptr) return;
  out->clear();
  if (param == nullptr) return;
  CeLayout layout = Layout(param, ce, die, m_nCENumberMode);
  ForEachPosition(layout, mapBytes, [&](uint32_t index, uint16_t block, uint32_t) {
    out->emplace_back(index, block);
    return true;
  });
}

bool CSlotWorker::TransformPlaneCore(uint32_t value, const uint8_t* param, uint8_t ce, uint8_t die,
                                     uint8_t direction, uint32_t* result, uint32_t mapBytes) {
  if (param == nullptr || result == nullptr) return false;
  bool found = false;
  CeLayout layout = Layout(param, ce, die, m_nCENumberMode);
  ForEachPosition(layout, mapBytes, [&](uint32_t index, uint16_t block, uint32_t) {
    if ((direction == 0 ? index : block) != value) return true;
    *result = direction == 0 ? block : index;
    found = true;
    return false;
  });
  return found;
}

bool CSlotWorker::BlockStatusIndex(const uint8_t* param, uint8_t ce, uint8_t die, uint32_t row,
                                   uint32_t plane, uint64_t* index) {
  if (param == nullptr || index == nullptr) return false;
  CeLayout layout = Layout(param, ce, die, m_nCENumberMode);
  if (!layout.valid) return false;
  *index =
      uint64_t{row} * layout.rowStride + layout.base + ((layout.q * layout.planes + plane) % 256);
  return true;
}
