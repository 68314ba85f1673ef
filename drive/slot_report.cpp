#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device/sata_cmd.h"
#include "device/sata_settings.h"
#include "drive/error_codes.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "drive/unrecorded_results.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/win_error.h"

namespace {

const std::string kBanner = std::string(60, '*') + "\r\n";

// Tester page bytes read by the failure block's debug section.
constexpr size_t kTesterKindByte = 484;
constexpr size_t kUsbGenByte = 256;  // USB gen, SATA gen, SATA power-on

// The key bytes of the vendor access key stand in the block at these places, depending on the
// form the key went in: ATA PASS-THROUGH(12) (count 4, LBA 5-7, device 8, command 9) or the
// untranslated 28-bit block (command 4, count 6, LBA 7-9, device 10).
bool CarriesAccessKey(const uint8_t* block, bool mask[16]) {
  satasettings::AccessKey key = satasettings::GetAccessKey();
  const uint8_t bytes[6] = {key.count,   key.lbaLow, key.lbaMid,
                            key.lbaHigh, key.device, key.command};
  const size_t cdbPlaces[6] = {4, 5, 6, 7, 8, 9};
  const size_t blockPlaces[6] = {6, 7, 8, 9, 10, 4};
  const size_t* places = nullptr;
  if (block[0] == 0xA1) {
    places = cdbPlaces;
  } else if (block[0] == 0x08 && block[1] == 0xF2 && block[2] == 0x71) {
    places = blockPlaces;
  } else {
    return false;
  }
  for (int i = 0; i < 6; ++i) {
    if (block[places[i]] != bytes[i]) return false;
  }
  for (int i = 0; i < 6; ++i) mask[places[i]] = true;
  return true;
}

// "AP Command" line: the first 12 bytes of the last block, the access key's bytes masked.
std::string CommandLine(const uint8_t* block) {
  bool mask[16] = {};
  CarriesAccessKey(block, mask);
  std::string line = "             AP Command : ";
  for (int i = 0; i < 12; ++i) {
    if (i > 0) line += "-";
    line += mask[i] ? std::string("[**]") : Format("[%x]", block[i]);
  }
  line += " \r\n";
  return line;
}

std::string TimeKey(const platform::SystemTime& t) {
  return Format("[%02d-%02d-%02d %02d:%02d:%02d]", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
}

std::string TesterKindLine(uint8_t kind) {
  switch (kind) {
    case 1:
      return "     2.5\" 5V Tester \r\n";
    case 2:
      return "     1.8\" 3.3V Tester \r\n";
    case 3:
      return "     SATA V2.5, 5V+3.3V Tester \r\n";
    case 4:
      return "     SATAIII V3.x, 5V+3.3V Tester \r\n";
    default:
      return std::string();
  }
}

// 0 when the whole text is in the file; -1 with the last error set otherwise (a full disk shows
// only when the file is closed).
int WriteText(const std::string& path, const std::string& text, const char* mode) {
  std::FILE* f = platform::OpenFile(path, mode);
  if (!f) return -1;
  int err = 0;
  if (std::fseek(f, 0, SEEK_END) != 0) err = errno ? errno : EIO;
  if (err == 0 && !text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
    err = errno ? errno : EIO;
  }
  if (std::fclose(f) != 0 && err == 0) err = errno ? errno : EIO;
  if (err != 0) {
    platform::SetLastError(platform::ErrorFromErrno(err));
    return -1;
  }
  platform::OutputDebugStringA(text.c_str());
  return 0;
}

}  // namespace

int CFileUtil::AppendTextToFile(const std::string& path, const std::string& text) {
  return WriteText(path, text, "r+b");
}

int CFileUtil::WriteTextToNewFile(const std::string& path, const std::string& text) {
  return WriteText(path, text, "w+b");
}

std::string CSlotWorker::ErrorCodeToNumber(const std::string& code) {
  return ErrorCodeNumberText(code);
}

std::string CSlotWorker::ReportPath() const {
  return Format("%s\\%s_%d_Report.txt", m_strReportFolder.c_str(),
                SafePathComponent(m_strReportBaseName).c_str(), m_nSlotNo);
}

std::string CSlotWorker::ReportLine(const std::string& text, bool plain) const {
  return plain ? Format("   %s \r\n", text.c_str()) : Format("[ Success ] %s \r\n", text.c_str());
}

void CSlotWorker::NoteUnwritten(bool written, const std::string& path) const {
  // Run objects write the run's results; a page object's report is a by-product.
  if (!written && !m_strReportRoot.empty() && !path.empty()) {
    unrecorded::Note(path, platform::GetLastError());
  }
}

void CSlotWorker::WriteResultRecord(const std::string& file, const std::string& section,
                                    const std::string& key, const std::string& value) {
  if (m_bHoldResultRecords) {
    m_HeldRecords.push_back({file, section, key, value});
    return;
  }
  NoteUnwritten(driveini::WriteText(file, section.c_str(), key.c_str(), value), file);
}

void CSlotWorker::WriteReportTo(const std::string& path, const std::string& text, bool plain,
                                bool clearSerial) {
  CFileUtil fallbackUtil;
  CFileUtil& util = m_pFileUtil ? *m_pFileUtil : fallbackUtil;
  struct Checked {
    const CSlotWorker& worker;
    CFileUtil& util;
    void WriteTextToNewFile(const std::string& p, const std::string& t) {
      worker.NoteUnwritten(util.WriteTextToNewFile(p, t) == 0, p);
    }
    void AppendTextToFile(const std::string& p, const std::string& t) {
      worker.NoteUnwritten(util.AppendTextToFile(p, t) == 0, p);
    }
  } file{*this, util};
  platform::SystemTime now;
  if (text == "START") {
    if (clearSerial) m_strDriveSN.clear();
    if (clearSerial) m_strFailCopyPath.clear();
    platform::GetLocalTime(&now);
    file.WriteTextToNewFile(path, kBanner);
    file.AppendTextToFile(
        path, Format("Day: (%4d\\%2d\\%2d) Time: (%2d:%2d:%2d)  SlotNo:%d\r\n", now.wYear,
                     now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, m_nSlotNo));
    std::string build =
        driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "BuildVersion", "", 255);
    std::string mpBin =
        driveini::ReadTrimmed(g_ParamFDBIniPath, "Flash Info", "Flh_MPBinType", "", 255);
    std::string rdtBin =
        driveini::ReadTrimmed(g_ParamFDBIniPath, "Flash Info", "Flh_RDTBinType", "", 255);
    file.AppendTextToFile(path, Format("MP ver:%s    ", build.c_str()) +
                                    Format("MPBinType:%s    ", mpBin.c_str()) +
                                    Format("RDTBinType:%s\r\n", rdtBin.c_str()));
    std::string station =
        driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "TestStation", "", 10);
    file.AppendTextToFile(path, Format("Test Station:%s \r\n", station.c_str()));
    std::string iniPath =
        driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "IniFilePath", "", 255);
    if (iniPath.empty()) iniPath = "paramFDB.ini";
    file.AppendTextToFile(path, Format("INI file:%s\r\n", iniPath.c_str()));
    file.AppendTextToFile(path, kBanner);
    return;
  }
  if (text == "END") {
    platform::GetLocalTime(&now);
    file.AppendTextToFile(
        path, Format("[ End ] Time: (%2d:%2d:%2d) \r\n", now.wHour, now.wMinute, now.wSecond));
    if (!m_strDriveSN.empty()) {
      WriteResultRecord(m_strRecordSNPath, Format("Port-%d PASS", m_nSlotNo), TimeKey(now),
                        m_strDriveSN);
    }
    return;
  }
  file.AppendTextToFile(path, ReportLine(text, plain));
  m_strLastReportPath = path;
}

void CSlotWorker::WriteReport(const std::string& text, bool plain) {
  WriteReportTo(ReportPath(), text, plain, true);
}

void CSlotWorker::WriteTempReport(const std::string& text, bool plain, const std::string& path) {
  std::string target = path;
  if (target.empty()) {
    target = Format("%s\\%s_%d_Report_Temp.txt", m_strReportFolder.c_str(),
                    SafePathComponent(m_strReportBaseName).c_str(), m_nSlotNo);
  }
  WriteReportTo(target, text, plain, false);
}

void CSlotWorker::WriteErrorReport() {
  CFileUtil fallbackUtil;
  CFileUtil& util = m_pFileUtil ? *m_pFileUtil : fallbackUtil;
  struct Checked {
    const CSlotWorker& worker;
    CFileUtil& util;
    void AppendTextToFile(const std::string& p, const std::string& t) {
      worker.NoteUnwritten(util.AppendTextToFile(p, t) == 0, p);
    }
  } file{*this, util};
  std::string path = ReportPath();
  if (m_pSataCmd) m_pSataCmd->GetLastBlock(m_LastCmdBlock, &m_dwLastSysError);

  file.AppendTextToFile(path, Format("[ Fail ]  Error Message : %s \r\n", m_strErrorMsg.c_str()));
  platform::SystemTime now;
  platform::GetLocalTime(&now);
  std::string number = ErrorCodeToNumber(m_strErrorCode);
  file.AppendTextToFile(path, Format("             Error Code : %s \r\n", number.c_str()));
  file.AppendTextToFile(path, CommandLine(m_LastCmdBlock));
  file.AppendTextToFile(
      path, Format("             OS LastError : [ %d ] \r\n", static_cast<int>(m_dwLastSysError)));
  if (m_dwLastSysError != platform::kErrorSemTimeout && !m_bAllocFailed) {
    // Query only: a failed query must not replace the failure being reported.
    uint8_t state = 0;
    uint16_t value = 0;
    GetCardState(&state, &value, false);
    // Card-state reply (ATA status return descriptor): 3 error, 5 count, 7 LBA low, 9 LBA mid,
    // 11 LBA high, 13 status.
    file.AppendTextToFile(path, Format("             ATA Reg:[%x][%x][%x][%x][%x][%x]\r\n",
                                       m_CardState[3], m_CardState[5], m_CardState[7],
                                       m_CardState[9], m_CardState[11], m_CardState[13]));
  }
  file.AppendTextToFile(
      path, Format("[ Error End ] Time: (%2d:%2d:%2d) \r\n", now.wHour, now.wMinute, now.wSecond));

  if (m_strErrorCode == "I_I24" && m_pWorkBuf2 && m_pSataCmd) {
    std::memset(m_pWorkBuf2, 0, kTesterPageSize);
    if (m_pSataCmd->ReadUSBPage(m_pWorkBuf2, kTesterPageSize)) {
      file.AppendTextToFile(path, "[ Debug Message ] \r\n");
      std::string kindLine = TesterKindLine(m_pWorkBuf2[kTesterKindByte]);
      if (!kindLine.empty()) file.AppendTextToFile(path, kindLine);
      // "major.minor": the first character decimal, the last two hexadecimal.
      int major = 0;
      int minor = 0;
      if (!m_strTesterFwVer.empty()) {
        major = std::atoi(m_strTesterFwVer.substr(0, 1).c_str());
        std::string tail = m_strTesterFwVer.size() >= 2
                               ? m_strTesterFwVer.substr(m_strTesterFwVer.size() - 2)
                               : m_strTesterFwVer;
        minor = static_cast<int>(std::strtol(tail.c_str(), nullptr, 16));
      }
      if (major >= 3 && minor >= 3) {
        file.AppendTextToFile(path, Format("     USB Gen_%d, SATA Gen_%d, SATA Power_On: %d  \r\n",
                                           m_pWorkBuf2[kUsbGenByte], m_pWorkBuf2[kUsbGenByte + 1],
                                           m_pWorkBuf2[kUsbGenByte + 2]));
      }
    }
  }

  std::string listKey =
      TimeKey(now) + Format("   SlotNo:%02d   SN:%s", m_nSlotNo, m_strDriveSN.c_str());
  WriteResultRecord(m_strErrorLogPath, "Error List", listKey,
                    Format(" %s:%s", number.c_str(), m_strErrorMsg.c_str()));
  m_strScratch.clear();
  CopyFailReport(path);
  WriteResultRecord(m_strRecordSNPath, Format("Port-%d Error", m_nSlotNo), TimeKey(now),
                    m_strDriveSN);
}

void CSlotWorker::CopyFailReport(const std::string& reportPath) {
  if (!m_strFailCopyPath.empty()) {
    platform::CopyFile(reportPath, m_strFailCopyPath, false);
    return;
  }
  // Named after the serial number and slot; drives without a number (a failure before the
  // hand-out) or a drive tested again would take one name, so a name in use gets a count.
  std::string stem = Format("%s\\Fail_Log\\%s(fail)_%d", m_strReportRoot.c_str(),
                            SafePathComponent(m_strDriveSN).c_str(), m_nSlotNo);
  for (int copy = 1; copy <= kMaxFailCopies; ++copy) {
    std::string target = copy == 1 ? stem + ".txt" : stem + Format("(%d).txt", copy);
    if (platform::FileExists(target)) continue;
    // Refused when another writer takes the name meanwhile.
    if (platform::CopyFile(reportPath, target, true)) {
      m_strFailCopyPath = target;
      return;
    }
    if (platform::GetLastError() != platform::kErrorFileExists) return;
  }
}

void CSlotWorker::FindCurrentLogs(const std::string& text, int kind) {
  const char* folder = m_strCurrentLogFolder.c_str();
  std::string path;
  switch (kind) {
    case 0:
      path = Format("%s%d_IdleCurrent.txt", folder, m_nSlotNo);
      break;
    case 1:
      path = Format("%s%d_WRCurrent.txt", folder, m_nSlotNo);
      break;
    case 3:
      path = Format("%s%d_BurnIn.txt", folder, m_nSlotNo);
      break;
    default:
      return;
  }
  CFileUtil fallbackUtil;
  CFileUtil& file = m_pFileUtil ? *m_pFileUtil : fallbackUtil;
  if (platform::FileExists(path)) {
    file.AppendTextToFile(path, text);
  } else {
    file.WriteTextToNewFile(path, text);
  }
}
