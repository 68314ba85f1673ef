#include "jobs/run_logs.h"

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "drive/crc16.h"
#include "drive/error_codes.h"
#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "drive/unrecorded_results.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/win_error.h"

namespace runlogs {

namespace {

int ReadCounter(const std::string& file, const char* section, const char* key) {
  return static_cast<int>(platform::GetPrivateProfileIntA(section, key, 0, file.c_str()));
}

// A failed write is noted for the operator; the other counters are still written.
void WriteValue(const std::string& file, const char* section, const char* key,
                const std::string& value) {
  unrecorded::Check(platform::WritePrivateProfileStringA(section, key, value.c_str(), file.c_str()),
                    file);
}

void WriteCounter(const std::string& file, const char* section, const char* key, int value) {
  WriteValue(file, section, key, Format("%d", value));
}

// Counters of the total log's "Total Results", written in one replacement of the file.
void WriteCounters(const std::string& totalLog,
                   std::initializer_list<std::pair<const char*, int>> counters) {
  std::vector<std::pair<std::string, std::string>> values;
  for (const auto& [key, value] : counters) values.emplace_back(key, Format("%d", value));
  unrecorded::Check(WriteSectionValues(totalLog, "Total Results", values), totalLog);
}

std::string TrimText(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// A line of a file with its own line ending.
struct TextLine {
  std::string text;
  std::string ending;
};

std::vector<TextLine> SplitLines(const std::string& bytes) {
  std::vector<TextLine> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t nl = bytes.find('\n', pos);
    TextLine line;
    if (nl == std::string::npos) {
      line.text = bytes.substr(pos);
      pos = bytes.size();
    } else {
      size_t end = nl;
      if (end > pos && bytes[end - 1] == '\r') --end;
      line.text = bytes.substr(pos, end - pos);
      line.ending = bytes.substr(end, nl + 1 - end);
      pos = nl + 1;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// A section header is "[name]" with nothing but blanks after the ']'; "[...]...=..." is an
// entry whose key happens to start with '['.
bool IsSectionHeader(const std::string& text, std::string* name) {
  std::string t = TrimText(text);
  if (t.empty() || t[0] != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  if (!TrimText(t.substr(close + 1)).empty()) return false;
  if (name) *name = TrimText(t.substr(1, close - 1));
  return true;
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  return platform::ReadHostFile(platform::HostPath(path), bytes);
}

}  // namespace

const char* StationName(uint32_t station) {
  static const char* const kNames[] = {"EraseAll", "RDT",     "RDTResult", "MP",
                                       "EraseMP",  "QC",      "UpdateFW",  "ReRDT",
                                       "SortMP",   "SortRDT", "ScanBB",    "RMADBG"};
  return station < sizeof(kNames) / sizeof(kNames[0]) ? kNames[station] : "unKnown";
}

LogPaths LogPathsForMode(const std::string& reportRoot, uint32_t jobMode) {
  const char* root = reportRoot.c_str();
  if (jobMode == 1) {
    return {Format("%s\\Total_Init.log", root), Format("%s\\Error_Init.log", root)};
  }
  if (jobMode == 4) {
    return {Format("%s\\Total_%s.log", root, "QC"), Format("%s\\Error_%s.log", root, "QC")};
  }
  return {Format("%s\\Total_Debug.log", root), Format("%s\\Error_Debug.log", root)};
}

std::string SummaryLogPath(const std::string& reportRoot) {
  return Format("%s\\_Summary.log", reportRoot.c_str());
}

std::string LogTimeText(const platform::SystemTime& t) {
  return Format("%02d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
}

YieldCounts WriteTotalErrorLog(const std::string& reportRoot, uint32_t jobMode,
                               const DriveOutcome& outcome) {
  LogPaths paths = LogPathsForMode(reportRoot, jobMode);
  std::string summary = SummaryLogPath(reportRoot);
  // Every counter below is read, raised and written back; no other writer may come between.
  platform::ProfileFileLock totalLock(paths.totalLog);
  platform::ProfileFileLock errorLock(paths.errorLog);
  platform::ProfileFileLock summaryLock(summary);

  YieldCounts counts;
  counts.total = ReadCounter(paths.totalLog, "Total Results", "Total");
  counts.good = ReadCounter(paths.totalLog, "Total Results", "Good");
  counts.bad = ReadCounter(paths.totalLog, "Total Results", "Bad");
  std::string time = LogTimeText(outcome.time);

  ++counts.total;
  // Total and the raised counter in one replacement: a kill between them would leave them
  // disagreeing for good.
  if (outcome.pass) {
    ++counts.good;
  } else {
    ++counts.bad;
  }
  WriteCounters(paths.totalLog,
                {{"Total", counts.total},
                 {outcome.pass ? "Good" : "Bad", outcome.pass ? counts.good : counts.bad}});
  if (outcome.pass) {
    WriteValue(paths.totalLog, "Time", "End Time", time);
    WriteValue(paths.totalLog, "Serial Number", "Last Serial Number", outcome.assignedSN);
  } else {
    const platform::SystemTime& t = outcome.time;
    std::string key = Format("[%02d-%02d-%02d %02d:%02d:%02d]   SlotNo:%02d   SN:", t.wYear,
                             t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, outcome.slot) +
                      outcome.assignedSN;
    unrecorded::Check(
        platform::WritePrivateProfileRecordA("Error List", key.c_str(),
                                             Format("--%s", outcome.errorCode.c_str()).c_str(),
                                             paths.errorLog.c_str()),
        paths.errorLog);
  }
  WriteValue(paths.totalLog, "Time", "End Time", time);
  WriteValue(summary, "Time", "End Time", time);

  if (outcome.pass) {
    WriteCounter(summary, "Results", "Pass", ReadCounter(summary, "Results", "Pass") + 1);
  } else {
    WriteCounter(summary, "Results", "TotalErrorCount",
                 ReadCounter(summary, "Results", "TotalErrorCount") + 1);
    std::string number = ErrorCodeNumberText(outcome.countedErrorCode);
    if (!number.empty()) {
      WriteCounter(summary, "ErrorList", number.c_str(),
                   ReadCounter(summary, "ErrorList", number.c_str()) + 1);
    }
  }
  return counts;
}

bool IsUncountedResult(const std::string& code) {
  return code == "H_F8" || code == "H_AF" || code == "T_01" || code == "P_A01" || code == "P_x01";
}

bool CountPassResult(const std::string& reportRoot, const std::string& resultCode,
                     const platform::SystemTime& time, YieldCounts* counts) {
  if (IsUncountedResult(resultCode)) return false;
  const bool pass = resultCode == "0_00";
  std::string totalLog = LogPathsForMode(reportRoot, 1).totalLog;
  std::string summary = SummaryLogPath(reportRoot);
  // Every counter below is read, raised and written back; no other writer may come between.
  platform::ProfileFileLock totalLock(totalLog);
  platform::ProfileFileLock summaryLock(summary);
  YieldCounts now;
  now.total = ReadCounter(totalLog, "Total Results", "Total") + 1;
  now.good = ReadCounter(totalLog, "Total Results", "Good") + (pass ? 1 : 0);
  now.bad = ReadCounter(totalLog, "Total Results", "Bad") + (pass ? 0 : 1);
  WriteCounters(totalLog, {{"Total", now.total}, {"Good", now.good}, {"Bad", now.bad}});
  std::string text = LogTimeText(time);
  WriteValue(totalLog, "Time", "End Time", text);
  WriteValue(summary, "Time", "End Time", text);
  if (pass) {
    WriteCounter(summary, "Results", "Pass", ReadCounter(summary, "Results", "Pass") + 1);
  } else {
    WriteCounter(summary, "Results", "TotalErrorCount",
                 ReadCounter(summary, "Results", "TotalErrorCount") + 1);
    std::string key = ErrorCodeNumberText(resultCode);
    if (!key.empty()) {
      WriteCounter(summary, "ErrorList", key.c_str(),
                   ReadCounter(summary, "ErrorList", key.c_str()) + 1);
    }
  }
  if (counts) *counts = now;
  return true;
}

bool WriteSectionValues(const std::string& file, const char* section,
                        const std::vector<std::pair<std::string, std::string>>& values) {
  return platform::WritePrivateProfileValuesA(section, values, file.c_str());
}

std::string FormatIspResultLine(const IspResult& r) {
  std::string line =
      Format("%d,Tester_%02d,%s,%s(%s),%s,%s,%d,%s,%s,%s", static_cast<int>(r.number), r.slot,
             r.testerFwVersion.c_str(), r.versionText.c_str(), "Normal", r.ispFileName.c_str(),
             r.identifySN.c_str(), static_cast<int>(r.rdtTimeValue), r.standbyCurrent.c_str(),
             r.writeReadCurrent.c_str(), r.pass ? "Pass" : "Fail");
  if (!r.pass) line += Format(",%s,%s", r.errorCode.c_str(), r.errorMessage.c_str());
  return line;
}

std::string IspFileName(const std::string& paramIniPath, uint32_t station) {
  const char* key =
      (station == 1 || station == 7 || station == 9) ? "ISP_RDTBINCode" : "ISP_MPBINCode";
  std::string path = driveini::ReadTrimmed(paramIniPath, "Device Info", key, "", 255);
  size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteIspResultEntry(const std::string& workOrderPath, const std::string& startText,
                         const std::string& endText, uint32_t slot, const std::string& line) {
  platform::ProfileFileLock lock(workOrderPath);
  std::string key = Format("[%s~%s,%02d]", startText.c_str(), endText.c_str(), slot);
  if (!unrecorded::Check(platform::WritePrivateProfileRecordA("Results List", key.c_str(),
                                                              line.c_str(), workOrderPath.c_str()),
                         workOrderPath)) {
    return false;
  }
  std::string checksum = Format("%04x", ComputeFileChecksum(workOrderPath));
  return unrecorded::Check(platform::WritePrivateProfileStringA(
                               "Base Info", "Checksum", checksum.c_str(), workOrderPath.c_str()),
                           workOrderPath);
}

uint16_t ComputeFileChecksum(const std::string& path) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) {
    platform::Sleep(100);
    return 1;
  }
  CCrc16 crc16;
  uint16_t crc = 0;
  crc16.Init(crc);
  std::string section;
  for (const TextLine& line : SplitLines(bytes)) {
    const std::string& text = line.text;
    std::string name;
    if (IsSectionHeader(text, &name)) section = name;
    if (text.empty() || text.compare(0, 2, "//") == 0) continue;
    // The checksum line itself is left out, or a written checksum could never verify.
    if (platform::EqualsNoCase(section, "Base Info")) {
      size_t eq = text.find('=');
      if (eq != std::string::npos &&
          platform::EqualsNoCase(TrimText(text.substr(0, eq)), "Checksum")) {
        continue;
      }
    }
    crc16.Compute(crc, text);
  }
  return crc;
}

bool VerifyFileChecksum(const std::string& path) {
  char stored[32] = {};
  platform::GetPrivateProfileStringA("Base Info", "Checksum", "", stored, sizeof(stored),
                                     path.c_str());
  return stored[0] != '\0' && Format("%04x", ComputeFileChecksum(path)) == stored;
}

CsvResult AppendSummaryCsv(const std::string& currentFolder, const platform::SystemTime& date,
                           int capacity, const std::string& identifySN,
                           const std::string& resultText) {
  std::string folder = Format("%sMPTestSummary", currentFolder.c_str());
  platform::CreateDirectoryTree(folder);
  std::string path = Format("%s\\Summary.csv", folder.c_str());
  // A job built without the run's lock must not replace a file another has just appended to.
  platform::ProfileFileLock lock(path);
  // Created whole, header included: a file left empty (a full disk, a kill) would otherwise
  // never get its header. An empty one left by an older run gets it now.
  uint64_t size = 0;
  if (!platform::FileExists(path) || (platform::GetFileSize(path, &size) && size == 0)) {
    if (!platform::WriteHostFileAtomically(platform::HostPath(path), "Date,Cap,SN,TestResult\r\n",
                                           true)) {
      unrecorded::Note(path, platform::GetLastError());
      return CsvResult::kCreateFailed;
    }
  }
  std::FILE* file = platform::OpenFile(path, "ab");
  if (!file) {
    unrecorded::Note(path, platform::GetLastError());
    return CsvResult::kAppendFailed;
  }
  std::string line = Format("%04d%02d%02d,%d,%s,%s\r\n", date.wYear, date.wMonth, date.wDay,
                            capacity, identifySN.c_str(), resultText.c_str());
  int err = 0;
  if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) err = errno ? errno : EIO;
  // A full disk shows when the buffered line goes out.
  if (std::fclose(file) != 0 && err == 0) err = errno ? errno : EIO;
  if (err != 0) {
    unrecorded::Note(path, platform::ErrorFromErrno(err));
    return CsvResult::kAppendFailed;
  }
  return CsvResult::kWritten;
}

ReportCopyTarget ReportCopyPath(bool byLogFolder, const std::string& logFolder,
                                const std::string& currentFolder, uint32_t station, bool fail,
                                const std::string& serialNumber, uint32_t slot, uint32_t port,
                                const platform::SystemTime& t) {
  std::string timeSuffix =
      Format(" %02dh%02dm%02ds%03dms", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  const char* stationName = StationName(station);
  ReportCopyTarget target;
  std::string name;
  if (byLogFolder) {
    target.folder = Format("%s\\%s\\%s", logFolder.c_str(), stationName, fail ? "Fail" : "Pass");
    name = Format("%s_#%d_%04d%02d%02d", SafePathComponent(serialNumber).c_str(), slot, t.wYear,
                  t.wMonth, t.wDay);
  } else {
    target.folder = Format("%sLog", currentFolder.c_str());
    name = Format("#%d_%s_%04d%02d%02d", port, stationName, t.wYear, t.wMonth, t.wDay);
  }
  target.path = Format("%s\\%s.txt", target.folder.c_str(), (name + timeSuffix).c_str());
  return target;
}

bool AppendBlockInfoRecord(const std::string& programFolder, uint32_t slot, const void* record,
                           size_t size, std::string* failLine) {
  std::string folder = programFolder + "\\Configuration\\Temp\\";
  std::string path = folder + Format("#%d.bin", slot);
  std::FILE* file = platform::OpenFile(path, "ab+");
  if (!file) {
    if (!platform::CreateDirectoryTree(folder)) {
      if (failLine) *failLine = "WriteBlockInfoToFile create folder fail!!";
      return false;
    }
    file = platform::OpenFile(path, "ab+");
    if (!file) {
      if (failLine) *failLine = "WriteBlockInfoToFile create file fail!!";
      return false;
    }
  }
  // Unbuffered: a record that does not fit is cut back off below, and no buffered rest of it can
  // reach the file afterwards.
  std::setvbuf(file, nullptr, _IONBF, 0);
  int err = 0;
  long before = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  errno = 0;
  if (record && std::fwrite(record, 1, size, file) != size) {
    err = errno ? errno : EIO;
    // A part of a record would shift every later record of the file; the readers count whole
    // records from the start.
    if (before >= 0) platform::TruncateOpenFile(file, static_cast<uint64_t>(before));
  }
  if (std::fclose(file) != 0 && err == 0) err = errno ? errno : EIO;
  if (err != 0) {
    unrecorded::Note(path, platform::ErrorFromErrno(err));
    return false;
  }
  return true;
}

}  // namespace runlogs
