// IDENTIFY DEVICE decoding and the flash-ID read.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "drive/ata_text.h"
#include "drive/flash_id_mask.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kPageSize = 512;
constexpr uint32_t kKeyRetryMs = 300;
constexpr int kFlashNumbers = 64;
constexpr uint32_t kQcStation = 5;

std::mutex g_maskMutex;
std::function<std::string()> g_maskProvider;

uint32_t Word(const uint8_t* identify, int word) { return atatext::GetU16(identify + 2 * word); }

std::string Part(const std::string& text, size_t pos, size_t n) {
  return pos < text.size() ? text.substr(pos, n) : std::string();
}


uint32_t Hex(const std::string& text) {
  return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

}  // namespace

namespace flashid {


// An ID slot that answers nothing usable: no maker, no device bytes, floating bus or a repeated
// byte.
bool IsPresent(const uint8_t* id) {
  if (id[0] == 0) return false;
  if (id[1] == 0 && id[2] == 0 && id[3] == 0) return false;
  if (id[0] == 0xFF && id[2] == 0xFF && id[3] == 0xFF) return false;
  if (id[0] == id[1] && id[1] == id[2]) return false;
  return true;
}

// Two packages report another device byte than the one their tables list.
bool Normalise(uint8_t* id) {
  if (id[0] == 0x98 && (id[1] == 0xEE || id[1] == 0xDE) && id[2] == 0x95 && id[3] == 0x32 &&
      id[4] == 0x7A && id[5] == 0x55 && id[6] == 0x0A) {
    id[1] = 0xEE;
    return true;
  }
  if (id[0] == 0x98 && (id[1] == 0xE7 || id[1] == 0xD7) && id[2] == 0x94 && id[3] == 0x32 &&
      id[4] == 0x76 && id[5] == 0x55) {
    id[1] = 0xE7;
    return true;
  }
  return false;
}

std::string Text(const uint8_t* id) {
  return Format("%02x %02x %02x %02x %02x %02x %02x", id[0], id[1], id[2], id[3], id[4], id[5],
                id[6]);
}

// The two parts (8 and 6 hexadecimal digits) of an ID text under the mask.
bool MaskedEqual(const std::string& expected, const std::string& read, const std::string& mask) {
  auto part = [&](const std::string& text, size_t pos, size_t n, const char* form) {
    return Format(form, Hex(Part(text, pos, n)) & Hex(Part(mask, pos, n)));
  };
  return atatext::EqualsNoCase(part(expected, 0, 8, "%.8x"), part(read, 0, 8, "%.8x")) &&
         atatext::EqualsNoCase(part(expected, 8, 6, "%.6x"), part(read, 8, 6, "%.6x"));
}

}  // namespace flashid

std::string GetMainPageFlashIdMaskText() {
  std::function<std::string()> provider;
  {
    std::lock_guard<std::mutex> lock(g_maskMutex);
    provider = g_maskProvider;
  }
  if (provider) return provider();
  return driveini::ReadText(g_ParamFDBIniPath, "Options", "FlhIDMask", "FF036F000F3200", 64);
}

void SetMainPageFlashIdMaskProvider(std::function<std::string()> provider) {
  std::lock_guard<std::mutex> lock(g_maskMutex);
  g_maskProvider = std::move(provider);
}

bool CSlotWorker::GetIdentify(bool /*unused*/, bool serialMode) {
  if (!BuffersReady()) return false;
  uint8_t identify[kPageSize] = {};
  if (!m_pSataCmd->IdentifyDevice(identify)) {
    Fail("I_x06", "Issue Identify Command Fail.");
    return false;
  }
  std::string serial = atatext::Trim(atatext::AtaString(identify, 20, 20));
  std::string revision = atatext::AtaString(identify, 46, 8);
  if (serialMode) {
    m_strDriveSN = serial;
    m_strSNWork1 = serial;
    WriteReport(Format("Get SN: %s", serial.c_str()), true);
    if (serial.empty()) {
      Fail("S_x21", "Serial Number is empty !!!");
      return false;
    }
    m_strFwName = atatext::Trim(revision);
    return true;
  }
  if (m_nTestStation == kQcStation && serial.empty()) {
    Fail("S_x21", "Serial Number is empty !!!");
    return false;
  }
  m_nCylinders = Word(identify, 54);
  m_nHeads = Word(identify, 55);
  m_nSectorsPerTrack = Word(identify, 56);
  uint64_t sectors = Word(identify, 60) | Word(identify, 61) << 16;
  if (sectors >= 0x0FFFFFFF) {
    // The 48-bit count, whole: drives above 2 TiB do not fit in 32 bits.
    sectors = 0;
    for (int w = 3; w >= 0; --w) sectors = sectors << 16 | Word(identify, 100 + w);
  }
  m_LogicalSize_Sectors = sectors;
  m_CapacitySectors = sectors;
  m_nLogicalSizeMB = sectors >> 11;
  m_strFwName = atatext::TrimLeft(revision);
  m_strFWVersion = Part(atatext::Trim(revision), 3, 5);

  uint32_t capabilities = Word(identify, 76) & 0xFF;
  m_nSataGen = capabilities == 0x02 ? 1 : capabilities == 0x06 ? 2 : capabilities == 0x0E ? 3 : 0;
  uint32_t current = Word(identify, 77) >> 1 & 7;
  if (current != 0) m_nSataGen = current;
  if (gbU2AMode) m_nSataGen = 3;
  m_bDevSlpEnabled = (Word(identify, 79) >> 8 & 1) != 0;
  m_bDevSlpSupported = (Word(identify, 78) >> 8 & 1) != 0;
  return true;
}

bool CSlotWorker::GetFlashID(bool compareMode, bool firstValid) {
  if (!BuffersReady()) return false;
  bool skip = driveini::ReadInt(g_ParamIniPath, "Options", "skip_check_Flash", 0) == 1;
  std::string expected =
      platform::ToLower(driveini::ReadTrimmed(g_ParamFDBIniPath, "Flash Info", "Flh_ID", "", 40));
  uint8_t* id = m_pWorkBuf2;
  bool found = false;
  for (int n = 0; n < kFlashNumbers && !found; ++n) {
    if (!SetAPKey(true, kKeyRetryMs)) return false;
    std::memset(id, 0, kPageSize);
    if (m_pSataCmd->GetFlashID(id, static_cast<BYTE>(n)) == 0) {
      Fail("I_x09", "Issue GetFlashID Command Failed.");
      return false;
    }
    if (!flashid::IsPresent(id)) continue;
    if (!compareMode) {
      found = true;
      break;
    }
    m_bFlashIDAdjusted = flashid::Normalise(id) ? 1 : 0;
    std::string text = flashid::Text(id);
    if (firstValid) {
      found = true;
      break;
    }
    found = flashid::MaskedEqual(platform::WithoutBlanks(expected), platform::WithoutBlanks(text),
                                 GetMainPageFlashIdMaskText());
  }
  if (!found && !skip) {
    Fail("I_x09", "Don't get corrected FlashID.");
    return false;
  }
  if (!compareMode) m_bFlashIDAdjusted = flashid::Normalise(id) ? 1 : 0;
  for (int i = 0; i < 7; ++i) m_dwFlashID[i] = id[i];
  m_strFlashID = flashid::Text(id);
  m_nFlashMakerCode = id[0];
  m_nFlashDeviceCode = id[1];
  WriteReport(m_strFlashID, true);
  return true;
}
