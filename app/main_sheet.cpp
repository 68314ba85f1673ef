#include "app/main_sheet.h"

#include <cstdlib>

#include "app/znmp_page.h"
#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "jobs/run_globals.h"
#include "platform/format.h"
#include "ui/backend.h"
#include "ui/geometry.h"

namespace {

constexpr int kCaptionHeight = 23;  // the system caption height the layout leaves for the tabs
constexpr int kMargin = 7;

}  // namespace

uint32_t PageMaskFromText(const std::string& setUiPage) {
  std::string text = driveini::Trim(setUiPage);
  if (text.empty()) return kDefaultPageMask;
  uint32_t mask = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16)) & 0xFFFF;
  return mask | 1;
}

uint32_t ReadPageMask() {
  return PageMaskFromText(
      driveini::ReadText(kRUZeriSettingPath, "OP Setting", "SetUIPage", "", 11));
}

std::string PageTabCaption(int bit) {
  static const char* const kCaptions[kPageBits] = {"Main Function", "Set Param",  "Set Param(new)",
                                                   "Set BinLevel",  "RDT Result", "LaterBad Result",
                                                   "Bad Table"};
  if (bit < 0 || bit >= kPageBits) return std::string();
  return kCaptions[bit];
}

CMultiPageStationDlg::CMultiPageStationDlg(const std::string& caption)
    : ui::PropertySheet(caption) {}

bool CMultiPageStationDlg::OnInitDialog() {
  ui::PropertySheet::OnInitDialog();
  uint32_t mask = ReadPageMask();
  int tab = 0;
  for (int bit = 0; bit < kPageBits; ++bit) {
    if (mask & (1u << bit)) SetTabText(tab++, PageTabCaption(bit));
  }
  AppendSysMenu(ui::kScMinimize, "\xB3\xCC\xA4\x70\xA4\xC6");  // "minimise", code page 950
  AppendSysMenu(ui::kScMaximize, "\xB3\xCC\xA4\x6A\xA4\xC6");  // "maximise", code page 950
  AppendSysMenu(ui::kScRestore, "Restore");
  m_bInitialized = 1;
  ShowMaximized(true);
  if (m_closeAfterMs) SetTimer(kCloseTimer, m_closeAfterMs);
  return true;
}

void CMultiPageStationDlg::OnSysCommand(int command) {
  if (command == ui::kScClose && g_bAutoRunMode != 0) {
    int answer = ui::MessageBox(this, "Are you sure to exit?", "Confirm",
                                ui::kMbOkCancel | ui::kMbIconQuestion);
    if (answer != ui::kIdOk) return;
    g_bAutoRunMode = 0;
  }
  if (command == ui::kScClose) CloseDuringRun();
  ui::PropertySheet::OnSysCommand(command);
}

void CMultiPageStationDlg::CloseDuringRun() {
  CPropertyPage_ZNMP* page = nullptr;
  for (int i = 0; i < GetPageCount() && !page; ++i) {
    page = dynamic_cast<CPropertyPage_ZNMP*>(GetPage(i));
  }
  // A drive's steps are not cut short (a half-written drive would be lost): the run ends with
  // the drives' current steps and writes their results, and the operator sees that at once.
  if (!page || !page->IsRunning() || m_pClosingNotice) return;
  page->EndRunAfterThisPass();
  m_pClosingNotice =
      std::make_unique<CClosingNotice>(GetWindowText(), [page] { return page->SlotsAtWork(); });
  if (!m_pClosingNotice->Create(nullptr)) {
    m_pClosingNotice.reset();  // the window stays to show the run
    return;
  }
  ui::Rect size = ui::TemplateBounds(*m_pClosingNotice);
  if (ui::Backend* b = ui::GetBackend()) {
    m_pClosingNotice->MoveWindow(
        ui::NormalWindowRect(size.width, size.height + b->DialogFrameHeight(), b->WorkArea()));
  }
  ShowWindow(false);
  m_pClosingNotice->ShowWindow(true);
}

void CMultiPageStationDlg::OnDestroy() {
  m_pClosingNotice.reset();
  ui::PropertySheet::OnDestroy();
}

void CMultiPageStationDlg::OnSize(int width, int height) {
  ui::PropertySheet::OnSize(width, height);
  if (!m_bInitialized) return;
  int left = 0;
  int top = 0;
  m_TabRect = ui::Rect{left + kMargin, top + kMargin, width - 21, height - kCaptionHeight};
  m_PageRect = ui::Rect{left + 9, top + kCaptionHeight + kMargin, width - 27,
                        height - (2 * kCaptionHeight + 4)};
  // The toolkit's notebook keeps the tabs and the active page at these places itself.
}

void CMultiPageStationDlg::CloseAfter(uint32_t ms) {
  m_closeAfterMs = ms;
  if (IsCreated() && ms) SetTimer(kCloseTimer, ms);
}

void CMultiPageStationDlg::OnTimer(uint32_t id) {
  if (id != kCloseTimer) return;
  KillTimer(kCloseTimer);
  EndDialog(ui::kIdCancel);
}

// ---- closing notice

namespace {

constexpr uint32_t kNoticeTimer = 1;

}  // namespace

CClosingNotice::CClosingNotice(const std::string& caption,
                               std::function<std::vector<int>()> slotsAtWork)
    : ui::Dialog({{kIdText, ui::ControlKind::kStatic, "", {15, 15, 460, 48}, ui::kStyleNone},
                  {kIdProgress, ui::ControlKind::kProgress, "", {15, 70, 460, 14}, ui::kStyleNone}},
                 caption),
      m_slotsAtWork(std::move(slotsAtWork)) {}

std::string CClosingNotice::Text(const std::vector<int>& slotsAtWork) {
  if (slotsAtWork.empty()) return "Closing: writing the results of the run.";
  std::string slots;
  for (int slot : slotsAtWork) slots += (slots.empty() ? "" : ", ") + Format("%d", slot);
  if (slotsAtWork.size() == 1) {
    return "Closing: the drive in slot " + slots +
           " is finishing its current steps.\nThe program ends when it has finished and its "
           "results are written;\nleave the drive in place until then.";
  }
  return "Closing: the drives in slots " + slots +
         " are finishing their current steps.\nThe program ends when they have finished and "
         "their results are written;\nleave the drives in place until then.";
}

bool CClosingNotice::OnInitDialog() {
  m_nAtClose = static_cast<int>(m_slotsAtWork().size());
  if (ui::Control* bar = GetDlgItem(kIdProgress)) bar->SetRange(0, 100);
  Refresh();
  SetTimer(kNoticeTimer, 1000);
  return true;
}

void CClosingNotice::OnTimer(uint32_t id) {
  if (id == kNoticeTimer) Refresh();
}

void CClosingNotice::Refresh() {
  std::vector<int> slots = m_slotsAtWork();
  SetDlgItemText(kIdText, Text(slots));
  // The share of the drives at work at the close that have finished since.
  int done = m_nAtClose - static_cast<int>(slots.size());
  if (ui::Control* bar = GetDlgItem(kIdProgress)) {
    bar->SetPos(m_nAtClose > 0 ? done * 100 / m_nAtClose : 100);
  }
}
