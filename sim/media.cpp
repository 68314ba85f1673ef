#include "sim/media.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace sim {

namespace {

bool Uniform(const uint8_t* data, size_t bytes) {
  for (size_t i = 1; i < bytes; ++i) {
    if (data[i] != data[0]) return false;
  }
  return true;
}

// How an altered sector reads back.
void Alter(uint8_t* sector) {
  sector[0] ^= 0xFF;
  sector[Media::kSectorSize / 2] ^= 0x5A;
}

}  // namespace

void Media::SplitAt(uint64_t lba) {
  auto it = m_extents.upper_bound(lba);
  if (it == m_extents.begin()) return;
  --it;
  uint64_t start = it->first;
  Extent& e = it->second;
  if (start == lba || start + e.length <= lba) return;
  Extent right = e;
  right.length = start + e.length - lba;
  right.phase = e.block ? (e.phase + (lba - start)) % e.BlockSectors() : 0;
  e.length = lba - start;
  m_extents.emplace(lba, std::move(right));
}

void Media::Erase(uint64_t lba, uint64_t sectors) {
  if (sectors == 0) return;
  SplitAt(lba);
  SplitAt(lba + sectors);
  auto first = m_extents.lower_bound(lba);
  auto last = m_extents.lower_bound(lba + sectors);
  m_extents.erase(first, last);
}

void Media::MergeBackward(uint64_t lba) {
  auto it = m_extents.find(lba);
  if (it == m_extents.end() || it == m_extents.begin()) return;
  auto prev = std::prev(it);
  Extent& p = prev->second;
  const Extent& e = it->second;
  if (prev->first + p.length != lba) return;
  bool continues = false;
  if (!p.block && !e.block) {
    continues = p.fill == e.fill;
  } else if (p.block && e.block) {
    continues = true;
    for (uint64_t i = 0; i < e.length && continues; ++i) {
      continues = std::memcmp(p.SectorData(p.length + i), e.SectorData(i), kSectorSize) == 0;
    }
  }
  if (!continues) return;
  p.length += e.length;
  m_extents.erase(it);
}

void Media::Read(uint64_t lba, uint32_t sectors, uint8_t* out) const {
  std::memset(out, 0, uint64_t{sectors} * kSectorSize);
  uint64_t end = lba + sectors;
  auto it = m_extents.upper_bound(lba);
  if (it != m_extents.begin()) --it;
  for (; it != m_extents.end() && it->first < end; ++it) {
    const Extent& e = it->second;
    uint64_t from = std::max(lba, it->first);
    uint64_t to = std::min(end, it->first + e.length);
    for (uint64_t s = from; s < to; ++s) {
      uint8_t* dst = out + (s - lba) * kSectorSize;
      if (e.block) {
        std::memcpy(dst, e.SectorData(s - it->first), kSectorSize);
      } else {
        std::memset(dst, e.fill, kSectorSize);
      }
    }
  }
  for (auto a = m_altered.lower_bound(lba); a != m_altered.end() && *a < end; ++a) {
    Alter(out + (*a - lba) * kSectorSize);
  }
}

void Media::Write(uint64_t lba, uint32_t sectors, const uint8_t* data) {
  if (sectors == 0) return;
  Erase(lba, sectors);
  size_t bytes = size_t{sectors} * kSectorSize;
  Extent e;
  e.length = sectors;
  if (Uniform(data, bytes)) {
    if (data[0] == 0) return;
    e.fill = data[0];
  } else {
    e.block = std::make_shared<const std::vector<uint8_t>>(data, data + bytes);
  }
  m_extents.emplace(lba, std::move(e));
  MergeBackward(lba);
}

void Media::Trim(uint64_t lba, uint64_t sectors) { Erase(lba, sectors); }

void Media::SetFault(uint64_t lba, Fault fault) {
  switch (fault) {
    case Fault::kUnreadable:
      m_unreadable.insert(lba);
      break;
    case Fault::kUnwritable:
      m_unwritable.insert(lba);
      break;
    case Fault::kAltered:
      m_altered.insert(lba);
      break;
  }
}

bool Media::InRange(const std::set<uint64_t>& set, uint64_t lba, uint64_t sectors) {
  auto it = set.lower_bound(lba);
  return it != set.end() && *it < lba + sectors;
}

bool Media::ReadFails(uint64_t lba, uint64_t sectors) const {
  return InRange(m_unreadable, lba, sectors);
}

bool Media::WriteFails(uint64_t lba, uint64_t sectors) const {
  return InRange(m_unwritable, lba, sectors);
}

size_t Media::StoredBytes() const {
  std::unordered_set<const void*> blocks;
  size_t bytes = 0;
  for (const auto& [start, e] : m_extents) {
    if (e.block && blocks.insert(e.block.get()).second) bytes += e.block->size();
  }
  return bytes;
}

uint64_t Media::StoredSectors() const {
  uint64_t n = 0;
  for (const auto& [start, e] : m_extents) n += e.length;
  return n;
}

}  // namespace sim
