// Station-file keys of the flash programming, erase all, info code, ISP-code erase.
#include <cstdlib>

#include "platform/format.h"
#include "sim/station_file_parts.h"

namespace sim {

namespace {

bool ParseHexState(const std::string& text, uint8_t* out) {
  if (text.empty() || text.size() > 2) return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(text.c_str(), &end, 16);
  if (*end != '\0') return false;
  *out = static_cast<uint8_t>(v);
  return true;
}

}  // namespace

bool ParseIspKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                  std::string* error) {
  DriveConfig& d = slot->drive;
  d.programSeconds =
      static_cast<uint32_t>(ini.GetInt(section, "ProgramSeconds", d.programSeconds, 0, 100000));
  d.programEndless = ini.GetInt(section, "ProgramEndless", 0, 0, 1) != 0;
  d.verifyCorruptChunk = static_cast<int>(ini.GetInt(section, "VerifyCorruptChunk", -1, -1, 255));
  d.eraseSeconds =
      static_cast<uint32_t>(ini.GetInt(section, "EraseSeconds", d.eraseSeconds, 0, 100000));
  d.fwVersion = ini.Get(section, "FwVersion", d.fwVersion).substr(0, 4);
  std::string result = Trim(ini.Get(section, "EraseResult", "00"));
  std::string state = Trim(ini.Get(section, "EraseEndState", "50"));
  if (!ParseHexState(result, &d.eraseResult) || !ParseHexState(state, &d.eraseEndState)) {
    *error =
        Format("[%s] EraseResult and EraseEndState are one hexadecimal byte each", section.c_str());
    return false;
  }
  return true;
}

}  // namespace sim
