#include "app/main_sheet.h"

#include <cstdlib>

#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "jobs/run_globals.h"
#include "ui/backend.h"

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
  ui::PropertySheet::OnSysCommand(command);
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
