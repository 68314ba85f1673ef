// The controller's bad-block-table area: the table parameter record ("DBTP"), the table itself
// (one status byte per block) and the RDT information record ("ZNRT") kept in the sector after
// the table.
//
// Until the host writes a table the drive derives it from its flash: each block's status byte
// (0x80 for a factory (early) bad block, 0x20 for one that went bad later unless the flash holds
// another status, 0 for a good one). A written table stands from then on. Its layout, as the parameter record describes it:
//   0 "DBTP" | 4..35 CE location ('?' for a CE not fitted) | 36 u32 rows (blocks per plane) |
//   40 slot divisor | 41 die extension (0) | 42 extension divisor | 43 CE slots per row |
//   44 dies per row | 45 planes | 46 u16 table sectors | 48 u16 rows per die
//   status of (CE c, die d, row r, plane p) at r*slots*dies*planes + d*slots*planes +
//   slot(c)*planes + p, block number within the CE (d*rows + r)*planes + p.
// With two flash channels (system information byte 2 = 2) the location codes interleave the
// channels: the location of slot s is (s >> 1) | (s & 1) << 3.
//
// Commands (vendor 0x7F read, 0x81 write): count = sectors, LBA low = selector (0 table area,
// 1 parameter record, 2 RDT information); read: LBA mid/high = sector offset; write: LBA mid/high
// = byte offset / 512.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "sim/flash.h"

namespace sim {

class BbtArea {
 public:
  static constexpr uint32_t kSector = 512;
  static constexpr uint32_t kMaxCes = 32;

  // numberingMode is what the system information reports in its byte 2; a flash with its
  // channels set reports those there instead.
  BbtArea(const Flash& flash, uint8_t numberingMode);

  // Reads `sectors` sectors of the selector's area from sector `offset` into out. False when
  // the area does not hold them (the drive refuses).
  bool Read(uint8_t selector, uint32_t offset, uint32_t sectors, uint8_t* out);
  bool Write(uint8_t selector, uint32_t offset, uint32_t sectors, const uint8_t* data);

  // State, for the simulator's own tests and for tests that set a drive up.
  std::vector<uint8_t> Table();  // the table as a read returns it
  uint32_t TableSectors() const { return m_tableSectors; }
  std::array<uint8_t, 64> Param() const;
  std::array<uint8_t, 64> RdtInfo() const;
  bool HasRdtInfo() const { return m_hasRdtInfo; }
  void SetTable(const std::vector<uint8_t>& table);  // as a host write would
  void RemoveParam() { m_param.fill(0); }            // a drive that holds no table
  void SetParam(const std::array<uint8_t, 64>& param);
  void SetRdtInfo(const std::array<uint8_t, 64>& record);
  void RemoveRdtInfo();
  // Sectors of table-area commands a host sent, in order (read and write pieces).
  const std::vector<std::pair<uint32_t, uint32_t>>& Pieces() const { return m_pieces; }
  // Index of a block's status byte in the table, or -1 when the CE or block has none.
  int64_t IndexOf(uint32_t ce, uint32_t block) const;
  // CRC-16/GENIBUS over a buffer, as the RDT firmware stamps it into its record.
  static uint16_t Checksum(const uint8_t* data, size_t length);

 private:
  std::vector<uint8_t> Derived() const;
  uint32_t SlotOf(uint32_t ce) const { return ce; }

  const Flash& m_flash;
  uint8_t m_numberingMode;
  uint32_t m_slots;
  uint32_t m_tableSectors;
  std::array<uint8_t, 64> m_param = {};
  bool m_written = false;
  std::vector<uint8_t> m_table;
  std::array<uint8_t, kSector> m_rdtSector = {};
  bool m_hasRdtInfo = true;
  std::vector<std::pair<uint32_t, uint32_t>> m_pieces;  // (sector offset, sectors)
};

}  // namespace sim
