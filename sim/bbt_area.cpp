#include "sim/bbt_area.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

// Sectors past the table that a write may reach: the record goes to the sector after the table
// taken up to a whole flash page (up to 32 sectors further).
constexpr uint32_t kTailSectors = 64;

void PutU16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

uint16_t BbtArea::Checksum(const uint8_t* data, size_t length) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < length; ++i) {
    crc ^= static_cast<uint16_t>(data[i] << 8);
    for (int b = 0; b < 8; ++b) {
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
  }
  return static_cast<uint16_t>(~crc);
}

BbtArea::BbtArea(const Flash& flash, uint8_t numberingMode)
    : m_flash(flash),
      m_numberingMode(flash.Config().channels != 0 ? static_cast<uint8_t>(flash.Config().channels)
                                                   : numberingMode) {
  const FlashConfig& f = flash.Config();
  uint32_t ces = std::min(f.ces, kMaxCes);
  m_slots = std::max<uint32_t>(ces, 1);
  uint64_t bytes = uint64_t{f.blocksPerPlane} * m_slots * f.diesPerCe * f.planes;
  m_tableSectors =
      static_cast<uint32_t>(std::min<uint64_t>((bytes + kSector - 1) / kSector, 0xFFFF));

  std::memcpy(m_param.data(), "DBTP", 4);
  for (uint32_t c = 0; c < kMaxCes; ++c) {
    uint8_t loc = '?';
    if (c < ces) {
      uint32_t s = SlotOf(c);
      loc = static_cast<uint8_t>(m_numberingMode == 2 ? ((s >> 1) | (s & 1) << 3) : s);
    }
    m_param[4 + c] = loc;
  }
  for (int i = 0; i < 4; ++i) m_param[36 + i] = static_cast<uint8_t>(f.blocksPerPlane >> (8 * i));
  m_param[40] = static_cast<uint8_t>(m_slots);
  m_param[41] = 0;
  m_param[42] = 1;
  m_param[43] = static_cast<uint8_t>(m_slots);
  m_param[44] = static_cast<uint8_t>(f.diesPerCe);
  m_param[45] = static_cast<uint8_t>(f.planes);
  PutU16(&m_param[46], m_tableSectors);
  PutU16(&m_param[48], f.blocksPerPlane);

  // The record the RDT firmware left: the CEs it ran and the checksum of the table it built.
  std::vector<uint8_t> table = Derived();
  std::memcpy(m_rdtSector.data(), "ZNRT", 4);
  uint32_t ceMap = ces >= 16 ? 0xFFFF : (1u << ces) - 1;
  m_rdtSector[12] = 0x02;  // the CE map is valid
  m_rdtSector[17] = 0x10;  // the RDT firmware built the table
  PutU16(&m_rdtSector[19], ceMap);
  // The checksum covers what the station checks: the good blocks the system information
  // reports (0xD0) x CEs x planes bytes of the table, at most the whole table.
  size_t covered =
      static_cast<size_t>(std::min<uint64_t>(flash.GoodBlocks() * f.ces * f.planes, table.size()));
  bool checksumGiven = false;
  for (const auto& [offset, bytes] : f.rdtInfoBytes) {
    for (size_t i = 0; i < bytes.size() && offset + i < 64; ++i) {
      m_rdtSector[offset + i] = bytes[i];
      checksumGiven = checksumGiven || offset + i == 21 || offset + i == 22;
    }
  }
  if (!checksumGiven) PutU16(&m_rdtSector[21], Checksum(table.data(), covered));
  if (f.noRdtInfo) RemoveRdtInfo();
}

int64_t BbtArea::IndexOf(uint32_t ce, uint32_t block) const {
  const FlashConfig& f = m_flash.Config();
  if (ce >= std::min(f.ces, kMaxCes) || f.planes == 0) return -1;
  uint32_t perDie = f.blocksPerPlane * f.planes;
  if (perDie == 0 || block >= perDie * f.diesPerCe) return -1;
  uint32_t die = block / perDie;
  uint32_t row = (block % perDie) / f.planes;
  uint32_t plane = block % f.planes;
  return int64_t{row} * m_slots * f.diesPerCe * f.planes + int64_t{die} * m_slots * f.planes +
         int64_t{SlotOf(ce)} * f.planes + plane;
}

std::vector<uint8_t> BbtArea::Derived() const {
  const FlashConfig& f = m_flash.Config();
  std::vector<uint8_t> table(size_t{m_tableSectors} * kSector, 0);
  uint32_t blocks = f.blocksPerPlane * f.planes * f.diesPerCe;
  for (uint32_t ce = 0; ce < std::min(f.ces, kMaxCes); ++ce) {
    const uint8_t* status = m_flash.StatusBytes(ce);
    if (status == nullptr) continue;
    for (uint32_t b = 0; b < blocks; ++b) {
      if (status[b] == 0) continue;
      int64_t index = IndexOf(ce, b);
      if (index < 0 || static_cast<size_t>(index) >= table.size()) continue;
      table[static_cast<size_t>(index)] = status[b];
    }
  }
  return table;
}

std::vector<uint8_t> BbtArea::Table() { return m_written ? m_table : Derived(); }

std::array<uint8_t, 64> BbtArea::Param() const { return m_param; }

std::array<uint8_t, 64> BbtArea::RdtInfo() const {
  std::array<uint8_t, 64> r = {};
  if (m_hasRdtInfo) std::memcpy(r.data(), m_rdtSector.data(), 64);
  return r;
}

void BbtArea::SetTable(const std::vector<uint8_t>& table) {
  m_table.assign(size_t{m_tableSectors} * kSector, 0);
  std::memcpy(m_table.data(), table.data(), std::min(table.size(), m_table.size()));
  m_written = true;
}

void BbtArea::SetParam(const std::array<uint8_t, 64>& param) {
  m_param = param;
  uint32_t sectors = uint32_t{param[46]} | uint32_t{param[47]} << 8;
  if (sectors != m_tableSectors) {
    std::vector<uint8_t> table = Table();
    m_tableSectors = sectors;
    SetTable(table);
  }
}

void BbtArea::SetRdtInfo(const std::array<uint8_t, 64>& record) {
  m_rdtSector.fill(0);
  std::memcpy(m_rdtSector.data(), record.data(), 64);
  m_hasRdtInfo = true;
}

void BbtArea::RemoveRdtInfo() {
  m_rdtSector.fill(0);
  m_hasRdtInfo = false;
}

bool BbtArea::Read(uint8_t selector, uint32_t offset, uint32_t sectors, uint8_t* out) {
  std::memset(out, 0, size_t{sectors} * kSector);
  switch (selector) {
    case 0: {
      if (uint64_t{offset} + sectors > m_tableSectors + kTailSectors) return false;
      m_pieces.emplace_back(offset, sectors);
      std::vector<uint8_t> table = Table();
      for (uint32_t s = 0; s < sectors; ++s) {
        uint32_t sector = offset + s;
        if (sector < m_tableSectors) {
          std::memcpy(out + s * kSector, table.data() + size_t{sector} * kSector, kSector);
        }
      }
      return true;
    }
    case 1:
      if (offset != 0 || sectors != 1) return false;
      std::memcpy(out, m_param.data(), m_param.size());
      return true;
    case 2:
      if (offset != 0 || sectors != 1) return false;
      if (m_hasRdtInfo) std::memcpy(out, m_rdtSector.data(), kSector);
      return true;
    default:
      return false;
  }
}

bool BbtArea::Write(uint8_t selector, uint32_t offset, uint32_t sectors, const uint8_t* data) {
  if (selector != 0) return false;
  if (uint64_t{offset} + sectors > m_tableSectors + kTailSectors) return false;
  m_pieces.emplace_back(offset, sectors);
  std::vector<uint8_t> table = Table();
  bool recordSeen = false;
  for (uint32_t s = 0; s < sectors; ++s) {
    uint32_t sector = offset + s;
    const uint8_t* in = data + size_t{s} * kSector;
    if (sector < m_tableSectors) {
      std::memcpy(table.data() + size_t{sector} * kSector, in, kSector);
    } else if (!recordSeen) {
      // The first sector past the table holds the RDT information record.
      std::memcpy(m_rdtSector.data(), in, kSector);
      m_hasRdtInfo = std::memcmp(in, "ZNRT", 4) == 0;
      recordSeen = true;
    }
  }
  m_table = std::move(table);
  m_written = true;
  return true;
}

}  // namespace sim
