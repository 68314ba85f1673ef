// The drive's flash: geometry, bad blocks (early ones from the factory, later ones that appear
// during use), the ID bytes and unique IDs of each chip enable.
//
// A block is addressed inside its chip enable (CE): block b lies in die b / (planes x blocks per
// plane) and plane b % planes.
#pragma once
#include <cstdint>
#include <set>
#include <string>

#include "sim/station_config.h"

namespace sim {

class Flash {
 public:
  Flash(const FlashConfig& config, const std::string& seed);

  const FlashConfig& Config() const { return m_config; }
  uint32_t BlocksPerCe() const;
  uint64_t TotalBlocks() const;
  uint64_t BlockBytes() const;
  uint64_t RawBytes() const;
  uint32_t SectorsPerBlock() const;

  bool IsBad(uint32_t ce, uint32_t block) const;
  bool IsEarlyBad(uint32_t ce, uint32_t block) const;
  void MarkLaterBad(uint32_t ce, uint32_t block);
  uint32_t EarlyBadCount(uint32_t ce) const;
  uint32_t LaterBadCount(uint32_t ce) const;
  uint64_t GoodBlocks() const;
  // Largest bad-block count of any plane of any die.
  uint32_t MaxBadPerPlane() const;

  // The eight ID bytes of a chip enable; all zero for one that is not fitted.
  void ReadId(uint32_t ce, uint8_t out[8]) const;
  // The 16-byte unique ID of a chip enable and index, derived from the seed.
  void ReadUniqueId(uint32_t ce, uint32_t index, uint8_t out[16]) const;

 private:
  uint64_t Key(uint32_t ce, uint32_t block) const { return uint64_t{ce} << 32 | block; }

  FlashConfig m_config;
  uint64_t m_seed;
  std::set<uint64_t> m_earlyBad;
  std::set<uint64_t> m_laterBad;
};

// A stable 64-bit hash of a text (FNV-1a), the seed of everything derived per drive.
uint64_t HashText(const std::string& text);

}  // namespace sim
