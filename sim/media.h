// The drive's LBA store, sparse: a map of extents, each a run of sectors that are either one byte
// value or a block of k sectors repeated (a literal write is a block repeated once). Zeros are
// not stored. A write that continues the block of the extent before it extends that extent, so
// the same chunk written over a whole drive costs one chunk of memory.
//
// Per-LBA faults: a sector can be unreadable, unwritable or altered (reads return it changed).
//
// Not thread-safe: the controller that owns it serialises every call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace sim {

class Media {
 public:
  static constexpr uint32_t kSectorSize = 512;

  // Fills out with the sectors; altered sectors come back changed.
  void Read(uint64_t lba, uint32_t sectors, uint8_t* out) const;
  void Write(uint64_t lba, uint32_t sectors, const uint8_t* data);
  // Forgets every sector from lba on for the given count (reads give zeros again).
  void Trim(uint64_t lba, uint64_t sectors);
  void Clear() { m_extents.clear(); }

  enum class Fault : uint8_t { kUnreadable, kUnwritable, kAltered };
  void SetFault(uint64_t lba, Fault fault);
  // True when a read (write) of the range meets an unreadable (unwritable) sector.
  bool ReadFails(uint64_t lba, uint64_t sectors) const;
  bool WriteFails(uint64_t lba, uint64_t sectors) const;

  // Extents held and bytes of sector data they keep (shared blocks counted once).
  size_t Extents() const { return m_extents.size(); }
  size_t StoredBytes() const;
  // Sectors that are not zero.
  uint64_t StoredSectors() const;

 private:
  struct Extent {
    uint64_t length = 0;  // sectors
    uint8_t fill = 0;     // the byte of every sector when block is null
    std::shared_ptr<const std::vector<uint8_t>> block;  // k sectors
    uint64_t phase = 0;  // sector of the block the extent starts with
    uint64_t BlockSectors() const { return block ? block->size() / kSectorSize : 1; }
    const uint8_t* SectorData(uint64_t i) const {
      return block->data() + (phase + i) % BlockSectors() * kSectorSize;
    }
  };
  // Cuts the extents so that none crosses lba.
  void SplitAt(uint64_t lba);
  void Erase(uint64_t lba, uint64_t sectors);
  // Joins the extent starting at lba to the one before when it continues it.
  void MergeBackward(uint64_t lba);
  static bool InRange(const std::set<uint64_t>& set, uint64_t lba, uint64_t sectors);

  std::map<uint64_t, Extent> m_extents;  // by first LBA, never overlapping
  std::set<uint64_t> m_unreadable;
  std::set<uint64_t> m_unwritable;
  std::set<uint64_t> m_altered;
};

}  // namespace sim
