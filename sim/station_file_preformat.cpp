// Station-file keys of the pre-format, info-block record and SMART area, RDT parameter block.
#include <string>
#include <vector>

#include "platform/format.h"
#include "sim/ini_text.h"
#include "sim/station_file_parts.h"

namespace sim {

namespace {

std::vector<std::string> Split(const std::string& text, const char* separators) {
  std::vector<std::string> out;
  std::string item;
  for (char c : text + separators[0]) {
    if (std::string(separators).find(c) != std::string::npos) {
      if (!Trim(item).empty()) out.push_back(Trim(item));
      item.clear();
    } else {
      item += c;
    }
  }
  return out;
}

// Every item a number within [0, maximum]; at most `count` items.
bool Numbers(const std::string& text, const char* separators, size_t count, int64_t maximum,
             std::vector<int64_t>* out) {
  for (const std::string& item : Split(text, separators)) {
    int64_t v = 0;
    if (!ParseNumber(item, &v) || v < 0 || v > maximum || out->size() == count) return false;
    out->push_back(v);
  }
  return true;
}

}  // namespace

bool ParsePreFormatKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                        std::string* error) {
  DriveConfig& d = slot->drive;
  d.preFormatResult = static_cast<uint8_t>(ini.GetInt(section, "PreFormatResult", 0xFF, 0, 0xFF));
  std::vector<int64_t> ces, addresses, sizes;
  if (!Numbers(ini.Get(section, "PreFormatFailCE"), ", ", 16, 15, &ces)) {
    *error = Format("[%s] PreFormatFailCE needs CE numbers 0 to 15", section.c_str());
    return false;
  }
  for (int64_t ce : ces) d.preFormatFailCEs |= static_cast<uint16_t>(1u << ce);
  if (!Numbers(ini.Get(section, "PreFormatFailAddr"), ", ", 2, 0xFFFFFFFFLL, &addresses)) {
    *error = Format("[%s] PreFormatFailAddr needs one or two 32-bit addresses", section.c_str());
    return false;
  }
  for (size_t i = 0; i < addresses.size(); ++i) {
    d.preFormatFailAddr[i] = static_cast<uint32_t>(addresses[i]);
  }
  std::string sizeText = ini.Get(section, "PreFormatFieldSizes");
  if (!sizeText.empty()) {
    if (!Numbers(sizeText, "/", 4, 32, &sizes) || sizes.size() != 4) {
      *error = Format("[%s] PreFormatFieldSizes needs four bit counts CE/die/block/page",
                      section.c_str());
      return false;
    }
    for (size_t i = 0; i < 4; ++i) d.preFormatFieldSizes[i] = static_cast<uint8_t>(sizes[i]);
  }
  return true;
}

}  // namespace sim
