#include "firmware/capacity_choice.h"

#include <algorithm>
#include <cstdlib>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "platform/format.h"

namespace capacity {

namespace {

// strtol-like: optional blanks and sign, then decimal digits; anything else ends the number.
int64_t ParseDecimal(const std::string& token) { return std::strtoll(token.c_str(), nullptr, 10); }

std::string PercentKey(uint32_t ceCount) {
  return Format("AutoCapacity_MaxBadPercent_%dCE", static_cast<int>(ceCount));
}

std::vector<uint32_t> SortedSizes() {
  std::vector<uint32_t> sizes = ParseSizeList(
      driveini::ReadText(g_ParamFDBIniPath, "Options", "AutoCapacity_SizeArray", "", 512));
  std::sort(sizes.begin(), sizes.end(), std::greater<uint32_t>());
  return sizes;
}

std::vector<uint8_t> SortedPercents(uint32_t ceCount, const char* fallback) {
  std::string key = PercentKey(ceCount);
  std::vector<uint8_t> percents = ParsePercentList(
      driveini::ReadText(g_ParamFDBIniPath, "Options", key.c_str(), fallback, 512));
  std::sort(percents.begin(), percents.end());
  return percents;
}

void Note(const NoteWriter& note, const std::string& text) {
  if (note) note(text);
}

}  // namespace

const std::vector<uint32_t>& StandardSizes() {
  static const std::vector<uint32_t> kSizes = {1024, 960, 896, 840, 720, 600, 480, 420,
                                               384,  360, 320, 300, 240, 220, 180, 120,
                                               90,   60,  44,  30,  20,  15,  7};
  return kSizes;
}

std::vector<uint32_t> ParseSizeList(const std::string& text) {
  std::vector<uint32_t> values;
  for (const std::string& token : platform::ListTokens(driveini::Trim(text))) {
    values.push_back(static_cast<uint32_t>(ParseDecimal(token)));
  }
  return values;
}

std::vector<uint8_t> ParsePercentList(const std::string& text) {
  std::vector<uint8_t> values;
  for (const std::string& token : platform::ListTokens(driveini::Trim(text))) {
    values.push_back(static_cast<uint8_t>(ParseDecimal(token) & 0xFF));
  }
  return values;
}

uint32_t GetCapacity(uint32_t ceCount, uint32_t physicalSize, const NoteWriter& note) {
  uint32_t singleCe = static_cast<uint32_t>(ParseDecimal(
      driveini::ReadTrimmed(g_ParamFDBIniPath, "Flash Info", "Flh_SingleCE_Capacity", "", 40)));
  uint32_t physical = ceCount * singleCe;
  uint32_t physicalGB = physical >> 10;
  if (physicalSize != physical) {
    Note(note, Format("PhysicalSize %d != %d", static_cast<int>(physicalSize),
                      static_cast<int>(physical)));
  }

  std::string limitText =
      driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "Capacity", "", 40);
  uint32_t limit = 0;
  if (limitText == "MaxSize") {
    limit = physicalGB;
  } else if (limitText.empty() || limitText == "default") {
    for (uint32_t size : StandardSizes()) {
      if (size < physicalGB) {
        limit = size;
        break;
      }
    }
  } else {
    limit = static_cast<uint32_t>(ParseDecimal(limitText));
  }

  std::vector<uint32_t> sizes = SortedSizes();
  std::vector<uint8_t> percents = SortedPercents(ceCount, "0");
  size_t pairs = std::min(sizes.size(), percents.size());
  for (size_t i = 0; i < pairs; ++i) {
    if (sizes[i] > physicalGB || percents[i] == 0) continue;
    if (limit != 0 && sizes[i] > limit) continue;
    return sizes[i];
  }
  return 0;
}

uint8_t SelectAutoCapacity(uint32_t ceCount, uint32_t capacityGB, const NoteWriter& note) {
  std::vector<uint32_t> sizes = SortedSizes();
  Note(note, Format("Select %s", PercentKey(ceCount).c_str()));
  std::vector<uint8_t> percents = SortedPercents(ceCount, "");
  size_t pairs = std::min(sizes.size(), percents.size());
  uint8_t result = 0;
  for (size_t i = 0; i < pairs; ++i) {
    result = percents[i];
    if (capacityGB >= sizes[i]) break;
  }
  return result;
}

}  // namespace capacity
