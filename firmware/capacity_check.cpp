// After the format and the info-block write: the drive reports the capacity the settings ask for,
// and the info block on the drive equals the record the station built.
//
// m_pInfoBlock holds the block read back from the drive, m_pInfoBlock2 the station's record.
// Left out of the comparison (zeroed in both copies): 18-37 serial number, 308-317 delay-line
// offsets and the scanned interface and clock, 386-387 REB duty, 422-426 and 461-464 inside the
// RDT record copy, 492-499 RDT firmware version, 506-508 date, 510-511 industrial mark and
// good-card mark; with Skip_APVersion_Check 500 and 504-505, with Skip_WO_Check 476-491.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/physical_size.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "drive/step_letter.h"
#include "firmware/capacity_choice.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kQcStation = 5;

void Zero(uint8_t* a, uint8_t* b, int from, int to) {
  std::memset(a + from, 0, static_cast<size_t>(to - from + 1));
  std::memset(b + from, 0, static_cast<size_t>(to - from + 1));
}

// The 40 model characters in ATA string order, trailing blanks removed.
std::string ModelText(const uint8_t* block) {
  std::string text;
  for (int i = 38; i < 78; i += 2) {
    text += static_cast<char>(block[i + 1]);
    text += static_cast<char>(block[i]);
  }
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string ApVersion(const uint8_t* b) {
  return Format("%c%c%c%d.%02x", b[501], b[502], b[503], b[504], b[505]);
}

bool IsEmptyOrZero(const std::string& s) { return s.empty() || s == "0"; }

}  // namespace

bool CSlotWorker::CheckCapacity(bool bInfoBlockOnly) {
  if (!BuffersReady()) return false;
  auto fail = [&](const char* code, const std::string& message) {
    Fail(code, message);
    WriteErrorReport();
    return false;
  };
  auto failG = [&]() {
    ReplaceStepLetter(m_strErrorCode, 'G');
    WriteErrorReport();
    return false;
  };

  if (!bInfoBlockOnly) {
    if (!GetCardInfomation(true, false, true, false)) return failG();
    bool dynamicCe =
        driveini::ReadInt(g_ParamFDBIniPath, "Options", "AutoCapacity_DynamicCE_En", 0) != 0;
    std::string flhCapacity =
        driveini::ReadText(g_ParamFDBIniPath, "Flash Info", "Flh_Capacity", "", 40);
    if (dynamicCe) {
      std::string single =
          driveini::ReadText(g_ParamFDBIniPath, "Flash Info", "Flh_SingleCE_Capacity", "", 40);
      m_PhysicalSize = m_nCECount * static_cast<uint32_t>(std::atoi(single.c_str()));
    } else {
      m_PhysicalSize = SnapPhysicalSize(m_PhysicalSize);
    }
    // A 'U' build of the firmware on a drive set up for a normal build has half the size.
    std::string icfw = driveini::ReadText(g_ParamIniPath, "Device Info", "ICFWVersion", "", 20);
    size_t first = icfw.find_first_not_of(' ');
    icfw = first == std::string::npos ? std::string() : icfw.substr(first);
    bool halve = !(icfw.size() >= 3 && icfw[2] == 'U') && m_bUltraMlcFw;
    int expected = std::atoi(flhCapacity.c_str());
    if (halve) expected /= 2;
    if (!dynamicCe && static_cast<uint32_t>(expected) != m_PhysicalSize) {
      return fail("M_G11", Format("Physical Size Is Not Matched param.ini Setting (%d-%d)",
                                  expected, m_PhysicalSize));
    }
    if (!GetIdentify(false, false)) return failG();

    bool qc = m_nTestStation == kQcStation;
    bool compareSize = true;
    if (qc) {
      // Decimal in 64 bits, as SetSSDSizeLBA: addresses of drives over 2 TB pass 2^32.
      std::string hpaText =
          driveini::ReadText(g_ParamIniPath, "Options", "HPA_Set_Max_Address", "0", 20);
      unsigned long long hpaMax = std::strtoull(hpaText.c_str(), nullptr, 10);
      if (hpaMax != 0) {
        unsigned long long highest = m_LogicalSize_Sectors - 1;
        if (highest != hpaMax) {
          return fail("M_G08",
                      Format("Set Device Capacity Is Not Matched param.ini Setting(%llu-%llu)",
                             highest, hpaMax));
        }
        compareSize = false;
      }
    }
    if (compareSize) {
      std::string size = driveini::ReadTrimmed(g_ParamIniPath, "Options", "SetSSDSize", "", 20);
      bool fromSetting = !IsEmptyOrZero(size);
      if (!fromSetting) {
        uint32_t gb = capacity::GetCapacity(m_nCECount, m_PhysicalSize,
                                            [this](const std::string& n) { WriteReport(n, true); });
        size = Format("%u", gb);
      }
      // Elsewhere than QC a capacity taken from the flash is only noted, not checked.
      if (qc || fromSetting) {
        if (!IsEmptyOrZero(size)) {
          double gb = std::atof(size.c_str());
          if (!qc && m_nAutoCapacitySize != 0) gb = m_nAutoCapacitySize;
          long long target = static_cast<long long>(97696368.0 + 1953504.0 * (gb - 50));
          std::string lba = driveini::ReadText(g_ParamIniPath, "Options", "SetSSDSizeLBA", "", 20);
          if (std::atoll(lba.c_str()) > 0) target = std::atoll(lba.c_str());
          std::string percent =
              driveini::ReadText(kRUZeriSettingPath, "General Info", "SSDSizePercent", "", 20);
          if (!IsEmptyOrZero(percent)) {
            target = static_cast<long long>(gb * std::atof(percent.c_str()) * 1024.0 * 2048.0);
          }
          long long actual = static_cast<long long>(m_LogicalSize_Sectors);
          if (target != actual) {
            return fail("M_G08",
                        Format("Set Device Capacity Is Not Matched param.ini Setting(%lld-%lld)",
                               target, actual));
          }
          WriteReport(Format("Capacity Setting: %lld - Actually: %lld sectors", target, actual),
                      true);
        } else if (driveini::ReadInt(g_ParamIniPath, "Options", "Use Partial Size", 0) == 0) {
          int c = std::atoi(flhCapacity.c_str());
          if (halve) c /= 2;
          int low = static_cast<int>(c * 0.8);
          long long mb = static_cast<long long>(m_nLogicalSizeMB);
          if (mb < low || mb > c) {
            return fail("M_G17", Format("Device Capacity(%d) Not Match param.ini Setting(%d)",
                                        static_cast<int>(mb), c));
          }
        }
      }
    }
  }

  uint8_t expected[kInfoBlockSize];
  uint8_t read[kInfoBlockSize];
  std::memcpy(expected, m_pInfoBlock2, kInfoBlockSize);
  std::memcpy(read, m_pInfoBlock, kInfoBlockSize);
  Zero(expected, read, 18, 37);
  Zero(expected, read, 308, 317);
  Zero(expected, read, 386, 387);
  Zero(expected, read, 506, 508);
  Zero(expected, read, 510, 511);
  if (driveini::ReadInt(g_ParamIniPath, "Options", "Skip_APVersion_Check", 0) == 1) {
    Zero(expected, read, 500, 500);
    Zero(expected, read, 504, 505);
  }
  if (driveini::ReadInt(g_ParamIniPath, "Options", "Skip_WO_Check", 0) == 1) {
    Zero(expected, read, 476, 491);
  }
  const uint8_t* drive = m_pInfoBlock;
  if (std::memcmp(drive, "ZnMark", 6) != 0 && std::memcmp(drive, "Kestro", 6) != 0) {
    return fail("I_G03", Format("Can't Find Info Block on Device -%c-%c-%c-%c-%c-%c", drive[0],
                                drive[1], drive[2], drive[3], drive[4], drive[5]));
  }
  Zero(expected, read, 422, 426);
  Zero(expected, read, 461, 464);
  Zero(expected, read, 492, 499);
  for (int p = 0; p < static_cast<int>(kInfoBlockSize); ++p) {
    if (expected[p] == read[p]) continue;
    std::string message =
        Format("Info Block NOT correctly! pos=%d(%02x-%02x)", p, expected[p], read[p]);
    if (p >= 501 && p <= 505) {
      message = Format("AP Version NOT matched !!! (%s-%s)", ApVersion(expected).c_str(),
                       ApVersion(read).c_str());
    } else if (p >= 38 && p <= 77) {
      message = Format("Model Name NOT matched !!! (%s-%s)", ModelText(read).c_str(),
                       ModelText(expected).c_str());
    } else if (p >= 100 && p <= 103) {
      message =
          Format("Set SSD Size(byte-100~103) NOT matched !!! (%02x%02x%02x%02x-%02x%02x%02x%02x)",
                 expected[103], expected[102], expected[101], expected[100], read[103], read[102],
                 read[101], read[100]);
    } else if (p == 98) {
      message = Format("Device Type setting(byte-98) NOT matched !!! (%02x-%02x)", expected[98],
                       read[98]);
    } else if (p >= 476 && p <= 491) {
      message = Format("Working Order Info(byte_476~491) NOT matched (pos=%d)!!!", p);
    }
    return fail("I_G15", message);
  }
  WriteReport("Check InfoBlock progress OK.");
  return true;
}
