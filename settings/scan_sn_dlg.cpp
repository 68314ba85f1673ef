#include "settings/scan_sn_dlg.h"

#include "jobs/run_globals.h"
#include "platform/format.h"
#include "ui/backend.h"

CScanSNDlg::CScanSNDlg(ui::Window* /*parent*/)
    : ui::Dialog(DialogTemplate(), "Please Scan Serial Number") {}

std::vector<ui::ControlTemplate> CScanSNDlg::DialogTemplate() {
  using ui::ControlKind;
  return {
      {kIdTesterText, ControlKind::kStatic, "Tester # :", {10, 14, 120, 20}},
      {kIdSerial, ControlKind::kEdit, "", {130, 12, 240, 22}},
      {kIdWwnLabel, ControlKind::kStatic, "WWN:", {10, 44, 120, 20}},
      {kIdWwn, ControlKind::kEdit, "", {130, 42, 240, 22}},
      {ui::kIdCancel, ControlKind::kButton, "Cancel", {290, 76, 80, 26}},
  };
}

bool CScanSNDlg::OnInitDialog() {
  if (m_nTesterNo < 1 || m_nTesterNo > 48) return true;
  SetDlgItemText(kIdTesterText, platform::Format("Tester [ %02d ] :", m_nTesterNo));
  AddMinimizeBox();
  SetTopmost(true);
  GetDlgItem(kIdWwnLabel)->ShowWindow(false);
  GetDlgItem(kIdWwn)->ShowWindow(false);
  GetDlgItem(kIdSerial)->EnableWindow(true);
  GotoDlgCtrl(kIdSerial);
  SetTimer(kTimerShow, 200);
  return true;
}

bool CScanSNDlg::PreTranslateKey(int key, int modifiers, bool pressed) {
  if (pressed && key == ui::kKeyEscape) return true;
  if (pressed && key == ui::kKeyReturn && GetFocusId() == kIdSerial) {
    m_strScannedSN.clear();
    std::string text = GetDlgItemText(kIdSerial);
    auto again = [&](const std::string& message) {
      ui::MessageBox(this, message, ui::AppTitle(), ui::kMbOk);
      SetDlgItemText(kIdSerial, "");
      GotoDlgCtrl(kIdSerial);
      return true;
    };
    if (text.empty() || text.size() > 20) {
      return again(platform::Format("SN BarCode length(%d) is not correct, Please double check!!",
                                    static_cast<int>(text.size())));
    }
    for (uint32_t slot = 1; slot <= 8; ++slot) {
      std::string held = GetSlotScannedSN(slot);
      if (!held.empty() && held == text) {
        return again("SN BarCode is Duplicate , Please double check!!");
      }
    }
    m_strScannedSN = text;
    EndDialog(ui::kIdOk);
    return true;
  }
  if (!pressed && key == kKeyD && (modifiers & ui::kModCtrl)) {
    m_strScannedSN = kControlDCode;
    EndDialog(ui::kIdOk);
    return true;
  }
  return false;
}

void CScanSNDlg::OnTimer(uint32_t id) {
  if (id != kTimerShow) return;
  // A stopped run asks no more scans.
  if (g_RunStopState == kRunStopRequested) {
    EndDialog(ui::kIdCancel);
    return;
  }
  // The window comes back on top; a minimised one stays minimised.
  ShowWindow(true);
}
