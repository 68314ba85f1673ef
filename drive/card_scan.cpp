// The card information scan: identify data, flash IDs of every flash number, the drive's own
// scan of all chip enables checked against the first flash ID and the CE maps, and optionally
// the info block.
//
// Scan-all reply (512 bytes): 64 entries of 8 bytes, entry e = CE e, bytes 0-6 the flash ID.
#include <cstdlib>
#include <cstring>

#include "device/sata_cmd.h"
#include "drive/flash_id_mask.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kPage = 512;
constexpr int kEntries = 64;

std::string IdText(const uint8_t* id) {
  return Format("%02x %02x %02x %02x %02x %02x %02x", id[0], id[1], id[2], id[3], id[4], id[5],
                id[6]);
}

// Two packages answer another device byte than their tables list.
void NormaliseFlashNumberId(uint8_t* id) {
  if (id[0] == 0x98 && (id[1] == 0xEE || id[1] == 0xDE) && id[2] == 0x95 && id[3] == 0x32 &&
      id[4] == 0x7A && id[5] == 0x55 && id[6] == 0x0A) {
    id[1] = 0xEE;
  } else if (id[0] == 0x98 && (id[1] == 0xE7 || id[1] == 0xD7) && id[2] == 0x94 && id[3] == 0x32 &&
             id[4] == 0x76 && id[5] == 0x55 && (id[6] == 0x0A || id[6] == 0x0C || id[6] == 0x0D)) {
    id[1] = 0xE7;
  }
}

bool EmptyEntry(const uint8_t* e) {
  bool allEqual = e[0] == e[1] && e[1] == e[2] && e[2] == e[3];
  return allEqual;  // covers 00 00 00 00, 20 20 20 20 and FF FF FF FF
}

std::string NoBlanks(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

uint32_t HexPart(const std::string& text, size_t pos, size_t n) {
  std::string part = pos < text.size() ? text.substr(pos, n) : std::string();
  return static_cast<uint32_t>(std::strtoul(part.c_str(), nullptr, 16));
}

// The masked comparison of two ID texts: first 8 hexadecimal digits, then the next 6.
bool MaskedEqual(const std::string& a, const std::string& b, const std::string& mask) {
  std::string x = NoBlanks(a);
  std::string y = NoBlanks(b);
  return (HexPart(x, 0, 8) & HexPart(mask, 0, 8)) == (HexPart(y, 0, 8) & HexPart(mask, 0, 8)) &&
         (HexPart(x, 8, 6) & HexPart(mask, 8, 6)) == (HexPart(y, 8, 6) & HexPart(mask, 8, 6));
}

}  // namespace

bool CSlotWorker::GetCardInfomation(bool readInfoBlock, bool idOnly, bool compareFlashID,
                                    bool countFromSystem) {
  if (!BuffersReady()) return false;
  bool dynamicCE =
      driveini::ReadInt(g_ParamFDBIniPath, "Options", "AutoCapacity_DynamicCE_En", 0) != 0;
  bool skipCheck = driveini::ReadInt(g_ParamIniPath, "Options", "skip_check_Flash", 0) == 1;
  std::string mapText = driveini::ReadText(g_ParamIniPath, "Options", "CHCEMap", "", 10);
  uint16_t chceMap = static_cast<uint16_t>(std::strtoul(mapText.c_str(), nullptr, 16));
  int flashNumber = driveini::ReadInt(g_ParamFDBIniPath, "Flash Info", "Flh_Number", 0);

  if (!SetAPKey(true, 300)) {
    m_strErrorMsg = "GetCardInfomation APKey failed !!!";
    return false;
  }
  if (!GetIdentify(false, false)) return false;
  if (!GetFlashID(compareFlashID, false)) return false;
  if (!GetSystemInfo()) return false;
  uint32_t expected = countFromSystem ? m_nCECount : static_cast<uint32_t>(flashNumber);

  uint8_t* buffer = m_pWorkBuf2;
  for (int n = 0; n < kEntries; ++n) {
    if (!SetAPKey(true, 300)) return false;
    std::memset(buffer, 0, kPage);
    if (!m_pSataCmd->GetFlashID(buffer, static_cast<uint8_t>(n))) {
      m_strErrorCode = "I_x09";
      m_strErrorMsg = Format("Issue GetFlashID Command Failed on Flash_Num-%d", n);
      return false;
    }
    NormaliseFlashNumberId(buffer);
    if (buffer[1] == buffer[2] && buffer[2] == buffer[3] && buffer[3] == buffer[4]) {
      std::memset(buffer, 0, 8);
    }
    m_pStrArray[n] = IdText(buffer);
  }
  if (idOnly) return true;

  if (!readInfoBlock) {
    if (!SetAPKey(true, 300)) return false;
    std::memset(buffer, 0, kPage);
    if (!m_pSataCmd->ScanAllFlashID(buffer)) {
      m_strErrorCode = "I_x07";
      m_strErrorMsg = "Issue Scan all Flash ID command Failed!!!";
      return false;
    }
    if (m_bFlashIDAdjusted) {
      for (int e = 0; e < kEntries; ++e) {
        uint8_t& device = buffer[e * 8 + 1];
        if (device == 0xEE || device == 0xDE) device = 0xEE;
        if (device == 0xE7 || device == 0xD7) device = 0xE7;
      }
    }
    std::memcpy(m_FlashIDTable, buffer, kPage);
    WriteReport("Scan all ID : ", true);

    uint8_t stored[7];
    for (int i = 0; i < 7; ++i) stored[i] = static_cast<uint8_t>(m_dwFlashID[i]);
    std::string storedText = IdText(stored);
    std::string mask = dynamicCE ? GetMainPageFlashIdMaskText() : std::string();
    uint32_t found = 0;
    uint64_t foundMap = 0;
    uint64_t differentMap = 0;
    bool allEqual = true;
    for (int e = 0; e < kEntries; ++e) {
      const uint8_t* entry = m_FlashIDTable + e * 8;
      if (e < 16) {
        WriteReport(Format("CE_%02d: %02X %02X %02X %02X %02X %02X %02X %02X", e, entry[0],
                           entry[1], entry[2], entry[3], entry[4], entry[5], entry[6], entry[7]),
                    true);
      }
      if (EmptyEntry(entry)) continue;
      if (chceMap != 0 && (e >= 16 || ((chceMap >> e) & 1) == 0)) continue;
      if (std::memcmp(entry, stored, 7) == 0 ||
          (dynamicCE && !mask.empty() && MaskedEqual(storedText, IdText(entry), mask))) {
        ++found;
        foundMap |= uint64_t{1} << e;
        continue;
      }
      differentMap |= uint64_t{1} << e;
      allEqual = false;
    }
    uint16_t found16 = static_cast<uint16_t>(foundMap);
    if (chceMap != 0 && chceMap != foundMap) {
      m_strErrorCode = "F_x02";
      m_strErrorMsg = Format("Got Different Flash ID CE Map (%X != %x)", chceMap, found16);
      return false;
    }
    uint16_t fileMap = GetFlashCETypeList();
    if (fileMap != 0 && fileMap != foundMap) {
      m_strErrorCode = "F_x02";
      m_strErrorMsg =
          Format("Got Different Flash ID CE Map from CE Map file(%X != %x)", fileMap, found16);
      return false;
    }
    if (differentMap != 0) {
      WriteReport("   Check Following Flash- Have got Different Flash ID !!!", true);
      m_strFailedCE = m_strFailedCE.empty() ? "CE:" : m_strFailedCE + "*CE:";
      for (int e = 0; e < kEntries; ++e) {
        if (((differentMap >> e) & 1) == 0) continue;
        WriteReport(Format("      CENo: %d - %s", e, IdText(m_FlashIDTable + e * 8).c_str()), true);
        m_bFailedCE = 1;
        m_strFailedCE += Format("%d, ", e);
      }
      m_strErrorCode = "F_x02";
      m_strErrorMsg = "Got Different Flash ID on SSD sample !!!- (ScanAllID.txt file)";
    }
    if (!dynamicCE && found != expected) {
      m_strErrorCode = "F_x02";
      m_strErrorMsg =
          countFromSystem
              ? Format(
                    "Found CE lost on SSD sample(System:%d,Scan:%d) !!!- (Check ScanAllID.txt "
                    "file)",
                    static_cast<int>(m_nCECount), static_cast<int>(found))
              : Format(
                    "Found CE lost on SSD sample(System:%d,Scan:%d,INI:%d) !!!- (Check "
                    "ScanAllID.txt file)",
                    static_cast<int>(m_nCECount), static_cast<int>(found), flashNumber);
      allEqual = false;
    }
    if (!allEqual) {
      std::string name = Format(".\\ScanAllID-%d.txt", static_cast<int>(m_nSlotNo));
      std::FILE* file = platform::OpenFile(name, "wb");
      if (file == nullptr) {
        m_strErrorCode = "A_x08";
        m_strErrorMsg = Format("Open Save %s file failed !!!", name.c_str());
        return false;
      }
      std::fwrite(m_FlashIDTable, 1, kPage, file);
      std::fclose(file);
      if (!countFromSystem) PrintScanAllFlashIDTable();
      if (!skipCheck) return false;
    }
  }

  if (readInfoBlock) {
    if (!SetAPKey(true, 300)) return false;
    platform::Sleep(50);
    std::memset(buffer, 0, kPage);
    bool read = m_pSataCmd->DirectReadInfoBlock(buffer, 0);
    if (!read && std::memcmp(buffer, "Kestro", 6) == 0) {
      WriteReport("Read Second SystemInfo.");
      read = true;
    }
    if (!read) {
      m_strErrorCode = "I_x45";
      m_strErrorMsg = "Issue DirectReadInfoBlock Command Failed!!!";
      return false;
    }
    if (m_pInfoBlock != nullptr) std::memcpy(m_pInfoBlock, buffer, kInfoBlockSize);
  }
  return true;
}
