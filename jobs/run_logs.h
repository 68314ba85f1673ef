// The files a run writes beside the slot reports: the total, error and summary logs (INI form),
// the work-order file's result list and checksum, the MP station's summary CSV, the report
// copies and the block-information files. The test job gathers a drive's outcome from its device
// object and hands it to these writers; they know nothing of devices or windows.
//
// Threads: the shared logs and the work-order file are read-modify-written under the writers'
// lock of each file (platform::ProfileFileLock), taken in the order total, error, summary, so
// concurrent jobs lose no count even without the run's lock. The run's lock, which the job
// holds around these calls, also keeps the lines of one drive together.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"

namespace runlogs {

// 229,392 bytes: one block-information record, as the scans fill it.
constexpr size_t kBlockInfoRecordSize = 229392;

// Station names by station code, "unKnown" for any other.
const char* StationName(uint32_t station);

struct LogPaths {
  std::string totalLog;
  std::string errorLog;
};
// "%s\Total_Init.log" / "%s\Error_Init.log" for job mode 1, "..._QC.log" for mode 4,
// "..._Debug.log" for any other mode.
LogPaths LogPathsForMode(const std::string& reportRoot, uint32_t jobMode);
// "%s\_Summary.log".
std::string SummaryLogPath(const std::string& reportRoot);
// "%02d-%02d-%02d %02d:%02d:%02d" (year, month, day, hour, minute, second).
std::string LogTimeText(const platform::SystemTime& time);

// One drive's outcome for the total, error and summary logs.
struct DriveOutcome {
  bool pass = false;
  uint32_t slot = 0;
  std::string assignedSN;        // the serial number the run gave the drive
  std::string errorCode;         // the device object's code, for the error list, e.g. "I_x24"
  std::string countedErrorCode;  // the job's code, counted in the summary log
  platform::SystemTime time{};
};

struct YieldCounts {
  int total = 0;
  int good = 0;
  int bad = 0;
};

// Adds the outcome to the total, error and summary logs of the report root and returns the new
// counts of the total log (for the page's Total, Pass and Fail edits).
YieldCounts WriteTotalErrorLog(const std::string& reportRoot, uint32_t jobMode,
                               const DriveOutcome& outcome);

// The result codes a production pass does not count: no job ran ("H_F8"), no drive ("H_AF"), a
// tester failure ("T_01"), or the drive's power or presence failed ("P_A01", "P_x01").
bool IsUncountedResult(const std::string& code);

// Counts one drive of a production pass when its job ends, so that the counters agree with the
// drive's records however the run ends: "0_00" adds one to Total and Good, any other counted
// code one to Total and Bad, of "Total_Init.log" of the report root (the three written in one
// replacement of the file), and one to Pass or to TotalErrorCount and the code's ErrorList entry
// of "_Summary.log"; both logs get the time as End Time. False (nothing written) for a code that
// is not counted. `counts` (optional) receives the total log's counters.
bool CountPassResult(const std::string& reportRoot, const std::string& resultCode,
                     const platform::SystemTime& time, YieldCounts* counts);

// Sets keys of one section of a profile file in a single replacement of the file
// (platform::WritePrivateProfileValuesA). For counters that must never be seen, or left by a
// kill, half written. The caller holds the file's writer lock when the values were read from the
// file.
bool WriteSectionValues(const std::string& file, const char* section,
                        const std::vector<std::pair<std::string, std::string>>& values);

// The fields of one ISP result line.
struct IspResult {
  uint32_t number = 0;  // printed first
  uint32_t slot = 0;
  std::string testerFwVersion;
  std::string versionText;  // the job's "V2.0a"
  std::string ispFileName;
  std::string identifySN;
  uint32_t rdtTimeValue = 0;
  std::string standbyCurrent;
  std::string writeReadCurrent;
  bool pass = false;
  std::string errorCode;
  std::string errorMessage;
};
// "%d,Tester_%02d,%s,%s(%s),%s,%s,%d,%s,%s,%s" and, for a failure, ",%s,%s" of the code and
// message.
std::string FormatIspResultLine(const IspResult& result);
// The ISP file name for a station: the part after the last '\' of ISP_RDTBINCode (RDT, ReRDT,
// SortRDT) or ISP_MPBINCode (the others) of section "Device Info" of the parameter file.
std::string IspFileName(const std::string& paramIniPath, uint32_t station);
// Adds "[start~end,slot]=line" to section "Results List" of the work-order file and rewrites
// "Base Info" "Checksum" ("%04x"). False when the file cannot be written.
bool WriteIspResultEntry(const std::string& workOrderPath, const std::string& startText,
                         const std::string& endText, uint32_t slot, const std::string& line);

// CRC-16 over the file's lines as text: line ends removed, empty lines, lines starting with "//"
// and the file's own "Checksum" line of "Base Info" skipped. 1 when the file cannot be opened.
uint16_t ComputeFileChecksum(const std::string& path);
// True when the file's "Base Info" "Checksum" is "%04x" of ComputeFileChecksum.
bool VerifyFileChecksum(const std::string& path);

enum class CsvResult { kWritten, kCreateFailed, kAppendFailed };
// Appends "date,capacity,sn,result" to "%sMPTestSummary\Summary.csv" of the current folder,
// creating the folder and, with its header line, the file when missing or empty. The new file
// appears with its header or not at all.
CsvResult AppendSummaryCsv(const std::string& currentFolder, const platform::SystemTime& date,
                           int capacity, const std::string& identifySN,
                           const std::string& resultText);

// Where a copy of a slot report goes. byLogFolder (ShowLogFolder = 1): under
// "<logFolder>\<station>\Pass" or "...\Fail", named "<sn>_#<slot>_<date> <time>.txt"; otherwise
// under "<currentFolder>Log", named "#<port>_<station>_<date> <time>.txt". The serial number is
// made safe as a file-name part.
struct ReportCopyTarget {
  std::string folder;
  std::string path;
};
ReportCopyTarget ReportCopyPath(bool byLogFolder, const std::string& logFolder,
                                const std::string& currentFolder, uint32_t station, bool fail,
                                const std::string& serialNumber, uint32_t slot, uint32_t port,
                                const platform::SystemTime& time);

// Appends one record to "#<slot>.bin" in "<programFolder>\Configuration\Temp\". When the file
// cannot be opened, returns false and sets failLine to the report line to write. A record that
// cannot be written whole (a full disk) is cut back off, noted as unrecorded
// (drive/unrecorded_results.h) and gives false with failLine left alone.
bool AppendBlockInfoRecord(const std::string& programFolder, uint32_t slot, const void* record,
                           size_t size, std::string* failLine);

}  // namespace runlogs
