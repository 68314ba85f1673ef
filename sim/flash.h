// The drive's flash: geometry, bad blocks (early ones from the factory, later ones that appear
// during use), the ID bytes and unique IDs of each chip enable.
//
// A block is addressed inside its chip enable (CE): block b lies in die b / (planes x blocks per
// plane) and plane b % planes.
//
// Each block has the status byte the bad-block table keeps for it (0 good; 0x80 early bad, 0x40
// RDT bad, 0x20/0x10 later bad, 0x08 raid bad, 0x04 erase, 0x02 program, 0x01 read fail), held
// in one flat array per CE. A block is early bad when bit 0x80 is set, later bad when it is bad
// otherwise.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

  // Status byte of a block; 0 for a block or CE the flash does not have.
  uint8_t Status(uint32_t ce, uint32_t block) const;
  void SetStatus(uint32_t ce, uint32_t block, uint8_t status);
  // The BlocksPerCe() status bytes of a CE, or null for a CE that is not fitted.
  const uint8_t* StatusBytes(uint32_t ce) const;

  // The eight ID bytes of a chip enable; all zero for one that is not fitted.
  void ReadId(uint32_t ce, uint8_t out[8]) const;
  // The 16-byte unique ID of a chip enable and index, derived from the seed.
  void ReadUniqueId(uint32_t ce, uint32_t index, uint8_t out[16]) const;

 private:
  // Marks `count` good blocks of one plane of a die, chosen from the seed.
  void PlaceInPlane(uint32_t ce, uint32_t die, uint32_t plane, uint32_t count, uint8_t status);

  FlashConfig m_config;
  uint64_t m_seed;
  std::vector<std::vector<uint8_t>> m_status;  // [CE][block]
};

// A stable 64-bit hash of a text (FNV-1a), the seed of everything derived per drive.
uint64_t HashText(const std::string& text);

}  // namespace sim
