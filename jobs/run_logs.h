// The files a run writes beside the slot reports: the total, error and summary logs (INI form),
// the work-order file's result list and checksum, the MP station's summary CSV, the report
// copies and the block-information files. The test job gathers a drive's outcome from its device
// object and hands it to these writers; they know nothing of devices or windows.
//
// One drive's changes of the total, error and summary logs, the work-order file and the CSV are
// gathered in a resultjournal::DriveRecord (the Add... builders) and written in one durable step
// (resultjournal::Record), so that a kill or a full disk never leaves one drive in some of them
// only. The Write.../Count.../Append... functions do the same for one writer's files alone.
//
// Threads: the journal's lock and each file's writers' lock (platform::ProfileFileLock) make
// every counter's read-modify-write whole, so concurrent jobs lose no count even without the
// run's lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "jobs/result_journal.h"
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
void AddTotalErrorLog(resultjournal::DriveRecord* record, const std::string& reportRoot,
                      uint32_t jobMode, const DriveOutcome& outcome);
// The total log's counters after the record (0 for one the record does not know).
YieldCounts CountsAfter(const resultjournal::DriveRecord& record, const std::string& totalLog);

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
// The same changes added to a drive's record; false (nothing added) for a code not counted.
bool AddPassResult(resultjournal::DriveRecord* record, const std::string& reportRoot,
                   const std::string& resultCode, const platform::SystemTime& time);

// A key of a log file's opening content.
struct LogKey {
  std::string section;
  std::string key;
  std::string value;
  bool replace = false;  // set even when the file has the key
};
// Creates the file whole with these keys in their order (one replacement), or gives an existing
// one, such as one left empty or cut short by an older set-up, the keys it lacks; keys marked
// replace are set in any case. A key starting with '[' is a record line, lacking when its
// section is missing. False when the file cannot be written.
bool CompleteLogFile(const std::string& path, const std::vector<LogKey>& keys);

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
void AddIspResultEntry(resultjournal::DriveRecord* record, const std::string& workOrderPath,
                       const std::string& startText, const std::string& endText, uint32_t slot,
                       const std::string& line);

// CRC-16 over the file's lines as text: line ends removed, empty lines, lines starting with "//"
// and the file's own "Checksum" line of "Base Info" skipped. 1 when the file cannot be opened.
uint16_t ComputeFileChecksum(const std::string& path);
// The same over a file's bytes.
uint16_t ComputeTextChecksum(const std::string& bytes);
// True when the file's "Base Info" "Checksum" is "%04x" of ComputeFileChecksum.
bool VerifyFileChecksum(const std::string& path);

enum class CsvResult { kWritten, kCreateFailed, kAppendFailed };
// Appends "date,capacity,sn,result" to "%sMPTestSummary\Summary.csv" of the current folder,
// creating the folder and, with its header line, the file when missing or empty. The new file
// appears with its header or not at all; a row that does not fit (a full disk) is cut back off.
CsvResult AppendSummaryCsv(const std::string& currentFolder, const platform::SystemTime& date,
                           int capacity, const std::string& identifySN,
                           const std::string& resultText);
void AddSummaryCsvRow(resultjournal::DriveRecord* record, const std::string& currentFolder,
                      const platform::SystemTime& date, int capacity, const std::string& identifySN,
                      const std::string& resultText);
// What became of the record's CSV row (kWritten when it has none).
CsvResult CsvResultOf(const resultjournal::DriveRecord& record);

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
