#include "sim/info.h"

#include <algorithm>
#include <cstring>

namespace sim {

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
