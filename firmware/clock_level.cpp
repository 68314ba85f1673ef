// Flash clock code and flash interface mode from the paramFDB.ini settings.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "drive/flash_id_mask.h"
#include "drive/ini_access.h"
#include "drive/slot_worker.h"
#include "platform/format.h"

namespace {

constexpr const char* kFdb = ".\\paramFDB.ini";

// MHz to clock code; 133 MHz is 9, outside the order of the others. -1: not in the map.
int ClockCode(int mhz) {
  switch (mhz) {
    case 50:
      return 3;
    case 83:
      return 4;
    case 100:
      return 5;
    case 133:
      return 9;
    case 166:
      return 6;
    case 200:
      return 7;
    case 266:
      return 8;
    default:
      return -1;
  }
}

int ReadOption(const char* key) { return driveini::ReadInt(kFdb, "Options", key, 0); }

// The first 8 hexadecimal digits and the next 6 as numbers.
void SplitId(const std::string& digits, uint32_t* high, uint32_t* low) {
  std::string a = digits.substr(0, std::min<size_t>(8, digits.size()));
  std::string b = digits.size() > 8 ? digits.substr(8, 6) : std::string();
  *high = static_cast<uint32_t>(std::strtoul(a.c_str(), nullptr, 16));
  *low = static_cast<uint32_t>(std::strtoul(b.c_str(), nullptr, 16));
}

}  // namespace

// Levels 1 to 4: the first whose list holds `wanted` wins; a level clock of 0 ends the search.
// A winning clock outside the map leaves the code unchanged.
void CSlotWorker::ApplyClockLevel(const char* clockKeyForm, const char* listKeyForm, int wanted,
                                  uint32_t* code) {
  for (int level = 1; level <= 4; ++level) {
    std::string clockKey = Format(clockKeyForm, level);
    int clock = ReadOption(clockKey.c_str());
    if (clock == 0) return;
    std::string listKey = Format(listKeyForm, level);
    std::string list = driveini::ReadText(kFdb, "Options", listKey.c_str(), "", 260);
    for (int token : platform::NumberList(driveini::Trim(list))) {
      if (token != wanted) continue;
      WriteReport(Format("%s=%d, %s=%d", clockKey.c_str(), clock, listKey.c_str(), wanted), true);
      int mapped = ClockCode(clock);
      if (mapped >= 0) *code = static_cast<uint32_t>(mapped);
      return;
    }
  }
}

uint32_t CSlotWorker::SetRDTClockLevel(bool rdt) {
  int toggle2 = ReadOption("EnableToggle2");
  if (rdt) {
    int mapped = ClockCode(ReadOption("RDTClock"));
    uint32_t code = mapped >= 0 ? static_cast<uint32_t>(mapped) : 5;
    if (ReadOption("Level_1_CERDTClock") != 0 && toggle2 == 0) {
      ApplyClockLevel("Level_%d_CERDTClock", "Level_%d_RDTCE", static_cast<int>(m_nCECount), &code);
    }
    return code;
  }
  int mapped = ClockCode(ReadOption("MPClock"));
  uint32_t code = mapped >= 0 ? static_cast<uint32_t>(mapped) : 7;
  if (m_nCECount >= 8) {
    static const char* const kPatterns[] = {"89 cc f9 32 aa 01 00", "2c cc f9 32 aa 04 00"};
    uint32_t maskHigh = 0, maskLow = 0;
    SplitId(platform::WithoutBlanks(GetMainPageFlashIdMaskText()), &maskHigh, &maskLow);
    uint32_t idHigh = 0, idLow = 0;
    SplitId(platform::WithoutBlanks(m_strFlashID), &idHigh, &idLow);
    std::string id = platform::ToLower(Format("%.8x%.6x", idHigh & maskHigh, idLow & maskLow));
    for (const char* pattern : kPatterns) {
      uint32_t pHigh = 0, pLow = 0;
      SplitId(platform::WithoutBlanks(pattern), &pHigh, &pLow);
      std::string p = platform::ToLower(Format("%.8x%.6x", pHigh & maskHigh, pLow & maskLow));
      if (p == id && m_bFlashIDRule != 0 && (code == 7 || code == 8)) {
        code = 6;
        WriteReport("B0KB 8CE up, Change Clock to 6", true);
        break;
      }
    }
  }
  if (ReadOption("Level_1_Clock") != 0 && toggle2 == 0) {
    std::string size = driveini::ReadText(kFdb, "Options", "SetSSDSize", "", 20);
    int wanted = 0;
    if (size.empty() || size == "0") {
      wanted = GetCapacity();
    } else if (std::sscanf(size.c_str(), "%d", &wanted) != 1) {
      wanted = 0;
    }
    ApplyClockLevel("Level_%d_Clock", "Level_%d_Cap", wanted, &code);
  }
  if (ReadOption("Level_1_CEClock") != 0 && toggle2 == 0) {
    ApplyClockLevel("Level_%d_CEClock", "Level_%d_CE", static_cast<int>(m_nCECount), &code);
  }
  return code;
}

int CSlotWorker::GetEnableToggle2(bool rdt) {
  int t = ReadOption("EnableToggle2");
  if (rdt) {
    int rdtToggle = ReadOption("RDT_EnableToggle2");
    if (rdtToggle != 0) t = rdtToggle;
  }
  bool kind = m_bUniqueIDKindA != 0 || m_bUniqueIDKindB != 0;
  if (t == 2) return kind ? 4 : 2;
  if (t == 3) return 1;
  return kind ? 5 : 3;
}
