#include "jobs/test_job.h"

#include "jobs/barcode_scan.h"

#include <new>

#include "device/route_state.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "jobs/barcode_scan.h"
#include "jobs/run_globals.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "ui/color_edit.h"
#include "ui/control.h"

namespace {

// The run lock for one scope; a job built without one writes its files unguarded (the files'
// own writer locks still keep every counter whole).
class RunLockScope {
 public:
  explicit RunLockScope(platform::CriticalSection* lock) : m_lock(lock) {
    if (m_lock) m_lock->Enter();
  }
  ~RunLockScope() {
    if (m_lock) m_lock->Leave();
  }
  RunLockScope(const RunLockScope&) = delete;
  RunLockScope& operator=(const RunLockScope&) = delete;

 private:
  platform::CriticalSection* m_lock;
};

}  // namespace

StationFlow SelectStationFlow(uint32_t jobMode, uint32_t station, bool onlyDoISP) {
  switch (jobMode) {
    case 1:
      if (station == 0) return StationFlow::kEraseAll;
      if (station == 2) return StationFlow::kRDT;
      if (station == 1 || station == 7 || station == 9) return StationFlow::kRDT;
      return onlyDoISP ? StationFlow::kISPOnly : StationFlow::kMP;
    case 4:
      if (station == 2) return StationFlow::kResultQC;
      if (station == 6) return StationFlow::kUpdateFW;
      if (station == 10) return StationFlow::kScanBB;
      if (station == 11) return StationFlow::kRMADBG;
      return StationFlow::kQC;
    case 10:
      return station == 2 ? StationFlow::kRDTResultReport : StationFlow::kNone;
    default:
      return StationFlow::kNone;
  }
}

const char* StationFlowName(StationFlow flow) {
  switch (flow) {
    case StationFlow::kMP:
      return "MP";
    case StationFlow::kQC:
      return "QC";
    case StationFlow::kEraseAll:
      return "EraseAll";
    case StationFlow::kRDT:
      return "RDT";
    case StationFlow::kResultQC:
      return "RDTResult QC";
    case StationFlow::kISPOnly:
      return "ISP only";
    case StationFlow::kRDTResultReport:
      return "RDT result report";
    case StationFlow::kUpdateFW:
      return "UpdateFW";
    case StationFlow::kRMADBG:
      return "RMADBG";
    case StationFlow::kScanBB:
      return "ScanBB";
    case StationFlow::kNone:
      break;
  }
  return "None";
}

CTestJob::CTestJob(uint32_t mode, platform::CriticalSection* runLock, ui::CColorEdit* slotCell,
                   ui::Control* progressBar, uint32_t port, uint32_t slotNumber,
                   ui::Control* autoRunBox, ui::Control* const* yieldEdits, std::string reportRoot,
                   std::string* resultCode, ui::Control* elapsedButton, uint32_t* runMarks,
                   uint32_t startIndex)
    : m_pRunLock(runLock),
      m_pSlotCell(slotCell),
      m_pProgressBar(progressBar),
      m_strVersionText(Format("V%d.%02x%s", 2, 10, "")),
      m_strReportRoot(std::move(reportRoot)),
      m_pResultCode(resultCode),
      m_pAutoRunBox(autoRunBox),
      m_pElapsedButton(elapsedButton),
      m_nSlotNo(slotNumber),
      m_nJobMode(mode),
      m_nPort(port),
      m_pRunMarks(runMarks),
      m_nStartIndex(startIndex) {
  if (yieldEdits) {
    for (int i = 0; i < kYieldEditCount; ++i) m_pYieldEdits[i] = yieldEdits[i];
  }
  m_bDevSlp = driveini::ReadInt(g_ParamIniPath, "Options", "DEVSLP_Control", 0) == 1 ? 1 : 0;
  m_nTestStation = static_cast<uint32_t>(GetTestStation());
}

CTestJob::~CTestJob() { DeleteDevice(); }

void CTestJob::Release() { delete this; }

CSlotWorker* CTestJob::CreateDevice() {
  return new (std::nothrow)
      CSlotWorker(static_cast<int>(m_nPort), static_cast<int>(m_nJobMode),
                  static_cast<int>(m_nSlotNo), m_strReportRoot, m_pSlotCell, m_pElapsedButton);
}

int CTestJob::DetectCard() { return m_pDevice ? m_pDevice->CardDetect(2) : 0; }

void CTestJob::ReplaceDevice() {
  DeleteDevice();
  m_pDevice = CreateDevice();
  // The drive's pass and error records wait for the rest of its result (RecordDriveResult).
  if (m_pDevice) m_pDevice->m_bHoldResultRecords = true;
  m_bCellMessage = 0;
  m_strCellMessage.clear();
}

void CTestJob::DeleteDevice() {
  // Records of a drive whose result was not recorded (no count for it) are not lost.
  if (m_pDevice && !m_pDevice->m_HeldRecords.empty()) {
    RunLockScope lock(m_pRunLock);
    RecordDriveResult([] {});
  }
  delete m_pDevice;
  m_pDevice = nullptr;
}

bool CTestJob::AutoRunBoxSelected() const {
  return m_pAutoRunBox && m_pAutoRunBox->GetCheck() == 1;
}

void CTestJob::StartFlowClock() {
  platform::SystemTime now;
  platform::GetLocalTime(&now);
  m_strStartTime = Format("%04d/%02d/%02d_%02d:%02d:%02d", now.wYear, now.wMonth, now.wDay,
                          now.wHour, now.wMinute, now.wSecond);
  m_StartClock = platform::ProgramClock();
}

void CTestJob::StopFlowClock() {
  m_EndClock = platform::ProgramClock();
  m_dElapsedSeconds = static_cast<double>(m_EndClock - m_StartClock) / 1000.0;
}

void CTestJob::Run(uint32_t threadParam) {
  (void)threadParam;
  platform::Sleep(StartDelayMs(m_nStartIndex));
  m_nTestStation = static_cast<uint32_t>(GetTestStation());
  m_bStopIfFail = driveini::ReadInt(g_ParamIniPath, "RD Debug", "StopIfFail", 0) == 1;
  if (m_nJobMode == 8 && !RunBarCodeScan()) {
    delete this;
    return;
  }
  if (m_nJobMode == 7) {
    RunCardWatch();
  } else {
    bool onlyDoISP = driveini::ReadInt(g_ParamIniPath, "Options", "OnlyDoISP", 0) != 0;
    StationFlow flow = SelectStationFlow(m_nJobMode, m_nTestStation, onlyDoISP);
    m_nJobState = -1;
    if (AutoRunBoxSelected()) {
      RunAutoRunLoop(flow);
    } else {
      RunSinglePass(flow);
    }
  }
  delete this;
}

uint8_t CTestJob::RunFlow(StationFlow flow) {
  if (!m_pDevice) {
    // Every flow works on the device object; without one the slot fails as out of memory.
    m_strErrorCode = "I_x51";
    if (m_pResultCode) *m_pResultCode = m_strErrorCode;
    SetSlotStatus(0, m_strErrorCode, "Cannot allocate page memory !");
    return 0;
  }
  switch (flow) {
    case StationFlow::kMP:
      return DoMPFlow();
    case StationFlow::kQC:
      return DoQCFlow();
    case StationFlow::kEraseAll:
      return DoEraseAllFlow();
    case StationFlow::kRDT:
      return DoRDTFlow();
    case StationFlow::kResultQC:
      return DoResultQCFlow();
    case StationFlow::kISPOnly:
      return DoISPOnly();
    case StationFlow::kRDTResultReport:
      return DoRDTResultReport();
    case StationFlow::kUpdateFW:
      return DoUpdateFWFlow();
    case StationFlow::kRMADBG:
      return DoRMADBGFlow();
    case StationFlow::kScanBB:
      return DoScanBBFlow();
    case StationFlow::kNone:
      break;
  }
  // No flow for this mode: the slot must still end, or the page would wait for it forever.
  return FlowNotAvailable(flow);
}

// Bar-code mode: the operator scans the drive's serial number, one slot at a time (the run lock
// is held while the dialog asks). False when no scan was given: the slot then has no device.
bool CTestJob::RunBarCodeScan() {
  SetSlotScannedSN(m_nSlotNo, "");
  std::string scanned;
  bool ok;
  {
    RunLockScope lock(m_pRunLock);
    if (m_pSlotCell) {
      m_pSlotCell->SetColors2(0x000000, 0x00A5FF);
      m_pSlotCell->Invalidate();
    }
    ok = AskBarCode(m_nSlotNo, &scanned);
    if (ok) SetSlotScannedSN(m_nSlotNo, scanned);
  }
  if (ok) return true;
  SetSlotStatus(4, "", "");
  if (!gbU2AMode && m_pDevice) m_pDevice->PowerOnCard(0, false, 0, m_bDevSlp);
  DeleteDevice();
  return false;
}

void CTestJob::RunSinglePass(StationFlow flow) {
  ReplaceDevice();
  SetSlotStatus(2, "Testing", "");
  if (m_pProgressBar) m_pProgressBar->SetRange(0, 100);
  StartFlowClock();
  uint8_t result = RunFlow(flow);
  if (result == 0) {
    if (m_bCellMessage) ShowCellMessage(m_strCellMessage);
    if (m_bStopIfFail) g_bStopRun = 1;
  }
  StopFlowClock();
  {
    RunLockScope lock(m_pRunLock);
    // Counted with its records, not when the pass ends, and all in one step: a kill leaves the
    // drive in all of its files or in none.
    RecordDriveResult([this, result] {
      if (m_nTestStation != 0) {
        WriteIspResult(result);
        if (m_nTestStation == 3 && m_nJobMode == 1) WriteSummaryCsv(m_pDevice, result);
      }
      CountPassResult();
    });
  }
  if (!g_bStopRun && !gbU2AMode && m_pDevice) m_pDevice->PowerOnCard(0, false, 0, m_bDevSlp);
  DeleteDevice();
}

void CTestJob::RunAutoRunLoop(StationFlow flow) {
  ReplaceDevice();
  const uint32_t index = m_nSlotNo - 1;
  const bool slotInRange = m_nSlotNo >= 1 && m_nSlotNo <= kMaxSlots;
  for (;;) {
    platform::Sleep(200);
    if (g_RunStopState == kRunStopRequested) break;
    m_nJobState = slotInRange ? g_SlotTestState[index].load() : kSlotIdle;
    if (m_nJobState != kSlotIdle) {
      // The slot keeps its last result until the page marks it idle; only the box (or a stopped
      // run) ends the wait.
      if (!AutoRunBoxSelected()) break;
      continue;
    }
    uint32_t newPort = slotInRange ? g_SlotNewPort[index].load() : 0;
    // The hand-over entry stays set until the page clears it; take it once per change.
    if (newPort != 0 && newPort != m_nPort) {
      m_nPort = newPort;
      ReplaceDevice();
    }
    int card = DetectCard();
    if (card == 4 || card == 5 || card == 255) SetSlotStatus(4, "", "");
    if (card == 1) {
      if (m_nJobState == kSlotNoDevice || m_nJobState == kSlotIdle) {
        if (slotInRange) g_SlotStartClock[index] = platform::ProgramClock();
        if (m_pRunMarks) m_pRunMarks[index] = 2;
      }
      platform::Sleep(1000);
      SetSlotStatus(2, "Testing", "");
      if (m_pProgressBar) m_pProgressBar->SetRange(0, 100);
      StartFlowClock();
      uint8_t result = RunFlow(flow);
      if (result == 1) {
        RunLockScope lock(m_pRunLock);
        RecordDriveResult([this] { WriteTotalErrorLog(1); });
      } else {
        if (m_bStopIfFail) g_bStopRun = 1;
        if (m_nJobState != kSlotNoDevice) {
          {
            RunLockScope lock(m_pRunLock);
            RecordDriveResult([this] { WriteTotalErrorLog(0); });
          }
          if (m_bCellMessage) ShowCellMessage(m_strCellMessage);
        }
      }
      m_EndClock = platform::ProgramClock();
      if (g_bStopRun) break;
      if (!gbU2AMode && m_pDevice) m_pDevice->PowerOnCard(0, false, 0, m_bDevSlp);
      ReplaceDevice();
    }
    int doMPAutoRun = driveini::ReadInt(kRUZeriSettingPath, "General Info", "DoMPAutoRun", 0);
    if (doMPAutoRun != 0 && !g_bAutoRunMode) break;
    if (!AutoRunBoxSelected()) break;
  }
  DeleteDevice();
}

void CTestJob::RunCardWatch() {
  ReplaceDevice();
  auto slotStatus = [this] {
    return (m_nSlotNo >= 1 && m_nSlotNo <= kMaxSlots) ? g_SlotTestState[m_nSlotNo - 1].load()
                                                      : kSlotIdle;
  };
  bool removed = false;
  while (g_nCardWatch != 0) {
    if (DetectCard() == 4) {
      removed = true;
      break;
    }
    platform::Sleep(500);
  }
  if (removed && m_pSlotCell) {
    int32_t state = slotStatus();
    if (state == kSlotFail) m_pSlotCell->SetColors2(ui::Rgb(0, 0, 0), ui::Rgb(255, 100, 100));
    if (state == kSlotPass) m_pSlotCell->SetColors2(ui::Rgb(0, 0, 0), ui::Rgb(0, 128, 0));
    m_pSlotCell->Invalidate();
  }
  bool arrived = false;
  while (g_nCardWatch == 1) {
    int32_t state = slotStatus();
    if ((state == kSlotFail || state == kSlotPass) && DetectCard() == 1) {
      arrived = true;
      break;
    }
    platform::Sleep(500);
  }
  if (arrived) {
    if (m_pSlotCell) {
      m_pSlotCell->SetColors2(ui::Rgb(255, 255, 255), ui::Rgb(0, 100, 255));
      m_pSlotCell->SetWindowText(Format(" %d ", m_nSlotNo));
      m_pSlotCell->Invalidate();
    }
    if (m_pProgressBar) m_pProgressBar->SetPos(0);
  }
  if (!m_bStopIfFail && !gbU2AMode && m_pDevice) m_pDevice->PowerOnCard(0, false, 0, m_bDevSlp);
  DeleteDevice();
}

uint8_t CTestJob::FlowNotAvailable(StationFlow flow) {
  std::string message =
      flow == StationFlow::kNone
          ? Format("No flow for job mode %u at station %u", m_nJobMode, m_nTestStation)
          : Format("The %s flow is not available in this build", StationFlowName(flow));
  m_strErrorCode = "N/A";
  if (m_pResultCode) *m_pResultCode = m_strErrorCode;
  if (m_pDevice) {
    m_pDevice->m_strErrorCode = m_strErrorCode;
    m_pDevice->m_strErrorMsg = message;
  }
  SetSlotStatus(0, m_strErrorCode, message);
  ShowCellMessage(message);
  return 0;
}
