#include "sim/flash.h"

#include <algorithm>
#include <cstring>

namespace sim {

uint64_t HashText(const std::string& text) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

namespace {

uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

}  // namespace

Flash::Flash(const FlashConfig& config, const std::string& seed)
    : m_config(config), m_seed(HashText(seed)) {
  m_status.assign(m_config.ces, std::vector<uint8_t>(BlocksPerCe(), 0));
  for (const auto& [ce, block] : m_config.badBlocks) SetStatus(ce, block, 0x80);
  // A count per plane: spread over each plane of each die by the seed, reproducibly.
  for (uint32_t ce = 0; ce < m_config.ces; ++ce) {
    for (uint32_t die = 0; die < m_config.diesPerCe; ++die) {
      for (uint32_t plane = 0; plane < m_config.planes; ++plane) {
        PlaceInPlane(ce, die, plane, m_config.badPerPlane, 0x80);
      }
    }
  }
  for (const FlashConfig::PlaneBadCount& c : m_config.planeBadCounts) {
    PlaceInPlane(c.ce, c.die, c.plane, c.count, c.status);
  }
  for (const FlashConfig::BlockStatus& b : m_config.blockStatus) SetStatus(b.ce, b.block, b.status);
}

void Flash::PlaceInPlane(uint32_t ce, uint32_t die, uint32_t plane, uint32_t count,
                         uint8_t status) {
  if (ce >= m_config.ces || die >= m_config.diesPerCe || plane >= m_config.planes || status == 0) {
    return;
  }
  std::vector<uint8_t>& bytes = m_status[ce];
  auto blockOf = [&](uint32_t index) {
    return (die * m_config.blocksPerPlane + index) * m_config.planes + plane;
  };
  uint32_t good = 0;
  for (uint32_t i = 0; i < m_config.blocksPerPlane; ++i) good += bytes[blockOf(i)] == 0;
  uint32_t wanted = std::min(count, good);
  uint32_t placed = 0;
  uint64_t x = m_seed ^ (uint64_t{ce} << 40 | uint64_t{die} << 20 | plane);
  while (placed < wanted) {
    x = Mix(x + 0x9E3779B97F4A7C15ULL);
    uint32_t block = blockOf(static_cast<uint32_t>(x % m_config.blocksPerPlane));
    if (bytes[block] != 0) continue;
    bytes[block] = status;
    ++placed;
  }
}

uint32_t Flash::BlocksPerCe() const {
  return m_config.diesPerCe * m_config.planes * m_config.blocksPerPlane;
}

uint64_t Flash::TotalBlocks() const { return uint64_t{BlocksPerCe()} * m_config.ces; }

uint64_t Flash::BlockBytes() const { return uint64_t{m_config.pagesPerBlock} * m_config.pageSize; }

uint64_t Flash::RawBytes() const { return TotalBlocks() * BlockBytes(); }

uint32_t Flash::SectorsPerBlock() const { return static_cast<uint32_t>(BlockBytes() / 512); }

uint8_t Flash::Status(uint32_t ce, uint32_t block) const {
  if (ce >= m_status.size() || block >= m_status[ce].size()) return 0;
  return m_status[ce][block];
}

void Flash::SetStatus(uint32_t ce, uint32_t block, uint8_t status) {
  if (ce >= m_status.size() || block >= m_status[ce].size()) return;
  m_status[ce][block] = status;
}

const uint8_t* Flash::StatusBytes(uint32_t ce) const {
  return ce < m_status.size() ? m_status[ce].data() : nullptr;
}

bool Flash::IsBad(uint32_t ce, uint32_t block) const { return Status(ce, block) != 0; }

bool Flash::IsEarlyBad(uint32_t ce, uint32_t block) const {
  return (Status(ce, block) & 0x80) != 0;
}

void Flash::MarkLaterBad(uint32_t ce, uint32_t block) {
  if (Status(ce, block) == 0) SetStatus(ce, block, 0x20);
}

uint32_t Flash::EarlyBadCount(uint32_t ce) const {
  if (ce >= m_status.size()) return 0;
  return static_cast<uint32_t>(std::count_if(m_status[ce].begin(), m_status[ce].end(),
                                             [](uint8_t s) { return (s & 0x80) != 0; }));
}

uint32_t Flash::LaterBadCount(uint32_t ce) const {
  if (ce >= m_status.size()) return 0;
  return static_cast<uint32_t>(std::count_if(m_status[ce].begin(), m_status[ce].end(),
                                             [](uint8_t s) { return s != 0 && !(s & 0x80); }));
}

uint64_t Flash::GoodBlocks() const {
  uint64_t good = 0;
  for (const std::vector<uint8_t>& bytes : m_status) {
    good += static_cast<uint64_t>(std::count(bytes.begin(), bytes.end(), uint8_t{0}));
  }
  return good;
}

uint32_t Flash::MaxBadPerPlane() const {
  uint32_t most = 0;
  uint32_t planes = std::max<uint32_t>(m_config.planes, 1);
  uint32_t perDie = planes * m_config.blocksPerPlane;
  std::vector<uint32_t> counts(planes);
  for (const std::vector<uint8_t>& bytes : m_status) {
    for (uint32_t die = 0; die < m_config.diesPerCe; ++die) {
      std::fill(counts.begin(), counts.end(), 0);
      for (uint32_t i = 0; i < perDie; ++i) {
        if (bytes[die * perDie + i] != 0) ++counts[i % planes];
      }
      for (uint32_t c : counts) most = std::max(most, c);
    }
  }
  return most;
}

void Flash::ReadId(uint32_t ce, uint8_t out[8]) const {
  std::memset(out, 0, 8);
  auto odd = m_config.ceIds.find(ce);
  if (odd != m_config.ceIds.end()) {
    std::memcpy(out, odd->second.data(), 8);
  } else if (ce < m_config.ces) {
    std::memcpy(out, m_config.id.data(), 8);
  }
}

void Flash::ReadUniqueId(uint32_t ce, uint32_t index, uint8_t out[16]) const {
  std::memset(out, 0, 16);
  if (ce >= m_config.ces) return;
  uint64_t a = Mix(m_seed ^ (uint64_t{ce} << 32 | index));
  uint64_t b = Mix(a ^ 0x5bd1e9955bd1e995ULL);
  std::memcpy(out, &a, 8);
  std::memcpy(out + 8, &b, 8);
}

}  // namespace sim
