// Firmware name, MP version record, firmware-name and flash-ID pages, the second
// system-information page and the flash-type lookup.
#include <cstdlib>
#include <cstring>

#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "drive/ata_text.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "platform/format.h"

namespace {

const char* const kFlashInfoIniPath = ".\\Configuration\\System\\FlashInfo.ini";
constexpr uint32_t kKeyRetryMs = 300;
constexpr uint32_t kPageSize = 512;
// Longest flash-type list walked; TotalCount comes from a file the operators edit.
constexpr int kMaxFlashInfoEntries = 4096;

std::string BuildVersionText() {
  return driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "BuildVersion", "", 256);
}

std::string MpImagePath() {
  return driveini::ReadTrimmed(g_ParamIniPath, "Device Info", "ISP_MPBINCode", "", 260);
}

// Leading decimal digits of text from pos (at most nine), 0 when there are none.
uint32_t DecimalAt(const std::string& text, size_t pos, size_t maxChars) {
  uint32_t value = 0;
  for (size_t i = pos; i < text.size() && i < pos + maxChars && text[i] >= '0' && text[i] <= '9';
       ++i) {
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  return value;
}

// The test number of a build text: after "_T" (up to the next "_") or "(T" (up to ")"), when
// the mark stands after the first character.
uint32_t TestNumberOf(const std::string& build) {
  size_t pos = build.find("_T");
  if (pos != std::string::npos && pos > 0) return DecimalAt(build, pos + 2, 9);
  pos = build.find("(T");
  if (pos != std::string::npos && pos > 0) return DecimalAt(build, pos + 2, 9);
  return 0;
}

// The file name of a Windows path without its folder.
std::string FileNameOf(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string CSlotWorker::BuildFirmwareName(bool useSetName, const std::string& fileName) {
  std::string setName =
      driveini::ReadTrimmed(g_ParamIniPath, "Options", "Set Firmware Name", "", 10);
  if (!setName.empty() && fileName.empty()) useSetName = true;
  if (useSetName) return setName;

  std::string image = MpImagePath();
  if (image.empty()) {
    if (fileName.empty()) {
      WriteReport("File Name is not empty!", true);
      return std::string();
    }
    image = fileName;
  }
  std::string name = FileNameOf(image);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  std::string result;
  if (name.size() == 16) {
    result = std::string("0") + name[8] + name.substr(10, 6);
    uint32_t test = TestNumberOf(BuildVersionText());
    if (test != 0) result[5] = Format("%x", test)[0];
  } else if (name.size() == 21) {
    result = std::string("000") + name[15] + name.substr(17, 4);
  } else {
    WriteReport("The format of file Name is not correct!", true);
  }
  return result;
}

void CSlotWorker::GetMpVersionName(uint8_t* out5) {
  std::memset(out5, 0, 5);
  std::string build = BuildVersionText();
  std::string project =
      driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "MPVerProjectName", "", 256);

  uint8_t projectBits = 0;
  if (atatext::EqualsNoCase(project, "ZN7408L")) {
    projectBits = 1;
  } else if (atatext::EqualsNoCase(project, "QM6120")) {
    projectBits = 3;
  }
  uint8_t buildDigit = 0;
  size_t v = build.find('V');
  if (v != std::string::npos) {
    std::string major = build.substr(v + 1, 2);
    std::string minor = v + 3 < build.size() ? build.substr(v + 3, 2) : std::string();
    out5[1] = static_cast<uint8_t>(std::atoi(major.c_str()));
    out5[2] = static_cast<uint8_t>(std::atoi(minor.c_str()));
    char c = v + 5 < build.size() ? build[v + 5] : '\0';
    if (c >= '1' && c <= '5') buildDigit = static_cast<uint8_t>(c - '0');
    if (buildDigit == 4) projectBits = 2;
  }
  uint8_t edition = 2;
  if (build.find("IM") != std::string::npos) {
    edition = 1;
  } else if (build.find("ST") != std::string::npos) {
    edition = 0;
  }
  out5[0] = static_cast<uint8_t>(projectBits | buildDigit << 2 | edition << 5);
  out5[3] = static_cast<uint8_t>(TestNumberOf(build));

  std::string image = FileNameOf(MpImagePath());
  image = image.size() > 4 ? image.substr(0, image.size() - 4) : std::string();
  out5[4] = 0xFF;
  if (image.find("15002") != std::string::npos) {
    out5[4] = static_cast<uint8_t>(std::atoi(image.substr(image.size() - 2).c_str()));
  }
}

bool CSlotWorker::GetICFWName(uint8_t* out512, bool useIdentify) {
  if (!BuffersReady()) return false;
  uint8_t page[kPageSize] = {};
  if (useIdentify) {
    if (!m_pSataCmd->IdentifyDevice(page)) {
      Fail("I_x06", "Issue Identify Command Fail.");
      return false;
    }
  } else if (m_pSataCmd->GetICFWName(page) == 0) {
    Fail("I_B06", "GetICFWName Command Fail");
    return false;
  }
  std::memcpy(out512, page, kPageSize);
  return true;
}

bool CSlotWorker::ReadInfoPage512(uint8_t* out512) {
  if (!SetAPKey(true, kKeyRetryMs)) return false;
  std::memset(m_pWorkBuf2, 0, kPageSize);
  if (m_pSataCmd->ScanAllFlashID(m_pWorkBuf2) == 0) return false;
  std::memcpy(out512, m_pWorkBuf2, kPageSize);
  return true;
}

bool CSlotWorker::DirectInfoBlockSecondSystemInfo(uint8_t block, bool write, uint8_t /*option*/) {
  if (!SetAPKey(true, kKeyRetryMs)) return false;
  if (write) {
    if (m_pSataCmd->DirectWriteInfoBlock(m_pWorkBuf2, block) == 0) {
      m_strErrorMsg = "Issue DirectWriteInfoBlock Command Fail";
      WriteErrorReport();
      return false;
    }
    return true;
  }
  // A failed read whose data still carries the maker mark is taken as read; the buffer is
  // cleared first so that only data of this read can carry it.
  std::memset(m_pWorkBuf2, 0, kWorkBuffer2Size);
  if (m_pSataCmd->DirectReadInfoBlock(m_pWorkBuf2, block)) return true;
  if (std::memcmp(m_pWorkBuf2, "Kestro", 6) == 0) {
    WriteReport("Read Second SystemInfo.");
    return true;
  }
  m_strErrorMsg = "Issue DirectReadInfoBlock Command Fail";
  WriteErrorReport();
  return false;
}

std::string CSlotWorker::LookupFlashInfoBinType(const std::string& flashId) {
  int total = driveini::ReadInt(kFlashInfoIniPath, "General Info", "TotalCount", 0);
  if (total > kMaxFlashInfoEntries) total = kMaxFlashInfoEntries;
  for (int i = 0; i < total; ++i) {
    std::string section = Format("Flh_%d", i);
    std::string id = driveini::ReadTrimmed(kFlashInfoIniPath, section.c_str(), "Flh_ID", "", 64);
    if (atatext::EqualsNoCase(id, flashId)) {
      return driveini::ReadTrimmed(kFlashInfoIniPath, section.c_str(), "Flh_MPBinType", "", 64);
    }
  }
  return std::string();
}

std::string CSlotWorker::TakeFirmwareName(const uint8_t* page) {
  std::string name = atatext::TrimLeft(gbU2AMode ? atatext::AtaString(page, 46, 8)
                                                 : atatext::AtaString(page, 0, 8));
  m_strFwName = name;
  m_bBootCodeRunning = 0;
  m_bMCodeRunning = 0;
  m_bFlashCodeRunning = 0;
  return name;
}

bool CSlotWorker::CheckCustomFwName(int mode, bool /*flag1*/, bool /*flag2*/,
                                    const std::string& fileName, uint8_t* out512) {
  if (!BuffersReady()) return false;
  std::string expected = BuildFirmwareName(false, fileName);
  if (driveini::ReadInt(kRUZeriSettingPath, "General Info", "SetCustomFwName", 1) == 0) {
    expected.clear();
  }
  uint8_t page[kPageSize] = {};
  if (gbU2AMode) {
    if (!m_pSataCmd->IdentifyDevice(page)) {
      m_strErrorMsg = "GetIdentify Command Fail";
      return false;
    }
  } else {
    if (m_pSataCmd->GetICFWName(page) == 0) {
      m_strErrorMsg = "GetICFWName Command Fail";
      return false;
    }
  }
  std::string name = TakeFirmwareName(page);
  if (!m_bControllerSupported) {
    m_strErrorMsg = "Controller Type NOT supported by AP.";
    return false;
  }
  m_bUltraMlcFw = 0;
  m_bRdtFwRunning = 0;
  if (!ClassifyFirmwareWord(name)) {
    if (atatext::PrefixEqualsNoCase(name, expected, 3) ||
        atatext::PrefixEqualsNoCase(name, fileName, 3) || mode == 4) {
      m_bFlashCodeRunning = 1;
    } else {
      m_strErrorMsg = "Got FW-Name not correctly !!! ";
      return false;
    }
  }
  if (out512 != nullptr && m_bFlashCodeRunning && !m_bRdtFwRunning) {
    std::memcpy(out512, page, kPageSize);
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    uint8_t identify[kPageSize] = {};
    if (!m_pSataCmd->IdentifyDevice(identify)) {
      m_strErrorMsg = "Issue Identify Command Failed.";
      return false;
    }
    std::string model = atatext::Trim(atatext::AtaString(identify, 54, 36));
    if (atatext::PrefixEqualsNoCase(model, "ZN00", 4)) return true;
    if (m_bBootCodeRunning) {
      m_strErrorMsg = "Model Name NOT correct on Boot Code !!! ";
      return false;
    }
    if (!ForceToBootCode()) {
      m_strErrorMsg = "Force to Boot Failed.";
      return false;
    }
    m_bBootCodeRunning = 1;
    m_bFlashCodeRunning = 0;
    m_bMCodeRunning = 0;
    m_bRdtFwRunning = 0;
  }
  return false;
}
