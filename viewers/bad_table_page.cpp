#include "viewers/bad_table_page.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "device/root_device.h"
#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/host_identity.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "ui/backend.h"
#include "viewers/page_task.h"
#include "viewers/port_choice.h"

namespace {

using platform::Format;

constexpr int kLineChars = 511;

std::string Trim(const std::string& text) { return driveini::Trim(text); }

// A decimal number of the text, or -1 when it is none.
int ParsePort(const std::string& text) {
  std::string t = Trim(text);
  if (t.empty() || t.size() > 9) return -1;
  for (char c : t) {
    if (c < '0' || c > '9') return -1;
  }
  return std::atoi(t.c_str());
}

}  // namespace

std::string ReplacePathEnding(const std::string& path, const std::string& ending) {
  if (path.size() < 4) return path + ending;
  return path.substr(0, path.size() - 4) + ending;
}

CPropertyPage_DBT::CPropertyPage_DBT() : ui::PropertyPage("Bad Table", DialogTemplate()) {
  m_statusColors.SetColors2(0x000000, 0xFFFFFF);
  m_bInitialised = 0;
}

CPropertyPage_DBT::~CPropertyPage_DBT() { JoinTask(); }

std::vector<ui::ControlTemplate> CPropertyPage_DBT::DialogTemplate() {
  using ui::ControlKind;
  return {
      {kIdDiskLabel, ControlKind::kStatic, "Disk :", {10, 14, 40, 20}},
      {kIdPort, ControlKind::kCombo, "", {52, 10, 70, 200}, ui::kStyleSorted},
      {kIdGetBbt, ControlKind::kButton, "Get BBT", {130, 10, 80, 26}},
      {kIdWriteBbt, ControlKind::kButton, "Write BBT", {215, 10, 80, 26}},
      {kIdEraseAll, ControlKind::kButton, "Erase All", {300, 10, 80, 26}},
      {kIdOpenFile, ControlKind::kButton, "Open file", {385, 10, 80, 26}},
      {kIdZnBbt, ControlKind::kCheckBox, "ZN BBT", {470, 14, 70, 20}},
      {kIdStatus, ControlKind::kColorEdit, "", {545, 10, 300, 26}, ui::kStyleReadOnly},
      {kIdProgress, ControlKind::kProgress, "", {850, 14, 120, 18}},
      {kIdButton3, ControlKind::kButton, "Button3", {975, 10, 60, 26}, ui::kStyleHidden},
      {kIdText,
       ControlKind::kListBox,
       "",
       {10, 50, 1000, 600},
       ui::kStyleVScroll | ui::kStyleHScroll},
  };
}

void CPropertyPage_DBT::DoDataExchange(ui::DataExchange* dx) { (void)dx; }

bool CPropertyPage_DBT::HandleEvent(int id, ui::Event event) {
  if (id == kIdPort && event == ui::Event::kSelChange) {
    OnCbnSelchangePort();
    return true;
  }
  if (id == kIdPort && event == ui::Event::kDropDown) {
    OnCbnDropdownPort();
    return true;
  }
  if (event != ui::Event::kClicked) return false;
  switch (id) {
    case kIdGetBbt:
      OnGetBbt();
      return true;
    case kIdWriteBbt:
      OnWriteBbt();
      return true;
    case kIdEraseAll:
      OnEraseAll();
      return true;
    case kIdOpenFile:
      OnBnClickedOpenFile();
      return true;
    case kIdButton3:
      OnBnClickedButton3();
      return true;
    default:
      return false;
  }
}

bool CPropertyPage_DBT::OnInitDialog() {
  MakeDirectoryPath((GetProgramFolder() + "\\Configuration\\BBT\\").c_str());
  ui::Control* list = GetDlgItem(kIdText);
  list->ResetContent();
  list->SetHorizontalExtent(256);
  GetDlgItem(kIdPort)->ResetContent();
  m_nPort = -1;
  m_bInitialised = 1;
  CheckDlgButton(kIdZnBbt, 1);
  m_pEdit = GetItem<ui::CColorEdit>(kIdStatus);
  if (m_pEdit) m_pEdit->SetColors2(m_statusColors.m_paintText, m_statusColors.m_paintBk);
  m_pProgress = GetDlgItem(kIdProgress);
  m_pProgress->SetRange(0, 100);
  LayoutListBox();
  ui::Font font;
  font.height = 15;
  font.face = "Courier New";
  list->SetFont(font);
  platform::Sleep(100);
  return true;
}

void CPropertyPage_DBT::OnSize(int width, int height) {
  ui::PropertyPage::OnSize(width, height);
  if (m_bInitialised) LayoutListBox();
}

void CPropertyPage_DBT::OnDestroy() {
  JoinTask();
  ui::PropertyPage::OnDestroy();
}

void CPropertyPage_DBT::LayoutListBox() {
  ui::Control* list = GetDlgItem(kIdText);
  if (!list) return;
  ui::Rect client = GetClientRect();
  list->MoveWindow({client.x + 10, client.y + 50, client.width - 20, client.height - 60});
  list->ShowWindow(true);
}

void CPropertyPage_DBT::OnCbnDropdownPort() {
  if (m_listDevices) m_listDevices();
  ui::Control* combo = GetDlgItem(kIdPort);
  combo->ResetContent();
  m_nPort = -1;
  portchoice::MapPortsToDrives(m_mappingType ? m_mappingType() : 0, m_PortDrive);
  for (int p = 0; p <= kPorts; ++p) {
    if (m_PortDrive[p] != 0) combo->AddString(Format("%d", p));
  }
}

std::string CPropertyPage_DBT::ChosenPortText() const {
  ui::Control* combo = GetDlgItem(kIdPort);
  int sel = combo->GetCurSel();
  return Trim(sel != ui::kErr ? combo->GetLBText(sel) : combo->GetWindowText());
}

int CPropertyPage_DBT::ChosenPortNumber() const { return ParsePort(ChosenPortText()); }

void CPropertyPage_DBT::OnCbnSelchangePort() {
  int n = ChosenPortNumber();
  // A number outside the ports names no drive (the table has no entry for it).
  if (n < 1 || n > kPorts || m_PortDrive[n] == 0) {
    m_nPort = -1;
    return;
  }
  m_nPort = static_cast<int32_t>(m_PortDrive[n]);
}

void CPropertyPage_DBT::SetStatus(const std::string& line) {
  if (m_pEdit) m_pEdit->SetWindowText(line);
}

void CPropertyPage_DBT::SetProgress(int pos) {
  if (m_pProgress) m_pProgress->SetPos(pos);
}

bool CPropertyPage_DBT::ZnBbtTicked() const {
  ui::Control* box = GetDlgItem(kIdZnBbt);
  return box && box->GetCheck() == 1;
}

void CPropertyPage_DBT::EnableControls(bool enable) {
  for (int id : {kIdPort, kIdEraseAll, kIdGetBbt, kIdWriteBbt, kIdOpenFile}) {
    if (ui::Control* c = GetDlgItem(id)) c->EnableWindow(enable);
  }
}

bool CPropertyPage_DBT::TaskRunning() const {
  std::lock_guard<std::mutex> lock(m_threadLock);
  return m_bTaskRunning.load();
}

void CPropertyPage_DBT::JoinTask() { pagetask::Join(&m_thread, &m_threadLock, m_bTaskRunning); }

bool CPropertyPage_DBT::StartTask(const char* stationFolder,
                                  unsigned (*thread)(CPropertyPage_DBT*)) {
  SetProgress(0);
  SetStatus("");
  GetDlgItem(kIdText)->ResetContent();
  // The drive and the report's slot number come from the field alone: a number typed over the
  // last choice takes the drive listed under it, never the one chosen before.
  std::string text = ChosenPortText();
  if (text.empty()) {
    m_nPort = -1;
    return false;
  }
  int port = ParsePort(text);
  if (port < 1 || port > kPorts || m_PortDrive[port] == 0) {
    m_nPort = -1;
    ui::MessageBox(Format("Disk %s has no drive.", text.c_str()));
    return false;
  }
  m_nPort = static_cast<int32_t>(m_PortDrive[port]);
  EnableControls(false);
  m_nSlot = port;
  m_strRootFolder = pagetask::RootFolder(stationFolder);
  m_pEdit = GetItem<ui::CColorEdit>(kIdStatus);
  m_pProgress = GetDlgItem(kIdProgress);
  JoinTask();  // the last task has ended (its controls came back); collect its thread
  std::lock_guard<std::mutex> lock(m_threadLock);
  m_bTaskRunning = true;
  m_thread = std::thread([this, thread] { thread(this); });
  return true;
}

void CPropertyPage_DBT::OnGetBbt() { StartTask("QC", GetBbtThread); }

void CPropertyPage_DBT::OnWriteBbt() {
  StartTask("QC", ZnBbtTicked() ? WriteBbtThread : WriteSotBbtThread);
}

void CPropertyPage_DBT::OnEraseAll() { StartTask("EA", EraseAllThread); }

void CPropertyPage_DBT::OnBnClickedButton3() { StartTask("QC", SortBbtThread); }

void CPropertyPage_DBT::ShowTextFile(const std::string& path) {
  std::string text = ReplacePathEnding(path, ".txt");
  std::FILE* f = platform::OpenFile(text, "rb");
  if (!f) return;
  ui::Control* list = GetDlgItem(kIdText);
  list->ResetContent();
  char line[kLineChars + 1];
  // Within the platform's read bound: a chosen file of gigabytes would fill the memory.
  for (long at = 0; at >= 0 && static_cast<uint64_t>(at) <= platform::kMaxReadBytes;
       at = std::ftell(f)) {
    if (!std::fgets(line, sizeof(line), f)) break;
    std::string l(line);
    size_t end = l.find_last_not_of(" \t\r\n");
    l.resize(end == std::string::npos ? 0 : end + 1);
    list->AddString(l);
  }
  std::fclose(f);
}

void CPropertyPage_DBT::OnBnClickedOpenFile() {
  ui::FileDialogRequest request;
  request.open = true;
  request.defaultExt = "txt";
  request.filter = "(*.txt)|*.txt||";
  request.flags = ui::kOfnHideReadOnly | ui::kOfnNoChangeDir;
  request.initialDir = ".";
  std::string path;
  if (!ui::FileDialog(this, request, &path)) path.clear();
  std::FILE* f = path.empty() ? nullptr : platform::OpenFile(path, "rb");
  if (!f) {
    ui::MessageBox("File is not exist.");
    return;
  }
  std::fclose(f);
  ui::ShellOpen(path, "open");
}
