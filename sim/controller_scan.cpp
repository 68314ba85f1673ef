// The controller's block status bytes, channels, RDT record fields, debug and unique-ID reads.
//
// Debug information (vendor read 0x83): count = sectors, LBA low = selector (0 SMART data, 1
// info block 0), LBA mid/high = first sector. The log is kDebugLogSectors long: sector 0 holds
// the page, every further sector its own sector number (u32) in its first bytes. With
// SmartDebugTable the SMART page is the drive's own table of the same attributes:
//
//   entry (9 bytes, from offset 0)   0 ID (0 ends the table) | 1..8 raw value, u64 LE
//
// Spare blocks: with SpareBlocks set, the SMART data gains attribute 0xE8 (raw value the spare
// blocks per CE) in the slot after the built-in ones, and the entry table of info block 1 the
// entry of that slot with kind 0x0305.
#include <algorithm>
#include <cstring>

#include "sim/controller.h"

namespace sim {

namespace {

constexpr uint32_t kDebugLogSectors = 1024;
constexpr uint8_t kSpareAttribute = 0xE8;
constexpr uint32_t kSpareSlot = 7;  // after the drive's own attributes

void PutLe(uint8_t* p, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// CEs sit at the location codes of the bad-block table: one channel in order, two channels
// alternating (slot s at (s >> 1) | (s & 1) << 3, channel 1 from position 8).
uint64_t PresentMap(const FlashConfig& f) {
  uint64_t map = 0;
  for (uint32_t s = 0; s < std::min<uint32_t>(f.ces, 32); ++s) {
    uint32_t position = f.channels == 2 ? ((s >> 1) | (s & 1) << 3) : s;
    map |= uint64_t{1} << position;
  }
  return map;
}

// The attributes of a SMART READ DATA page (12-byte entries from offset 2: ID, flags, value,
// worst, 6 raw bytes) rewritten in place as the debug table.
void SmartPageToDebugTable(uint8_t* page) {
  uint8_t table[512] = {};
  uint32_t out = 0;
  for (uint32_t at = 2; at + 12 <= 362 && out + 9 <= 512; at += 12) {
    const uint8_t* e = page + at;
    if (e[0] == 0) continue;
    table[out] = e[0];
    std::memcpy(table + out + 1, e + 5, 6);
    out += 9;
  }
  std::memcpy(page, table, 512);
}

}  // namespace

bool Controller::ScanCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes,
                             AtaRegisters* out) {
  bool in = cmd.protocol == AtaProtocol::kPioIn || cmd.protocol == AtaProtocol::kDmaIn;
  uint8_t features = static_cast<uint8_t>(cmd.features);
  if (cmd.command == kVendorRead && features == 0x83) {
    if (!m_keyOpen || !in) {
      *out = Refuse(cmd);
      return true;
    }
    uint8_t selector = static_cast<uint8_t>(cmd.lba);
    uint32_t first = static_cast<uint32_t>(cmd.lba >> 8) & 0xFFFF;
    uint32_t sectors = CommandSectors(cmd);
    if (selector > 1 || uint64_t{first} + sectors > kDebugLogSectors) {
      *out = Refuse(cmd);
      return true;
    }
    std::memset(data, 0, bytes);
    for (uint32_t s = 0; s < sectors; ++s) {
      uint8_t* sector = data + size_t{s} * 512;
      uint32_t number = first + s;
      if (number != 0) {
        PutLe(sector, number, 4);
      } else if (selector == 1) {
        m_info.Read(0, sector, 512);
      } else {
        AtaCommand smart{};
        smart.command = 0xB0;
        smart.features = 0xD0;
        smart.count = 1;
        smart.lba = 0xC24F00;
        smart.protocol = AtaProtocol::kPioIn;
        AtaRegisters ignored;
        if (!ScanCommand(smart, sector, 512, &ignored)) Smart(smart, sector);
        if (m_config.smartDebugTable) SmartPageToDebugTable(sector);
      }
    }
    *out = Done(cmd);
    return true;
  }
  if (m_config.spareBlocks < 0) return false;
  if (cmd.command == 0xB0 && features == 0xD0 && in) {
    *out = Smart(cmd, data);
    if ((out->status & 0x01) != 0) return true;
    uint8_t* e = data + 2 + 12 * kSpareSlot;
    e[0] = kSpareAttribute;
    PutLe(e + 1, 0x0032, 2);
    e[3] = 100;
    e[4] = 100;
    PutLe(e + 5, static_cast<uint64_t>(m_config.spareBlocks), 6);
    uint8_t sum = 0;
    for (int i = 0; i < 511; ++i) sum = static_cast<uint8_t>(sum + data[i]);
    data[511] = static_cast<uint8_t>(-sum);
    return true;
  }
  if (cmd.command == kVendorRead && features == 0x28 && static_cast<uint8_t>(cmd.lba) == 1) {
    *out = VendorRead(cmd, data, bytes);
    if ((out->status & 0x01) != 0) return true;
    uint8_t* e = data + 16 * kSpareSlot;
    if (e[0] == 0) {
      e[0] = kSpareAttribute;
      e[1] = 0x32;
      PutLe(e + 8, 0x0305, 2);
    }
    return true;
  }
  return false;
}

void Controller::ScanIdentify(uint8_t out[512]) const { (void)out; }

void Controller::ScanSystemInfo(uint8_t out[512]) const {
  const FlashConfig& f = m_flash.Config();
  if (f.channels != 0) PutLe(out + 0x148, PresentMap(f), 8);
  if (m_config.uniqueIdKind == 'A') out[0xDE] |= 0x04;
  if (m_config.uniqueIdKind == 'B') out[0xE1] |= 0x80;
  for (size_t i = 0; i < m_config.rdtFwDate.size() && i < 9; ++i) {
    out[0x160 + i] = static_cast<uint8_t>(m_config.rdtFwDate[i]);
  }
}

void Controller::ScanPowerOn() {}

}  // namespace sim
