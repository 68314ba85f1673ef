// The bad-block list file: the block-status map in readable form, for the "Bad Table" page and
// the RDT result report, and its reader.
//
// Layout (8-bit text, CR LF line ends):
//   fourteen sections "[Early Bad]" .. "[RDT Bad | Erase Fail]", each followed by one line per
//   selected CE and die (at most 64 CEs of 16 dies, as the scan holds):
//   " CE_%02d/Die_%02d = %04x, %04x, ...; // Count = %d"
//   "[RDT Info]"      " RAW = %02X %02X ...;"  (the 64 bytes of the RDT information record)
//   "[BBT Parameter]" the same for the parameter record
//   "// Done"
// Lines longer than their width are cut at fixed positions (also inside a number):
//   first piece W characters, further pieces I blanks + W - I characters, then I blanks + the
//   text after ';'. Lists W 83, I 23; records W 62, I 14. The reader drops exactly the indent of
//   a continuation and joins the pieces again.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "drive/ini_access.h"
#include "drive/slot_worker.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/win_error.h"
#include "ui/backend.h"

namespace {

struct Section {
  const char* header;
  uint8_t a;  // the block belongs when status AND a is non-zero ...
  uint8_t b;  // ... and, when b is non-zero, status AND b too
};

constexpr Section kSections[] = {
    {"[Early Bad]", 0x80, 0},
    {"[Early Bad | Read Fail]", 0x80, 0x01},
    {"[Early Bad | Program Fail]", 0x80, 0x02},
    {"[Early Bad | Erase Fail]", 0x80, 0x04},
    {"[Early Bad | Raid Bad]", 0x80, 0x08},
    {"[Later Bad]", 0x30, 0},
    {"[Later Bad | Read Fail]", 0x30, 0x01},
    {"[Later Bad | Program Fail]", 0x30, 0x02},
    {"[Later Bad | Erase Fail]", 0x30, 0x04},
    {"[Later Bad | Raid Bad]", 0x30, 0x08},
    {"[RDT Bad]", 0x40, 0},
    {"[RDT Bad | Read Fail]", 0x40, 0x01},
    {"[RDT Bad | Program Fail]", 0x40, 0x02},
    {"[RDT Bad | Erase Fail]", 0x40, 0x04},
};

constexpr size_t kListWidth = 83;
constexpr size_t kListIndent = 23;
constexpr size_t kRecordWidth = 62;
constexpr size_t kRecordIndent = 14;
constexpr uint32_t kRecordSize = 64;
constexpr uint32_t kListEntries = 32768;
constexpr uint32_t kLineBuffer = 512;  // lines of up to 511 characters
constexpr uint32_t kMaxCeIndex = 32;   // the parameter record locates CEs 0..31
// The scan and the bad-block counts hold 64 CEs of 16 dies: no list goes further.
constexpr uint32_t kMaxListCes = 64;
constexpr uint32_t kMaxDie = 16;
constexpr uint32_t kBlockNumbers = 65536;  // block numbers of a CE are 16 bits
constexpr uint32_t kRowsOffset = 36;
constexpr uint32_t kPlanesOffset = 45;
const char* const kRdtInfoHeader = "[RDT Info]";
const char* const kParamHeader = "[BBT Parameter]";

// Appends one line, cut to the width as the header comment shows.
void AppendWrapped(std::string& out, const std::string& line, size_t width, size_t indent) {
  size_t semi = line.find(';');
  size_t headLength = semi == std::string::npos ? line.size() : semi + 1;
  if (headLength <= width) {
    out += line;
    out += "\r\n";
    return;
  }
  out.append(line, 0, width);
  out += "\r\n";
  for (size_t pos = width; pos < headLength; pos += width - indent) {
    out.append(indent, ' ');
    out.append(line, pos, std::min(width - indent, headLength - pos));
    out += "\r\n";
  }
  out.append(indent, ' ');
  out.append(line, headLength, std::string::npos);
  out += "\r\n";
}

std::string RecordLine(const uint8_t* record) {
  std::string line = " RAW =";
  for (uint32_t i = 0; i < kRecordSize; ++i) line += Format(" %02X", record[i]);
  line += ";";
  return line;
}

// The record with no more rows than 16-bit block numbers can name: a die's positions beyond
// them would only repeat numbers, and a broken record would cost millions of positions a list.
std::array<uint8_t, kRecordSize> BoundedRecord(const uint8_t* param) {
  std::array<uint8_t, kRecordSize> bounded;
  std::memcpy(bounded.data(), param, kRecordSize);
  uint8_t* rows = bounded.data() + kRowsOffset;
  uint32_t planes = bounded[kPlanesOffset];
  uint32_t value = uint32_t{rows[0]} | uint32_t{rows[1]} << 8 | uint32_t{rows[2]} << 16 |
                   uint32_t{rows[3]} << 24;
  if (planes != 0 && value > kBlockNumbers / planes) {
    value = kBlockNumbers / planes;
    for (int i = 0; i < 4; ++i) rows[i] = static_cast<uint8_t>(value >> (8 * i));
  }
  return bounded;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// One line of the file without its line end; false at the end of the file.
bool ReadLine(std::FILE* f, std::string* line) {
  char buffer[kLineBuffer];
  if (std::fgets(buffer, sizeof(buffer), f) == nullptr) return false;
  *line = buffer;
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
  return true;
}

// A continuation piece: its indent (up to `indent` blanks) dropped, nothing else.
std::string DropIndent(const std::string& line, size_t indent) {
  size_t blanks = 0;
  while (blanks < indent && blanks < line.size() && line[blanks] == ' ') ++blanks;
  return line.substr(blanks);
}

// The decimal number right after `key`; false when there is none or it does not fit `limit`.
bool NumberAfter(const std::string& text, const char* key, uint32_t limit, uint32_t* value) {
  size_t pos = text.find(key);
  if (pos == std::string::npos) return false;
  pos += std::strlen(key);
  uint64_t number = 0;
  size_t digits = 0;
  while (pos + digits < text.size() && text[pos + digits] >= '0' && text[pos + digits] <= '9') {
    number = number * 10 + static_cast<uint64_t>(text[pos + digits] - '0');
    if (number >= limit) return false;
    ++digits;
  }
  if (digits == 0) return false;
  *value = static_cast<uint32_t>(number);
  return true;
}

// Fills out64 from the RAW line of the section `header`; unchanged when it has none.
void LoadRecord(const std::string& path, const char* header, uint8_t* out64) {
  std::FILE* f = platform::OpenFile(path, "rb");
  if (f == nullptr) return;
  std::string line;
  bool inSection = false;
  bool collecting = false;
  std::string text;
  bool complete = false;
  while (!complete && ReadLine(f, &line)) {
    std::string trimmed = driveini::Trim(line);
    if (collecting) {
      // Only the new piece can hold the first ';' (see LoadBadBlockFile).
      size_t searchFrom = text.size();
      text += DropIndent(line, kRecordIndent);
      complete = text.find(';', searchFrom) != std::string::npos;
    } else if (!inSection) {
      inSection = StartsWith(trimmed, header);
    } else if (StartsWith(trimmed, "[")) {
      break;  // the next section: this one has no RAW line
    } else {
      size_t raw = line.find("RAW = ");
      if (raw == std::string::npos) continue;
      collecting = true;
      text = line.substr(raw + 6);
      complete = text.find(';') != std::string::npos;
    }
  }
  std::fclose(f);
  if (!complete) return;
  text = text.substr(0, text.find(';'));
  uint8_t record[kRecordSize] = {};
  uint32_t count = 0;
  size_t pos = 0;
  while (pos < text.size() && count < kRecordSize) {
    size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos) {
      record[count++] =
          static_cast<uint8_t>(std::strtoul(text.substr(pos, end - pos).c_str(), nullptr, 16));
    }
    pos = end + 1;
  }
  std::memcpy(out64, record, kRecordSize);
}

}  // namespace

bool CSlotWorker::SaveBadBlockFile(const std::string& path, uint32_t ceCount, const uint8_t* param,
                                   const uint8_t* rdtInfo) {
  if (param == nullptr || rdtInfo == nullptr) return false;
  std::vector<uint16_t> list(kListEntries);
  std::string text;
  const std::array<uint8_t, kRecordSize> bounded = BoundedRecord(param);
  uint32_t ces = std::min(ceCount, kMaxListCes);
  uint32_t dies = std::min<uint32_t>(m_nDiePerCE, kMaxDie);
  for (const Section& section : kSections) {
    text += section.header;
    text += "\r\n";
    for (uint32_t ce = 0; ce < ces; ++ce) {
      if (m_wCEMap != 0 && (ce >= 16 || (m_wCEMap & (1u << ce)) == 0)) continue;
      if (m_bPhysicalCEIndex != 0 && (ce >= 64 || (m_qwCEPresentMap >> ce & 1) == 0)) continue;
      for (uint32_t die = 0; die < dies; ++die) {
        uint32_t count = 0;
        ListBlocksByMask(list.data(), &count, static_cast<uint8_t>(ce), static_cast<uint8_t>(die),
                         bounded.data(), section.a, section.b);
        std::string line = Format(" CE_%02d/Die_%02d = ", ce, die);
        for (uint32_t i = 0; i < count; ++i) line += Format(i == 0 ? "%04x" : ", %04x", list[i]);
        line += Format("; // Count = %d", count);
        AppendWrapped(text, line, kListWidth, kListIndent);
      }
    }
  }
  text += kRdtInfoHeader;
  text += "\r\n";
  AppendWrapped(text, RecordLine(rdtInfo), kRecordWidth, kRecordIndent);
  text += kParamHeader;
  text += "\r\n";
  AppendWrapped(text, RecordLine(param), kRecordWidth, kRecordIndent);
  text += "// Done\r\n";

  // Written beside the old list and renamed over it, so a failed save keeps the old list.
  if (!platform::WriteHostFileAtomically(platform::HostPath(path), text, false)) {
    Fail("A_x08", Format("Open save file Failed.%u", platform::GetLastError()));
    ui::MessageBox(m_strErrorMsg);
    return false;
  }
  return true;
}

bool CSlotWorker::LoadBadBlockFile(const std::string& path, uint8_t* target, uint32_t targetSize,
                                   const uint8_t* param) {
  if (target == nullptr || param == nullptr) return true;
  std::FILE* f = platform::OpenFile(path, "rb");
  if (f == nullptr) return true;
  // The record may describe a longer table than the target: mark a table of its length and
  // keep only what the target holds.
  uint32_t tableBytes = GetBufferSize(param);
  const std::array<uint8_t, kRecordSize> bounded = BoundedRecord(param);
  std::vector<uint8_t> scratch;
  uint8_t* marked = target;
  if (tableBytes > targetSize) {
    scratch.assign(tableBytes, 0);
    marked = scratch.data();
  }

  const Section* section = nullptr;
  bool inEntry = false;
  std::string entry;
  std::string line;
  auto finishEntry = [&]() {
    inEntry = false;
    uint32_t ce = 0;
    uint32_t die = 0;
    if (!NumberAfter(entry, "CE_", kMaxCeIndex, &ce)) return;
    if (!NumberAfter(entry, "Die_", kMaxDie, &die)) return;
    MarkBlocksFromList(marked, entry, static_cast<uint8_t>(ce), static_cast<uint8_t>(die),
                       bounded.data(), section->a, section->b);
  };
  while (ReadLine(f, &line)) {
    std::string trimmed = driveini::Trim(line);
    if (StartsWith(trimmed, "[")) {
      inEntry = false;
      section = nullptr;
      for (const Section& s : kSections) {
        if (StartsWith(trimmed, s.header)) section = &s;
      }
      continue;
    }
    if (section == nullptr) continue;
    // Until its ';' the entry holds none: only the piece just added is searched, so an entry
    // that never ends costs linear time, not a search of everything so far per line.
    size_t searchFrom = 0;
    if (inEntry) {
      searchFrom = entry.size();
      entry += DropIndent(line, kListIndent);
    } else if (trimmed.find("CE_") != std::string::npos) {
      inEntry = true;
      entry = trimmed;
    } else {
      continue;
    }
    if (entry.find(';', searchFrom) != std::string::npos) finishEntry();
  }
  std::fclose(f);
  if (marked != target) {
    for (uint32_t i = 0; i < targetSize; ++i) target[i] |= scratch[i];
  }
  return true;
}

bool CSlotWorker::LoadRDTInfoFromFile(const std::string& path, uint8_t* out64) {
  if (out64 != nullptr) LoadRecord(path, kRdtInfoHeader, out64);
  return true;
}

bool CSlotWorker::LoadBBTParamFromFile(const std::string& path, uint8_t* out64) {
  if (out64 != nullptr) LoadRecord(path, kParamHeader, out64);
  return true;
}
