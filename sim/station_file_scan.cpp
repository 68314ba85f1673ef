// Station-file keys of the block status bytes, channels, RDT record fields, debug and unique-ID
// reads.
#include <string>
#include <vector>

#include "platform/format.h"
#include "sim/station_file_parts.h"

namespace sim {

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> items;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(separator, pos);
    if (end == std::string::npos) end = text.size();
    std::string item = Trim(text.substr(pos, end - pos));
    if (!item.empty()) items.push_back(item);
    pos = end + 1;
  }
  return items;
}

bool Number(const std::string& text, int64_t minimum, int64_t maximum, int64_t* out) {
  return ParseNumber(Trim(text), out) && *out >= minimum && *out <= maximum;
}

bool StatusByte(const std::string& text, uint8_t* out) {
  int64_t v;
  if (!Number(text, 0, 255, &v)) return false;
  *out = static_cast<uint8_t>(v);
  return true;
}

// "ce:die:plane*n[=status]" items of BadBlocks (the others are ce:block items).
bool ParsePlaneCounts(const std::string& text, FlashConfig* f) {
  for (const std::string& item : Split(text, ',')) {
    size_t star = item.find('*');
    if (star == std::string::npos) continue;
    FlashConfig::PlaneBadCount c;
    std::string where = item.substr(0, star);
    std::string count = item.substr(star + 1);
    size_t eq = count.find('=');
    if (eq != std::string::npos) {
      if (!StatusByte(count.substr(eq + 1), &c.status) || c.status == 0) return false;
      count = count.substr(0, eq);
    }
    std::vector<std::string> parts = Split(where, ':');
    int64_t ce, die, plane, n;
    if (parts.size() != 3 || !Number(parts[0], 0, f->ces - 1, &ce) ||
        !Number(parts[1], 0, f->diesPerCe - 1, &die) ||
        !Number(parts[2], 0, f->planes - 1, &plane) || !Number(count, 0, f->blocksPerPlane, &n)) {
      return false;
    }
    c.ce = static_cast<uint32_t>(ce);
    c.die = static_cast<uint32_t>(die);
    c.plane = static_cast<uint32_t>(plane);
    c.count = static_cast<uint32_t>(n);
    f->planeBadCounts.push_back(c);
  }
  return true;
}

bool ParseBlockStatus(const std::string& text, FlashConfig* f) {
  int64_t blocksPerCe = int64_t{f->diesPerCe} * f->planes * f->blocksPerPlane;
  for (const std::string& item : Split(text, ',')) {
    size_t colon = item.find(':');
    size_t eq = item.find('=');
    FlashConfig::BlockStatus b;
    int64_t ce, block;
    if (colon == std::string::npos || eq == std::string::npos || eq < colon ||
        !Number(item.substr(0, colon), 0, f->ces - 1, &ce) ||
        !Number(item.substr(colon + 1, eq - colon - 1), 0, blocksPerCe - 1, &block) ||
        !StatusByte(item.substr(eq + 1), &b.status)) {
      return false;
    }
    b.ce = static_cast<uint32_t>(ce);
    b.block = static_cast<uint32_t>(block);
    f->blockStatus.push_back(b);
  }
  return true;
}

bool ParseRdtInfo(const std::string& text, FlashConfig* f) {
  for (const std::string& item : Split(text, ';')) {
    size_t colon = item.find(':');
    int64_t offset;
    if (colon == std::string::npos || !Number(item.substr(0, colon), 0, 63, &offset)) return false;
    std::vector<uint8_t> bytes;
    for (const std::string& hex : Split(item.substr(colon + 1), ' ')) {
      uint8_t b;
      if (!StatusByte("0x" + hex, &b)) return false;
      bytes.push_back(b);
    }
    if (bytes.empty() || offset + static_cast<int64_t>(bytes.size()) > 64) return false;
    f->rdtInfoBytes.emplace_back(static_cast<uint32_t>(offset), std::move(bytes));
  }
  return true;
}

}  // namespace

bool ParseScanKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                   std::string* error) {
  DriveConfig& d = slot->drive;
  FlashConfig& f = d.flash;
  auto fail = [&](const char* what) {
    *error = Format("[%s] %s", section.c_str(), what);
    return false;
  };
  if (!ParsePlaneCounts(ini.Get(section, "BadBlocks"), &f)) {
    return fail("BadBlocks count is not ce:die:plane*n[=status] within the flash");
  }
  if (!ParseBlockStatus(ini.Get(section, "BlockStatus"), &f)) {
    return fail("BlockStatus is not ce:block=status,... within the flash");
  }
  if (!ParseRdtInfo(ini.Get(section, "RDTInfo"), &f)) {
    return fail("RDTInfo is not offset:hex bytes;... inside the 64-byte record");
  }
  f.noRdtInfo = ini.GetInt(section, "NoRDTInfo", 0, 0, 1) != 0;
  d.rdtFwDate = ini.Get(section, "RdtFwDate").substr(0, 9);
  std::string kind = Lower(ini.Get(section, "UniqueIDKind"));
  if (kind == "a" || kind == "b") {
    d.uniqueIdKind = static_cast<char>(kind[0] - 'a' + 'A');
  } else if (!kind.empty() && kind != "none") {
    return fail("UniqueIDKind is not A, B or none");
  }
  d.spareBlocks = ini.GetInt(section, "SpareBlocks", -1, -1, 0xFFFFFFFFLL);
  d.smartDebugTable = ini.GetInt(section, "SmartDebugTable", 0, 0, 1) != 0;
  return true;
}

}  // namespace sim
