// ui_wx_smoke: opens a sheet whose first page holds every control kind, drawn by the wxWidgets
// back end, tells the caller when it is on screen (--ready FILE) and closes itself after
// --close-after milliseconds, and with --ready not before the caller has answered with
// FILE.shot. The smoke test takes its screenshot in between.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "ui/backend.h"
#include "ui/color_edit.h"
#include "ui/hover_button.h"
#include "ui/icons.h"
#include "ui/sheet.h"
#include "ui/wx/wx_backend.h"

namespace {

using ui::ControlKind;

constexpr int kIcon = 900;
constexpr uint32_t kReadyTimer = 1;
constexpr uint32_t kCloseTimer = 2;
constexpr uint32_t kProgressTimer = 3;
constexpr uint32_t kDialogTimer = 4;

// A modal dialog on top of the sheet that ends itself: nested modal loops and dialog timers.
class SelfClosingDialog : public ui::Dialog {
 public:
  SelfClosingDialog()
      : ui::Dialog(
            {{10, ControlKind::kEdit, "typed", {10, 10, 160, 26}, ui::kStyleNone},
             {ui::kIdOk, ControlKind::kButton, "OK", {10, 45, 75, 28}, ui::kStyleNone},
             {ui::kIdCancel, ControlKind::kButton, "Cancel", {95, 45, 75, 28}, ui::kStyleNone}},
            "Modal dialog") {}
  bool OnInitDialog() override {
    SetTimer(1, 800);
    return true;
  }
  void OnTimer(uint32_t) override {
    KillTimer(1);
    m_text = GetDlgItemText(10);
    OnOK();
  }
  std::string m_text;
};

std::vector<ui::ControlTemplate> EveryControl() {
  return {
      {100, ControlKind::kGroup, "Group frame", {5, 5, 330, 250}, ui::kStyleNone},
      {101, ControlKind::kButton, "Push button", {15, 25, 120, 28}, ui::kStyleNone},
      {102, ControlKind::kCheckBox, "Check box", {150, 25, 150, 24}, ui::kStyleNone},
      {103, ControlKind::kEdit, "Edit text", {15, 60, 140, 26}, ui::kStyleNone},
      {104, ControlKind::kEdit, "secret", {165, 60, 140, 26}, ui::kStylePassword},
      {105, ControlKind::kStatic, "Static text", {15, 95, 140, 20}, ui::kStyleNone},
      {106, ControlKind::kDropList, "", {15, 120, 140, 30}, ui::kStyleNone},
      {107, ControlKind::kCombo, "", {165, 120, 140, 30}, ui::kStyleSorted},
      {108, ControlKind::kListBox, "", {15, 160, 140, 85}, ui::kStyleNone},
      {109, ControlKind::kProgress, "", {165, 160, 140, 20}, ui::kStyleNone},
      {110, ControlKind::kAnimation, "", {165, 190, 32, 32}, ui::kStyleNone},
      {1528, ControlKind::kHoverButton, "00:00:00", {205, 190, 110, 40}, ui::kStyleNone},
      {1215, ControlKind::kColorEdit, "Error*0x012", {345, 10, 120, 60}, ui::kStyleDisabled},
      {1216, ControlKind::kColorEdit, "PASS", {475, 10, 120, 60}, ui::kStyleDisabled},
      {111, ControlKind::kReportList, "", {345, 80, 250, 175}, ui::kStyleNone},
      {112, ControlKind::kGrid, "", {5, 265, 590, 200}, ui::kStyleNone},
  };
}

class ControlsPage : public ui::PropertyPage {
 public:
  ControlsPage(uint32_t closeAfterMs, std::string readyFile)
      : ui::PropertyPage("Every control", EveryControl()),
        m_closeAfter(closeAfterMs),
        m_readyFile(std::move(readyFile)) {}

  bool OnInitDialog() override {
    for (const char* s : {"Default", "25INCH", "UNIT"}) GetDlgItem(106)->AddString(s);
    GetDlgItem(106)->SetCurSel(1);
    for (const char* s : {"200", "100", "133"}) GetDlgItem(107)->AddString(s);
    GetDlgItem(107)->SetCurSel(0);
    for (int i = 1; i <= 8; ++i) GetDlgItem(108)->AddString("Port " + std::to_string(i));
    GetDlgItem(102)->SetCheck(1);
    GetDlgItem(109)->SetRange(0, 100);
    GetDlgItem(109)->SetPos(60);
    GetDlgItem(110)->Play();

    auto* time = GetItem<ui::CHoverButton>(1528);
    time->SetIcon(kIcon, 0);
    time->SetAlign(0, true);
    auto* error = GetItem<ui::CColorEdit>(1215);
    error->SetColors2(0x000000, 0x0000FF);  // red
    error->Invalidate();
    auto* pass = GetItem<ui::CColorEdit>(1216);
    pass->SetColors2(0x000000, 0x00FF00);  // green
    pass->Invalidate();

    ui::Control* list = GetDlgItem(111);
    list->InsertColumn(0, "Port", 60);
    list->InsertColumn(1, "State", 120);
    for (int i = 0; i < 6; ++i) {
      list->InsertItem(i, std::to_string(i + 1));
      list->SetItemText(i, 1, i % 2 ? "PASS" : "Error");
    }

    // A block-map-like grid: 137 columns, CE columns 60 wide, block columns 20 wide.
    ui::Control* grid = GetDlgItem(112);
    grid->InsertColumn(0, "", 0);
    for (int g = 0; g < 8; ++g) {
      grid->InsertColumn(1 + 17 * g, "CE_" + std::to_string(g), 60);
      for (int b = 0; b < 16; ++b) {
        const char hex[] = "0123456789abcdef";
        grid->InsertColumn(2 + 17 * g + b, std::string(1, hex[b]), 20);
      }
    }
    for (int r = 0; r < 40; ++r) {
      char label[16];
      std::snprintf(label, sizeof label, "%03X0 h", r);
      grid->InsertItem(r, label);
      for (int g = 0; g < 8; ++g) {
        grid->SetItemText(r, 1 + 17 * g, label);
        grid->SetCellBkColor(r, 1 + 17 * g, 0xFFFF64);
        for (int b = 0; b < 16; ++b) {
          grid->SetCellBkColor(r, 2 + 17 * g + b, b % 2 ? 0xE6E6E6 : 0xFFFFFF);
        }
      }
    }
    grid->SetCellColors(3, 5, 0xFFFFFF, 0x000000);
    grid->SetItemText(3, 5, "0_Early Bad");
    grid->SetCellColors(7, 20, 0xFFFFFF, 0x0000CC);

    SetTimer(kReadyTimer, 1500);
    SetTimer(kDialogTimer, 3000);
    SetTimer(kProgressTimer, 200);
    SetTimer(kCloseTimer, m_closeAfter);
    return true;
  }

  void OnTimer(uint32_t id) override {
    if (id == kProgressTimer) {
      ui::Control* bar = GetDlgItem(109);
      bar->SetPos((bar->GetPos() + 5) % 101);
    } else if (id == kReadyTimer) {
      KillTimer(kReadyTimer);
      if (!m_readyFile.empty()) std::ofstream(m_readyFile) << "ready\n";
    } else if (id == kDialogTimer) {
      KillTimer(kDialogTimer);
      SelfClosingDialog dlg;
      m_dialogOk = dlg.DoModal(this) == ui::kIdOk && dlg.m_text == "typed";
    } else if (id == kCloseTimer) {
      // The caller's screenshot comes first, however long it takes to come (a minute at most).
      if (!m_readyFile.empty() && !std::ifstream(m_readyFile + ".shot") && ++m_closeWaits < 600) {
        SetTimer(kCloseTimer, 100);
        return;
      }
      KillTimer(kCloseTimer);
      Sheet()->EndDialog(m_dialogOk ? ui::kIdOk : ui::kIdCancel);
    }
  }

 private:
  uint32_t m_closeAfter;
  std::string m_readyFile;
  int m_closeWaits = 0;
  bool m_dialogOk = false;
};

ui::IconImage MakeIcon() {
  ui::IconImage icon{24, 24, std::vector<uint32_t>(24 * 24, 0)};
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      int dx = x - 12, dy = y - 12;
      if (dx * dx + dy * dy <= 100) icon.pixels[y * 24 + x] = 0xFF2080E0;
    }
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t closeAfter = 8000;
  std::string ready;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--close-after") == 0 && i + 1 < argc) {
      closeAfter = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (std::strcmp(argv[i], "--ready") == 0 && i + 1 < argc) {
      ready = argv[++i];
    }
  }
  std::string error;
  if (!ui::wx::StartToolkit(argc, argv, &error)) {
    std::fprintf(stderr, "ui_wx_smoke: %s\n", error.c_str());
    return 2;
  }
  ui::SetBackend(ui::wx::GetWxBackend());
  ui::RegisterIcon(kIcon, MakeIcon());
  int result;
  {
    ControlsPage page(closeAfter, ready);
    ui::PropertyPage second("Second page");
    ui::PropertySheet sheet("ZN SSD MP Tool V1.0");
    sheet.AddPage(&page);
    sheet.AddPage(&second);
    sheet.MoveWindow(ui::Rect{0, 0, 640, 540});
    result = sheet.DoModal();
  }
  ui::wx::StopToolkit();
  return result == ui::kIdOk ? 0 : 1;
}
