#include "sim/third_bbt_area.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

void PutU16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

uint32_t ThirdBbtArea::RecordsPerCe(const Flash& flash) {
  uint32_t blocks = flash.BlocksPerCe();
  return blocks / kEntries + (blocks % kEntries != 0 ? 1 : 0);
}

std::vector<uint8_t> ThirdBbtArea::Derived(const Flash& flash, uint8_t selector) const {
  if (selector >= flash.Config().ces) return {};
  uint32_t records = RecordsPerCe(flash);
  uint32_t blocks = flash.BlocksPerCe();
  std::vector<uint8_t> sectors(size_t{records} * 2 * kSector, 0);
  for (uint32_t k = 0; k < records; ++k) {
    uint8_t* record = sectors.data() + size_t{2 * k} * kSector;
    std::memcpy(record, "ZNBT", 4);
    uint32_t bad = 0;
    for (uint32_t e = 0; e < kEntries; ++e) {
      uint32_t block = k * kEntries + e;
      if (block >= blocks) break;
      bool isBad = flash.IsBad(selector, block);
      record[4 + e] = isBad ? 0x80 : 0x40;
      if (isBad) ++bad;
    }
    PutU16(record + 504, blocks);
    PutU16(record + 508, bad);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < 510; ++i) sum += record[i];
    PutU16(record + 510, sum);
    uint8_t* complement = record + kSector;
    for (uint32_t i = 0; i < kSector; ++i) complement[i] = static_cast<uint8_t>(~record[i]);
  }
  return sectors;
}

std::vector<uint8_t> ThirdBbtArea::Sectors(const Flash& flash, uint8_t selector) const {
  auto it = m_written.find(selector);
  return it != m_written.end() ? it->second : Derived(flash, selector);
}

bool ThirdBbtArea::Read(const Flash& flash, uint8_t selector, uint32_t offset, uint32_t sectors,
                        uint8_t* out) const {
  std::vector<uint8_t> all = Sectors(flash, selector);
  if (uint64_t{offset} + sectors > all.size() / kSector) return false;
  std::memcpy(out, all.data() + size_t{offset} * kSector, size_t{sectors} * kSector);
  return true;
}

bool ThirdBbtArea::Write(const Flash& flash, uint8_t selector, uint32_t offset, uint32_t sectors,
                         const uint8_t* data) {
  uint64_t total = uint64_t{RecordsPerCe(flash)} * 2;
  if (uint64_t{offset} + sectors > total) return false;
  auto it = m_written.find(selector);
  if (it == m_written.end()) {
    std::vector<uint8_t> start = Derived(flash, selector);
    start.resize(static_cast<size_t>(total) * kSector, 0);
    it = m_written.emplace(selector, std::move(start)).first;
  }
  std::memcpy(it->second.data() + size_t{offset} * kSector, data, size_t{sectors} * kSector);
  return true;
}

}  // namespace sim
