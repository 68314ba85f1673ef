#include "settings/flash_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "firmware/bin_image.h"
#include "firmware/image_file.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace settings {

std::vector<FlashRecord> g_FlashList;

namespace {

const char* const kTypeNames[] = {"TLC_16K", "TLC_8K",  "MLC_16K", "MLC_8K", "MLC_4K", "MLC_2K",
                                  "MLC",     "SLC_16K", "SLC_8K",  "SLC_4K", "SLC_2K", "SLC"};
const char* const kVendorNames[] = {"SamSung", "Toshiba", "SanDisk",  "STMicro",
                                    "Hynix",   "Renesas", "Infineon", "Fujitsu",
                                    "Micron",  "Intel",   "Qimonda",  "SpecTech"};
const uint32_t kCapacities[] = {16384,   32768,   49152,  65536,  98304,  131072, 147456,
                                196608,  262144,  294912, 393216, 524288, 589824, 786432,
                                1048576, 8192,    24576,  245760, 327680, 344064, 442368,
                                458752,  491520,  540672, 655360, 884736, 917504, 983040,
                                1081344, 1179648, 11264,  22528,  45056,  174080};
struct SsdSize {
  uint32_t mb;
  uint32_t gb;
};
const SsdSize kSsdSizes[] = {
    {8192, 7},     {16384, 15},   {24576, 20},   {32768, 30},   {49152, 44},   {65536, 60},
    {98304, 90},   {131072, 120}, {147456, 128}, {196608, 180}, {262144, 240}, {294912, 256},
    {393216, 360}, {524288, 480}, {540672, 480}, {589824, 512}, {786432, 720}, {1048576, 960}};

constexpr const char* kReadError = "Read MP Bin File Error!!!";
constexpr const char* kFlashDbPath = ".\\Configuration\\System\\FlashInfo.ini";
// The flash-ID lookup reads no more entries either; a larger count is a broken file.
constexpr int kMaxFlashDbEntries = 4096;

bool PrefixEqualsNoCase(const std::string& a, const std::string& b, size_t n) {
  return platform::EqualsNoCase(a.substr(0, n), b.substr(0, n));
}

std::string Chars(const uint8_t* p, size_t n) {
  std::string s;
  for (size_t i = 0; i < n && p[i]; ++i) s += static_cast<char>(p[i]);
  return s;
}

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// A loop count of the data base as its record byte; a negative count is none (not 255 loops).
uint8_t LoopCount(const std::string& text) {
  int loops = std::atoi(text.c_str());
  return static_cast<uint8_t>(loops > 0 ? loops : 0);
}

std::string Trimmed(const char* section, const char* key) {
  return driveini::ReadTrimmed(kFlashDbPath, section, key, "", 260);
}

}  // namespace

std::string FlashTypeName(uint32_t code) { return code < 12 ? kTypeNames[code] : ""; }
uint8_t FlashTypeCode(const std::string& name) {
  for (uint8_t i = 0; i < 12; ++i) {
    if (platform::EqualsNoCase(name, kTypeNames[i])) return i;
  }
  return 2;
}
std::string FlashVendorName(uint32_t code) { return code < 12 ? kVendorNames[code] : ""; }
uint8_t FlashVendorCode(const std::string& name) {
  for (uint8_t i = 0; i < 12; ++i) {
    if (platform::EqualsNoCase(name, kVendorNames[i])) return i;
  }
  return 8;
}

uint32_t MapFlashCapacity(bool toIndex, uint32_t value) {
  constexpr uint32_t kCount = sizeof(kCapacities) / sizeof(kCapacities[0]);
  if (!toIndex) return value < kCount ? kCapacities[value] : 0;
  for (uint32_t i = 0; i < kCount; ++i) {
    if (kCapacities[i] == value) return i;
  }
  return 0;
}

std::string LargeCapacityText(uint32_t capacityMb) {
  constexpr uint32_t kTb = 1024 * 1024;
  if (capacityMb < kTb) return "";
  if (capacityMb % kTb == 0) return platform::Format("%uTB", capacityMb / kTb);
  if (capacityMb % 1024 == 0) return platform::Format("%uGB", capacityMb / 1024);
  return platform::Format("%uMB", capacityMb);
}

uint32_t SsdSizeOfCapacity(uint32_t capacityMb) {
  for (const SsdSize& s : kSsdSizes) {
    if (s.mb == capacityMb) return s.gb;
  }
  return 0;
}

int ParseHexBytes(const std::string& text, uint8_t* out, int count) {
  int n = 0;
  for (; n < count && static_cast<size_t>(3 * n) < text.size(); ++n) {
    out[n] = static_cast<uint8_t>(std::strtoul(text.substr(3 * n, 2).c_str(), nullptr, 16));
  }
  return n;
}

bool IsWrappedBinImage(const uint8_t* bytes, uint64_t readCount, uint64_t fileSize) {
  return readCount == fileSize && fileSize >= 4 && bytes[0] == 0x22 &&
         bytes[fileSize - 1] == 0x58 && bytes[1] == bytes[fileSize - 2];
}

std::string FlashIdText(const uint8_t* id) {
  char text[32];
  std::snprintf(text, sizeof(text), "%02x %02x %02x %02x %02x %02x %02x", id[0], id[1], id[2],
                id[3], id[4], id[5], id[6]);
  return text;
}

std::string RecordPartNumber(const FlashRecord& record) { return Chars(&record[16], 28); }

size_t FlashIdCompareLength() {
  int k = driveini::ReadInt(g_ParamIniPath, "Options", "FlashIDCheckDigital", 0);
  // A negative digit count counts as missing; 7 or more bytes compare the whole ID text.
  if (k <= 0) return 17;
  return 3 * static_cast<size_t>(k) - 1;
}

bool BuildFlashRecords(const std::string& binPath, bool listAll, const std::string& flashId,
                       std::vector<std::string>* texts, std::string* message) {
  const size_t n = FlashIdCompareLength();
  g_FlashList.clear();
  texts->clear();
  g_FlashList.push_back(FlashRecord{});
  texts->push_back("Unknown");
  auto matches = [&](const std::string& id) {
    return !flashId.empty() && !id.empty() && PrefixEqualsNoCase(id, flashId, n);
  };

  bool useDb = platform::FileExists(kFlashDbPath) &&
               driveini::ReadInt(kRUZeriSettingPath, "General Info", "UseFlashDBFile", 0) != 0;
  if (useDb) {
    int total = driveini::ReadInt(kFlashDbPath, "General Info", "TotalCount", 0);
    if (total > kMaxFlashDbEntries) total = kMaxFlashDbEntries;
    for (int i = 1; i < total; ++i) {
      std::string section = "Flh_" + std::to_string(i);
      const char* s = section.c_str();
      FlashRecord r{};
      r[3] = static_cast<uint8_t>(driveini::ReadInt(kFlashDbPath, s, "Flh_Number", 0));
      r[0] = FlashTypeCode(Trimmed(s, "Flh_Type"));
      std::string maker = Trimmed(s, "Flh_MakeCode");
      r[1] = FlashVendorCode(maker);
      r[2] = static_cast<uint8_t>(MapFlashCapacity(
          true, static_cast<uint32_t>(driveini::ReadInt(kFlashDbPath, s, "Flh_Capacity", 0))));
      std::string mpType = Trimmed(s, "Flh_MPBinType");
      std::string rdtType = Trimmed(s, "Flh_RDTBinType");
      std::memcpy(&r[4], mpType.data(), std::min<size_t>(4, mpType.size()));
      std::memcpy(&r[44], rdtType.data(), std::min<size_t>(4, rdtType.size()));
      std::string id = Trimmed(s, "Flh_ID");
      ParseHexBytes(id, &r[8], 7);
      std::string part = Trimmed(s, "Flh_PartNo");
      std::memcpy(&r[16], part.data(), std::min<size_t>(28, part.size()));
      r[55] = static_cast<uint8_t>(std::strtoul(Trimmed(s, "Flh_TLCECC").c_str(), nullptr, 16));
      r[56] = static_cast<uint8_t>(std::strtoul(Trimmed(s, "Flh_SLCECC").c_str(), nullptr, 16));
      r[57] = LoopCount(Trimmed(s, "Flh_TLCTestLoop"));
      r[58] = LoopCount(Trimmed(s, "Flh_SLCTestLoop"));
      r[59] = static_cast<uint8_t>(std::atoi(Trimmed(s, "Flh_MaxBadPercent").c_str()));
      r[60] = static_cast<uint8_t>(std::atoi(Trimmed(s, "Flh_RDTMaxBadPercent").c_str()));
      std::string id2 = Trimmed(s, "Flh_ID2");
      if (!id2.empty()) ParseHexBytes(id2, &r[48], 7);
      if (listAll || matches(id) || (!id2.empty() && matches(id2))) {
        g_FlashList.push_back(r);
        texts->push_back(maker + "-" + part + "-" + id);
      }
    }
    return true;
  }

  std::string path = binPath;
  if (path.empty()) {
    path = driveini::ReadTrimmed(g_ParamIniPath, "Device Info", "ISP_MPBINCode", "", 260);
  }
  if (path.empty()) {
    std::vector<platform::FoundFile> found = platform::FindFiles(".\\FW\\MP\\*.bin");
    if (found.empty()) return true;
    path = ".\\FW\\MP\\" + found.front().name;
  }
  // Read-only: a write-protected image still lists its flash parts.
  std::vector<uint8_t> bytes;
  uint32_t fileSize = 0;
  uint32_t readCount = 0;
  if (firmware::ReadImageFile(path, &bytes, &fileSize, &readCount) !=
          firmware::ImageFileRead::kOk ||
      readCount == 0 || readCount < fileSize) {
    *message = kReadError;
    return false;
  }
  const uint8_t* image = bytes.data();
  size_t length = readCount;
  if (IsWrappedBinImage(image, readCount, fileSize)) {
    image += 2;
    length -= 4;
  }
  std::vector<uint8_t> plain(image, image + length);
  if (driveini::ReadInt(g_ParamIniPath, "Device Info", "STR_Bin_En", 0) == 0) {
    firmware::Scramble(plain.data(), plain.size());
    if (!firmware::ChecksumMatches(plain.data(), plain.size())) {
      *message = "MP Bin Code Fail";
      return false;
    }
  }
  if (plain.size() < 8 || (plain[0] == 'P' && plain[1] == 'S')) return true;
  const uint64_t count = Be32(&plain[4]);
  std::string mpFilter =
      driveini::ReadTrimmed(g_ParamIniPath, "Flash Info", "Flh_MPBinType", "", 260);
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t at = 48 + 64 * i;
    if (at + 64 > plain.size()) break;  // records beyond the image are not read
    FlashRecord r;
    std::memcpy(r.data(), &plain[at], 64);
    std::string id = FlashIdText(&r[8]);
    std::string text = FlashVendorName(r[1]) + "-" + RecordPartNumber(r) + "-" + id;
    bool listed = listAll;
    if (!listed && !flashId.empty()) {
      bool idMatch = matches(id) || (r[48] != 0 && matches(FlashIdText(&r[48])));
      listed = idMatch && Chars(&r[4], 4).find(mpFilter) != std::string::npos;
    }
    if (listed) {
      g_FlashList.push_back(r);
      texts->push_back(text);
    }
  }
  return true;
}

int FindFlashIndex(const std::string& flashId, unsigned flashNumber, bool skipSecondId,
                   const std::string& mpBinType, const std::string& rdtBinType) {
  const size_t n = FlashIdCompareLength();
  for (size_t k = 0; k < g_FlashList.size(); ++k) {
    const FlashRecord& r = g_FlashList[k];
    std::string id = FlashIdText(&r[8]);
    std::string id2 = r[48] != 0 ? FlashIdText(&r[48]) : std::string();
    std::string mp = mpBinType.empty() ? std::string() : Chars(&r[4], 4);
    std::string rdt = rdtBinType.empty() ? std::string() : Chars(&r[44], 4);
    bool numberOk = flashNumber == 0 || flashNumber == r[3];
    bool match = false;
    if (PrefixEqualsNoCase(flashId, id, n)) {
      match = numberOk && mp == mpBinType && rdt == rdtBinType;
    } else if (!id2.empty() && !skipSecondId && PrefixEqualsNoCase(flashId, id2, n)) {
      match = numberOk;
    }
    if (match) return static_cast<int>(k);  // position 0 gives 0 anyway
  }
  return 0;
}

}  // namespace settings
