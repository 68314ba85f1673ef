#include "drive/crc16.h"

#include <array>

namespace {

// Table of the reflected polynomial 0x8005 (0xA001), one lookup per character.
constexpr std::array<uint16_t, 256> MakeTable() {
  std::array<uint16_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint16_t value = static_cast<uint16_t>(n);
    for (int bit = 0; bit < 8; ++bit) {
      value = (value & 1) ? static_cast<uint16_t>((value >> 1) ^ 0xA001) : (value >> 1);
    }
    table[n] = value;
  }
  return table;
}

constexpr std::array<uint16_t, 256> kTable = MakeTable();
static_assert(kTable[1] == 0xC0C1 && kTable[128] == 0xA001 && kTable[255] == 0x4040);

}  // namespace

void CCrc16::Init(uint16_t& crc) const { crc = 0xFFFF; }

void CCrc16::Compute(uint16_t& crc, const std::string& text) const {
  for (unsigned char c : text) crc = static_cast<uint16_t>((crc >> 8) ^ kTable[(crc ^ c) & 0xFF]);
}

void CCrc16::InitCcitt(uint16_t& crc) const { crc = 0xFFFF; }

void CCrc16::UpdateCcitt(uint16_t& crc, const uint8_t* data, size_t length) const {
  if (!data) return;
  for (size_t i = 0; i < length; ++i) {
    uint16_t r = static_cast<uint16_t>((crc >> 8) | (crc << 8));
    r ^= data[i];
    r ^= static_cast<uint16_t>((r & 0xFF) >> 4);
    r ^= static_cast<uint16_t>(r << 12);
    r ^= static_cast<uint16_t>((r & 0xFF) << 5);
    crc = r;
  }
}

void CCrc16::FinalCcitt(uint16_t& crc) const { crc = static_cast<uint16_t>(~crc); }
