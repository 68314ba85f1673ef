#include "viewers/test_message_dlg.h"

#include <cstdio>
#include <memory>

#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/sync.h"
#include "ui/backend.h"

namespace {

using platform::Format;

constexpr const char* kCaptionSection = "Result Dialog";

uint32_t U32At(const std::string& bytes, size_t offset) {
  if (offset + 4 > bytes.size()) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + offset);
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

std::string RightTrim(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

CTestMessageDlg::CTestMessageDlg(ui::Window* /*parent*/)
    : ui::Dialog(DialogTemplate(), "Test Message") {}

CTestMessageDlg::~CTestMessageDlg() { StopWatcher(); }

std::vector<ui::ControlTemplate> CTestMessageDlg::DialogTemplate() {
  using ui::ControlKind;
  return {
      {kIdStateLabel, ControlKind::kStatic, "State :", {10, 10, 90, 20}},
      {kIdState, ControlKind::kStatic, "", {100, 10, 500, 20}},
      {kIdErrCodeLabel, ControlKind::kStatic, "Error Code :", {10, 34, 90, 20}},
      {kIdErrCode, ControlKind::kStatic, "", {100, 34, 500, 20}},
      {kIdErrMsgLabel, ControlKind::kStatic, "Error Message:", {10, 58, 90, 20}},
      {kIdErrMsg1, ControlKind::kStatic, "", {100, 58, 500, 20}},
      {kIdErrMsg2, ControlKind::kStatic, "", {100, 80, 500, 20}},
      {kIdRdtGroup, ControlKind::kGroup, "RDT Result", {10, 106, 600, 250}},
      {kIdViewLabel, ControlKind::kStatic, "All Bad Spec :", {20, 126, 200, 20}},
      {kIdViewButton, ControlKind::kButton, "Bad", {520, 122, 80, 24}},
      {kIdOverLimit, ControlKind::kStatic, "", {220, 126, 290, 20}},
      {kIdChannel0, ControlKind::kReportList, "", {20, 170, 285, 176}},
      {kIdChannel1, ControlKind::kReportList, "", {315, 170, 285, 176}},
      {kIdReportLines,
       ControlKind::kListBox,
       "",
       {10, 364, 600, 220},
       ui::kStyleVScroll | ui::kStyleHScroll},
      {kIdOpenFile, ControlKind::kButton, "Open File", {10, 594, 100, 26}},
      {kIdOpenFolder, ControlKind::kButton, "Open Folder", {120, 594, 100, 26}},
      {ui::kIdCancel, ControlKind::kButton, "Cancel", {530, 594, 80, 26}},
  };
}

bool CTestMessageDlg::HandleEvent(int id, ui::Event event) {
  if (event == ui::Event::kClicked) {
    switch (id) {
      case kIdOpenFile:
        OnBnClickedOpenFile();
        return true;
      case kIdOpenFolder:
        OnBnClickedOpenFolder();
        return true;
      case kCmdSpace:
        OnMenuCommand();
        return true;
      case kIdViewButton:
        OnBad();
        return true;
      default:
        break;
    }
  }
  return ui::Dialog::HandleEvent(id, event);
}

bool CTestMessageDlg::OnInitDialog() {
  SetWindowText(Format("Result :  Port [ %d ]", static_cast<int>(m_nPort)));
  m_bStop = false;
  m_bHaveStamp = false;
  if (ui::Control* lines = GetDlgItem(kIdReportLines)) {
    lines->ResetContent();
    lines->SetHorizontalExtent(256);
  }
  SetAccelerators({{ui::kKeySpace, ui::kModNone, kCmdSpace}});
  std::string caption;
  for (int id :
       {kIdOpenFile, kIdOpenFolder, kIdStateLabel, kIdErrCodeLabel, kIdErrMsgLabel, kIdRdtGroup}) {
    LoadCaption(&caption, id);
  }
  SetDlgItemText(kIdState, m_strState);
  SetDlgItemText(kIdErrCode, m_strErrorCode);
  SetDlgItemText(kIdErrMsg1, m_strErrorMsg.substr(0, 40));
  SetDlgItemText(kIdErrMsg2, m_strErrorMsg.size() > 40 ? m_strErrorMsg.substr(40) : "");
  int station = GetTestStation();
  if (station == 2) {
    SetDlgItemText(kIdViewButton, "RDT");
  } else if (station == 10) {
    SetDlgItemText(kIdViewButton, "Scan 1");
  }
  InitChannelLists();
  OnBad();
  if (m_bEnableChannels == 0) {
    if (ui::Control* c = GetDlgItem(kIdChannel0)) c->EnableWindow(false);
    if (ui::Control* c = GetDlgItem(kIdChannel1)) c->EnableWindow(false);
  }
  m_thread = platform::CreateThreadObject(0, [this]() { return WatchReportThread(this); });
  return true;
}

void CTestMessageDlg::LoadCaption(std::string* out, int id) {
  const char* key = "Unknown";
  switch (id) {
    case kIdOpenFile:
      key = "IDC_BTN_OPEN_FILE";
      break;
    case kIdOpenFolder:
      key = "IDC_BTN_OPEN_FOLDER";
      break;
    case kIdStateLabel:
      key = "IDC_STATIC_STATE";
      break;
    case kIdErrCodeLabel:
      key = "IDC_STATIC_ERR_CODE";
      break;
    case kIdErrMsgLabel:
      key = "IDC_STATIC_ERR_MSG";
      break;
    case kIdRdtGroup:
      key = "IDC_STATIC_RDT_LOG";
      break;
    default:
      break;
  }
  std::string file = GetLanguageIniPath();
  if (file.empty()) file = ".\\Configuration\\System\\ENG.ini";
  *out =
      platform::CaptionFileText(file, driveini::ReadTrimmed(file, kCaptionSection, key, "", 260));
  SetDlgItemText(id, *out);
}

void CTestMessageDlg::InitChannelLists() {
  ui::Control* lists[2] = {GetDlgItem(kIdChannel0), GetDlgItem(kIdChannel1)};
  if (!lists[0] || !lists[1]) return;
  int width = lists[0]->GetWindowRect().width;
  int unit = width / 11;
  for (int l = 0; l < 2; ++l) {
    ui::Control* list = lists[l];
    list->DeleteAllItems();
    if (list->GetColumnCount() == 0) {
      list->InsertColumn(0, "CE", unit, 2);
      list->InsertColumn(1, "All", unit * 2, 2);
      list->InsertColumn(2, "P0", unit * 2, 2);
      list->InsertColumn(3, "P1", unit * 2, 2);
      list->InsertColumn(4, "P2", unit * 2, 2);
      list->InsertColumn(5, "P3", width - unit * 9, 2);
    }
    for (int r = 0; r < 8; ++r) {
      int row = list->InsertItem(r, Format("%d", r + l * 8));
      for (int c = 1; c < 6; ++c) list->SetItemText(row, c, "0");
    }
  }
}

void CTestMessageDlg::OnBad() {
  std::string path =
      GetProgramFolder() + "\\Configuration\\Temp\\" + Format("#%d.bin", static_cast<int>(m_nPort));
  std::string caption = GetDlgItemText(kIdViewButton);
  enum class View { kRdt, kScan1, kScan2 } view;
  if (platform::EqualsNoCase(caption, "RDT")) {
    view = View::kRdt;
    SetDlgItemText(kIdViewLabel, "RDT");
    SetDlgItemText(kIdViewButton, "Scan 1");
  } else if (platform::EqualsNoCase(caption, "Scan 1")) {
    view = View::kScan1;
    SetDlgItemText(kIdViewLabel, "Scan 1 (Early Bad)");
    SetDlgItemText(kIdViewButton, "Scan 2");
  } else {
    view = View::kScan2;
    SetDlgItemText(kIdViewLabel, "Scan 2 (All Bad)");
    SetDlgItemText(kIdViewButton, "RDT");
  }
  ui::Control* lists[2] = {GetDlgItem(kIdChannel0), GetDlgItem(kIdChannel1)};
  for (ui::Control* list : lists) {
    if (!list) continue;
    for (int r = 0; r < list->GetItemCount(); ++r) {
      for (int c = 1; c < 6; ++c) list->SetItemText(r, c, "0");
    }
  }
  SetDlgItemText(kIdOverLimit, "");

  std::string bytes;
  if (!platform::ReadHostFile(platform::HostPath(path), &bytes)) return;
  // Only whole records count: the run may still be appending the last one.
  const char* tag = view == View::kRdt ? "RDT" : view == View::kScan1 ? "SCA1" : "SCA2";
  size_t tagLength = view == View::kRdt ? 3 : 4;
  size_t found = std::string::npos;
  for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    if (bytes.compare(at, tagLength, tag) == 0) found = at;
  }
  if (found == std::string::npos) return;
  auto first = [&](int ce, int slot, int plane) {
    return U32At(bytes, found + 12 + ce * 256 + slot * 16 + plane * 4);
  };
  auto second = [&](int ce, int slot, int plane) {
    return U32At(bytes, found + 16396 + ce * 3328 + slot * 208 + plane * 52);
  };
  uint32_t limit = U32At(bytes, found + 4);
  auto show = [&](ui::Control* list, int row, const uint32_t* a, const uint32_t* b) {
    if (!list || row < 0 || row >= list->GetItemCount()) return;
    uint64_t all = 0;
    for (int p = 0; p < 4; ++p) all += static_cast<uint64_t>(a[p]) + b[p];
    list->SetItemText(row, 1, Format("%d", static_cast<int>(all)));
    for (int p = 0; p < 4; ++p) list->SetItemText(row, 2 + p, Format("%d / %d", a[p], b[p]));
  };
  std::string over;
  if (view == View::kRdt) {
    for (int c = 0; c < 16; ++c) {
      for (int h = 0; h < 2; ++h) {
        uint32_t a[4], b[4];
        for (int p = 0; p < 4; ++p) {
          a[p] = first(c, h, p);
          b[p] = second(c, h, p);
        }
        show(h == 0 ? lists[0] : lists[1], h == 0 ? c : c - 8, a, b);
      }
    }
    for (int h = 0; h < 2; ++h) {
      for (int c = 0; c < 16; ++c) {
        for (int p = 0; p < 4; ++p) {
          if (static_cast<uint64_t>(first(c, h, p)) + second(c, h, p) > limit) {
            over += Format("CE_%d, ", c);
            break;
          }
        }
      }
    }
  } else {
    for (int c = 0; c < 16; ++c) {
      uint32_t a[4] = {}, b[4] = {};
      for (int h = 0; h < 4; ++h) {
        for (int p = 0; p < 4; ++p) {
          a[p] += first(c, h, p);
          b[p] += second(c, h, p);
        }
      }
      for (int p = 0; p < 4; ++p) {
        if (static_cast<uint64_t>(a[p]) + b[p] > limit) {
          over += Format("CE_%d, ", c);
          break;
        }
      }
      show(c < 8 ? lists[0] : lists[1], c < 8 ? c : c - 8, a, b);
    }
  }
  SetDlgItemText(kIdOverLimit, over.empty() ? std::string() : over + " bad block too much!!");
}

void CTestMessageDlg::WatchReportOnce() {
  ui::Control* box = GetDlgItem(kIdReportLines);
  if (!box) return;
  std::string host = platform::HostPath(m_strReportPath);
  platform::FileStamp stamp;
  if (!platform::StampOfHostPath(host, &stamp)) return;
  // The whole stamp (size and nanosecond times): two appends within one second differ too.
  if (m_bHaveStamp && stamp == m_lastStamp) return;
  int n = box->GetCount();
  platform::UniqueFile file(std::fopen(host.c_str(), "rb"));
  if (!file) return;
  char piece[255];
  int k = 0;
  while (std::fgets(piece, sizeof(piece), file.get()) != nullptr) {
    std::string line = RightTrim(piece);
    if (line.empty()) continue;
    ++k;
    if (k > n) box->AddString(line);
  }
  if (n > k) box->ResetContent();
  int count = box->GetCount();
  if (count > 0) box->SetCurSel(count - 1);
  m_lastStamp = stamp;
  m_bHaveStamp = true;
}

uint32_t CTestMessageDlg::WatchReportThread(CTestMessageDlg* dialog) {
  while (!dialog->m_bStop.load()) {
    dialog->WatchReportOnce();
    platform::Sleep(100);
  }
  return 0;
}

void CTestMessageDlg::StopWatcher() {
  m_bStop = true;
  if (m_thread) {
    platform::JoinThread(m_thread);
    m_thread.reset();
  }
}

void CTestMessageDlg::OnMenuCommand() {
  if (GetTestStation() != 2) return;
  m_bClosedByKey = 1;
  OnCancel();
}

void CTestMessageDlg::OnCancel() {
  m_bStop = true;
  platform::Sleep(200);
  if (m_thread) {
    ui::WaitDispatching(
        [this]() { return platform::WaitForSingleObject(m_thread, 0) == platform::kWaitObject0; },
        ui::kInfinite);
  }
  StopWatcher();
  ui::Dialog::OnCancel();
}

void CTestMessageDlg::OnDestroy() {
  // EndDialog without OnCancel leaves the watcher running into DestroyWindow.
  StopWatcher();
  ui::Dialog::OnDestroy();
}

void CTestMessageDlg::OnBnClickedOpenFile() { ui::ShellOpen(m_strReportPath, "open"); }

void CTestMessageDlg::OnBnClickedOpenFolder() { ui::ShellOpen(m_strReportFolder, "explore"); }
