#include "sim/media.h"

#include <cstring>

namespace sim {

void Media::Read(uint64_t lba, uint32_t sectors, uint8_t* out) const {
  for (uint32_t i = 0; i < sectors; ++i, out += kSectorSize) {
    auto it = m_sectors.find(lba + i);
    if (it == m_sectors.end()) {
      std::memset(out, 0, kSectorSize);
    } else if (const uint8_t* fill = std::get_if<uint8_t>(&it->second)) {
      std::memset(out, *fill, kSectorSize);
    } else {
      std::memcpy(out, std::get<1>(it->second).data(), kSectorSize);
    }
  }
}

void Media::Write(uint64_t lba, uint32_t sectors, const uint8_t* data) {
  for (uint32_t i = 0; i < sectors; ++i, data += kSectorSize) {
    bool uniform = true;
    for (uint32_t b = 1; b < kSectorSize && uniform; ++b) uniform = data[b] == data[0];
    if (uniform && data[0] == 0) {
      m_sectors.erase(lba + i);
    } else if (uniform) {
      m_sectors[lba + i] = data[0];
    } else {
      std::array<uint8_t, kSectorSize> copy;
      std::memcpy(copy.data(), data, kSectorSize);
      m_sectors[lba + i] = copy;
    }
  }
}

void Media::Trim(uint64_t lba, uint64_t sectors) {
  if (sectors > m_sectors.size()) {
    for (auto it = m_sectors.begin(); it != m_sectors.end();) {
      it = (it->first >= lba && it->first - lba < sectors) ? m_sectors.erase(it) : std::next(it);
    }
    return;
  }
  for (uint64_t i = 0; i < sectors; ++i) m_sectors.erase(lba + i);
}

}  // namespace sim
