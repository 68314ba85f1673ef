#include "sim/pram.h"

#include <cstring>

namespace sim {

namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace

void ProgramRam::Reset() {
  m_seeded = false;
  m_table = {};
  m_pieces.clear();
  m_iCode.clear();
  m_iCodeLast = false;
}

void ProgramRam::Seed(const uint8_t* data, uint32_t bytes) {
  Reset();
  if (bytes < 56) return;
  for (size_t i = 0; i < m_table.size(); ++i) {
    m_table[i] = {Le32(data + 8 * i), Le32(data + 8 * i + 4)};
  }
  m_seeded = true;
}

bool ProgramRam::Program(uint32_t address, uint32_t length, uint32_t dataBytes) {
  if (!m_seeded || length == 0 || length != dataBytes) return false;
  m_pieces.emplace(address, length);
  return true;
}

uint64_t ProgramRam::Uncovered(uint32_t address, uint32_t length) const {
  uint64_t end = uint64_t{address} + length;
  uint64_t at = address;
  uint64_t uncovered = 0;
  for (auto it = m_pieces.lower_bound(address); it != m_pieces.end() && it->first < end; ++it) {
    uint64_t pieceEnd = uint64_t{it->first} + it->second;
    if (it->first != at || pieceEnd > end) {
      // A gap, an overlap or a piece running past the section: the section does not check out.
      return it->first > at ? it->first - at : length;
    }
    at = pieceEnd;
  }
  uncovered += end - at;
  return uncovered;
}

uint32_t ProgramRam::Crc(uint32_t address, uint32_t length) const {
  if (!m_seeded || length == 0) return 0;
  for (size_t i = 0; i < m_table.size(); ++i) {
    if (static_cast<int>(i) == m_crcFailSection && m_table[i].first == address &&
        m_table[i].second == length) {
      return kPramCrcGood ^ 1;
    }
  }
  uint64_t missing = Uncovered(address, length);
  return missing == 0 ? kPramCrcGood : static_cast<uint32_t>(missing);
}

bool ProgramRam::Loaded() const {
  if (!m_seeded) return false;
  bool any = false;
  for (size_t i = 0; i < 6; ++i) {
    if (m_table[i].second == 0) continue;
    any = true;
    if (Uncovered(m_table[i].first, m_table[i].second) != 0) return false;
  }
  return any;
}

bool ProgramRam::ProgramICode(uint32_t index, bool last, const uint8_t* data, uint32_t bytes) {
  if (!Loaded() || data == nullptr || bytes == 0) return false;
  m_iCode[index].assign(data, data + bytes);
  if (last) m_iCodeLast = true;
  return true;
}

bool ProgramRam::VerifyICode(uint32_t index, const uint8_t* data, uint32_t bytes) const {
  auto it = m_iCode.find(index);
  return it != m_iCode.end() && data != nullptr && it->second.size() == bytes &&
         std::memcmp(it->second.data(), data, bytes) == 0;
}

}  // namespace sim
