#include "sim/info.h"

#include <algorithm>
#include <cstring>

namespace sim {

// Table entries are 16 bytes: identifier, flags 0x32, ..., kind at 8-9 (little-endian). The
// firmware's table starts with attributes 0x01 and 0x05, which is how readers recognise it.
const InfoBlocks::SmartEntry InfoBlocks::kSmartEntries[7] = {
    {0x01, 0x0100}, {0x05, 0x0100}, {0x09, 0x0100}, {0x0C, 0x0100},
    {0xC2, 0x0302}, {0xAA, 0x0702}, {0xF1, 0x0100}};

InfoBlocks::InfoBlocks() {
  std::vector<uint8_t>& table = m_blocks[1];
  table.assign(Size(1), 0);
  for (size_t i = 0; i < sizeof(kSmartEntries) / sizeof(kSmartEntries[0]); ++i) {
    uint8_t* e = table.data() + 16 * i;
    e[0] = kSmartEntries[i].id;
    e[1] = 0x32;
    e[8] = static_cast<uint8_t>(kSmartEntries[i].kind);
    e[9] = static_cast<uint8_t>(kSmartEntries[i].kind >> 8);
  }
}

bool InfoBlocks::Read(uint32_t block, uint8_t* out, uint32_t bytes) const {
  if (block >= kBlocks) return false;
  std::memset(out, 0, bytes);
  const std::vector<uint8_t>& stored = m_blocks[block];
  if (!stored.empty()) std::memcpy(out, stored.data(), std::min<size_t>(bytes, stored.size()));
  return true;
}

bool InfoBlocks::Write(uint32_t block, const uint8_t* data, uint32_t bytes) {
  if (block >= kBlocks) return false;
  std::vector<uint8_t>& stored = m_blocks[block];
  stored.assign(Size(block), 0);
  std::memcpy(stored.data(), data, std::min(bytes, Size(block)));
  return true;
}

}  // namespace sim
