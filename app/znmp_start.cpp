// Start: the production run driver. Each pass builds one job per slot, hands the jobs to the
// page's pool, keeps the UI thread dispatching while they run and folds the results into the
// pass logs.
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "app/page_globals.h"
#include "app/znmp_page.h"
#include "device/route_state.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/sn_store_path.h"
#include "drive/station_utils.h"
#include "drive/unrecorded_results.h"
#include "jobs/adapter_info.h"
#include "jobs/result_journal.h"
#include "jobs/run_globals.h"
#include "jobs/run_logs.h"
#include "jobs/test_job.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/profile.h"
#include "platform/win_error.h"
#include "ui/backend.h"

using namespace znmp;

namespace {

constexpr const char* kDefaultSerialNumber = "00000000000000000001";
// The settings a job reads when it starts: fixed while a run is going.
constexpr int kRunSettingControls[] = {kIdStation, kIdClass, kIdSlotCount, kIdCapacity};

// ERROR_DIR_NOT_EMPTY
constexpr uint32_t kErrorDirNotEmpty = 145;

// The serial-number store of Start: "%c:\SATA_Setting.ini" of the working folder's drive, or
// RUZeriSetting.ini itself when UseLocalSN is set.
std::string SerialNumberFile(std::string* defaultStore) {
  *defaultStore = SnStoreDefaultPath();
  return SnStorePath();
}

// Job mode by station: EraseAll 1, QC 4, RDTResult 10, UpdateFW, ScanBB and RMADBG 4, else 1.
uint32_t JobModeOfStation(int station) {
  switch (station) {
    case 0:
      return 1;
    case 5:
    case 6:
    case 10:
    case 11:
      return 4;
    case 2:
      return 10;
    default:
      return 1;
  }
}

bool IsBarCodeStation(int station) {
  return station == 3 || station == 4 || station == 8 || station == 1 || station == 9 ||
         station == 7;
}

std::string MappingFileError(CPropertyPage_ZNMP& page) {
  std::lock_guard<std::recursive_mutex> mapping(page.m_mappingLock);
  return page.m_strMappingFileError;
}

}  // namespace

// 1 when the folder and everything below it is gone, 0 otherwise.
int DeleteDirectoryTree(const std::string& path) {
  if (platform::RemoveDirectory(path)) return 1;
  // Windows says 145 for a folder that is not empty; here that is a folder still there.
  if (platform::GetLastError() != kErrorDirNotEmpty && !platform::DirectoryExists(path)) return 0;
  std::vector<platform::FoundFile> entries = platform::FindFiles(path + "\\*.*");
  if (entries.empty()) return 0;
  for (const platform::FoundFile& entry : entries) {
    std::string child = Format("%s\\%s", path.c_str(), entry.name.c_str());
    if (entry.isDirectory) {
      if (!DeleteDirectoryTree(child)) return 0;
    } else if (!platform::DeleteFile(child)) {
      return 0;
    }
  }
  return platform::RemoveDirectory(path) ? 1 : 0;
}

void CPropertyPage_ZNMP::EnableSettingControls(bool enable) {
  m_bSettingsHeldByRun = !enable;
  for (int id : kRunSettingControls) {
    if (ui::Control* c = GetDlgItem(id)) c->EnableWindow(enable);
  }
  // Unlocking asks for the access code only while the station combo shows the lock.
  if (enable) ApplySettingsLock(IsDlgButtonChecked(kIdLock));
}

uint32_t CPropertyPage_ZNMP::WaitPoolThreadProc(CPropertyPage_ZNMP* page) {
  page->m_Pool.Shutdown();
  return 1;
}

void CPropertyPage_ZNMP::WaitForPool() {
  std::atomic<bool> ended{false};
  platform::ThreadHandle waiter = platform::CreateThreadObject(0, [this, &ended]() -> uint32_t {
    uint32_t result = WaitPoolThreadProc(this);
    ended = true;
    ui::WakeUiThread();
    return result;
  });
  if (!waiter) {
    // No wait thread: join here. The jobs' posted work waits until the pool is joined.
    m_Pool.Shutdown();
    ui::RunPosted();
    return;
  }
  // A close request during the wait is served after the pool is joined: the run locks and the
  // pool must outlive every job.
  ui::WaitDispatching([&ended] { return ended.load(); });
  platform::JoinThread(waiter);
  ui::RunPosted();
}

std::vector<int> CPropertyPage_ZNMP::SlotsAtWork() const {
  std::vector<int> slots;
  if (!m_bInStart) return slots;
  for (int slot : m_StartedSlotList) {
    int32_t state = g_SlotTestState[slot - 1];
    if (state != kSlotPass && state != kSlotFail && state != kSlotNoDevice) slots.push_back(slot);
  }
  return slots;
}

void CPropertyPage_ZNMP::OnStart() {
  if (m_bInStart) return;
  struct InStart {
    uint8_t& flag;
    explicit InStart(uint8_t& f) : flag(f) { flag = 1; }
    ~InStart() { flag = 0; }
  } inStart(m_bInStart);
  m_bEndAfterPass = 0;
  std::string resultCodes[kMaxSlots];
  for (std::string& code : resultCodes) code = "H_F8";

  if (IsDlgButtonChecked(kIdAutoRun) && (m_nTestStation == 3 || m_nTestStation == 4)) {
    g_bAutoRunMode = 1;
  }
  m_nLoopBound = m_nSlotCount;
  m_nRunMode = 1;
  m_nStartedSlots = 0;
  m_lastStart = StartOutcome{};
  unrecorded::Clear();
  // Files of this Start that could not be written: the operator hears of every one, once (a
  // later pass tells again only of a Start whose list grew).
  size_t toldUnrecorded = 0;
  auto tellUnrecorded = [this, &toldUnrecorded] {
    size_t count = unrecorded::Count();
    if (count == toldUnrecorded) return;
    toldUnrecorded = count;
    m_lastStart.unrecorded = unrecorded::Message();
    ui::MessageBox(m_lastStart.unrecorded);
  };
  KillTimer(kTimerRun);

  // A settings file that is there but cannot be read would run the station on defaults.
  std::string unreadable = UnreadableSettingsFile(g_ParamIniPath);
  if (!unreadable.empty()) {
    m_lastStart.notStarted = unreadable;
    ui::MessageBox(unreadable);
    return;
  }
  if (!platform::FileExists(g_ParamIniPath)) {
    m_lastStart.notStarted = "no param.ini in the station folder";
    ui::MessageBox("Don't found param.ini file !!!");
    return;
  }
  // Without its journal a kill or a full disk would leave drives in some of their files only.
  if (uint32_t error = resultjournal::JournalWriteError()) {
    m_lastStart.notStarted = Format("the result journal %s cannot be written (error %u)",
                                    resultjournal::JournalPath().c_str(), error);
    ui::MessageBox(m_lastStart.notStarted);
    return;
  }
  EnsureMacAddressFile();
  m_nTestStation = GetTestStation();

  std::string snFile = SerialNumberFile(&m_strSnStoreDefault);
  m_strSnStore = snFile;
  int useBarCode = driveini::ReadInt(snFile, "Options", "UseBarCode", 0);
  if (IsBarCodeStation(m_nTestStation) && useBarCode == 1 && g_bAutoRunMode == 0) {
    std::string empty;
    for (uint32_t slot = 1; slot <= kMaxConfiguredSlots; ++slot) {
      std::string value =
          driveini::ReadText(snFile, "General Info", Format("Port_No%d", slot).c_str(), "", 260);
      if (SlotDeviceOf(slot) != 0 && value.empty()) empty += Format("%d ", slot);
    }
    if (!empty.empty()) {
      m_lastStart.notStarted = "no serial number for port " + empty;
      ui::MessageBox("Serial Numbers Empty \r\n Port:" + empty);
      return;
    }
  }

  g_bStopRun = 0;
  g_RunStopState = 0;
  int passCount = driveini::ReadInt(g_ParamIniPath, "RD Debug", "TestLoop", 1);
  CheckDlgButton(kIdScanAllId, 0);

  unrecorded::Check(SnStoreLastSnFromCounter(snFile, kDefaultSerialNumber), snFile);

  std::string tempFolder = GetProgramFolder() + "\\Configuration\\Temp\\";
  std::string tempTree = tempFolder.substr(0, tempFolder.size() - 1);
  if (platform::DirectoryExists(tempTree) && !DeleteDirectoryTree(tempTree)) {
    ResetBlockInfoFiles(tempFolder);
  }
  MakeDirectoryPath(tempFolder.c_str());

  m_StartedSlotList.clear();
  m_BuiltJobs.clear();
  uint32_t jobIndex = 0;  // counts over every pass of this Start
  ui::Control* yieldEdits[CTestJob::kYieldEditCount] = {GetDlgItem(kIdTotal), GetDlgItem(kIdGood),
                                                        GetDlgItem(kIdBad)};
  ui::Control* hiddenBox = GetDlgItem(kIdHiddenAutoRun);
  if (hiddenBox) hiddenBox->SetCheck(0);
  int testInfinity = 0;
  do {
    testInfinity = driveini::ReadInt(g_ParamIniPath, "RD Debug", "TestInFinity", 0);
    if (testInfinity == 1) passCount = 1;
    for (int pass = 0; pass < passCount; ++pass) {
      SetDlgItemText(kIdElapsed, "00:00:00");
      m_clkRunStart = platform::ProgramClock();
      SetTimer(kTimerRun, 1000);
      g_bRunning = 1;
      if (ui::Control* c = GetDlgItem(kIdStart)) c->EnableWindow(false);
      if (ui::Control* c = GetDlgItem(kIdScan)) c->EnableWindow(false);
      EnableSettingControls(false);

      for (uint32_t i = 0; i < kMaxSlots; ++i) g_SlotTestState[i] = kSlotIdle;
      UpdateData(false);
      g_nSNConfirmState = 0;

      int started = 0;
      for (int slot = 1; slot <= m_nLoopBound && slot <= kMaxConfiguredSlots; ++slot) {
        if (m_SlotEnabled[slot - 1] && m_SlotDevice[slot] != 0) ++started;
      }
      m_nStartedSlots = started;
      m_pRunLocks = std::make_unique<platform::CriticalSection[]>(kRunLocks);
      PrepareTotalLog();

      uint32_t threads =
          g_bAutoRunMode ? static_cast<uint32_t>(m_nSlotCount) : static_cast<uint32_t>(started);
      bool created = threads > 0 && m_Pool.Create(threads, nullptr);
      bool singleBuilt = false;
      std::vector<int> slotsThisPass;
      for (int slot = 1; created && slot <= m_nLoopBound && slot <= kMaxConfiguredSlots; ++slot) {
        if (!m_SlotEnabled[slot - 1]) continue;
        uint32_t port = m_SlotDevice[slot];
        if (port == 0) {
          if (g_bAutoRunMode) {
            g_SlotTestState[slot - 1] = kSlotNoDevice;
          } else {
            m_SlotRunState[slot - 1] = 0xFFF;
            resultCodes[slot - 1] = "H_AF";
            continue;
          }
        }
        m_SlotRunState[slot - 1] = 1;
        ++jobIndex;
        uint32_t mode = JobModeOfStation(m_nTestStation);
        if (m_nTestStation == 2 && singleBuilt) break;
        ui::Control* autoBox = g_bAutoRunMode ? GetDlgItem(kIdAutoRun) : hiddenBox;
        CTestJob* job = new CTestJob(
            mode, &m_pRunLocks[0], SlotStatusEdit(slot), SlotProgress(slot), port,
            static_cast<uint32_t>(slot), autoBox, yieldEdits, m_strLogRoot, &resultCodes[slot - 1],
            GetDlgItem(kIdElapsed), reinterpret_cast<uint32_t*>(m_SlotRunState.data()), jobIndex);
        m_Pool.PushJob(job);
        slotsThisPass.push_back(slot);
        m_BuiltJobs.emplace_back(slot, jobIndex);
        if (m_nTestStation == 2 && m_bSingleSlot) {
          m_bSingleSlot = 0;
          singleBuilt = true;
          ShowSlotReport(slot);
        }
      }
      if (!created) {
        // No pool: no job was built, and the slots without a drive are still logged.
        for (int slot = 1; slot <= m_nLoopBound && slot <= kMaxConfiguredSlots; ++slot) {
          if (m_SlotEnabled[slot - 1] && m_SlotDevice[slot] == 0 && !g_bAutoRunMode) {
            m_SlotRunState[slot - 1] = 0xFFF;
            resultCodes[slot - 1] = "H_AF";
          }
        }
      }
      m_StartedSlotList = slotsThisPass;
      UpdateData(false);
      if (created) WaitForPool();
      m_lastStart.started += static_cast<int>(slotsThisPass.size());
      for (int slot : slotsThisPass) {
        if (resultCodes[slot - 1] != "0_00") ++m_lastStart.failed;
      }

      m_pRunLocks.reset();
      platform::Sleep(500);
      WriteResultLogs();
      tellUnrecorded();
      KillTimer(kTimerRun);
      for (uint32_t i = 0; i < kMaxSlots; ++i) m_strResultCode[i] = resultCodes[i];

      // Nobody is left to read the notice of a run whose window was closed.
      if (!m_bEndAfterPass &&
          driveini::ReadInt(kRUZeriSettingPath, "OP Setting", "PopoutNotice", 0) == 1) {
        const char* notice = nullptr;
        if (m_nTestStation == 0)
          notice = "If PASS : Do Station 2, \r\n Others : Retest or Analyze it.";
        if (m_nTestStation == 1)
          notice = "If PASS : Do Station 3, \r\n Others : Retest or Analyze it.";
        if (m_nTestStation == 3) {
          notice = "If PASS : Station 4 MP PASS!!, \r\n Others : Retest or Analyze it.";
        }
        if (notice) ui::MessageBox(notice);
      }
      if (g_bStopRun || m_bEndAfterPass) break;
    }
  } while (!g_bStopRun && !m_bEndAfterPass && testInfinity == 1);

  g_bRunning = 0;
  m_bSingleSlot = 0;
  tellUnrecorded();
  if (m_lastStart.started == 0) {
    if (passCount <= 0 && testInfinity != 1) {
      m_lastStart.notStarted = "the test loop (TestLoop of param.ini) is 0";
    } else if (!gbU2AMode) {
      m_lastStart.notStarted = "no physical drive found (ZN_U2A = 0)";
    } else if (std::string mapping = MappingFileError(*this); !mapping.empty()) {
      m_lastStart.notStarted = mapping;
      ui::MessageBox(mapping);
    } else {
      m_lastStart.notStarted = "no drive mapped to an enabled slot";
    }
  }
  // The passes of an auto-run end when its box is cleared; a later Start without the box must
  // not build jobs for empty slots again.
  if (!IsDlgButtonChecked(kIdAutoRun)) g_bAutoRunMode = 0;

  std::string store = SerialNumberFile(&m_strSnStoreDefault);
  if (driveini::ReadInt(store, "Options", "UseBarCode", 0) == 1 && g_bAutoRunMode == 0) {
    SetDlgItemText(kIdSerialNumber, "Using Barcode!");
  } else {
    SetDlgItemText(kIdSerialNumber,
                   driveini::ReadTrimmed(store, "Global_Setting", "Last SN", "", 250));
  }
  if (ui::Control* c = GetDlgItem(kIdStart)) c->EnableWindow(true);
  if (ui::Control* c = GetDlgItem(kIdScan)) c->EnableWindow(true);
  if (ui::Control* c = GetDlgItem(kIdAutoRun)) c->EnableWindow(true);
  EnableSettingControls(true);
  if (m_onStartEnded) m_onStartEnded();
}
