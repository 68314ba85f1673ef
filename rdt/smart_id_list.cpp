// The SMART attribute list of the RMADBG report.
//
// Table (512 bytes): 9-byte entries from offset 0, no header: 0 ID (0 ends the table) |
// 1..8 raw value, u64 little-endian. At most 56 entries fit; bytes 504-511 are never read.
#include <string>

#include "drive/slot_worker.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kTableSize = 512;
constexpr uint32_t kEntrySize = 9;

}  // namespace

std::string CSlotWorker::WriteSmartIDs(const uint8_t* smart512) {
  std::string lines;
  std::string summary = "Smart ID*";
  for (uint32_t at = 0; smart512 != nullptr && at + kEntrySize <= kTableSize; at += kEntrySize) {
    const uint8_t* e = smart512 + at;
    if (e[0] == 0) break;
    std::string raw =
        Format("%02x%02x%02x%02x%02x%02x%02x%02x", e[8], e[7], e[6], e[5], e[4], e[3], e[2], e[1]);
    lines += Format("   Smart ID - %02X : %s\r\n", e[0], raw.c_str());
    uint32_t low =
        uint32_t{e[1]} | uint32_t{e[2]} << 8 | uint32_t{e[3]} << 16 | uint32_t{e[4]} << 24;
    summary += Format("%02X : (%02X)*", e[0], low);
  }
  CFileUtil fallback;
  CFileUtil& file = m_pFileUtil != nullptr ? *m_pFileUtil : fallback;
  file.AppendTextToFile(ReportPath(), lines);
  return summary;
}
