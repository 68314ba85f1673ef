// CTestJob: the work of one slot for one production run, run by a worker-pool thread.
//
// The production page builds one job per started slot and pushes it on its pool; the thread
// that takes it calls Run, which waits its turn (1500 + 200 x n ms, n counted since Start over
// all passes), creates the device object of the slot's drive, runs the station's flow, records
// the result and deletes the device object and the job. In auto-run the job serves drive after
// drive in its slot until the page stops it. The slot's cell, progress bar and counters are
// ui controls; the job changes them from its own thread, which the ui layer allows.
//
// The flows are the job's virtual operations. A station whose flow is not built yet ends its
// slot as a failure that says so.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "jobs/result_journal.h"
#include "jobs/run_logs.h"
#include "jobs/worker_pool.h"
#include "platform/sync.h"

class CSlotWorker;
namespace ui {
class CColorEdit;
class Control;
}  // namespace ui

// The flow a job runs for its job mode and station code.
enum class StationFlow {
  kNone,
  kMP,
  kQC,
  kEraseAll,
  kRDT,
  kResultQC,
  kISPOnly,
  kRDTResultReport,
  kUpdateFW,
  kRMADBG,
  kScanBB,
};
// Mode 1: EraseAll (0), RDT (1, 2, 7, 9), else MP or, with OnlyDoISP, firmware upgrade only.
// Mode 4: Result QC-mode (2), UpdateFW (6), ScanBB (10), RMADBG (11), else QC.
// Mode 10: RDT result report (2). Any other pair: none.
StationFlow SelectStationFlow(uint32_t jobMode, uint32_t station, bool onlyDoISP);
const char* StationFlowName(StationFlow flow);

class CTestJob : public CPoolJob {
 public:
  // The yield edits, in this order: Total, Pass, Fail.
  static constexpr int kYieldEditCount = 3;

  // All pointers belong to the page and outlive the job; any of them may be null (a null
  // auto-run box never reads as selected). The job copies reportRoot and the three yield-edit
  // pointers. runLock is the run's shared lock, the same object for every job of a run.
  CTestJob(uint32_t mode, platform::CriticalSection* runLock, ui::CColorEdit* slotCell,
           ui::Control* progressBar, uint32_t port, uint32_t slotNumber, ui::Control* autoRunBox,
           ui::Control* const* yieldEdits, std::string reportRoot, std::string* resultCode,
           ui::Control* elapsedButton, uint32_t* runMarks, uint32_t startIndex);

  // The pool thread's body; threadParam is unused. The job no longer exists when it returns.
  void Run(uint32_t threadParam) override;
  // Deletes a job that no thread ran.
  void Release() override;

  // The wait before a job with start index n starts its work.
  static uint32_t StartDelayMs(uint32_t startIndex) { return 1500 + 200 * startIndex; }

  // ---- Station flows: 1 passed, 0 failed ---------------------------------------------------
  virtual uint8_t DoMPFlow();
  virtual uint8_t DoQCFlow();
  virtual uint8_t DoEraseAllFlow();
  virtual uint8_t DoRDTFlow();
  virtual uint8_t DoResultQCFlow();
  virtual uint8_t DoISPOnly();
  virtual uint8_t DoRDTResultReport();
  virtual uint8_t DoUpdateFWFlow();
  virtual uint8_t DoRMADBGFlow();
  virtual uint8_t DoScanBBFlow();

  // ---- MP flow (jobs/flow_mp*.cpp) ---------------------------------------------------------
  // The flow-local state of one DoMPFlow call (jobs/flow_mp_state.h).
  struct MPFlowState;
  // The stages; each returns false when the drive failed and its exit has run.
  bool MpSerialNumber(MPFlowState& s);
  bool MpSettingsAndInputs(MPFlowState& s);
  bool MpBringUpAndChannels(MPFlowState& s);
  bool MpRunningCodeAndGuards(MPFlowState& s);
  bool MpPrepareByFirmwareState(MPFlowState& s);
  bool MpFollowUp(MPFlowState& s);
  bool MpBadBlockScan(MPFlowState& s);
  bool MpInfoBlockAndPreFormat(MPFlowState& s);
  bool MpFirmwareToFlash(MPFlowState& s);
  bool MpPostProductionTests(MPFlowState& s);
  bool MpCapacityAndIdentity(MPFlowState& s);
  bool MpFirmwareBinChecks(MPFlowState& s);
  uint8_t MpFinish(MPFlowState& s);
  // Shared steps of the stages.
  bool MpRdtVersionCheck(MPFlowState& s);
  bool MpEraseMPGuard(MPFlowState& s);
  void MpDynamicCEMap(MPFlowState& s);
  bool MpSortStationTable(MPFlowState& s);
  bool MpEraseFlash(MPFlowState& s, int span);
  void MpTakeRunInfoMap(MPFlowState& s);
  bool MpRestartToBoot(MPFlowState& s, bool forceAfterPowerCycle);
  bool MpFailOutOfBins(MPFlowState& s);
  // The common failure exit with the device object's code and message; false.
  bool MpFail(MPFlowState& s, uint8_t showMessage, int32_t state = 0);
  // A failure the flow finds itself: code and message set, failure block, common exit; false.
  bool MpFailWith(MPFlowState& s, const char* code, const std::string& message,
                  uint8_t showMessage);
  // The job's text of the MP flow: the station PC's address, then settings texts.
  std::string m_strMpText;
  // ---- end: MP flow ------------------------------------------------------------------------

  // ---- QC, RDT, result-QC and RDT result report flows (jobs/flow_qc.cpp, flow_rdt*.cpp, ...) --
  // The RDT flow's three stages (jobs/flow_rdt_prepare.cpp, flow_rdt_code_state.cpp,
  // flow_rdt_start.cpp); each ends the flow through RdtExit on false.
  struct RdtFlowState;
  bool RdtPreparationStage(RdtFlowState& s);
  bool RdtCodeStateStage(RdtFlowState& s);
  bool RdtStartStage(RdtFlowState& s);
  // The RDT flow's failure exit: the device's code to the job and the page, FinishFail with
  // the serial-number display and state given; false.
  bool RdtExit(uint8_t showSerial, int32_t state);
  // The code and message the flow decides itself, with the failure block.
  void SetOwnFailure(const char* code, const std::string& message);
  // Stage 2's step groups (jobs/flow_rdt_code_state.cpp).
  void RdtReadPreviousInfo(RdtFlowState& s);
  bool RdtSortTable(RdtFlowState& s);
  bool RdtScanWindow();
  bool RdtReload(RdtFlowState& s, uint8_t exitSerial);
  bool RdtErase(RdtFlowState& s, bool flashBranch);
  void RdtFreeTables();
  // The RDT result report's exit that copies the report to the log folder's Fail folder.
  bool ReportCopyExit(const std::string& reportPath);
  // ---- end: QC, RDT, result-QC and RDT result report flows --------------------------------

  // ---- EraseAll, UpdateFW, RMADBG, ScanBB flows and the conventions they share with the
  // firmware-upgrade-only flow (jobs/flow_erase_all.cpp, ...) -----------------------------------
  // The conventions the station flows share (jobs/flow_common.cpp).
  // How a flow ends a failing drive: through FinishFail (show-message flag 0, no extra text) or
  // with the slot status alone (the flows that keep no handle and copy no report).
  enum class FlowExit : uint8_t { kFinishFail, kStatusOnly };
  // The slot's progress bar at pos (0 to 100); nothing without a bar.
  void FlowProgress(int pos);
  // Seconds since a platform::ProgramClock() reading.
  static double FlowSeconds(int64_t startClock);
  // The failure exit: the device's code becomes the job's and the run's result code, the slot
  // shows FAIL with the device's message; returns 0.
  uint8_t FlowFail(FlowExit exit = FlowExit::kFinishFail);
  // The same for a slot without a drive: state 4 and an empty message.
  uint8_t FlowFailNoDevice(FlowExit exit = FlowExit::kFinishFail);
  // A failed bring-up: the no-device exit for "P_A01" and "P_x01", else the failure exit.
  uint8_t FlowFailBringUp(FlowExit exit = FlowExit::kFinishFail);
  // A failure the flow finds itself: code and message into the device object, its failure
  // block, then the failure exit.
  uint8_t FlowFailWith(const char* code, const std::string& message,
                       FlowExit exit = FlowExit::kFinishFail);
  // The first half of the pass end: the success line (none when empty), PASS with cellText,
  // progress 100.
  void FlowPassStatus(const std::string& successLine, const std::string& cellText);
  // The second half: "END", a short pause, progress 0, result code "0_00"; returns 1.
  uint8_t FlowPassEnd();
  // The start of the firmware flows: "START", the bring-up (not with gbU2AMode), the IC version
  // and a running code of any kind; false with *failed set to the failure exit's result.
  bool FlowStartOnRunningCode(uint8_t* failed);
  // A volume the flow locked (m_bDriveHandleOpen) dismounted and unlocked; a failed unlock is
  // only noted in the report.
  void FlowReleaseVolume();
  // Locks the drive's volume (the job then holds it) and says so in the report.
  void FlowLockVolume();
  // ---- end: EraseAll, UpdateFW, RMADBG, ScanBB flows ---------------------------------------

  // ---- Slot status, cell messages, failure exit (jobs/slot_status.cpp) ---------------------
  // Sets the cell's colours and texts, the job state, g_SlotTestState and the run mark for a
  // state from -1 to 9; other states do nothing. An error code in text is shown in its
  // numeric form.
  void SetSlotStatus(int32_t state, const std::string& text, const std::string& message);
  // Appends "*" + message to the cell's text, black on red.
  void ShowCellMessage(const std::string& message);
  void ShowCellMessageGreen(const std::string& message);
  // The failure exit of the flows: status, the raw drive handle closed, the cell message built
  // from the drive's serial number, the report copied to the Fail folder when configured.
  void FinishFail(uint8_t showMessage, int32_t state, const std::string& text,
                  const std::string& message, const std::string& extra);

  // ---- Run logs and result files (jobs/test_job_logs.cpp) ----------------------------------
  // One drive's result in one durable step (jobs/result_journal.h): the records its device
  // object held back and whatever the writers below add while `writers` runs. The caller holds
  // the run lock.
  void RecordDriveResult(const std::function<void()>& writers);
  // Each writer adds its files to the drive's record when called inside RecordDriveResult, and
  // writes them in a step of their own otherwise. The caller holds the run lock for the first
  // four.
  void WriteTotalErrorLog(uint8_t pass);
  void WriteIspResult(int32_t result);
  void WriteSummaryCsv(CSlotWorker* device, int32_t result);
  // A single pass's drive counted in the pass logs as its job ends, by the result code the page
  // gave the job (runlogs::CountPassResult); a job without one counts nothing.
  void CountPassResult();
  static uint16_t ComputeFileChecksum(const std::string& path);
  void CopyReportToLogFolder(const std::string& reportPath, uint32_t station, uint8_t fail);
  // Appends one block-information record (runlogs::kBlockInfoRecordSize bytes) to the slot's
  // "#%d.bin"; a record of another size is refused.
  void WriteBlockInfoToFile(const void* record, size_t size);

  // ---- State the flows and the tests read ----------------------------------------------------
  CSlotWorker* Device() const { return m_pDevice; }
  int32_t JobState() const { return m_nJobState; }
  uint32_t SlotNumber() const { return m_nSlotNo; }
  uint32_t JobMode() const { return m_nJobMode; }
  uint32_t StationCode() const { return m_nTestStation; }
  uint32_t Port() const { return m_nPort; }
  uint32_t StartIndex() const { return m_nStartIndex; }
  const std::string& CellMessage() const { return m_strCellMessage; }
  bool HasCellMessage() const { return m_bCellMessage != 0; }

 protected:
  virtual ~CTestJob();

  // The run object of the drive now in the slot (the six-argument constructor).
  virtual CSlotWorker* CreateDevice();
  // Card detect of the auto-run and card-watch loops: 1 present, 4/5/255 no drive.
  virtual int DetectCard();

  // The run lock, the slot's controls and the page's tables.
  platform::CriticalSection* m_pRunLock;
  CSlotWorker* m_pDevice = nullptr;
  ui::CColorEdit* m_pSlotCell;
  ui::Control* m_pProgressBar;
  ui::Control* m_pYieldEdits[kYieldEditCount] = {};
  std::string m_strErrorCode;
  std::string m_strVersionText;
  std::string m_strReportRoot;
  std::string m_strTotalLogPath;
  std::string m_strErrorLogPath;
  std::string* m_pResultCode;
  ui::Control* m_pAutoRunBox;
  ui::Control* m_pElapsedButton;
  uint32_t m_nSlotNo;
  uint32_t m_nJobMode;
  int32_t m_nJobState = -1;
  uint32_t m_nPort;
  uint32_t* m_pRunMarks;
  uint8_t m_bDevSlp = 0;
  // Set by flows that keep the device object's raw drive handle open; FinishFail closes it.
  uint8_t m_bDriveHandleOpen = 0;
  std::string m_strStartTime;
  std::string m_strEndTime;
  int64_t m_StartClock = 0;
  int64_t m_EndClock = 0;
  double m_dElapsedSeconds = 0.0;
  uint32_t m_nTestStation = 1;
  uint32_t m_nStartIndex;
  // The cell message of the current drive, built by FinishFail and shown by Run after the flow.
  // Kept with the job and reset with every new device object, so it always belongs to one drive.
  uint8_t m_bCellMessage = 0;
  std::string m_strCellMessage;

 private:
  // The record the writers add to (RecordDriveResult), or `own`.
  resultjournal::DriveRecord* DriveRecordFor(resultjournal::DriveRecord* own);
  // Writes the record (nothing for an empty one), shows the Total log's new counts and tells of
  // a summary CSV that could not be created.
  void CommitDriveRecord(resultjournal::DriveRecord* record);
  resultjournal::DriveRecord* m_pDriveRecord = nullptr;

  void RunSinglePass(StationFlow flow);
  void RunAutoRunLoop(StationFlow flow);
  void RunCardWatch();
  uint8_t RunFlow(StationFlow flow);
  // Ends the slot as a failure whose message says the flow is not available.
  uint8_t FlowNotAvailable(StationFlow flow);
  void ReplaceDevice();
  bool RunBarCodeScan();
  // The page's Total, Pass and Fail edits.
  void ShowYieldCounts(const runlogs::YieldCounts& counts);
  void DeleteDevice();
  bool AutoRunBoxSelected() const;
  void StartFlowClock();
  void StopFlowClock();

  bool m_bStopIfFail = false;
};
