// The drive's LBA store, sparse: only sectors that hold something other than zeros are kept,
// and a sector filled with one byte value is kept as that value alone.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <variant>

namespace sim {

class Media {
 public:
  static constexpr uint32_t kSectorSize = 512;

  void Read(uint64_t lba, uint32_t sectors, uint8_t* out) const;
  void Write(uint64_t lba, uint32_t sectors, const uint8_t* data);
  // Forgets every sector from lba on for the given count (reads give zeros again).
  void Trim(uint64_t lba, uint64_t sectors);
  void Clear() { m_sectors.clear(); }
  // Sectors held in memory.
  size_t StoredSectors() const { return m_sectors.size(); }

 private:
  using Sector = std::variant<uint8_t, std::array<uint8_t, kSectorSize>>;
  std::unordered_map<uint64_t, Sector> m_sectors;
};

}  // namespace sim
