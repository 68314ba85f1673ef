// The job's run logs and result files: it gathers the drive's outcome from the device object
// and hands it to the writers of jobs/run_logs.h.
#include <functional>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "jobs/result_journal.h"
#include "jobs/run_globals.h"
#include "jobs/run_logs.h"
#include "jobs/test_job.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "ui/backend.h"
#include "ui/control.h"

namespace {

platform::SystemTime Now() {
  platform::SystemTime now;
  platform::GetLocalTime(&now);
  return now;
}

// The capacity the summary CSV prints: the device's capacity choice, its notes in the report.
int SummaryCapacity(CSlotWorker* device) { return device ? device->GetCapacity() : 0; }

}  // namespace

void CTestJob::RecordDriveResult(const std::function<void()>& writers) {
  resultjournal::DriveRecord record;
  resultjournal::DriveRecord* outer = m_pDriveRecord;
  m_pDriveRecord = &record;
  // The records the device object made at "END" or at its failure come first, as they were
  // made first.
  if (m_pDevice) {
    for (const CSlotWorker::HeldRecord& held : m_pDevice->m_HeldRecords) {
      record.WriteProfileText(held.file, held.section, held.key, held.value);
    }
    m_pDevice->m_HeldRecords.clear();
  }
  writers();
  m_pDriveRecord = outer;
  CommitDriveRecord(&record);
}

resultjournal::DriveRecord* CTestJob::DriveRecordFor(resultjournal::DriveRecord* own) {
  return m_pDriveRecord ? m_pDriveRecord : own;
}

void CTestJob::CommitDriveRecord(resultjournal::DriveRecord* record) {
  if (record->empty()) return;
  resultjournal::Record(record);
  for (uint32_t mode : {m_nJobMode, 1u}) {
    std::string totalLog = runlogs::LogPathsForMode(m_strReportRoot, mode).totalLog;
    if (record->CounterAfter(totalLog, "Total Results", "Total") >= 0) {
      ShowYieldCounts(runlogs::CountsAfter(*record, totalLog));
      break;
    }
  }
  if (runlogs::CsvResultOf(*record) == runlogs::CsvResult::kCreateFailed) {
    // A job thread does not own a window: the box is shown by the UI thread.
    ui::Post([] { ui::MessageBox("Create file fail (Summary.csv)"); });
  }
}

void CTestJob::WriteTotalErrorLog(uint8_t pass) {
  runlogs::LogPaths paths = runlogs::LogPathsForMode(m_strReportRoot, m_nJobMode);
  m_strTotalLogPath = paths.totalLog;
  m_strErrorLogPath = paths.errorLog;
  runlogs::DriveOutcome outcome;
  outcome.pass = pass != 0;
  outcome.slot = m_nSlotNo;
  if (m_pDevice) {
    outcome.assignedSN = m_pDevice->m_strDriveSN;
    outcome.errorCode = m_pDevice->m_strErrorCode;
  }
  outcome.countedErrorCode = m_strErrorCode;
  outcome.time = Now();
  resultjournal::DriveRecord own;
  runlogs::AddTotalErrorLog(DriveRecordFor(&own), m_strReportRoot, m_nJobMode, outcome);
  CommitDriveRecord(&own);
}

void CTestJob::CountPassResult() {
  if (!m_pResultCode) return;
  resultjournal::DriveRecord own;
  runlogs::AddPassResult(DriveRecordFor(&own), m_strReportRoot, *m_pResultCode, Now());
  CommitDriveRecord(&own);
}

void CTestJob::ShowYieldCounts(const runlogs::YieldCounts& counts) {
  const int values[kYieldEditCount] = {counts.total, counts.good, counts.bad};
  for (int i = 0; i < kYieldEditCount; ++i) {
    if (!m_pYieldEdits[i]) continue;
    m_pYieldEdits[i]->SetWindowText(Format("%d", values[i]));
    m_pYieldEdits[i]->Invalidate();
  }
}

void CTestJob::WriteIspResult(int32_t result) {
  runlogs::IspResult line;
  line.number = g_IspResultNumber;
  line.slot = m_nSlotNo;
  line.versionText = m_strVersionText;
  line.ispFileName = runlogs::IspFileName(g_ParamIniPath, m_nTestStation);
  line.pass = result != 0;
  if (m_pDevice) {
    line.testerFwVersion = m_pDevice->m_strTesterFwVer;
    line.identifySN = m_pDevice->m_strDriveSN;
    line.rdtTimeValue = m_pDevice->m_nRdtTotalTestSeconds;
    line.standbyCurrent = m_pDevice->m_strIdleCurrentStat;
    line.writeReadCurrent = m_pDevice->m_strWRCurrentStat;
    line.errorCode = m_pDevice->m_strErrorCode;
    line.errorMessage = m_pDevice->m_strErrorMsg;
  }
  platform::SystemTime now = Now();
  m_strEndTime = Format("%02d:%02d:%02d", now.wHour, now.wMinute, now.wSecond);
  // Start prepares the work-order file; a run without one has nowhere to put the line.
  if (g_strWorkOrderPath.empty()) return;
  resultjournal::DriveRecord own;
  runlogs::AddIspResultEntry(DriveRecordFor(&own), g_strWorkOrderPath, m_strStartTime, m_strEndTime,
                             m_nSlotNo, runlogs::FormatIspResultLine(line));
  CommitDriveRecord(&own);
}

uint16_t CTestJob::ComputeFileChecksum(const std::string& path) {
  return runlogs::ComputeFileChecksum(path);
}

void CTestJob::WriteSummaryCsv(CSlotWorker* device, int32_t result) {
  std::string serial = device ? device->m_strDriveSN : std::string();
  std::string verdict =
      result ? std::string("Pass")
             : CSlotWorker::ErrorCodeToNumber(device ? device->m_strErrorCode : std::string());
  resultjournal::DriveRecord own;
  runlogs::AddSummaryCsvRow(DriveRecordFor(&own), g_CurrentFolder, Now(), SummaryCapacity(device),
                            serial, verdict);
  CommitDriveRecord(&own);
}

void CTestJob::CopyReportToLogFolder(const std::string& reportPath, uint32_t station,
                                     uint8_t fail) {
  const bool byLogFolder =
      driveini::ReadInt(kRUZeriSettingPath, "OP Setting", "ShowLogFolder", 0) == 1;
  std::string logFolder;
  if (byLogFolder) {
    logFolder = driveini::ReadTrimmed(g_ParamIniPath, "Other", "LogFolder", "", 260);
    if (logFolder.empty()) logFolder = ".\\LogBySN";
    if (GetFolderSize(logFolder.c_str()) == 0) MakeDirectoryPath(logFolder.c_str());
  } else {
    std::string folder = Format("%sLog", g_CurrentFolder.c_str());
    MakeDirectoryPath(folder.c_str());
  }
  if (byLogFolder && station == 2 && m_pDevice && m_pDevice->m_strDriveSN.empty()) {
    m_pDevice->GetIdentify(false, true);
  }
  std::string serial = m_pDevice ? m_pDevice->m_strDriveSN : std::string();
  uint32_t port = m_pDevice ? m_pDevice->m_nPort : m_nPort;
  runlogs::ReportCopyTarget target = runlogs::ReportCopyPath(
      byLogFolder, logFolder, g_CurrentFolder, station, fail != 0, serial, m_nSlotNo, port, Now());
  if (byLogFolder && GetFolderSize(target.folder.c_str()) == 0) {
    MakeDirectoryPath(target.folder.c_str());
  }
  // By serial number the copy joins the report's CE and die lines; by port it is the report
  // byte for byte.
  if (byLogFolder && m_pDevice) {
    m_pDevice->CopyReportJoinCEDie(reportPath, target.path);
  } else {
    platform::CopyFile(reportPath, target.path, false);
  }
}

void CTestJob::WriteBlockInfoToFile(const void* record, size_t size) {
  if (!record || size != runlogs::kBlockInfoRecordSize) return;
  std::string failLine;
  if (!runlogs::AppendBlockInfoRecord(GetProgramFolder(), m_nSlotNo, record, size, &failLine) &&
      !failLine.empty() && m_pDevice) {
    m_pDevice->WriteReport(failLine);
  }
}
