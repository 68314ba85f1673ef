// The drive's 3rd bad-block table: per CE selector 2n sectors, record k (512 bytes, 500 blocks)
// at sector 2k and its bitwise complement at 2k + 1, n = blocks per CE / 500 rounded up.
//
// Record: 0 "ZNBT" | 4..503 one entry per block (bits 7-6 class: 01 good, 10 bad, 00 none;
//   bit 2 read, bit 1 program, bit 0 erase fail) | 504 u16 blocks per CE | 506 u16 0 |
//   508 u16 bad entries | 510 u16 sum of bytes 0..509.
// Until a host writes a selector its records are derived from the flash of the CE with that
// index (every bad block class 10, no fail bits); written sectors stand from then on, kept by
// the selector as given.
//
// Commands (vendor 0x47 read, 0x48 write): count = sectors, LBA low = selector, LBA mid/high =
// sector offset. A range past the 2n sectors is refused.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "sim/flash.h"

namespace sim {

class ThirdBbtArea {
 public:
  static constexpr uint32_t kSector = 512;
  static constexpr uint32_t kEntries = 500;

  static uint32_t RecordsPerCe(const Flash& flash);
  // False when the range lies outside the selector's sectors (or the selector has none).
  bool Read(const Flash& flash, uint8_t selector, uint32_t offset, uint32_t sectors,
            uint8_t* out) const;
  bool Write(const Flash& flash, uint8_t selector, uint32_t offset, uint32_t sectors,
             const uint8_t* data);
  // The 2n sectors of a selector as a read returns them; empty when it has none.
  std::vector<uint8_t> Sectors(const Flash& flash, uint8_t selector) const;
  bool Written(uint8_t selector) const { return m_written.count(selector) != 0; }

 private:
  std::vector<uint8_t> Derived(const Flash& flash, uint8_t selector) const;

  std::map<uint8_t, std::vector<uint8_t>> m_written;
};

}  // namespace sim
