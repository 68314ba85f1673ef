// CheckFlash: the flash configuration a drive running its flash firmware reports (system
// information, card information, flash IDs, identify data) against the product settings, and a
// fresh copy of the drive's info block. The first failing check ends it; each writes its own
// failure block. Codes of the steps it calls keep their own text with 'x' turned into 'D'.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device/sata_cmd.h"
#include "drive/flash_id_mask.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/physical_size.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "drive/step_letter.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kKeyDelayMs = 300;
constexpr uint32_t kTemperatureLogOffset = 401;
constexpr uint32_t kTemperatureLogSize = 64;
constexpr uint32_t kFlashTextOffset = 492;

struct MakerCode {
  const char* name;
  uint32_t code;
};
const MakerCode kMakers[] = {
    {"SamSung", 0xEC}, {"Hynix", 0xAD},   {"Micron", 0x2C},  {"Toshiba", 0x98},
    {"Renesas", 0x07}, {"Intel", 0x89},   {"SanDisk", 0x45}, {"Infineon", 0xC1},
    {"Qimonda", 0x51}, {"STMicro", 0x20}, {"Fujitsu", 0x04}, {"SpecTech", 0xB5},
};

struct FlashType {
  const char* name;
  CSlotWorker::CellPage cellPage;
  const char* message;
};
const FlashType kFlashTypes[] = {
    {"SLC", CSlotWorker::CellPage::kSlc, "Device Flash Type Is No Match param.ini Setting (SLC)"},
    {"SLC_2K", CSlotWorker::CellPage::kSlc2K,
     "Device Flash Type Is No Match param.ini Setting (SLC_2K)"},
    {"SLC_4K", CSlotWorker::CellPage::kSlc4K,
     "Device Flash Type Is No Match param.ini Setting (SLC_4K)"},
    {"SLC_8K", CSlotWorker::CellPage::kSlc8K,
     "Device Flash Type Is No Match param.ini Setting (SLC_8K)"},
    {"SLC_16K", CSlotWorker::CellPage::kSlc16K,
     "Device Flash Type Is No Match param.ini Setting (SLC_16K)"},
    {"MLC", CSlotWorker::CellPage::kMlc, "Device Flash Type Is No Match Param.ini Setting (MLC)"},
    {"MLC_2K", CSlotWorker::CellPage::kMlc2K,
     "Device Flash Type Is No Match param.ini Setting (MLC_2K)"},
    {"MLC_4K", CSlotWorker::CellPage::kMlc4K,
     "Device Flash Type Is No Match param.ini Setting (MLC_4K)"},
    {"MLC_8K", CSlotWorker::CellPage::kMlc8K,
     "Device Flash Type Is No Match param.ini Setting (MLC_8K)"},
    {"MLC_16K", CSlotWorker::CellPage::kMlc16K,
     "Device Flash Type Is No Match param.ini Setting (MLC_16K)"},
    {"TLC_8K", CSlotWorker::CellPage::kTlc8K,
     "Device Flash Type Is No Match param.ini Setting (TLC_8K)"},
    {"TLC_16K", CSlotWorker::CellPage::kTlc16K,
     "Device Flash Type Is No Match param.ini Setting (TLC_16K)"},
};

std::string Part(const std::string& s, size_t pos, size_t n) {
  return pos < s.size() ? s.substr(pos, n) : std::string();
}

// Flash-ID texts compared under the mask: the first 8 and the next 6 hexadecimal digits of each
// (blanks removed from the two IDs, not from the mask), each ANDed with the mask's part.
bool MaskedIdEqual(const std::string& a, const std::string& b, const std::string& mask) {
  std::string x = platform::WithoutBlanks(a);
  std::string y = platform::WithoutBlanks(b);
  auto part = [&](const std::string& t, size_t pos, size_t n, const char* form) {
    unsigned long v = std::strtoul(Part(t, pos, n).c_str(), nullptr, 16);
    unsigned long m = std::strtoul(Part(mask, pos, n).c_str(), nullptr, 16);
    return platform::ToLower(Format(form, v & m));
  };
  return part(x, 0, 8, "%08lx") == part(y, 0, 8, "%08lx") &&
         part(x, 8, 6, "%06lx") == part(y, 8, 6, "%06lx");
}

bool EmptyEntry(const std::string& entry) {
  std::string head = platform::ToLower(entry.substr(0, 11));
  return head == "00 00 00 00" || head == "ff ff ff ff" || head == "20 20 20 20";
}

uint32_t BitCount(uint32_t v) {
  uint32_t n = 0;
  for (; v != 0; v &= v - 1) ++n;
  return n;
}

}  // namespace

bool CSlotWorker::CheckFlash(int kind, bool readInfo, uint8_t* temperatureLog) {
  if (!BuffersReady()) return false;
  auto fail = [&](const char* code, const std::string& message) {
    Fail(code, message);
    WriteErrorReport();
    return false;
  };
  auto failD = [&]() {
    ReplaceStepLetter(m_strErrorCode, 'D');
    WriteErrorReport();
    return false;
  };
  // Info-block read into work buffer 2. The buffer is cleared first: a failed read counts only
  // when the drive itself delivered a block with the maker mark.
  auto readInfoBlock = [&]() {
    std::memset(m_pWorkBuf2, 0, kWorkBuffer2Size);
    if (!m_pSataCmd->DirectReadInfoBlock(m_pWorkBuf2, 0)) {
      if (std::memcmp(m_pWorkBuf2, "Kestro", 6) != 0) {
        return fail("I_D45", "Issue DirectReadInfoBlock Command Failed!!!");
      }
      WriteReport("Read Second SystemInfo.");
    }
    std::memcpy(m_pInfoBlock, m_pWorkBuf2, kInfoBlockSize);
    return true;
  };

  m_dwStepStartClock = platform::ProgramClock();
  bool dynamicCe =
      driveini::ReadInt(g_ParamFDBIniPath, "Options", "AutoCapacity_DynamicCE_En", 0) != 0;

  if (m_bControllerSupported && !GetCardInfomation(false, false, true, false)) return failD();
  if (m_bFlashNotSupported) return fail("M_D14", "Flash NOT Support by controller firmware !!!");
  if (kind == 4) {
    int dash = driveini::ReadInt(g_ParamIniPath, "Options", "DashVersion", 0);
    if (dash != 0 && dash != m_nDashVersion) {
      return fail("M_D20", Format("Use wrong F/W Bin, dash version mis-matched(%d-%d) !!!", dash,
                                  m_nDashVersion));
    }
  }

  if (readInfo) {
    if (!SetAPKey(true, kKeyDelayMs)) return failD();
    if (!readInfoBlock()) return false;
    if (kind == 4) {
      bool burnIn = driveini::ReadInt(g_ParamIniPath, "Options", "DoBurnInTest", 0) == 1;
      if (!CheckGoodCardMark(true, false, burnIn, false)) {
        failD();
        // A record of the drive's system information for the analysis; the failure stays the
        // mark's, whatever happens to the record.
        std::string code = m_strErrorCode;
        std::string message = m_strErrorMsg;
        std::memset(m_pDataBufB, 0, 1024);
        if (m_pSataCmd->SetAPKey(true) == 1 && m_pSataCmd->GetSystemInfo(m_pDataBufB, 1) == 1) {
          SaveBufferToFile(
              Format(".\\RecordSystemInfoBlock_%s.Bin", SafePathComponent(m_strDriveSN).c_str()),
              m_pDataBufB, 512);
        }
        m_strErrorCode = code;
        m_strErrorMsg = message;
        return false;
      }
    }
    if (!CheckRunningCode(2, true, false, "", nullptr)) return failD();
  }

  // The flash packages found: the CE count the drive reports, which the count check holds to.
  m_nFlashCount = m_nCECount;
  if (!dynamicCe) {
    int number = std::atoi(
        driveini::ReadText(g_ParamFDBIniPath, "Flash Info", "Flh_Number", "", 40).c_str());
    int drive = static_cast<int>(m_nCECount);
    if (number != drive) {
      Fail("M_D09",
           number > drive
               ? Format("Flash Number(%d) < param.ini setting(%d) have CE open or put number is "
                        "uncorrectly!",
                        drive, number)
               : Format("Flash Number(%d) > param.ini setting(%d),check ini file setting & "
                        "sample data.",
                        drive, number));
      WriteErrorReport();
      PrintScanAllFlashIDTable();
      return false;
    }
  }

  std::string type = driveini::ReadText(g_ParamFDBIniPath, "Flash Info", "Flh_Type", "", 40);
  const FlashType* flashType = nullptr;
  for (const FlashType& t : kFlashTypes) {
    if (type == t.name) flashType = &t;
  }
  if (flashType == nullptr) {
    return fail("S_D03",
                "param.ini Flash Type Setting Is Incorrect, Not Belong To "
                "SLC,SLC_2K,SLC_4K,MLC,MLC_2K,MLC_4K");
  }
  if (m_eCellPage != flashType->cellPage) return fail("M_D10", flashType->message);

  std::string maker = driveini::ReadText(g_ParamFDBIniPath, "Flash Info", "Flh_MakeCode", "", 40);
  uint32_t makerCode = 0;
  for (const MakerCode& m : kMakers) {
    if (maker == m.name) makerCode = m.code;
  }
  if (makerCode != m_nFlashMakerCode) {
    return fail("M_D12", Format("Flash MakeCode Is Not Match param.ini Setting(0x%02x-0x%02x)",
                                m_nFlashMakerCode, makerCode));
  }

  std::string setting =
      platform::ToLower(driveini::ReadTrimmed(g_ParamFDBIniPath, "Flash Info", "Flh_ID", "", 40));
  std::string driveId = Format("%02x %02x %02x %02x %02x %02x %02x", m_dwFlashID[0] & 0xFF,
                               m_dwFlashID[1] & 0xFF, m_dwFlashID[2] & 0xFF, m_dwFlashID[3] & 0xFF,
                               m_dwFlashID[4] & 0xFF, m_dwFlashID[5] & 0xFF, m_dwFlashID[6] & 0xFF);
  std::string mask = GetMainPageFlashIdMaskText();
  if (!MaskedIdEqual(setting, driveId, mask)) {
    return fail("M_D06", Format("Flash ID String Is Not Match param.ini Setting(%s-%s)",
                                driveId.c_str(), setting.c_str()));
  }

  std::string ceMapText = driveini::ReadText(g_ParamIniPath, "Options", "CHCEMap", "", 10);
  unsigned int ceMap = 0;
  if (!ceMapText.empty() && std::sscanf(ceMapText.c_str(), "%X", &ceMap) != 1) ceMap = 0;
  bool ceFailed = false;
  std::string locations;
  for (int ce = 0; ce < 64; ++ce) {
    const std::string& entry = m_pStrArray[ce];
    if (EmptyEntry(entry)) continue;
    if (ceMap != 0 && (ce >= 16 || ((ceMap & 0xFFFF) & (1u << ce)) == 0)) continue;
    if (MaskedIdEqual(entry, setting, mask)) continue;
    Fail("M_D06",
         Format("CE No-%d: Flash ID String Is Not Match param.ini Setting(%s)", ce, entry.c_str()));
    std::string location = GetBoardFlashMapIni(static_cast<uint16_t>(ce));
    if (!ceFailed) {
      locations = "[" + location;
    } else if (locations.find(location) == std::string::npos) {
      locations += "," + location;
    }
    ceFailed = true;
  }
  if (ceFailed) {
    if (!locations.empty()) m_strErrorMsg += locations + "]";
    WriteErrorReport();
    return false;
  }

  if (dynamicCe) {
    std::string single =
        driveini::ReadText(g_ParamFDBIniPath, "Flash Info", "Flh_SingleCE_Capacity", "", 40);
    m_PhysicalSize = m_nCECount * static_cast<uint32_t>(std::atoi(single.c_str()));
  } else {
    if (!m_bFlashFamily6) m_PhysicalSize = SnapPhysicalSize(m_PhysicalSize);
    int capacity = std::atoi(
        driveini::ReadText(g_ParamFDBIniPath, "Flash Info", "Flh_Capacity", "", 40).c_str());
    if (static_cast<uint32_t>(capacity) != m_PhysicalSize) {
      return fail("M_D11", Format("Device Physical Capacity Is Not Match param.ini Setting(%d-%d)",
                                  m_PhysicalSize, capacity));
    }
  }

  std::string ddr = driveini::ReadTrimmed(g_ParamIniPath, "Options", "DDRSize", "32", 40);
  if (ddr.empty() || std::atoi(ddr.c_str()) == 5) {
    return fail("D_D01", "Don't set DDRSize parameter on param.ini.");
  }
  if (static_cast<uint32_t>(std::atoi(ddr.c_str())) != m_dwDDRSizeMB) {
    return fail("D_D01",
                Format("Wrong DDR Size.(Ini:%d-Get:%d)", std::atoi(ddr.c_str()), m_dwDDRSizeMB));
  }

  bool skipSpeed =
      driveini::ReadInt(g_ParamIniPath, "Options", "SkipCheckSATASpeed", 0) != 0 ||
      (driveini::ReadInt(g_ParamIniPath, "Options", "ForceSATA2", 0) != 0 && kind != 4);
  if (!skipSpeed) {
    int speed = driveini::ReadInt(g_ParamIniPath, "Device Info", "SATASpeed", 3);
    if (speed != static_cast<int>(m_nSataGen)) {
      return fail("M_D02",
                  Format("SATA Speed is un-corrected!!! ini:%d, Device:%d", speed, m_nSataGen));
    }
  }

  if (!m_bRdtFwRunning) {
    if (m_bFlashCodeRunning) {
      if (!SetAPKey(true, kKeyDelayMs)) return failD();
      if (!readInfoBlock()) return false;
      // Stored with each byte pair swapped.
      std::string text;
      for (uint32_t i = kFlashTextOffset; i < kFlashTextOffset + 8; i += 2) {
        text += static_cast<char>(m_pInfoBlock[i + 1]);
        text += static_cast<char>(m_pInfoBlock[i]);
      }
      m_strFlashText = driveini::Trim(std::string(text.c_str()));
    } else {
      std::memset(m_pInfoBlock, 0, kInfoBlockSize);
    }
    if (temperatureLog != nullptr) {
      WriteReport("Copy Temperature log 64 bytes", true);
      std::memcpy(temperatureLog, m_pInfoBlock + kTemperatureLogOffset, kTemperatureLogSize);
      bool valid = std::memcmp(temperatureLog, "ZNRT", 4) == 0;
      if (!valid) {
        WriteReport("Read RDT Info from BBT", true);
        std::memset(temperatureLog, 0, kTemperatureLogSize);
        valid = ReadRDTInfo(temperatureLog, nullptr);
        if (!valid) {
          WriteReport("Reset Temperature log 64 bytes", true);
          std::memset(temperatureLog, 0, kTemperatureLogSize);
        }
      }
      if (valid) {
        m_wCEMap = static_cast<uint16_t>(temperatureLog[19] | temperatureLog[20] << 8);
        if (m_wCEMap != 0) m_nCECount = m_nFlashCount = BitCount(m_wCEMap);
        m_strErrorMsg = Format("Get CE Map=%x", m_wCEMap);
        WriteReport(m_strErrorMsg, true);
      }
    }
  }

  m_dwStepEndClock = platform::ProgramClock();
  m_dStepSeconds = static_cast<double>(m_dwStepEndClock - m_dwStepStartClock) / 1000.0;
  WriteReport(
      Format("Verify param.ini with Device Info OK- Total take %2.3f sec.", m_dStepSeconds));
  return true;
}
