#include "sim/flash.h"

#include <algorithm>
#include <cstring>
#include <map>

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
  for (const auto& [ce, block] : m_config.badBlocks) m_earlyBad.insert(Key(ce, block));
  // A count per plane: spread over each plane of each die by the seed, reproducibly.
  uint32_t perPlane = std::min(m_config.badPerPlane, m_config.blocksPerPlane);
  for (uint32_t ce = 0; ce < m_config.ces; ++ce) {
    for (uint32_t die = 0; die < m_config.diesPerCe; ++die) {
      for (uint32_t plane = 0; plane < m_config.planes; ++plane) {
        uint32_t placed = 0;
        uint64_t x = m_seed ^ (uint64_t{ce} << 40 | uint64_t{die} << 20 | plane);
        while (placed < perPlane) {
          x = Mix(x + 0x9E3779B97F4A7C15ULL);
          uint32_t index = static_cast<uint32_t>(x % m_config.blocksPerPlane);
          uint32_t block = (die * m_config.blocksPerPlane + index) * m_config.planes + plane;
          if (m_earlyBad.insert(Key(ce, block)).second) ++placed;
        }
      }
    }
  }
}

uint32_t Flash::BlocksPerCe() const {
  return m_config.diesPerCe * m_config.planes * m_config.blocksPerPlane;
}

uint64_t Flash::TotalBlocks() const { return uint64_t{BlocksPerCe()} * m_config.ces; }

uint64_t Flash::BlockBytes() const { return uint64_t{m_config.pagesPerBlock} * m_config.pageSize; }

uint64_t Flash::RawBytes() const { return TotalBlocks() * BlockBytes(); }

uint32_t Flash::SectorsPerBlock() const { return static_cast<uint32_t>(BlockBytes() / 512); }

bool Flash::IsBad(uint32_t ce, uint32_t block) const {
  return m_earlyBad.count(Key(ce, block)) || m_laterBad.count(Key(ce, block));
}

bool Flash::IsEarlyBad(uint32_t ce, uint32_t block) const {
  return m_earlyBad.count(Key(ce, block)) != 0;
}

void Flash::MarkLaterBad(uint32_t ce, uint32_t block) {
  if (ce < m_config.ces && block < BlocksPerCe() && !IsEarlyBad(ce, block)) {
    m_laterBad.insert(Key(ce, block));
  }
}

uint32_t Flash::EarlyBadCount(uint32_t ce) const {
  return static_cast<uint32_t>(std::count_if(m_earlyBad.begin(), m_earlyBad.end(),
                                             [&](uint64_t k) { return (k >> 32) == ce; }));
}

uint32_t Flash::LaterBadCount(uint32_t ce) const {
  return static_cast<uint32_t>(std::count_if(m_laterBad.begin(), m_laterBad.end(),
                                             [&](uint64_t k) { return (k >> 32) == ce; }));
}

uint64_t Flash::GoodBlocks() const { return TotalBlocks() - m_earlyBad.size() - m_laterBad.size(); }

uint32_t Flash::MaxBadPerPlane() const {
  std::map<uint64_t, uint32_t> perPlane;
  auto count = [&](uint64_t key) {
    uint32_t ce = static_cast<uint32_t>(key >> 32);
    uint32_t block = static_cast<uint32_t>(key);
    uint32_t die = block / (m_config.planes * m_config.blocksPerPlane);
    uint32_t plane = block % m_config.planes;
    ++perPlane[uint64_t{ce} << 32 | die << 8 | plane];
  };
  for (uint64_t k : m_earlyBad) count(k);
  for (uint64_t k : m_laterBad) count(k);
  uint32_t most = 0;
  for (const auto& entry : perPlane) most = std::max(most, entry.second);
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
