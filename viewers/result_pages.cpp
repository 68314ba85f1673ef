#include "viewers/result_pages.h"

#include <cstdlib>

#include "drive/ini_access.h"
#include "jobs/page_slot_state.h"
#include "platform/format.h"
#include "viewers/block_map_dlg.h"
#include "viewers/ce_map_dlg.h"

CPropertyPage_RDTResult::CPropertyPage_RDTResult(const std::string& caption)
    : ui::PropertyPage(caption, DialogTemplate()) {}

std::vector<ui::ControlTemplate> CPropertyPage_RDTResult::DialogTemplate() {
  return {{kIdBlockMap, ui::ControlKind::kButton, "Block Map", {10, 10, 100, 26}}};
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
  return false;
}

CPropertyPage_LBResult::CPropertyPage_LBResult(const std::string& caption)
    : ui::PropertyPage(caption, DialogTemplate()) {}

std::vector<ui::ControlTemplate> CPropertyPage_LBResult::DialogTemplate() {
  using ui::ControlKind;
  return {
      {kIdPort, ControlKind::kDropList, "", {10, 10, 70, 300}},
      {kIdBlockMap, ControlKind::kButton, "Block Map", {90, 10, 100, 26}},
      {kIdBrowse, ControlKind::kButton, "Browse", {200, 10, 100, 26}},
  };
}

bool CPropertyPage_LBResult::OnInitDialog() {
  ui::Control* combo = GetDlgItem(kIdPort);
  combo->ResetContent();
  for (int port = 1; port <= 24; ++port) combo->AddString(platform::Format("%d", port));
  combo->SetCurSel(0);
  return true;
}

bool CPropertyPage_LBResult::OnSetActive() {
  g_ActivePage = kActivePageLaterBadResult;
  return ui::PropertyPage::OnSetActive();
}

int CPropertyPage_LBResult::SelectedPort() const {
  ui::Control* combo = GetDlgItem(kIdPort);
  int sel = combo ? combo->GetCurSel() : ui::kErr;
  if (sel == ui::kErr) return 0;
  return std::atoi(combo->GetLBText(sel).c_str());
}

void CPropertyPage_LBResult::OnBnClickedBlockMap() {
  CBlockMapDlg dialog(this);
  dialog.m_nSlot = SelectedPort();
  dialog.DoModal(this);
}

void CPropertyPage_LBResult::OnBnClickedBrowse() {
  CCEMapDlg dialog(this);
  dialog.m_nPort = static_cast<uint32_t>(SelectedPort());
  dialog.m_strMpBinCode =
      driveini::ReadTrimmed(".\\param.ini", "Device Info", "ISP_MPBINCode", "", 260);
  dialog.DoModal(this);
}

bool CPropertyPage_LBResult::HandleEvent(int id, ui::Event event) {
  if (event != ui::Event::kClicked) return false;
  if (id == kIdBlockMap) {
    OnBnClickedBlockMap();
    return true;
  }
  if (id == kIdBrowse) {
    OnBnClickedBrowse();
    return true;
  }
  return false;
}
