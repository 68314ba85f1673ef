#include "jobs/flow_qc_rdt_common.h"

#include <cstdio>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"

namespace qcrdt {

int ParamInt(const char* section, const char* key, int fallback) {
  return driveini::ReadInt(g_ParamIniPath, section, key, fallback);
}
int FdbInt(const char* section, const char* key, int fallback) {
  return driveini::ReadInt(g_ParamFDBIniPath, section, key, fallback);
}
int StationInt(const char* section, const char* key, int fallback) {
  return driveini::ReadInt(kRUZeriSettingPath, section, key, fallback);
}
std::string ParamText(const char* section, const char* key, uint32_t bufferSize) {
  return driveini::ReadTrimmed(g_ParamIniPath, section, key, "", bufferSize);
}
std::string FdbText(const char* section, const char* key, uint32_t bufferSize) {
  return driveini::ReadTrimmed(g_ParamFDBIniPath, section, key, "", bufferSize);
}
std::string StationText(const char* section, const char* key, uint32_t bufferSize) {
  return driveini::ReadTrimmed(kRUZeriSettingPath, section, key, "", bufferSize);
}

uint16_t ParseHexMap(const std::string& text) {
  unsigned value = 0;
  if (std::sscanf(text.c_str(), "%X", &value) != 1) return 0;
  return static_cast<uint16_t>(value);
}

uint32_t LeadingNumber(const std::string& text) {
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  }
  return static_cast<uint32_t>(value);
}

std::string ReplaceStepLetter(std::string code, char letter) {
  for (char& c : code) {
    if (c == 'x') c = letter;
  }
  return code;
}

}  // namespace qcrdt
