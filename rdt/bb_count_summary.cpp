// The bad-block summary of a drive's result line: items that each end in "*", counted from the
// drive's own table or from the slot's RDT block-information record.
//
// Flags: bit 0 one item per CE 0..15, bit 1 the three "OLB+RB" sums, bit 2 (without bit 1) the
// three "OLB/RB" pairs, bit 3 firmware, ECC, loop and time items.
// RDT information record bytes read: 23 bit 7 loop counts doubled, 49 temperature, 50..53
// firmware mark, 56 SLC loops, 57 TLC loops, 58 SLC ECC, 59 TLC ECC, 60..63 u32 run seconds.
#include <cstring>

#include "drive/block_info_record.h"
#include "drive/ini_access.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kCes = 16;
constexpr uint32_t kPlanes = 4;

struct Counts {
  uint16_t ob[kCes] = {};
  uint16_t rb[kCes] = {};
  uint16_t p[kCes] = {};
  uint32_t pureOb = 0;
  // Program, erase and read failures of old (OLB) and RDT bad blocks.
  uint16_t pOlb = 0, pRb = 0, eOlb = 0, eRb = 0, rOlb = 0, rRb = 0;
};

uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Moves up to 10 program failures to the read failures.
void ProgramToRead(uint16_t& program, uint16_t& read) {
  if (program >= 10) {
    program = static_cast<uint16_t>(program - 10);
    read = static_cast<uint16_t>(read + 10);
  } else {
    read = static_cast<uint16_t>(read + program);
    program = 0;
  }
}

}  // namespace

std::string CSlotWorker::WriteBadBlockCounts(uint32_t flags, bool fromRecord,
                                             const BlockInfoRecord* record,
                                             const uint8_t* rdtInfo) {
  bool showAll = driveini::ReadInt(kRUZeriSettingPath, "General Info", "ShowAllBBCount", 0) != 0;
  if (rdtInfo == nullptr || (fromRecord && record == nullptr)) return std::string();

  Counts c;
  if (!fromRecord) {
    uint8_t param[64] = {};
    ReadBBT(param, nullptr);  // a failed read leaves no map and counts nothing
    uint32_t ceCount = m_bPhysicalCEIndex != 0 ? 64 : m_nCECount;
    auto count = [&](int ce, uint8_t a, uint8_t b) {
      return CountBadBlocksByCE(ceCount, ce, param, a, b);
    };
    uint32_t pOlb = 0, pRb = 0, eOlb = 0, eRb = 0, rOlb = 0, rRb = 0;
    for (uint32_t ce = 0; ce < kCes; ++ce) {
      int i = static_cast<int>(ce);
      c.ob[ce] = static_cast<uint16_t>(count(i, 0x80, 0x40));
      c.rb[ce] = static_cast<uint16_t>(count(i, 0x40, 0xB0));
      c.p[ce] = static_cast<uint16_t>(count(i, 0x02, 0x70));
      c.pureOb += count(i, 0x80, 0x7F);
      pOlb += count(i, 0x02, 0x70);
      pRb += count(i, 0x02, 0xB0);
      eOlb += count(i, 0x04, 0x70);
      eRb += count(i, 0x04, 0xB0);
      rOlb += count(i, 0x01, 0x70);
      rRb += count(i, 0x01, 0xB0);
    }
    FreeBlockStatusMap();
    c.pOlb = static_cast<uint16_t>(pOlb);
    c.pRb = static_cast<uint16_t>(pRb);
    c.eOlb = static_cast<uint16_t>(eOlb);
    c.eRb = static_cast<uint16_t>(eRb);
    c.rOlb = static_cast<uint16_t>(rOlb);
    c.rRb = static_cast<uint16_t>(rRb);
  } else {
    uint32_t pRb = 0, eRb = 0, rRb = 0;
    for (uint32_t ce = 0; ce < kCes; ++ce) {
      uint32_t ob = 0, rb = 0, p = 0;
      // Every channel of the CE, as the read-out stores them.
      for (uint32_t slot = 0; slot < BlockInfoRecord::kSlots; ++slot) {
        for (uint32_t plane = 0; plane < kPlanes; ++plane) {
          ob += record->Early(ce, slot, plane);
          rb += record->Kind(ce, slot, plane, 0);
          eRb += record->Kind(ce, slot, plane, 1);
          p += record->Kind(ce, slot, plane, 2);
          rRb += record->Kind(ce, slot, plane, 3);
        }
      }
      c.ob[ce] = static_cast<uint16_t>(ob);
      c.rb[ce] = static_cast<uint16_t>(rb);
      c.p[ce] = static_cast<uint16_t>(p);
      pRb += c.p[ce];
    }
    c.pRb = static_cast<uint16_t>(pRb);
    c.eRb = static_cast<uint16_t>(eRb);
    c.rRb = static_cast<uint16_t>(rRb);
  }

  if (driveini::ReadInt(kRUZeriSettingPath, "General Info", "ProgramtoRead", 0) != 0) {
    if (!fromRecord) ProgramToRead(c.pOlb, c.rOlb);
    ProgramToRead(c.pRb, c.rRb);
  }
  bool doubled = (rdtInfo[23] & 0x80) != 0;
  uint8_t tlcLoops = static_cast<uint8_t>(doubled ? rdtInfo[57] * 2 : rdtInfo[57]);
  uint8_t slcLoops = static_cast<uint8_t>(doubled ? rdtInfo[56] * 2 : rdtInfo[56]);

  std::string text;
  if (flags & 1) {
    for (uint32_t ce = 0; ce < kCes; ++ce) {
      text += showAll ? Format("%02d: %d/ %d/ %d*", ce, c.ob[ce] + c.rb[ce], c.ob[ce], c.rb[ce])
                      : Format("%02d: %d/ %d (P: %d)*", ce, c.ob[ce], c.rb[ce], c.p[ce]);
    }
  }
  uint32_t ob = 0;
  uint32_t rb = 0;
  for (uint32_t ce = 0; ce < kCes; ++ce) {
    ob += c.ob[ce];
    rb += c.rb[ce];
  }
  if (!fromRecord) {
    text += Format("OB+OLB/RB:%d+%d/%d*", c.pureOb, ob - c.pureOb, rb);
  } else if (!showAll) {
    text += Format("OB/RB:%d/%d*", ob, rb);
  } else {
    text += Format("AllB/OB/RB:%d/%d/%d*", ob + rb, ob, rb);
  }
  if (flags & 2) {
    text += Format("P OLB+RB:%d*", c.pOlb + c.pRb);
    text += Format("E OLB+RB:%d*", c.eOlb + c.eRb);
    text += Format("R OLB+RB:%d*", c.rOlb + c.rRb);
  } else if (flags & 4) {
    text += Format("P OLB/RB:%d/%d*", c.pOlb, c.pRb);
    text += Format("E OLB/RB:%d/%d*", c.eOlb, c.eRb);
    text += Format("R OLB/RB:%d/%d*", c.rOlb, c.rRb);
  }
  // "T(°C):" with the degree sign of code page 950.
  text +=
      "T(\xA2\x58"
      "C):";
  text += Format("%d*", rdtInfo[49]);
  if (flags & 8) {
    std::string fw = ":";
    for (int i = 51; i <= 53 && rdtInfo[i] != 0; ++i) fw += static_cast<char>(rdtInfo[i]);
    text += "FW" + fw + "*";
    text += Format("ECC(T/S):%d/%d*", rdtInfo[59], rdtInfo[58]);
    text += Format("Loop(T/S):%d/%d*", tlcLoops, slcLoops);
    uint32_t seconds = U32(rdtInfo + 60);
    uint32_t hours = seconds / 3600;
    uint32_t minutes = (seconds - hours * 3600) / 60;
    text += Format("Time:%02d:%02d:%02d", hours, minutes, seconds % 60);
  }
  return text;
}
