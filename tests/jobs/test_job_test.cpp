#include "jobs/test_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "drive/error_codes.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "jobs/barcode_scan.h"
#include "jobs/run_globals.h"
#include "jobs/run_logs.h"
#include "jobs/worker_pool.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_driver.h"
#include "ui/color_edit.h"
#include "ui/window.h"

namespace {

constexpr int kCellId = 1001;
constexpr int kProgressId = 1002;
constexpr int kAutoRunId = 1775;
constexpr int kElapsedId = 1528;
constexpr int kTotalId = 1691;
constexpr int kPassId = 1689;
constexpr int kFailId = 1690;

// What the probe flows did, shared by the jobs of one test.
struct FlowLog {
  std::mutex mutex;
  std::vector<StationFlow> flows;
  std::vector<uint32_t> startIndexes;
  std::vector<int64_t> flowStartClock;
  // When each job made its first device object, right after its start wait.
  std::vector<std::pair<uint32_t, int64_t>> deviceClock;
  std::vector<uint32_t> ports;
};

// How a probe flow ends its drive.
struct FlowScript {
  bool pass = true;
  std::string errorCode = "I_x24";
  std::string errorMessage = "Identify fail";
  std::string serialNumber = "ZN1234567890AB";
  int cardAnswer = 1;
  std::vector<int> cardSequence;  // answered first, one per card detect
  uint32_t ceCount = 8;
  uint32_t physicalSize = 8 * 32768;
};

// A test job whose flows record themselves and end as the script says, as a real flow would:
// the status on PASS, the failure exit with the device's code on FAIL.
class ProbeJob final : public CTestJob {
 public:
  ProbeJob(FlowLog* log, const FlowScript* script, uint32_t mode, platform::CriticalSection* lock,
           ui::CColorEdit* cell, ui::Control* progress, uint32_t slot, ui::Control* autoRun,
           ui::Control* const* yields, std::string* resultCode, uint32_t* runMarks,
           uint32_t startIndex, const std::string& root)
      : CTestJob(mode, lock, cell, progress, slot, slot, autoRun, yields, root, resultCode, nullptr,
                 runMarks, startIndex),
        m_log(log),
        m_script(script) {}

  uint8_t DoMPFlow() override { return Flow(StationFlow::kMP); }
  uint8_t DoQCFlow() override { return Flow(StationFlow::kQC); }
  uint8_t DoEraseAllFlow() override { return Flow(StationFlow::kEraseAll); }
  uint8_t DoRDTFlow() override { return Flow(StationFlow::kRDT); }
  uint8_t DoResultQCFlow() override { return Flow(StationFlow::kResultQC); }
  uint8_t DoISPOnly() override { return Flow(StationFlow::kISPOnly); }
  uint8_t DoRDTResultReport() override { return Flow(StationFlow::kRDTResultReport); }
  uint8_t DoUpdateFWFlow() override { return Flow(StationFlow::kUpdateFW); }
  uint8_t DoRMADBGFlow() override { return Flow(StationFlow::kRMADBG); }
  uint8_t DoScanBBFlow() override { return Flow(StationFlow::kScanBB); }

 protected:
  int DetectCard() override {
    if (m_nextCard < m_script->cardSequence.size()) return m_script->cardSequence[m_nextCard++];
    return m_script->cardAnswer;
  }
  CSlotWorker* CreateDevice() override {
    if (!m_madeDevice) {
      m_madeDevice = true;
      std::lock_guard<std::mutex> lock(m_log->mutex);
      m_log->deviceClock.emplace_back(StartIndex(), platform::ProgramClock());
    }
    return CTestJob::CreateDevice();
  }

 private:
  ~ProbeJob() override = default;

  uint8_t Flow(StationFlow flow) {
    {
      std::lock_guard<std::mutex> lock(m_log->mutex);
      m_log->flows.push_back(flow);
      m_log->startIndexes.push_back(StartIndex());
      m_log->flowStartClock.push_back(platform::ProgramClock());
      m_log->ports.push_back(Device()->m_nPort);
    }
    Device()->m_strDriveSN = m_script->serialNumber;
    Device()->m_nCECount = m_script->ceCount;
    Device()->m_PhysicalSize = m_script->physicalSize;
    if (m_script->pass) {
      SetSlotStatus(1, "Pass", "");
      if (m_pResultCode) *m_pResultCode = "0_00";
      return 1;
    }
    Device()->m_strErrorCode = m_script->errorCode;
    Device()->m_strErrorMsg = m_script->errorMessage;
    m_strErrorCode = m_script->errorCode;
    if (m_pResultCode) *m_pResultCode = m_strErrorCode;
    FinishFail(1, 0, m_strErrorCode, m_script->errorMessage, "");
    return 0;
  }

  FlowLog* m_log;
  const FlowScript* m_script;
  bool m_madeDevice = false;
  size_t m_nextCard = 0;
};

// Waits (on the test clock) until the slot shows the state; false after ten real seconds.
bool WaitForSlotState(uint32_t slot, int32_t state) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (g_SlotTestState[slot - 1] != state) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    platform::Sleep(50);
  }
  return true;
}

// One slot's controls on a page without a back end, a station folder with its settings files,
// and the run's shared state reset.
class TestJobTest : public ::testing::Test {
 protected:
  TestJobTest()
      : m_station(m_dir.path()),
        m_page({{kCellId, ui::ControlKind::kColorEdit, "", {}, ui::kStyleDisabled},
                {kProgressId, ui::ControlKind::kProgress, "", {}, ui::kStyleNone},
                {kAutoRunId, ui::ControlKind::kCheckBox, "Auto Run", {}, ui::kStyleNone},
                {kElapsedId, ui::ControlKind::kButton, "00:00:00", {}, ui::kStyleNone},
                {kTotalId, ui::ControlKind::kEdit, "", {}, ui::kStyleNone},
                {kPassId, ui::ControlKind::kEdit, "", {}, ui::kStyleNone},
                {kFailId, ui::ControlKind::kEdit, "", {}, ui::kStyleNone}}) {
    InitErrorCodeMap();
    platform::SetProfileFlush(false);
    m_page.Create();
    m_yields[0] = m_page.GetDlgItem(kTotalId);
    m_yields[1] = m_page.GetDlgItem(kPassId);
    m_yields[2] = m_page.GetDlgItem(kFailId);
    platform::CreateDirectory(".\\Logs");
    platform::CreateDirectory(".\\Configuration");
    platform::CreateDirectory(".\\Configuration\\System");
    g_CurrentFolder = platform::CurrentFolder();
    g_strWorkOrderPath = ".\\Logs\\WO_T_1.txt";
    ResetRunStateForPass();
    for (auto& port : g_SlotNewPort) port = 0;
    g_bAutoRunMode = 0;
    SetStation("MP");
  }
  ~TestJobTest() override {
    ResetRunStateForPass();
    g_strWorkOrderPath.clear();
    g_CurrentFolder.clear();
    platform::SetProfileFlush(true);
  }

  void SetStation(const char* station) {
    platform::WritePrivateProfileStringA("General Info", "TestStation", station,
                                         ".\\Configuration\\System\\RUZeriSetting.ini");
  }
  void SetParam(const char* section, const char* key, const char* value) {
    platform::WritePrivateProfileStringA(section, key, value, ".\\param.ini");
  }

  ProbeJob* MakeJob(uint32_t mode, uint32_t slot, uint32_t startIndex, bool autoRun = false) {
    return new ProbeJob(&m_log, &m_script, mode, &m_runLock, Cell(), Progress(), slot,
                        autoRun ? m_page.GetDlgItem(kAutoRunId) : nullptr, m_yields,
                        &m_resultCodes[slot - 1], m_runMarks, startIndex, ".\\Logs");
  }
  ui::CColorEdit* Cell() { return m_page.GetItem<ui::CColorEdit>(kCellId); }
  ui::Control* Progress() { return m_page.GetDlgItem(kProgressId); }

  testsupport::TempDir m_dir;
  platform::StationFolderGuard m_station;
  ui::Window m_page;
  ui::Control* m_yields[3] = {};
  platform::CriticalSection m_runLock;
  std::string m_resultCodes[kMaxSlots];
  uint32_t m_runMarks[kMaxSlots] = {};
  FlowLog m_log;
  FlowScript m_script;
};

TEST(StationFlowSelection, EveryModeAndStationPicksItsFlow) {
  struct Case {
    uint32_t mode;
    uint32_t station;
    bool onlyDoISP;
    StationFlow flow;
  } cases[] = {
      {1, 0, false, StationFlow::kEraseAll}, {1, 0, true, StationFlow::kEraseAll},
      {1, 1, false, StationFlow::kRDT},      {1, 2, false, StationFlow::kRDT},
      {1, 7, true, StationFlow::kRDT},       {1, 9, false, StationFlow::kRDT},
      {1, 3, false, StationFlow::kMP},       {1, 3, true, StationFlow::kISPOnly},
      {1, 4, true, StationFlow::kISPOnly},   {1, 8, true, StationFlow::kISPOnly},
      {1, 5, false, StationFlow::kMP},       {1, 11, false, StationFlow::kMP},
      {4, 2, false, StationFlow::kResultQC}, {4, 6, false, StationFlow::kUpdateFW},
      {4, 10, false, StationFlow::kScanBB},  {4, 11, false, StationFlow::kRMADBG},
      {4, 5, true, StationFlow::kQC},        {4, 3, false, StationFlow::kQC},
      {4, 0, false, StationFlow::kQC},       {10, 2, false, StationFlow::kRDTResultReport},
      {10, 3, false, StationFlow::kNone},    {10, 1, true, StationFlow::kNone},
      {11, 3, false, StationFlow::kNone},    {0, 3, false, StationFlow::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectStationFlow(c.mode, c.station, c.onlyDoISP), c.flow)
        << "mode " << c.mode << " station " << c.station << " OnlyDoISP " << c.onlyDoISP;
  }
}

TEST_F(TestJobTest, RunReadsStationAndOnlyDoISPAndRunsTheSelectedFlow) {
  platform::ClockSpeedGuard fast(1000);
  struct Case {
    const char* station;
    uint32_t mode;
    const char* onlyDoISP;
    StationFlow flow;
  } cases[] = {
      {"RDTResult", 10, "0", StationFlow::kRDTResultReport},
      {"CSB", 4, "0", StationFlow::kResultQC},
      {"0MB", 1, "0", StationFlow::kRDT},
      {"MP", 1, "1", StationFlow::kISPOnly},
      {"MP", 1, "0", StationFlow::kMP},
      {"FQC", 1, "1", StationFlow::kISPOnly},
      {"EraseAll", 1, "1", StationFlow::kEraseAll},
  };
  for (const Case& c : cases) {
    SetStation(c.station);
    SetParam("Options", "OnlyDoISP", c.onlyDoISP);
    m_log.flows.clear();
    MakeJob(c.mode, 1, 0)->Run(0);
    ASSERT_EQ(m_log.flows.size(), 1u) << c.station;
    EXPECT_EQ(m_log.flows[0], c.flow) << c.station << " mode " << c.mode;
  }
}

TEST_F(TestJobTest, ThreeJobsOverTwoPassesWaitTheirStaggerCountedSinceStart) {
  // Slow enough that scheduling and the few settings reads between the wait and the device
  // object (more under the sanitizers, on a loaded machine) stay small against the 200 ms step:
  // 100 ms of real time.
  platform::ClockSpeedGuard fast(2);
  std::vector<int64_t> delays(6, -1);
  uint32_t startIndex = 0;
  for (int pass = 0; pass < 2; ++pass) {
    m_log.deviceClock.clear();
    CWorkerPool pool;
    ASSERT_TRUE(pool.Create(3, nullptr));
    int64_t pushed = platform::ProgramClock();
    for (uint32_t slot = 1; slot <= 3; ++slot) pool.PushJob(MakeJob(1, slot, ++startIndex));
    pool.Shutdown();
    ASSERT_EQ(m_log.deviceClock.size(), 3u);
    for (const auto& [n, clock] : m_log.deviceClock) {
      ASSERT_TRUE(n >= 1 && n <= 6);
      delays[n - 1] = clock - pushed;
    }
  }
  const int64_t expected[6] = {1700, 1900, 2100, 2300, 2500, 2700};
  for (int i = 0; i < 6; ++i) {
    EXPECT_GE(delays[i], expected[i]) << "job " << i + 1;
    EXPECT_LT(delays[i], expected[i] + 200) << "job " << i + 1;
  }
}

TEST_F(TestJobTest, SinglePassWritesTheIspLineAndForMpTheSummaryCsv) {
  platform::ClockSpeedGuard fast(1000);
  // 8 CEs of 32 GB with 240 GB allowed: the CSV shows 240.
  platform::WritePrivateProfileStringA("Flash Info", "Flh_SingleCE_Capacity", "32768",
                                       ".\\paramFDB.ini");
  platform::WritePrivateProfileStringA("Options", "AutoCapacity_SizeArray", "480 240",
                                       ".\\paramFDB.ini");
  platform::WritePrivateProfileStringA("Options", "AutoCapacity_MaxBadPercent_8CE", "3 5",
                                       ".\\paramFDB.ini");
  MakeJob(1, 1, 0)->Run(0);
  m_script.pass = false;
  MakeJob(1, 2, 0)->Run(0);

  EXPECT_EQ(g_SlotTestState[0], kSlotPass);
  EXPECT_EQ(g_SlotTestState[1], kSlotFail);
  EXPECT_EQ(m_runMarks[0], 4u);
  EXPECT_EQ(m_runMarks[1], 4u);
  EXPECT_TRUE(runlogs::VerifyFileChecksum(g_strWorkOrderPath));
  std::string wo = m_dir.Read("Logs/WO_T_1.txt");
  EXPECT_NE(wo.find(",01]=0,Tester_01,,V2.0a(Normal),,ZN1234567890AB,0,NoRecord,NoRecord,Pass\r\n"),
            std::string::npos)
      << wo;
  EXPECT_NE(wo.find(",02]=0,Tester_02,,V2.0a(Normal),,ZN1234567890AB,0,NoRecord,NoRecord,Fail,"
                    "I_x24,Identify fail\r\n"),
            std::string::npos)
      << wo;
  std::string csv = m_dir.Read("MPTestSummary/Summary.csv");
  EXPECT_EQ(csv.substr(0, 25), "Date,Cap,SN,TestResult\r\n2");
  EXPECT_NE(csv.find(",240,ZN1234567890AB,Pass\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",240,ZN1234567890AB," + ErrorCodeNumberText("I_x24") + "\r\n"),
            std::string::npos)
      << csv;
  // The failing slot shows the cell message built from the serial number after the flow.
  EXPECT_EQ(Cell()->GetWindowText(), ErrorCodeNumberText("I_x24") + "*ZN12345678*90AB");
}

TEST_F(TestJobTest, SinglePassCountsItsDriveInThePassLogsAsItEnds) {
  platform::ClockSpeedGuard fast(1000);
  for (std::string& code : m_resultCodes) code = "H_F8";
  auto count = [](const char* file, const char* section, const char* key) {
    return static_cast<int>(platform::GetPrivateProfileIntA(section, key, -1, file));
  };
  // Counted with its records, not when the pass ends: a kill from here on loses no count.
  MakeJob(1, 1, 0)->Run(0);
  EXPECT_EQ(count(".\\Logs\\Total_Init.log", "Total Results", "Total"), 1);
  EXPECT_EQ(count(".\\Logs\\Total_Init.log", "Total Results", "Good"), 1);
  EXPECT_EQ(count(".\\Logs\\_Summary.log", "Results", "Pass"), 1);
  EXPECT_EQ(m_page.GetDlgItemText(kTotalId), "1");
  m_script.pass = false;
  MakeJob(1, 2, 0)->Run(0);
  EXPECT_EQ(count(".\\Logs\\Total_Init.log", "Total Results", "Total"), 2);
  EXPECT_EQ(count(".\\Logs\\Total_Init.log", "Total Results", "Bad"), 1);
  EXPECT_EQ(count(".\\Logs\\_Summary.log", "Results", "TotalErrorCount"), 1);
  EXPECT_EQ(count(".\\Logs\\_Summary.log", "ErrorList", ErrorCodeNumberText("I_x24").c_str()), 1);
  EXPECT_EQ(m_page.GetDlgItemText(kFailId), "1");
  // A job the page did not give a result code (no pass of its own) counts nothing.
  (new ProbeJob(&m_log, &m_script, 1, &m_runLock, Cell(), Progress(), 3, nullptr, m_yields, nullptr,
                m_runMarks, 0, ".\\Logs"))
      ->Run(0);
  EXPECT_EQ(count(".\\Logs\\Total_Init.log", "Total Results", "Total"), 2);
}

TEST_F(TestJobTest, EraseAllPassWritesNoIspLineAndQcWritesNoCsv) {
  platform::ClockSpeedGuard fast(1000);
  SetStation("EraseAll");
  MakeJob(1, 1, 0)->Run(0);
  EXPECT_FALSE(platform::FileExists(g_strWorkOrderPath));
  SetStation("QC");
  MakeJob(4, 1, 0)->Run(0);
  EXPECT_TRUE(platform::FileExists(g_strWorkOrderPath));
  EXPECT_FALSE(platform::FileExists(".\\MPTestSummary\\Summary.csv"));
}

TEST_F(TestJobTest, StopIfFailSetsTheStopFlagOnFailureOnly) {
  platform::ClockSpeedGuard fast(1000);
  SetParam("RD Debug", "StopIfFail", "1");
  MakeJob(1, 1, 0)->Run(0);
  EXPECT_EQ(g_bStopRun, 0);
  m_script.pass = false;
  MakeJob(1, 2, 0)->Run(0);
  EXPECT_EQ(g_bStopRun, 1);
}

TEST_F(TestJobTest, AutoRunTestsEachNewDriveAndLogsItUntilTheBoxIsCleared) {
  platform::ClockSpeedGuard fast(1000);
  m_page.GetDlgItem(kAutoRunId)->SetCheck(1);
  CWorkerPool pool;
  ASSERT_TRUE(pool.Create(1, nullptr));
  pool.PushJob(MakeJob(1, 3, 1, true));
  // The first drive is tested; the slot then keeps its result until the page marks it idle.
  bool tested = WaitForSlotState(3, kSlotPass);
  if (!tested) m_page.GetDlgItem(kAutoRunId)->SetCheck(0);  // let the job end before failing
  ASSERT_TRUE(tested);
  platform::Sleep(2000);
  {
    std::lock_guard<std::mutex> lock(m_log.mutex);
    EXPECT_EQ(m_log.flows.size(), 1u);
  }
  EXPECT_EQ(m_runMarks[2], 4u);
  m_script.pass = false;
  g_SlotTestState[2] = kSlotIdle;  // a new drive was identified
  EXPECT_TRUE(WaitForSlotState(3, kSlotFail));
  m_page.GetDlgItem(kAutoRunId)->SetCheck(0);
  pool.Shutdown();
  EXPECT_EQ(m_log.flows.size(), 2u);
  EXPECT_EQ(platform::GetPrivateProfileIntA("Total Results", "Total", 0, ".\\Logs\\Total_Init.log"),
            2u);
  EXPECT_EQ(platform::GetPrivateProfileIntA("Total Results", "Bad", 0, ".\\Logs\\Total_Init.log"),
            1u);
  EXPECT_EQ(m_page.GetDlgItemText(kTotalId), "2");
  EXPECT_EQ(m_page.GetDlgItemText(kPassId), "1");
  EXPECT_EQ(m_page.GetDlgItemText(kFailId), "1");
  EXPECT_FALSE(platform::FileExists(g_strWorkOrderPath));  // auto-run writes the pass logs only
}

TEST_F(TestJobTest, AutoRunEndsAfterTheDriveWhenThePageLeavesAutoRunMode) {
  platform::ClockSpeedGuard fast(1000);
  platform::WritePrivateProfileStringA("General Info", "DoMPAutoRun", "1",
                                       ".\\Configuration\\System\\RUZeriSetting.ini");
  m_page.GetDlgItem(kAutoRunId)->SetCheck(1);
  g_bAutoRunMode = 0;
  MakeJob(1, 4, 0, true)->Run(0);  // returns although the box stays selected
  EXPECT_EQ(m_log.flows.size(), 1u);
  EXPECT_EQ(m_page.GetDlgItem(kAutoRunId)->GetCheck(), 1);
}

TEST_F(TestJobTest, AutoRunWaitForTheNextDriveEndsWhenTheStoppedRunIsEnded) {
  platform::ClockSpeedGuard fast(1000);
  ui::Control* box = m_page.GetDlgItem(kAutoRunId);
  box->SetCheck(1);
  std::atomic<bool> ended{false};
  std::thread job([&] {
    MakeJob(1, 3, 0, true)->Run(0);
    ended = true;
  });
  // The drive is tested; the slot keeps its result and the job waits while the box is selected.
  bool tested = WaitForSlotState(3, kSlotPass);
  platform::Sleep(2000);
  bool waited = !ended;
  g_RunStopState = kRunStopRequested;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ended && std::chrono::steady_clock::now() < deadline) platform::Sleep(50);
  bool endedByStop = ended;
  if (!ended) box->SetCheck(0);  // let the job end before failing
  job.join();
  EXPECT_TRUE(tested);
  EXPECT_TRUE(waited);
  EXPECT_TRUE(endedByStop);
  EXPECT_EQ(box->GetCheck(), 1);
  EXPECT_EQ(m_log.flows.size(), 1u);
}

TEST_F(TestJobTest, AutoRunTakesTheDriveThePageHandsOverToTheIdleSlot) {
  platform::ClockSpeedGuard fast(1000);
  platform::WritePrivateProfileStringA("General Info", "DoMPAutoRun", "1",
                                       ".\\Configuration\\System\\RUZeriSetting.ini");
  m_page.GetDlgItem(kAutoRunId)->SetCheck(1);
  g_SlotNewPort[5] = 17;  // slot 6
  ProbeJob* job = MakeJob(1, 6, 0, true);
  EXPECT_EQ(job->Port(), 6u);
  job->Run(0);
  g_SlotNewPort[5] = 0;
  EXPECT_EQ(m_log.ports, std::vector<uint32_t>{17});
  EXPECT_EQ(m_runMarks[5], 4u);
}

TEST_F(TestJobTest, AutoRunMarksAnEmptySlotNoDeviceAndStartsNothing) {
  platform::ClockSpeedGuard fast(1000);
  platform::WritePrivateProfileStringA("General Info", "DoMPAutoRun", "1",
                                       ".\\Configuration\\System\\RUZeriSetting.ini");
  m_script.cardAnswer = 4;
  m_page.GetDlgItem(kAutoRunId)->SetCheck(1);
  MakeJob(1, 5, 0, true)->Run(0);
  EXPECT_TRUE(m_log.flows.empty());
  EXPECT_EQ(g_SlotTestState[4], kSlotNoDevice);
}

TEST_F(TestJobTest, CardWatchRecoloursOnRemovalAndMarksTheNextDrive) {
  platform::ClockSpeedGuard fast(1000);
  g_nCardWatch = 1;
  g_SlotTestState[6] = kSlotFail;
  m_script.cardSequence = {1, 1, 4, 5, 1};  // present, removed, not ready, a new drive
  Cell()->SetWindowText("0x417");
  Progress()->SetPos(80);
  MakeJob(7, 7, 0)->Run(0);
  g_nCardWatch = 0;
  EXPECT_TRUE(m_log.flows.empty());
  EXPECT_EQ(Cell()->GetScheme().m_paintText, ui::Rgb(255, 255, 255));
  EXPECT_EQ(Cell()->GetScheme().m_paintBk, ui::Rgb(0, 100, 255));
  EXPECT_EQ(Cell()->GetWindowText(), " 7 ");
  EXPECT_EQ(Progress()->GetPos(), 0);

  // With the watch switched to 2 the job only recolours the removed drive's cell.
  g_nCardWatch = 2;
  g_SlotTestState[6] = kSlotPass;
  m_script.cardSequence = {4};
  Cell()->SetWindowText("Pass");
  MakeJob(7, 7, 0)->Run(0);
  g_nCardWatch = 0;
  EXPECT_EQ(Cell()->GetScheme().m_paintBk, ui::Rgb(0, 128, 0));
  EXPECT_EQ(Cell()->GetWindowText(), "Pass");
}

TEST_F(TestJobTest, SlotStatusSetsCellTableAndRunMarkByState) {
  const std::string code = ErrorCodeNumberText("F_D01");
  struct Case {
    int32_t state;
    const char* text;
    const char* message;
    std::string window;  // expected window text
    std::string text1, text2, text3;
    int32_t slotState;
    uint32_t runMark;
    ui::COLORREF paintText, paintBk;
  } cases[] = {
      {0, "F_D01", "Bad block [F3:CE1] found", code + "*[F3:CE1]", code, "Bad block [F3:CE1] found",
       "Error", 0, 4, ui::Rgb(0, 0, 0), ui::Rgb(255, 0, 0)},
      {0, "F_D01", "tag [F3 without end", code, code, "tag [F3 without end", "Error", 0, 4,
       ui::Rgb(0, 0, 0), ui::Rgb(255, 0, 0)},
      {1, "Pass", "", "Pass", "", "", "Pass", 1, 4, ui::Rgb(0, 0, 0), ui::Rgb(0, 255, 0)},
      {2, "Testing", "", "Testing", "", "", "Testing", 2, 9, ui::Rgb(0, 0, 0),
       ui::Rgb(255, 255, 0)},
      {4, "No Device", "", "", "", "", "No Device", 4, 9, ui::Rgb(0, 0, 0), ui::Rgb(255, 255, 255)},
      {5, "Blue", "", "Blue", "", "", "Blue", 4, 9, ui::Rgb(255, 255, 255), ui::Rgb(0, 100, 255)},
      {6, "BlueFail", "", "BlueFail", "", "", "BlueFail", 0, 9, ui::Rgb(255, 255, 255),
       ui::Rgb(0, 100, 255)},
      {7, "P7", "", "P7", "", "", "Pass", 1, 4, ui::Rgb(0, 0, 0), ui::Rgb(255, 165, 0)},
      {8, "P8", "", "P8", "", "", "Pass", 1, 4, ui::Rgb(255, 215, 0), ui::Rgb(0, 0, 0)},
      {9, "P9", "", "P9", "", "", "Pass", 1, 4, ui::Rgb(0, 0, 0), ui::Rgb(148, 40, 255)},
      // Idle: colours and stored texts change, the window text stays.
      {-1, "Idle", "", "before", "", "", "Idle", -1, 9, ui::Rgb(255, 0, 0), ui::Rgb(0, 0, 0)},
  };
  for (const Case& c : cases) {
    Cell()->SetWindowText("before");
    Progress()->SetPos(50);
    m_runMarks[6] = 9;
    ProbeJob* job = MakeJob(1, 7, 0);
    job->SetSlotStatus(c.state, c.text, c.message);
    EXPECT_EQ(Cell()->GetWindowText(), c.window) << c.state;
    EXPECT_EQ(Cell()->GetText1(), c.text1) << c.state;
    EXPECT_EQ(Cell()->GetText2(), c.text2) << c.state;
    EXPECT_EQ(Cell()->GetText3(), c.text3) << c.state;
    EXPECT_EQ(g_SlotTestState[6], c.slotState) << c.state;
    EXPECT_EQ(job->JobState(), c.slotState) << c.state;
    EXPECT_EQ(m_runMarks[6], c.runMark) << c.state;
    EXPECT_EQ(Cell()->GetScheme().m_paintText, c.paintText) << c.state;
    EXPECT_EQ(Cell()->GetScheme().m_paintBk, c.paintBk) << c.state;
    EXPECT_EQ(Progress()->GetPos(), c.state == 4 ? 0 : 50) << c.state;
    job->Release();
  }
  // State 3 and states outside -1..9 change nothing but the text size, which a cell message
  // had made smaller. The cells take the sizes they are given while ColorEditTextH is 0.
  ui::CColorEdit::SetSettingReader(
      [](const std::string& key, int) { return key == "ColorEditTextH" ? 0 : 1; });
  for (int32_t state : {3, 10, 12, -2}) {
    ProbeJob* job = MakeJob(1, 7, 0);
    job->ShowCellMessage("x");
    ASSERT_EQ(Cell()->TextHeight(), 18);
    ASSERT_EQ(Cell()->TextWidth(), 9);
    Cell()->SetWindowText("kept");
    g_SlotTestState[6] = 2;
    job->SetSlotStatus(state, "", "");
    EXPECT_EQ(Cell()->GetWindowText(), "kept") << state;
    EXPECT_EQ(g_SlotTestState[6], 2) << state;
    EXPECT_EQ(Cell()->TextHeight(), 20) << state;
    EXPECT_EQ(Cell()->TextWidth(), 10) << state;
    job->Release();
  }
  ui::CColorEdit::SetSettingReader(nullptr);
}

TEST_F(TestJobTest, ShowCellMessageAppendsToTheTrimmedCellTextInRed) {
  ProbeJob* job = MakeJob(1, 1, 0);
  Cell()->SetWindowText("0x417  ");
  job->ShowCellMessage("Check drive");
  EXPECT_EQ(Cell()->GetWindowText(), "0x417*Check drive");
  EXPECT_EQ(Cell()->GetScheme().m_paintBk, ui::Rgb(255, 0, 0));
  job->Release();
}

TEST_F(TestJobTest, FailureExitsOnOneDriveCollectEverySerialNumberPair) {
  platform::ClockSpeedGuard fast(1000);
  // A flow that fails twice on one drive, the second time with an addition.
  class TwiceFailingJob final : public CTestJob {
   public:
    using CTestJob::CTestJob;
    uint8_t DoMPFlow() override {
      Device()->m_strDriveSN = "ABCDEFGHIJKLMN";
      FinishFail(1, 0, "I_x24", "", "");
      FinishFail(1, 0, "I_x24", "", "");
      FinishFail(1, 0, "I_x24", "", "Retry");
      m_message = CellMessage();
      Device()->m_strDriveSN = "SHORT";
      return 0;
    }
    std::string* m_out = nullptr;
    std::string m_message;

   private:
    ~TwiceFailingJob() override {
      if (m_out) *m_out = m_message;
    }
  };
  std::string message;
  auto* job = new TwiceFailingJob(1, &m_runLock, Cell(), Progress(), 1, 1, nullptr, m_yields,
                                  ".\\Logs", &m_resultCodes[0], nullptr, m_runMarks, 0);
  job->m_out = &message;
  job->Run(0);
  EXPECT_EQ(message, "ABCDEFGHIJ*KLMN*ABCDEFGHIJ*KLMN*ABCDEFGHIJ*KLMN*Retry");

  // A serial number shorter than ten characters is the whole first part.
  ProbeJob* probe = MakeJob(1, 2, 0);
  m_script.pass = false;
  m_script.serialNumber = "SN42";
  probe->Run(0);
  EXPECT_EQ(Cell()->GetWindowText(), ErrorCodeNumberText("I_x24") + "*SN42*");
}

TEST_F(TestJobTest, ShowLogFolderCopiesTheFailedReportForRdtAndMpOnly) {
  platform::ClockSpeedGuard fast(1000);
  m_dir.Write("PC_MAC_Address.txt", "[PC Info]\r\nMAC_Address=001A2B3C4D5E\r\n");
  platform::WritePrivateProfileStringA("OP Setting", "ShowLogFolder", "1",
                                       ".\\Configuration\\System\\RUZeriSetting.ini");
  m_script.pass = false;
  struct Case {
    const char* station;
    uint32_t mode;
    bool copied;
  } cases[] = {{"MP", 1, true}, {"RDT", 1, true}, {"QC", 4, false}, {"EraseMP", 1, false}};
  for (const Case& c : cases) {
    m_dir.Write("Logs/D_Reports/001A2B3C4D5E_1_Report.txt", "START\r\n[ Success ] step \r\n");
    SetStation(c.station);
    MakeJob(c.mode, 1, 0)->Run(0);
    std::vector<platform::FoundFile> copies =
        platform::FindFiles(Format(".\\LogBySN\\%s\\Fail\\*.txt", c.station));
    EXPECT_EQ(copies.size(), c.copied ? 1u : 0u) << c.station;
    if (!copies.empty()) {
      EXPECT_EQ(copies[0].name.substr(0, 18), "ZN1234567890AB_#1_") << copies[0].name;
      // The copy is the report with its CE and die lines joined, line ends trimmed.
      EXPECT_EQ(m_dir.Read("LogBySN/" + std::string(c.station) + "/Fail/" + copies[0].name),
                "START\r\n[ Success ] step");
    }
  }
}

TEST_F(TestJobTest, ReportCopyByPortIsTheReportByteForByte) {
  platform::ClockSpeedGuard fast(1000);
  // A flow that copies its report while it holds its drive.
  class CopyingJob final : public CTestJob {
   public:
    using CTestJob::CTestJob;
    uint8_t DoMPFlow() override {
      CopyReportToLogFolder(".\\Logs\\Report.txt", 3, 1);
      return 1;
    }

   private:
    ~CopyingJob() override = default;
  };
  // Trailing blanks, two CE and die lines in a row and a last CR LF: all kept.
  const std::string report =
      "START   \r\n   CENo_0/Die_0 : 0x12 \r\n   CENo_1/Die_0 : 0x34 \r\n[ End ]  \r\n";
  m_dir.Write("Logs/Report.txt", report);
  (new CopyingJob(1, &m_runLock, Cell(), Progress(), 2, 2, nullptr, m_yields, ".\\Logs",
                  &m_resultCodes[1], nullptr, m_runMarks, 0))
      ->Run(0);
  std::vector<platform::FoundFile> copies = platform::FindFiles(".\\Log\\#2_MP_*.txt");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(m_dir.Read("Log/" + copies[0].name), report);
}

TEST_F(TestJobTest, SummaryCsvThatCannotBeCreatedIsReportedOnTheUiThread) {
  testsupport::UiDriver driver;
  m_dir.Write("MPTestSummary", "a file where the folder should be");
  ProbeJob* job = MakeJob(1, 1, 0);
  job->WriteSummaryCsv(nullptr, 1);
  job->Release();
  driver.Pump();
  EXPECT_EQ(driver.MessageTexts(), std::vector<std::string>{"Create file fail (Summary.csv)"});
}

TEST_F(TestJobTest, BlockInformationRecordsGoToTheSlotsFile) {
  ProbeJob* job = MakeJob(1, 3, 0);
  std::vector<uint8_t> record(runlogs::kBlockInfoRecordSize, 1);
  job->WriteBlockInfoToFile(record.data(), record.size());
  job->WriteBlockInfoToFile(record.data(), record.size());
  job->WriteBlockInfoToFile(record.data(), 100);  // not a record: refused
  job->Release();
  // In the station folder: the program's own folder on a station.
  uint64_t size = 0;
  ASSERT_TRUE(platform::GetFileSize(m_dir.path() + "/Configuration/Temp/#3.bin", &size));
  EXPECT_EQ(size, 458784u);
}

}  // namespace

namespace {

TEST_F(TestJobTest, BarCodeModeAsksForTheScanHoldingTheRunLock) {
  platform::ClockSpeedGuard fast(1000);
  struct Case {
    bool answer;
    int32_t state;
    // After a scan the job goes on; no flow serves mode 8, so it then ends as a failure.
  } cases[] = {{false, kSlotNoDevice}, {true, kSlotFail}};
  for (const Case& c : cases) {
    bool lockHeld = false;
    SetBarCodeAsker([&](uint32_t slot, std::string* scanned) {
      // Another thread cannot take the run lock while the scan is asked for.
      std::thread probe([&] {
        lockHeld = !m_runLock.TryEnter();
        if (!lockHeld) m_runLock.Leave();
      });
      probe.join();
      EXPECT_EQ(slot, 2u);
      *scanned = "SCANNED0001";
      return c.answer;
    });
    SetSlotScannedSN(2, "OLD");
    ResetRunStateForPass();
    MakeJob(8, 2, 1)->Run(0);
    SetBarCodeAsker(nullptr);
    EXPECT_TRUE(lockHeld);
    EXPECT_EQ(g_SlotTestState[1].load(), c.state) << c.answer;
    EXPECT_EQ(GetSlotScannedSN(2), c.answer ? "SCANNED0001" : "") << c.answer;
    EXPECT_TRUE(m_runLock.TryEnter()) << "the lock is free again";
    m_runLock.Leave();
  }
}

}  // namespace
