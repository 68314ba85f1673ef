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
#include "platform/profile_text.h"
#include "platform/win_error.h"

namespace runlogs {

namespace {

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

void AddTotalErrorLog(resultjournal::DriveRecord* record, const std::string& reportRoot,
                      uint32_t jobMode, const DriveOutcome& outcome) {
  LogPaths paths = LogPathsForMode(reportRoot, jobMode);
  std::string summary = SummaryLogPath(reportRoot);
  std::string time = LogTimeText(outcome.time);
  // Total and the raised counter in one replacement, with the rest of the drive's changes.
  record->AddToCounter(paths.totalLog, "Total Results", "Total", 1);
  record->AddToCounter(paths.totalLog, "Total Results", outcome.pass ? "Good" : "Bad", 1);
  record->PeekCounter(paths.totalLog, "Total Results", outcome.pass ? "Bad" : "Good");
  if (outcome.pass) {
    record->SetValue(paths.totalLog, "Time", "End Time", time);
    record->SetValue(paths.totalLog, "Serial Number", "Last Serial Number", outcome.assignedSN);
  } else {
    const platform::SystemTime& t = outcome.time;
    std::string key = Format("[%02d-%02d-%02d %02d:%02d:%02d]   SlotNo:%02d   SN:", t.wYear,
                             t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, outcome.slot) +
                      outcome.assignedSN;
    record->AddRecord(paths.errorLog, "Error List", key, Format("--%s", outcome.errorCode.c_str()));
  }
  record->SetValue(paths.totalLog, "Time", "End Time", time);
  record->SetValue(summary, "Time", "End Time", time);
  if (outcome.pass) {
    record->AddToCounter(summary, "Results", "Pass", 1);
  } else {
    record->AddToCounter(summary, "Results", "TotalErrorCount", 1);
    std::string number = ErrorCodeNumberText(outcome.countedErrorCode);
    if (!number.empty()) record->AddToCounter(summary, "ErrorList", number, 1);
  }
}

YieldCounts CountsAfter(const resultjournal::DriveRecord& record, const std::string& totalLog) {
  YieldCounts counts;
  auto after = [&](const char* key) {
    int64_t value = record.CounterAfter(totalLog, "Total Results", key);
    return value < 0 ? 0 : static_cast<int>(value);
  };
  counts.total = after("Total");
  counts.good = after("Good");
  counts.bad = after("Bad");
  return counts;
}

YieldCounts WriteTotalErrorLog(const std::string& reportRoot, uint32_t jobMode,
                               const DriveOutcome& outcome) {
  resultjournal::DriveRecord record;
  AddTotalErrorLog(&record, reportRoot, jobMode, outcome);
  resultjournal::Record(&record);
  return CountsAfter(record, LogPathsForMode(reportRoot, jobMode).totalLog);
}

bool IsUncountedResult(const std::string& code) {
  return code == "H_F8" || code == "H_AF" || code == "T_01" || code == "P_A01" || code == "P_x01";
}

bool AddPassResult(resultjournal::DriveRecord* record, const std::string& reportRoot,
                   const std::string& resultCode, const platform::SystemTime& time) {
  if (IsUncountedResult(resultCode)) return false;
  const bool pass = resultCode == "0_00";
  std::string totalLog = LogPathsForMode(reportRoot, 1).totalLog;
  std::string summary = SummaryLogPath(reportRoot);
  record->AddToCounter(totalLog, "Total Results", "Total", 1);
  record->AddToCounter(totalLog, "Total Results", "Good", pass ? 1 : 0);
  record->AddToCounter(totalLog, "Total Results", "Bad", pass ? 0 : 1);
  std::string text = LogTimeText(time);
  record->SetValue(totalLog, "Time", "End Time", text);
  record->SetValue(summary, "Time", "End Time", text);
  if (pass) {
    record->AddToCounter(summary, "Results", "Pass", 1);
  } else {
    record->AddToCounter(summary, "Results", "TotalErrorCount", 1);
    std::string key = ErrorCodeNumberText(resultCode);
    if (!key.empty()) record->AddToCounter(summary, "ErrorList", key, 1);
  }
  return true;
}

bool CountPassResult(const std::string& reportRoot, const std::string& resultCode,
                     const platform::SystemTime& time, YieldCounts* counts) {
  resultjournal::DriveRecord record;
  if (!AddPassResult(&record, reportRoot, resultCode, time)) return false;
  resultjournal::Record(&record);
  if (counts) *counts = CountsAfter(record, LogPathsForMode(reportRoot, 1).totalLog);
  return true;
}

bool CompleteLogFile(const std::string& path, const std::vector<LogKey>& keys) {
  return platform::EditPrivateProfileText(path.c_str(), [&keys](std::string* text) {
    bool changed = false;
    platform::ProfileData data = platform::ParseProfile(*text);
    bool stale = false;
    for (const LogKey& k : keys) {
      bool lacking = k.replace;
      if (!lacking) {
        if (stale) data = platform::ParseProfile(*text);
        stale = false;
        // A record line came with its section header in one write.
        lacking = !k.key.empty() && k.key[0] == '[' ? data.Find(k.section) == nullptr
                                                    : data.Find(k.section, k.key) == nullptr;
      }
      if (lacking && platform::SetProfileValue(text, k.section, k.key, k.value)) {
        changed = true;
        stale = true;
      }
    }
    return changed;
  });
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

void AddIspResultEntry(resultjournal::DriveRecord* record, const std::string& workOrderPath,
                       const std::string& startText, const std::string& endText, uint32_t slot,
                       const std::string& line) {
  std::string key = Format("[%s~%s,%02d]", startText.c_str(), endText.c_str(), slot);
  record->AddRecord(workOrderPath, "Results List", key, line);
  // In the same replacement as the line: a kill between them would leave a checksum that
  // never verifies.
  record->UpdateChecksum(workOrderPath);
}

bool WriteIspResultEntry(const std::string& workOrderPath, const std::string& startText,
                         const std::string& endText, uint32_t slot, const std::string& line) {
  resultjournal::DriveRecord record;
  AddIspResultEntry(&record, workOrderPath, startText, endText, slot, line);
  resultjournal::Record(&record);
  const resultjournal::FileChange* file = record.Find(workOrderPath);
  return file && file->state == resultjournal::FileChange::State::kWritten &&
         file->changes.size() == 2;
}

uint16_t ComputeFileChecksum(const std::string& path) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) {
    platform::Sleep(100);
    return 1;
  }
  return ComputeTextChecksum(bytes);
}

uint16_t ComputeTextChecksum(const std::string& bytes) {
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

void AddSummaryCsvRow(resultjournal::DriveRecord* record, const std::string& currentFolder,
                      const platform::SystemTime& date, int capacity, const std::string& identifySN,
                      const std::string& resultText) {
  std::string path = Format("%sMPTestSummary\\Summary.csv", currentFolder.c_str());
  std::string row = Format("%04d%02d%02d,%d,%s,%s\r\n", date.wYear, date.wMonth, date.wDay,
                           capacity, identifySN.c_str(), resultText.c_str());
  record->AppendCsvRow(path, "Date,Cap,SN,TestResult\r\n", row);
}

CsvResult CsvResultOf(const resultjournal::DriveRecord& record) {
  for (const resultjournal::FileChange& file : record.files()) {
    if (file.changes.empty() || file.changes.front().kind != resultjournal::Change::Kind::kCsvRow) {
      continue;
    }
    switch (file.state) {
      case resultjournal::FileChange::State::kCreateFailed:
        return CsvResult::kCreateFailed;
      case resultjournal::FileChange::State::kWritten:
        return CsvResult::kWritten;
      default:
        return CsvResult::kAppendFailed;
    }
  }
  return CsvResult::kWritten;
}

CsvResult AppendSummaryCsv(const std::string& currentFolder, const platform::SystemTime& date,
                           int capacity, const std::string& identifySN,
                           const std::string& resultText) {
  resultjournal::DriveRecord record;
  AddSummaryCsvRow(&record, currentFolder, date, capacity, identifySN, resultText);
  resultjournal::Record(&record);
  return CsvResultOf(record);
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
  // A part of a record would shift every later record of the file; the readers count whole
  // records from the start. So one that does not fit is cut back off.
  bool written = !record || platform::AppendWhole(file, record, size, false);
  uint32_t error = platform::GetLastError();
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = platform::ErrorFromErrno(errno ? errno : EIO);
  }
  if (!written) {
    unrecorded::Note(path, error);
    return false;
  }
  return true;
}

}  // namespace runlogs
