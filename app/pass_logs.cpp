// The pass logs: after every pass the slots' result codes are folded into the Total log's
// counters and _Summary.log; Reset sets them back to zero. The file names, the time form and the
// error-code keys are those of the jobs' own log writer (jobs/run_logs.h).
#include <string>
#include <vector>

#include "app/znmp_page.h"
#include "drive/error_codes.h"
#include "drive/ini_access.h"
#include "drive/unrecorded_results.h"
#include "jobs/run_logs.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/profile.h"

using namespace znmp;

namespace {

// No job ran, no drive, a tester failure, or the drive's power or presence failed.
bool IsUncounted(const std::string& code) {
  return code == "H_F8" || code == "H_AF" || code == "T_01" || code == "P_A01" || code == "P_x01";
}

int ReadCounter(const std::string& file, const char* section, const char* key) {
  return driveini::ReadInt(file, section, key, 0);
}

// A failed write is noted for the operator; the other counters are still written.
void WriteText(const std::string& file, const char* section, const char* key,
               const std::string& value) {
  unrecorded::Check(driveini::WriteText(file, section, key, value), file);
}

void WriteCounter(const std::string& file, const char* section, const char* key, int value) {
  WriteText(file, section, key, Format("%d", value));
}

std::string NowText() {
  platform::SystemTime now;
  platform::GetLocalTime(&now);
  return runlogs::LogTimeText(now);
}

}  // namespace

void CPropertyPage_ZNMP::WriteResultLogs(const std::string* resultCodes) {
  runlogs::LogPaths paths = runlogs::LogPathsForMode(m_strLogRoot, 1);
  m_strTotalLog = paths.totalLog;
  m_strErrorLog = paths.errorLog;
  std::string summary = runlogs::SummaryLogPath(m_strLogRoot);
  // Auto-run jobs of another Start could still append; keep each counter whole.
  platform::ProfileFileLock totalLock(m_strTotalLog);
  platform::ProfileFileLock summaryLock(summary);
  if (!platform::FileExists(m_strTotalLog)) OpenTotalLog(m_strTotalLog);

  int pass = 0;
  int fail = 0;
  std::vector<std::string> failed;
  for (int i = 0; i < m_nLoopBound && i < static_cast<int>(kMaxSlots); ++i) {
    const std::string& code = resultCodes[i];
    if (IsUncounted(code)) continue;
    if (code == "0_00") {
      ++pass;
    } else {
      ++fail;
      failed.push_back(code);
    }
  }

  int total = ReadCounter(m_strTotalLog, "Total Results", "Total") + pass + fail;
  int good = ReadCounter(m_strTotalLog, "Total Results", "Good") + pass;
  int bad = ReadCounter(m_strTotalLog, "Total Results", "Bad") + fail;
  WriteCounter(m_strTotalLog, "Total Results", "Total", total);
  WriteCounter(m_strTotalLog, "Total Results", "Good", good);
  WriteCounter(m_strTotalLog, "Total Results", "Bad", bad);
  const std::pair<int, int> shown[] = {{kIdTotal, total}, {kIdGood, good}, {kIdBad, bad}};
  for (const auto& [id, value] : shown) {
    if (ui::Control* edit = GetDlgItem(id)) {
      edit->SetWindowText(Format("%d", value));
      edit->Invalidate();
    }
  }

  std::string now = NowText();
  WriteText(m_strTotalLog, "Time", "End Time", now);
  WriteText(summary, "Time", "End Time", now);
  WriteCounter(summary, "Results", "Pass", ReadCounter(summary, "Results", "Pass") + pass);
  WriteCounter(summary, "Results", "TotalErrorCount",
               ReadCounter(summary, "Results", "TotalErrorCount") + fail);
  for (const std::string& code : failed) {
    std::string key = ErrorCodeNumberText(code);
    if (key.empty()) continue;
    WriteCounter(summary, "ErrorList", key.c_str(),
                 ReadCounter(summary, "ErrorList", key.c_str()) + 1);
  }
}

void CPropertyPage_ZNMP::OnBnClickedReset() {
  std::string summary = runlogs::SummaryLogPath(m_strLogRoot);
  platform::ProfileFileLock totalLock(m_strTotalLog);
  platform::ProfileFileLock summaryLock(summary);
  for (const char* key : {"Total", "Good", "Bad"}) {
    driveini::WriteText(m_strTotalLog, "Total Results", key, "0");
  }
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
