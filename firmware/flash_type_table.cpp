// The flash-type table, its group search, and the plane-change choice of the MP flow: whether
// the configured MP bin type suits the drive's plane digit, the bin type that does, and the copy
// of the bad-block table taken after the other firmware has been loaded.
#include "firmware/flash_type_table.h"

#include <algorithm>
#include <cstring>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"

namespace firmware {

// clang-format off
const FlashTypeRow FlashTypeTable[kFlashTypeRowCount] = {
    {"FT_B16A", "0", "0"},
    {"0", "7312", "83.2"}, {"1", "7312", "8312"}, {"2", "7312", "8312"}, {"3", "7311", "8311"},
    {"4", "7315", "8315"}, {"5", "7316", "8316"}, {"8", "7312", "8362"},
    {"FT_B17A", "0", "0"},
    {"0", "73.4", "83.4"}, {"1", "7312", "8312"}, {"2", "7312", "8312"}, {"3", "7311", "8311"},
    {"4", "7315", "8315"}, {"5", "7316", "8316"}, {"8", "7312", "8362"},
    {"FT_B0KB", "0", "0"},
    {"0", "73.4", "73.4"}, {"2", "7312", "7312"}, {"3", "7311", "7311"}, {"4", "7315", "7315"},
    {"5", "7316", "7316"},
    {"FT_L06B", "0", "0"},
    {"0", "23.4", "23.4"}, {"2", "2312", "2312"}, {"3", "2311", "2311"}, {"4", "2315", "2315"},
    {"5", "2316", "2316"},
    {"FT_B05A", "0", "0"},
    {"0", "7312", "93.2"}, {"2", "7312", "9312"}, {"4", "7315", "8315"}, {"5", "7316", "8316"},
    {"FT_B27A", "0", "0"},
    {"0", "A3.2", "A3.2"}, {"1", "A3.2", "A312"}, {"2", "A3.2", "A312"}, {"3", "A311", "A311"},
    {"4", "A315", "A315"}, {"5", "A316", "A316"},
    {"FT_B27B", "0", "0"},
    {"0", "B3.4", "B3.4"}, {"1", "B312", "B312"}, {"2", "B312", "B312"}, {"3", "B311", "B311"},
    {"4", "B315", "B315"}, {"5", "B316", "B316"},
    {"FT_M16A", "0", "0"},
    {"4", "C315", "C315"}, {"5", "C316", "C316"},
    {"FT_N18A", "0", "0"},
    {"0", "C3.4", "C3.4"}, {"1", "C312", "C312"}, {"2", "C312", "C312"}, {"3", "C311", "C311"},
    {"4", "C315", "C315"}, {"5", "C316", "C316"},
    {"FT_M26A", "0", "0"},
    {"4", "D315", "D315"}, {"5", "D316", "D316"},
    {"FT_N28A", "0", "0"},
    {"0", "D3.4", "D3.4"}, {"1", "D312", "D312"}, {"2", "D312", "D312"}, {"3", "D311", "D311"},
    {"FT_BiCS4Q", "0", "0"},
    {"0", "T3.2", "T3.2"}, {"1", "T3.2", "T312"}, {"2", "T3.2", "T312"},
    {"FT_BiCS", "0", "0"},
    {"0", "63.2", "63.2"}, {"1", "63.2", "6312"}, {"2", "63.2", "6312"}, {"4", "6315", "6315"},
    {"5", "6316", "6316"}, {"7", "6322", "63.2"}, {"8", "6362", "6362"},
    {"FT_7THL", "0", "0"},
    {"0", "13.2", "13.2"}, {"1", "13.2", "1312"}, {"2", "13.2", "1312"}, {"4", "1315", "1315"},
    {"5", "1316", "1316"}, {"7", "1322", "13.2"}, {"8", "1362", "1362"},
    {"FT_7D", "0", "0"},
    {"0", "03.4", "03.4"}, {"1", "0312", "0312"}, {"2", "0312", "0312"}, {"3", "0311", "0311"},
    {"4", "0315", "0315"}, {"5", "0316", "0316"}, {"7", "0334", "0334"}, {"8", "0362", "0362"},
    {"9", "0374", "0374"},
    {"FT_6D", "0", "0"},
    {"0", "03.4", "03.4"}, {"1", "0312", "0312"}, {"2", "0312", "0312"}, {"3", "0311", "0311"},
    {"4", "0315", "0315"}, {"5", "0316", "0316"}, {"7", "0324", "03.4"},
    {"FT_Hynix_14nm", "0", "0"},
    {"0", "33.2", "33.2"},
    {"FT_Hynix_16nm", "0", "0"},
    {"0", "53.2", "53.2"},
    {"FT_Hynix_V5Q", "0", "0"},
    {"0", "I3.4", "I3.4"}, {"2", "I312", "I312"}, {"8", "I312", "I362"},
    {"FT_Hynix_V5", "0", "0"},
    {"0", "H3.4", "H3.4"}, {"2", "H312", "H312"}, {"8", "H312", "H362"},
    {"FT_Hynix_V4", "0", "0"},
    {"0", "I3.2", "I3.2"},
    {"FT_Hynix_V6", "0", "0"},
    {"0", "H3.4", "H3.4"}, {"2", "H312", "H312"}, {"8", "H312", "H362"},
    {"FT_Samsung_V4", "0", "0"},
    {"0", "S3.2", "S3.2"}, {"2", "S3.2", "S312"},
    {"FT_Samsung_V5", "0", "0"},
    {"0", "R3.2", "R3.2"}, {"2", "R3.2", "R312"},
};
// clang-format on

bool IsFlashTypeHeader(const FlashTypeRow& row) { return std::strstr(row.key, "FT_") != nullptr; }

std::string FlashTypeSearchName(const std::string& iniFilePath) {
  std::string path = driveini::Trim(iniFilePath);
  size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

size_t FindFlashTypeGroup(const std::string& name) {
  for (size_t i = 0; i < kFlashTypeRowCount; ++i) {
    if (!IsFlashTypeHeader(FlashTypeTable[i])) continue;
    std::string type = FlashTypeTable[i].key;
    for (size_t at = type.find("FT_"); at != std::string::npos; at = type.find("FT_")) {
      type.erase(at, 3);
    }
    if (!type.empty() && name.find(type) != std::string::npos) return i;
  }
  return kFlashTypeRowCount;
}

size_t FlashTypeGroupEnd(size_t headerIndex) {
  size_t i = headerIndex + 1;
  while (i < kFlashTypeRowCount && !IsFlashTypeHeader(FlashTypeTable[i])) ++i;
  return i;
}

int PlaneDigitOfBinType(const std::string& binType) {
  if (binType.size() < 4) return -1;
  char c = binType[3];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

}  // namespace firmware

namespace {

std::string TrimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

}  // namespace

bool CSlotWorker::GetSecondBinType(uint32_t plane) {
  if (plane < 1 || plane > 4) return false;
  std::string type = driveini::ReadText(g_ParamFDBIniPath, "Flash Info", "Flh_MPBinType", "", 260);
  int limit = driveini::ReadInt(g_ParamFDBIniPath, "Flash Info", "Flash2ndBinCELimit", 0);
  if (limit >= 1 && limit <= 16 && m_nCECount > static_cast<uint32_t>(limit)) {
    type = driveini::ReadText(g_ParamFDBIniPath, "Flash Info", "Flash2ndMPBinType", "", 260);
  }
  int digit = firmware::PlaneDigitOfBinType(TrimRight(type));
  if (digit < 0) return false;
  return static_cast<uint32_t>(digit) != plane;
}

bool CSlotWorker::GetPlaneMpBinType(uint32_t plane, std::string* binType) {
  std::string name = firmware::FlashTypeSearchName(
      driveini::ReadText(kRUZeriSettingPath, "General Info", "IniFilePath", "", 260));
  size_t header = firmware::FindFlashTypeGroup(name);
  if (header >= firmware::kFlashTypeRowCount) return false;
  // The scan ends with the group: another flash type's bin type would not suit the drive.
  size_t end = firmware::FlashTypeGroupEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    const char* type = firmware::FlashTypeTable[i].mpBinType;
    if (firmware::PlaneDigitOfBinType(type) == static_cast<int>(plane)) {
      *binType = type;
      return true;
    }
  }
  return false;
}

bool CSlotWorker::CopyBadBlockTable() {
  if (!GetSystemInfo()) return false;
  uint8_t param[64] = {};
  uint16_t checksum = 0;
  if (!ReadBBT(param, &checksum)) return false;
  // The count comes from the drive's record: never copy more than the table that was read.
  uint32_t bytes = GetBufferSize(param);
  if (bytes > m_nBlockStatusMapSize || m_pBlockStatusMap == nullptr) return false;
  std::unique_ptr<uint8_t[]> copy(new uint8_t[std::max<uint32_t>(bytes, 1)]);
  std::memcpy(copy.get(), m_pBlockStatusMap.get(), bytes);
  std::memcpy(m_BBTHeader, param, sizeof m_BBTHeader);
  m_pBBTSave = std::move(copy);
  m_nBBTSaveSize = bytes;
  m_bBBTSaved = 1;
  return true;
}
