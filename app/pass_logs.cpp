// The pass logs: the jobs count each drive into the Total log's counters and _Summary.log as it
// ends (runlogs::CountPassResult); after every pass the page writes the end time and shows the
// counters; Reset sets them back to zero. The file names, the time form and the error-code keys
// are those of the jobs' own log writer (jobs/run_logs.h).
#include <string>
#include <vector>

#include "app/znmp_page.h"
#include "drive/error_codes.h"
#include "drive/ini_access.h"
#include "drive/unrecorded_results.h"
#include "jobs/result_journal.h"
#include "jobs/run_logs.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/profile.h"

using namespace znmp;

namespace {

int ReadCounter(const std::string& file, const char* section, const char* key) {
  return driveini::ReadInt(file, section, key, 0);
}

// A failed write is noted for the operator; the other values are still written.
void WriteText(const std::string& file, const char* section, const char* key,
               const std::string& value) {
  unrecorded::Check(driveini::WriteText(file, section, key, value), file);
}

std::string NowText() {
  platform::SystemTime now;
  platform::GetLocalTime(&now);
  return runlogs::LogTimeText(now);
}

}  // namespace

void CPropertyPage_ZNMP::PrepareTotalLog() {
  m_strTotalLog = runlogs::LogPathsForMode(m_strLogRoot, 1).totalLog;
  // Drives a kill or a full disk left in the journal are counted before this pass's.
  resultjournal::Replay();
  platform::ProfileFileLock totalLock(m_strTotalLog);
  OpenTotalLog(m_strTotalLog);
}

void CPropertyPage_ZNMP::WriteResultLogs() {
  runlogs::LogPaths paths = runlogs::LogPathsForMode(m_strLogRoot, 1);
  m_strTotalLog = paths.totalLog;
  m_strErrorLog = paths.errorLog;
  std::string summary = runlogs::SummaryLogPath(m_strLogRoot);
  // Auto-run jobs of another Start could still append; keep each file whole.
  platform::ProfileFileLock totalLock(m_strTotalLog);
  platform::ProfileFileLock summaryLock(summary);
  OpenTotalLog(m_strTotalLog);

  const std::pair<int, const char*> shown[] = {
      {kIdTotal, "Total"}, {kIdGood, "Good"}, {kIdBad, "Bad"}};
  for (const auto& [id, key] : shown) {
    if (ui::Control* edit = GetDlgItem(id)) {
      edit->SetWindowText(Format("%d", ReadCounter(m_strTotalLog, "Total Results", key)));
      edit->Invalidate();
    }
  }
  std::string now = NowText();
  WriteText(m_strTotalLog, "Time", "End Time", now);
  WriteText(summary, "Time", "End Time", now);
}

void CPropertyPage_ZNMP::OnBnClickedReset() {
  std::string summary = runlogs::SummaryLogPath(m_strLogRoot);
  // Counts still in the journal go in first and none can come between: the reset clears them.
  platform::ProfileFileLock journalLock(resultjournal::JournalPath());
  resultjournal::Replay();
  platform::ProfileFileLock totalLock(m_strTotalLog);
  platform::ProfileFileLock summaryLock(summary);
  // One replacement of the file: a kill cannot leave some counters reset and others not.
  runlogs::WriteSectionValues(m_strTotalLog, "Total Results",
                              {{"Total", "0"}, {"Good", "0"}, {"Bad", "0"}});
  for (int id : {kIdTotal, kIdGood, kIdBad}) {
    if (ui::Control* edit = GetDlgItem(id)) {
      edit->SetWindowText("0");
      edit->Invalidate();
    }
  }
  driveini::WriteText(summary, "Time", "Start Time", NowText());
  driveini::WriteText(summary, "Time", "End Time", "");
  for (const char* key : {"Pass", "TotalErrorCount", "TotalCount"}) {
    driveini::WriteText(summary, "Results", key, "0");
  }
  platform::WritePrivateProfileStringA("ErrorList", nullptr, nullptr, summary.c_str());
  driveini::WriteText(summary, "ErrorList", "ErrorCode", "count");
}
