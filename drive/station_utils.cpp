#include "drive/station_utils.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/sn_store_path.h"
#include "platform/debug_output.h"
#include "platform/device_io.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/win_error.h"

const char* const kRUZeriSettingPath = ".\\Configuration\\System\\RUZeriSetting.ini";

namespace {

const char* const kDebugIniPath = ".\\Configuration\\System\\Debug.ini";
const char* const kFlashMapFolder = ".\\Configuration\\Flash Map Cfg\\";

struct StationWord {
  const char* word;
  int code;
};
const StationWord kStationWords[] = {
    {"EraseAll", 0}, {"RDT", 1},     {"RDTResult", 2}, {"CSB", 2},     {"0MB", 2},
    {"MP", 3},       {"EraseMP", 4}, {"QC", 5},        {"FQC", 5},     {"UpdateFW", 6},
    {"ReRDT", 7},    {"SortMP", 8},  {"SortRDT", 9},   {"ScanBB", 10}, {"RMADBG", 11},
};

const char* const kStageFolders[] = {"01_EraseAll", "02_RDT",     "03_RDTResult", "04_MP",
                                     "05_EraseMP",  "06_QC",      "07_UpdateFW",  "08_ReRDT",
                                     "09_SortMP",   "10_SortRDT", "11_ScanBB",    "12_RMADBG"};

}  // namespace

std::string UnreadableSettingsFile(const std::string& paramIniPath) {
  for (const std::string& file : {std::string(kRUZeriSettingPath), paramIniPath}) {
    std::string why = platform::ProfileUnreadableReason(file.c_str());
    if (!why.empty()) return file + " cannot be read: " + why;
  }
  return SnStoreFault(SnStorePath());
}

int GetTestStation() {
  std::string word =
      driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "TestStation", "", 10);
  for (const StationWord& s : kStationWords) {
    if (word == s.word) return s.code;
  }
  return 1;
}

std::string GetStageFolderName(int testStation) {
  if (testStation < 0 || testStation > 11) return "04_MP";
  return kStageFolders[testStation];
}

int GetEraseType() {
  int eraseType;
  switch (driveini::ReadInt(g_ParamIniPath, "Options", "Pretest", 0)) {
    case 1:
      eraseType = 5;
      break;
    case 2:
    case 4:
      eraseType = 9;
      break;
    case 3:
      eraseType = 1;
      break;
    default:
      switch (GetTestStation()) {
        case 0:
        case 1:
        case 4:
          eraseType = 9;
          break;
        case 3:
        case 7:
          eraseType = 1;
          break;
        case 8:
        case 9:
          eraseType = 5;
          break;
        default:
          eraseType = 0;
          break;
      }
  }
  int debugType = driveini::ReadInt(kDebugIniPath, "DEBUG", "EraseType", 0);
  return debugType != 0 ? debugType : eraseType;
}

std::string GetLanguageIniPath() {
  switch (driveini::ReadInt(kRUZeriSettingPath, "General Info", "Language", 0)) {
    case 1:
      return ".\\Configuration\\System\\ENG.ini";
    case 2:
      return ".\\Configuration\\System\\CHS.ini";
    case 3:
      return ".\\Configuration\\System\\CHT.ini";
    default:
      break;
  }
  // The system default language: the locale of the session. Only Chinese of Taiwan (0x0404) and
  // of China (0x0804) have caption files of their own; other Chinese locales take English.
  const char* lang = std::getenv("LANG");
  std::string locale = lang ? lang : "";
  std::string region = locale.substr(0, locale.find_first_of(".@"));
  if (region == "zh_TW") return ".\\Configuration\\System\\CHT.ini";
  if (region == "zh_CN") return ".\\Configuration\\System\\CHS.ini";
  return ".\\Configuration\\System\\ENG.ini";
}

std::string GetProgramFolder() { return platform::StationFolder(); }

std::string GetBoardFlashMapIni(uint16_t ce) {
  std::string board =
      driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "BoardType", "", 260);
  if (board.empty() || board == "None") return std::string();
  std::string boardFile = std::string(kFlashMapFolder) + board + ".ini";
  std::string flashNo =
      driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "FlashNo", "", 260);
  if (flashNo.empty()) return std::string();
  std::string key = Format("CE%d", ce);
  return driveini::ReadTrimmed(boardFile, flashNo.c_str(), key.c_str(), "", 260);
}

uint16_t GetFlashCETypeList() {
  std::string typeFile =
      driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "FlashTypeFile", "", 260);
  if (typeFile.empty()) return 0;
  std::string path = std::string(kFlashMapFolder) + typeFile;
  std::string section =
      driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "FlashCEType", "", 260);
  if (section.empty()) return 0;
  uint16_t all = 0;
  for (int t = 0; t < 4; ++t) {
    std::string key = Format("F%d", t);
    std::string value = driveini::ReadTrimmed(path, section.c_str(), key.c_str(), "", 1024);
    if (value.empty()) continue;
    uint16_t mask = 0;
    for (int n = 0; n < 16; ++n) {
      if (value.find(Format("CE%d,", n)) != std::string::npos) {
        mask |= static_cast<uint16_t>(1u << n);
      } else if (value.find(Format("CE%d;", n)) != std::string::npos) {
        mask |= static_cast<uint16_t>(1u << n);
        break;
      }
    }
    all |= mask;
  }
  return all;
}

bool GetDeviceNumberOfPath(const char* path, int* deviceNumber) {
  if (deviceNumber) *deviceNumber = -1;
  if (!path || !deviceNumber) return false;
  auto handle = platform::OpenDevice(path);
  if (!handle) return false;
  platform::StorageDeviceNumber number;
  if (!handle->GetDeviceNumber(&number)) return false;
  *deviceNumber = static_cast<int>(number.deviceNumber);
  return true;
}

int GetDriveGeometryEx(const char* path, uint8_t* out40) {
  if (!path || !out40) return 0;
  auto handle = platform::OpenDevice(path);
  if (!handle) return 0;
  platform::DiskGeometry geometry;
  if (!handle->GetDriveGeometry(&geometry)) return 0;
  // DISK_GEOMETRY_EX: Cylinders i64 | MediaType u32 | TracksPerCylinder u32 |
  // SectorsPerTrack u32 | BytesPerSector u32 | DiskSize i64 | Data (first 8 bytes, zero).
  std::memset(out40, 0, 40);
  auto put = [&](size_t offset, uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) out40[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  put(0, static_cast<uint64_t>(geometry.cylinders), 8);
  put(8, geometry.mediaType, 4);
  put(12, geometry.tracksPerCylinder, 4);
  put(16, geometry.sectorsPerTrack, 4);
  put(20, geometry.bytesPerSector, 4);
  put(24, geometry.diskSize, 8);
  return 1;
}

namespace {

// CreateDirectoryA: 0 created, else the Windows error (3 parent missing, 183 exists).
uint32_t CreateOneDirectory(const std::string& windowsPath) {
  if (platform::CreateDirectory(windowsPath)) return 0;
  return platform::GetLastError();
}

}  // namespace

int MakeDirectoryPath(const char* path) {
  if (!path) return 0;
  std::string full(path);
  if (full.size() > 259) full.resize(259);
  while (full.size() > 1 && full.back() == '\\') full.pop_back();
  size_t cut = full.size();
  for (int attempt = 0; attempt < 10; ++attempt) {
    uint32_t error = CreateOneDirectory(full.substr(0, cut));
    if (error == platform::kErrorPathNotFound) {
      size_t back = (cut == 0) ? std::string::npos : full.rfind('\\', cut - 1);
      if (back == std::string::npos || back == 0) return 0;
      cut = back;
    } else if (error == 0 || error == platform::kErrorAlreadyExists) {
      if (cut >= full.size()) return 1;
      size_t next = full.find('\\', cut + 1);
      cut = (next == std::string::npos) ? full.size() : next;
    } else {
      return 0;
    }
  }
  return 0;
}

uint32_t GetFolderSize(const char* path) {
  if (!path) return 0;
  uint32_t sum = 0;
  for (const platform::FoundFile& entry : platform::FindFiles(Format("%s\\*.*", path))) {
    std::string child = Format("%s\\%s", path, entry.name.c_str());
    if (entry.isDirectory) {
      sum += GetFolderSize(child.c_str());
    } else {
      sum += static_cast<uint32_t>(entry.size);
    }
  }
  return sum;
}

void DebugPrint(const char* fmt, ...) {
  char buffer[260];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof(buffer) - 2, fmt, args);  // room for CR LF and the terminator
  va_end(args);
  std::strcat(buffer, "\r\n");
  platform::OutputDebugStringA(buffer);
}

std::string SafePathComponent(const std::string& text) {
  std::string safe = text;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool dotRun =
        c == '.' && ((i > 0 && text[i - 1] == '.') || (i + 1 < text.size() && text[i + 1] == '.'));
    if (c == '/' || c == '\\' || c == ':' || dotRun) safe[i] = '_';
  }
  return safe;
}

std::string StationLogRoot(const char* stationFolder) {
  std::string logFolder =
      driveini::ReadTrimmed(g_ParamIniPath, "Log Path", "SetLogFolderPath", "", 250);
  std::string workingNo = SafePathComponent(
      driveini::ReadTrimmed(g_ParamIniPath, "General Info", "WorkingNo", "", 250));
  if (!logFolder.empty()) {
    return Format("%s\\%s\\%s", logFolder.c_str(), workingNo.c_str(), stationFolder);
  }
  return Format(".\\%s_%s\\%s", workingNo.c_str(),
                SafePathComponent(driveini::ComputerName(16)).c_str(), stationFolder);
}
