#include "viewers/result_pages.h"

#include <cstdlib>
#include <memory>

#include "drive/block_info_record.h"
#include "drive/ini_access.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "flash/bad_block_scan_globals.h"
#include "jobs/page_slot_state.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/host_identity.h"
#include "rdt/rdt_limit.h"
#include "ui/backend.h"
#include "viewers/block_map_dlg.h"
#include "viewers/ce_map_dlg.h"
#include "viewers/page_task.h"

namespace {

using platform::Format;

constexpr int kRunModeTable = 4;
const char kBadLimitText[] =
    "The bad block limit must be a number of blocks or a percentage ending in \"%\".";
const char kPassRunningText[] =
    "A later bad or ScanBB pass is running. Start again when it has ended.";

// The slot cell's looks by state: text colour, background colour (COLORREF 0x00BBGGRR).
struct StatusLook {
  int state;
  ui::COLORREF text;
  ui::COLORREF background;
};
constexpr StatusLook kLooks[] = {
    {0, 0x000000, 0x0000FF},  // failure: black on red
    {1, 0x000000, 0x00FF00},  // pass: black on green
    {4, 0x000000, 0xFFFFFF},  // no device: black on white
};

// Empty, a count, or a count with "%" after it.
bool ValidLimit(const std::string& text) {
  if (text.empty()) return true;
  size_t digits = text.back() == '%' ? text.size() - 1 : text.size();
  if (digits == 0 || digits > 9) return false;
  for (size_t i = 0; i < digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// Only one later-bad pass at a time: the scan's switches it sets are the process's.
std::mutex g_LaterBadPassLock;
bool g_bLaterBadPassRunning = false;

}  // namespace

// ---- Both pages ------------------------------------------------------------------------------

CResultPage::CResultPage(const std::string& caption, std::vector<ui::ControlTemplate> tmpl,
                         const char* stationFolder)
    : ui::PropertyPage(caption, std::move(tmpl)), m_stationFolder(stationFolder) {}

CResultPage::~CResultPage() { JoinTask(); }

std::vector<ui::ControlTemplate> CResultPage::CommonTemplate(const char* limitLabel) {
  using ui::ControlKind;
  return {
      {kIdPortLabel, ControlKind::kStatic, "Port :", {10, 54, 40, 20}},
      {kIdLimitLabel, ControlKind::kStatic, limitLabel, {130, 54, 120, 20}},
      {kIdLimit, ControlKind::kEdit, "", {255, 50, 80, 26}},
      {kIdStart, ControlKind::kButton, "Start", {345, 50, 100, 26}},
      {kIdProgress, ControlKind::kProgress, "", {10, 90, 760, 18}},
      {kIdStatus, ControlKind::kColorEdit, "", {10, 120, 760, 120}, ui::kStyleDisabled},
  };
}

bool CResultPage::OnInitDialog() {
  GetDlgItem(kIdPort)->ResetContent();
  m_nPort = -1;
  m_pEdit = GetItem<ui::CColorEdit>(kIdStatus);
  m_pProgress = GetDlgItem(kIdProgress);
  m_pProgress->SetRange(0, 100);
  return true;
}

void CResultPage::OnDestroy() {
  JoinTask();
  ui::PropertyPage::OnDestroy();
}

bool CResultPage::HandleEvent(int id, ui::Event event) {
  if (id == kIdPort && event == ui::Event::kDropDown) {
    OnCbnDropdownPort();
    return true;
  }
  if (id == kIdPort && event == ui::Event::kSelChange) {
    OnCbnSelchangePort();
    return true;
  }
  if (id == kIdStart && event == ui::Event::kClicked) {
    OnBnClickedStart();
    return true;
  }
  return false;
}

void CResultPage::OnCbnDropdownPort() {
  if (m_listDevices) m_listDevices();
  ui::Control* combo = GetDlgItem(kIdPort);
  combo->ResetContent();
  m_nPort = -1;
  portchoice::MapPortsToDrives(m_mappingType ? m_mappingType() : 0, m_PortDrive);
  for (int p = 1; p <= portchoice::kPorts; ++p) {
    if (m_PortDrive[p] != 0) combo->AddString(Format("%d", p));
  }
}

int CResultPage::SelectedPort() const {
  ui::Control* combo = GetDlgItem(kIdPort);
  int sel = combo ? combo->GetCurSel() : ui::kErr;
  if (sel == ui::kErr) return 0;
  return std::atoi(combo->GetLBText(sel).c_str());
}

void CResultPage::OnCbnSelchangePort() {
  int port = SelectedPort();
  bool known = port >= 1 && port <= portchoice::kPorts && m_PortDrive[port] != 0;
  m_nPort = known ? static_cast<int32_t>(m_PortDrive[port]) : -1;
}

void CResultPage::ShowStatus(int state, const std::string& text) {
  if (!m_pEdit) return;
  for (const StatusLook& look : kLooks) {
    if (look.state == state) m_pEdit->SetColors2(look.text, look.background);
  }
  m_pEdit->SetWindowText(text);
}

void CResultPage::SetProgress(int pos) {
  if (m_pProgress) m_pProgress->SetPos(pos);
}

void CResultPage::EnableControls(bool enable) {
  for (int id : {kIdPort, kIdLimit, kIdStart}) {
    if (ui::Control* c = GetDlgItem(id)) c->EnableWindow(enable);
  }
}

void CResultPage::JoinTask() { pagetask::Join(&m_thread, &m_threadLock, m_bTaskRunning); }

void CResultPage::OnBnClickedStart() {
  if (m_bTaskRunning) return;
  SetProgress(0);
  ShowStatus(4, "");
  if (m_nPort == -1) {
    ShowStatus(4, "No device");
    return;
  }
  std::string limit = driveini::Trim(GetDlgItemText(kIdLimit));
  if (!ValidLimit(limit)) {
    ui::MessageBox(this, kBadLimitText, ui::AppTitle(), ui::kMbOk | ui::kMbIconWarning);
    return;
  }
  m_strLimit = limit;
  if (!BeginPass()) return;
  EnableControls(false);
  m_nSlot = SelectedPort();
  // The records go where the station's set-up prepared them.
  m_strRootFolder = StationLogRoot(m_stationFolder);
  m_strReportFolder = pagetask::ResultRoot(m_stationFolder) + "\\D_Reports\\";
  JoinTask();  // the last pass has ended; collect its thread
  std::lock_guard<std::mutex> lock(m_threadLock);
  m_bTaskRunning = true;
  m_thread = std::thread([this] { ThreadBody(); });
}

void CResultPage::ThreadBody() {
  MakeDirectoryPath(m_strReportFolder.c_str());
  auto worker = std::make_unique<CSlotWorker>(m_nPort, kRunModeTable, m_nSlot, m_strRootFolder,
                                              m_pEdit, nullptr);
  // Only the report moves to where the block map looks; the records stay in the station's folder.
  worker->m_strReportFolder = m_strReportFolder;
  worker->WriteReport("START");
  SetProgress(5);
  bool passed = worker->CheckRunningCode(3, false, true, "", nullptr);
  SetProgress(10);
  passed = passed && RunPass(*worker);
  if (passed) {
    SetProgress(100);
    worker->WriteReport("END");
    ShowStatus(1, "Pass");
  } else {
    ShowStatus(
        0, CSlotWorker::ErrorCodeToNumber(worker->m_strErrorCode) + "*" + worker->m_strErrorMsg);
  }
  worker.reset();
  EndPass();
  EnableControls(true);
  m_bTaskRunning = false;
}

// ---- RDT Result ------------------------------------------------------------------------------

CPropertyPage_RDTResult::CPropertyPage_RDTResult(const std::string& caption)
    : CResultPage(caption, DialogTemplate(), "RDTlog") {}

CPropertyPage_RDTResult::~CPropertyPage_RDTResult() { JoinTask(); }

std::vector<ui::ControlTemplate> CPropertyPage_RDTResult::DialogTemplate() {
  std::vector<ui::ControlTemplate> t = {
      {kIdPort, ui::ControlKind::kDropList, "", {52, 50, 70, 26}},
      {kIdBlockMap, ui::ControlKind::kButton, "Block Map", {10, 10, 100, 26}},
  };
  for (const ui::ControlTemplate& c : CommonTemplate("Bad Block Limit :")) t.push_back(c);
  return t;
}

bool CPropertyPage_RDTResult::OnSetActive() {
  g_ActivePage = kActivePageRdtResult;
  return ui::PropertyPage::OnSetActive();
}

void CPropertyPage_RDTResult::OnBnClickedBlockMap() {
  // No slot is given here: the report named for slot 0 is rarely there, so the picker follows.
  CBlockMapDlg dialog(this);
  dialog.DoModal(this);
}

bool CPropertyPage_RDTResult::HandleEvent(int id, ui::Event event) {
  if (id == kIdBlockMap && event == ui::Event::kClicked) {
    OnBnClickedBlockMap();
    return true;
  }
  return CResultPage::HandleEvent(id, event);
}

bool CPropertyPage_RDTResult::BeginPass() {
  if (!m_strLimit.empty()) SetRDTResultBBLimit(true, m_strLimit);
  return true;
}

bool CPropertyPage_RDTResult::RunPass(CSlotWorker& worker) {
  uint8_t rdtInfo[64] = {};
  auto record = std::make_unique<BlockInfoRecord>();
  record->Clear();
  return worker.ReadRDTLog(false, 0, Progress(), 70, false, false, rdtInfo, record.get(), false);
}

void CPropertyPage_RDTResult::EndPass() {
  // A read-out that ended before its judgement leaves the limit to nobody else.
  SetRDTResultBBLimit(false, "");
}

// ---- LaterBad Result -------------------------------------------------------------------------

CPropertyPage_LBResult::CPropertyPage_LBResult(const std::string& caption)
    : CResultPage(caption, DialogTemplate(), "QC") {}

CPropertyPage_LBResult::~CPropertyPage_LBResult() { JoinTask(); }

std::vector<ui::ControlTemplate> CPropertyPage_LBResult::DialogTemplate() {
  using ui::ControlKind;
  std::vector<ui::ControlTemplate> t = {
      {kIdPort, ControlKind::kDropList, "", {52, 50, 70, 26}},
      {kIdBlockMap, ControlKind::kButton, "Block Map", {10, 10, 100, 26}},
      {kIdBrowse, ControlKind::kButton, "Browse", {120, 10, 100, 26}},
  };
  for (const ui::ControlTemplate& c : CommonTemplate("Later Bad Limit :")) t.push_back(c);
  return t;
}

bool CPropertyPage_LBResult::OnSetActive() {
  g_ActivePage = kActivePageLaterBadResult;
  return ui::PropertyPage::OnSetActive();
}

void CPropertyPage_LBResult::OnBnClickedBlockMap() {
  CBlockMapDlg dialog(this);
  dialog.m_nSlot = SelectedPort();
  dialog.DoModal(this);
}

void CPropertyPage_LBResult::OnBnClickedBrowse() {
  CCEMapDlg dialog(this);
  int port = SelectedPort();
  dialog.m_nPort = static_cast<uint32_t>(port);
  // The drive this page lists for the port: the production page's table may not know it yet.
  if (port >= 1 && port <= portchoice::kPorts) dialog.m_nDeviceIndex = m_PortDrive[port];
  dialog.m_strMpBinCode =
      driveini::ReadTrimmed(".\\param.ini", "Device Info", "ISP_MPBINCode", "", 260);
  dialog.DoModal(this);
}

bool CPropertyPage_LBResult::HandleEvent(int id, ui::Event event) {
  if (event == ui::Event::kClicked && id == kIdBlockMap) {
    OnBnClickedBlockMap();
    return true;
  }
  if (event == ui::Event::kClicked && id == kIdBrowse) {
    OnBnClickedBrowse();
    return true;
  }
  return CResultPage::HandleEvent(id, event);
}

bool CPropertyPage_LBResult::BeginPass() {
  {
    std::lock_guard<std::mutex> lock(g_LaterBadPassLock);
    // A ScanBB scan holding the flag is such a pass too.
    if (!g_bLaterBadPassRunning && !g_bScanWithoutAutoCapacity) {
      g_bLaterBadPassRunning = true;
      m_bHoldsPass = true;
    }
  }
  if (!m_bHoldsPass) {
    ui::MessageBox(this, kPassRunningText, ui::AppTitle(), ui::kMbOk | ui::kMbIconWarning);
    return false;
  }
  g_strLaterBadLimit = m_strLimit;
  return true;
}

bool CPropertyPage_LBResult::RunPass(CSlotWorker& worker) {
  if (worker.m_bRdtFwRunning) {
    uint8_t rdtInfo[64] = {};
    auto record = std::make_unique<BlockInfoRecord>();
    record->Clear();
    return worker.ReadRDTLog(false, 0, Progress(), 70, false, false, rdtInfo, record.get(), false);
  }
  // A drive in ROM mode runs its firmware from flash.
  const bool romMode = worker.m_bFlashCodeRunning != 0;
  bool ready =
      romMode || !worker.m_bBootCodeRunning ? worker.GetSystemInfo() : worker.IspToPram(false);
  if (!ready) {
    if (romMode || !worker.m_bBootCodeRunning) worker.WriteErrorReport();
    return false;
  }
  SetProgress(40);
  g_bScanWithoutAutoCapacity = 1;
  bool passed = worker.ScanBadBlockAutoCapacity(0, 0, Progress(), 50, 1, nullptr, romMode ? 1 : 0);
  g_bScanWithoutAutoCapacity = 0;
  return passed;
}

void CPropertyPage_LBResult::EndPass() {
  std::lock_guard<std::mutex> lock(g_LaterBadPassLock);
  if (m_bHoldsPass) g_bLaterBadPassRunning = false;
  m_bHoldsPass = false;
}
