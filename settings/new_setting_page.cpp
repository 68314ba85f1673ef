// The Set Param(new) page: template, life cycle, message map, enabling, single-control handlers.
#include "settings/new_setting_page.h"

#include <cstdlib>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "platform/debug_output.h"
#include "platform/format.h"
#include "settings/access_lock.h"
#include "settings/new_setting_lists.h"
#include "settings/parameter_files.h"
#include "settings/sn_setting_dlg.h"
#include "ui/backend.h"

using namespace newsetting;

namespace {

using ui::ControlKind;
using ui::ControlTemplate;

ControlTemplate C(int id, ControlKind kind, const char* caption, uint32_t style = ui::kStyleNone) {
  return ControlTemplate{id, kind, caption, {0, 0, 80, 20}, style};
}

int Box(ui::Window* owner, const std::string& text, uint32_t type = ui::kMbOk) {
  return ui::MessageBox(owner, text, ui::AppTitle(), type);
}

}  // namespace

CPropertyPage_NewSetting::CPropertyPage_NewSetting()
    : ui::PropertyPage("Set Param(new)", DialogTemplate()) {}

CPropertyPage_NewSetting::~CPropertyPage_NewSetting() = default;

std::vector<ControlTemplate> CPropertyPage_NewSetting::DialogTemplate() {
  using K = ControlKind;
  constexpr uint32_t kHidden = ui::kStyleHidden;
  constexpr uint32_t kDisabled = ui::kStyleDisabled;
  std::vector<ControlTemplate> t = {
      C(kIdCommonGroup, K::kGroup, "Common Setting"),
      C(kIdMpBinLabel, K::kStatic, "MP BIN"),
      C(kIdMpBin, K::kEdit, ""),
      C(kIdMpBinLoad, K::kButton, "Load"),
      C(kIdRdtBinLabel, K::kStatic, "RDT BIN "),
      C(kIdRdtBin, K::kEdit, ""),
      C(kIdRdtBinLoad, K::kButton, "Load"),
      C(kIdLogFolderLabel, K::kStatic, "Log Folder"),
      C(kIdLogFolder, K::kEdit, ""),
      C(kIdLogFolderLoad, K::kButton, "Load"),
      C(kIdControllerLabel, K::kStatic, "Controller Type"),
      C(kIdController, K::kCombo, "", kDisabled),
      C(kIdPretestLabel, K::kStatic, "Pretest"),
      C(kIdPretest, K::kCombo, ""),
      C(kIdBoardTypeLabel, K::kStatic, "Board Type"),
      C(kIdBoardType, K::kCombo, ""),
      C(kIdFlashIfLabel, K::kStatic, "Flash IF"),
      C(kIdFlashIf, K::kCombo, ""),
      C(kIdRdtClockLabel, K::kStatic, "RDT Clock"),
      C(kIdRdtClock, K::kCombo, ""),
      C(kIdMpClockLabel, K::kStatic, "MP Clock"),
      C(kIdMpClock, K::kCombo, ""),
      C(kIdWriteClockLabel, K::kStatic, "Write Clock"),
      C(kIdWriteClock, K::kCombo, ""),

      C(kIdMpGroup, K::kGroup, "MP"),
      C(kIdModelNameLabel, K::kStatic, "Model Name"),
      C(kIdModelName, K::kEdit, ""),
      C(kIdFwNameLabel, K::kStatic, "F/W Name"),
      C(kIdFwName, K::kEdit, ""),
      C(kIdStartSnLabel, K::kStatic, "Start SN"),
      C(kIdStartSn, K::kEdit, "", kDisabled),
      C(kIdSnSetting, K::kButton, "..."),
      C(kIdVendorInfoLabel, K::kStatic, "Vendor Info"),
      C(kIdVendorInfo, K::kEdit, ""),
      C(kIdSetSsdSize, K::kCheckBox, "Set SSD Size"),
      C(kIdSsdSize, K::kEdit, ""),
      C(kIdSsdSizeUnit, K::kStatic, "(GB)"),
      C(kIdUseFixedSn, K::kCheckBox, "Use Fixed SN"),
      C(kIdKeepModelFwSn, K::kCheckBox, "Keep Model/FW/SN"),
      C(kIdCacheSizeLabel, K::kStatic, "SLC CacheSize (GB)"),
      C(kIdCacheSize, K::kCombo, ""),

      C(kIdMpOtherGroup, K::kGroup, "MP Other"),
      C(kIdSkipMpScan, K::kCheckBox, "Skip MP Scan"),
      C(kIdMaxBadLabel, K::kStatic, "Max Bad Block %"),
      C(kIdMaxBad, K::kCombo, ""),
      C(kIdThermal, K::kCheckBox, "Put Thermal Sensor"),
      C(kIdMaxCapacityLabel, K::kStatic, "Maximum capacity"),
      C(kIdMaxCapacity, K::kDropList, ""),
      C(kIdSsc, K::kCheckBox, "Enable SATA SSC"),
      C(kIdMinCapacityLabel, K::kStatic, "Minimum capacity"),
      C(kIdMinCapacity, K::kDropList, ""),
      C(kIdCheckBbt, K::kCheckBox, "Check BBT"),
      C(kIdCheckThirdPartyBbt, K::kCheckBox, "Check Thrid Party BBT"),
      C(kIdDevslp, K::kCheckBox, "DEVSLP Enable ", kHidden),
      C(kIdPm1, K::kCheckBox, "PM1 EN", kHidden),

      C(kIdRdtGroup, K::kGroup, "RDT"),
      C(kIdSkipRdtScan, K::kCheckBox, "Skip RDT Scan"),
      C(kIdSkipSdr, K::kCheckBox, "Skip SDR"),
      C(kIdRdtDynamicCe, K::kCheckBox, "RDT Dynamic CE"),
      C(kIdSkipWindowTest, K::kCheckBox, "Skip WindowTest"),
      C(kIdPercentCount, K::kCheckBox, "Percent / Count"),
      C(kIdRdtMaxBadLabel, K::kStatic, "RDT Max Bad Block Percent"),
      C(kIdRdtMaxBad, K::kCombo, ""),
      C(kIdEraseFailLabel, K::kStatic, "RDT Erase fail"),
      C(kIdEraseFailRatio, K::kCombo, ""),
      C(kIdEraseFailCount, K::kEdit, ""),
      C(kIdProgramFailLabel, K::kStatic, "RDT Program fail"),
      C(kIdProgramFailRatio, K::kCombo, ""),
      C(kIdProgramFailCount, K::kEdit, ""),
      C(kIdReadFailLabel, K::kStatic, "RDT Read fail"),
      C(kIdReadFailRatio, K::kCombo, ""),
      C(kIdReadFailCount, K::kEdit, ""),
      C(kIdXlcLoop, K::kCheckBox, "XLC Loop"),
      C(kIdXlcCycle, K::kEdit, ""),
      C(kIdEccLabel, K::kStatic, "ECC threshold"),
      C(kIdEcc, K::kCombo, ""),
      C(kIdSlcLoop, K::kCheckBox, "SLC Loop"),
      C(kIdSlcCycle, K::kEdit, ""),
      C(kIdSlcEccLabel, K::kStatic, "SLC ECC"),
      C(kIdSlcEcc, K::kCombo, ""),

      C(kIdSmartGroup, K::kGroup, "SMART"),
      C(kIdResetSmart, K::kCheckBox, "Reset Smart after MP"),
      C(kIdSmart01, K::kCheckBox, "Disable Smart ID - 01"),
      C(kIdSmartC2, K::kCheckBox, "Disable Smart ID - C2"),
      C(kIdSmartC3, K::kCheckBox, "Disable Smart ID - C3"),
      C(kIdSmartC4, K::kCheckBox, "Disable Smart ID - C4"),
      C(kIdSmartC5, K::kCheckBox, "Disable Smart ID - C5"),
      C(kIdSmartC7, K::kCheckBox, "Disable Smart ID - C7"),
      C(kIdFixedTempLabel, K::kStatic, "Fixed Temperature"),
      C(kIdFixedTemp, K::kCombo, ""),
      C(kIdTempMax, K::kCombo, ""),

      C(kIdCeMapGroup, K::kGroup, "CH/CE Map"),
      C(kIdCeEnable, K::kCheckBox, "Enable"),
      C(kIdCh0Group, K::kGroup, "CH0 CE Map"),
      C(kIdCh1Group, K::kGroup, "CH1 CE Map"),

      C(kIdButtonFrame, K::kGroup, ""),
      C(kIdSave, K::kButton, "Save", kDisabled),
      C(kIdEdit, K::kButton, "Edit"),
      C(kIdCancel, K::kButton, "Cancel", kDisabled),
  };
  for (int n = 0; n < 16; ++n) {
    t.push_back({CeBoxId(n), K::kCheckBox, platform::Format("CE%d", n), {0, 0, 60, 20}});
  }
  return t;
}

bool CPropertyPage_NewSetting::HandleEvent(int id, ui::Event event) {
  using M = ui::MessageMap<CPropertyPage_NewSetting>;
  using ui::Event;
  static const M map = {
      M::On(kIdMpBinLoad, Event::kClicked, &CPropertyPage_NewSetting::OnLoadMpBin),
      M::On(kIdRdtBinLoad, Event::kClicked, &CPropertyPage_NewSetting::OnLoadRdtBin),
      M::On(kIdSnSetting, Event::kClicked, &CPropertyPage_NewSetting::OnBnClickedSnSetting),
      M::On(kIdSave, Event::kClicked, &CPropertyPage_NewSetting::OnSave),
      M::On(kIdEdit, Event::kClicked, &CPropertyPage_NewSetting::OnBnClickedEdit),
      M::On(kIdCancel, Event::kClicked, &CPropertyPage_NewSetting::OnBnClickedCancel),
      M::On(kIdPercentCount, Event::kClicked, &CPropertyPage_NewSetting::OnBnClickedPercentCount),
      M::On(kIdCeEnable, Event::kClicked, &CPropertyPage_NewSetting::OnBnClickedEnable),
      M::On(kIdSetSsdSize, Event::kClicked, &CPropertyPage_NewSetting::OnBnClickedSetSsdSize),
      M::On(kIdFixedTemp, Event::kSelChange,
            &CPropertyPage_NewSetting::OnCbnSelchangeFixedTemperature),
      M::On(kIdFlashIf, Event::kSelChange, &CPropertyPage_NewSetting::OnCbnSelchangeFlashIf),
      M::On(kIdLogFolderLoad, Event::kClicked, &CPropertyPage_NewSetting::OnBnClickedLoad),
      M::On(kIdCacheSize, Event::kKillFocus, &CPropertyPage_NewSetting::OnCbnKillfocusSlcCacheSize),
  };
  return map.Dispatch(this, id, event);
}

// ---- life cycle

bool CPropertyPage_NewSetting::OnInitDialog() {
  m_bEditing = false;
  m_bLayoutReady = false;
  LayoutControls();
  m_bLayoutReady = true;
  UpdateData(false);
  return true;
}

void CPropertyPage_NewSetting::OnSize(int width, int height) {
  ui::PropertyPage::OnSize(width, height);
  if (m_bLayoutReady) LayoutControls();
}

bool CPropertyPage_NewSetting::OnSetActive() {
  settings::ResetParamPaths();
  LoadParam();
  EnableEditControls(false);
  return true;
}

bool CPropertyPage_NewSetting::OnKillActive() {
  if (!m_bEditing) return true;
  if (Box(this, "Exit without saving?", ui::kMbOkCancel) != ui::kIdOk) return false;
  m_bEditing = false;
  EnableSaveButtons(false, false);
  Enable(kIdEdit, true);
  return true;
}

void CPropertyPage_NewSetting::OnBnClickedEdit() {
  if (!settings::BeginProtectedEdit(this, true)) return;
  m_bEditing = true;
  EnableSaveButtons(true, false);
  Enable(kIdEdit, false);
  EnableEditControls(true);
}

void CPropertyPage_NewSetting::OnBnClickedCancel() {
  if (!m_bEditing) return;
  if (Box(this, "Exit without saving?", ui::kMbOkCancel) != ui::kIdOk) return;
  m_bEditing = false;
  EnableSaveButtons(false, false);
  Enable(kIdEdit, true);
  EnableEditControls(false);
}

// ---- enabling

void CPropertyPage_NewSetting::Enable(int id, bool on) {
  if (ui::Control* c = GetDlgItem(id)) c->EnableWindow(on);
}

int CPropertyPage_NewSetting::Sel(int id) const {
  ui::Control* c = GetDlgItem(id);
  return c ? c->GetCurSel() : ui::kErr;
}

void CPropertyPage_NewSetting::Fill(int id, const std::vector<std::string>& entries) {
  ui::Control* c = GetDlgItem(id);
  if (!c) return;
  c->ResetContent();
  for (const std::string& e : entries) c->AddString(e);
}

void CPropertyPage_NewSetting::RefreshRatioEnables(bool on) {
  bool counts = Checked(kIdPercentCount);
  for (const FailRow& row : kFailRows) {
    Enable(row.ratioId, on && !counts);
    Enable(row.countId, on && counts);
  }
}

void CPropertyPage_NewSetting::EnableEditControls(bool on) {
  for (ui::Control* c : Controls()) {
    int id = c->GetDlgCtrlID();
    if (id == kIdEdit || id == kIdPm1 || id == kIdController) continue;
    c->EnableWindow(on);
  }
  Enable(kIdStartSn, false);
  RefreshRatioEnables(on);
  int temp = Sel(kIdFixedTemp);
  Enable(kIdTempMax, on && (temp == 0 || temp == 1));
  bool ces = on && Checked(kIdCeEnable);
  for (int n = 0; n < 16; ++n) Enable(CeBoxId(n), ces);
}

void CPropertyPage_NewSetting::EnableSaveButtons(bool on, bool withControls) {
  Enable(kIdSave, on);
  Enable(kIdCancel, on);
  if (withControls) EnableEditControls(on);
}

// ---- single controls

void CPropertyPage_NewSetting::OnBnClickedEnable() {
  UpdateData(true);
  bool on = Checked(kIdCeEnable);
  Enable(kIdCh0Group, on);
  Enable(kIdCh1Group, on);
  for (int n = 0; n < 16; ++n) {
    Enable(CeBoxId(n), on);
    if (!on) CheckDlgButton(CeBoxId(n), 0);
  }
  UpdateData(false);
}

void CPropertyPage_NewSetting::OnBnClickedSetSsdSize() {
  UpdateData(true);
  bool on = Checked(kIdSetSsdSize);
  if (!on) SetDlgItemText(kIdSsdSize, "");
  if (ui::Control* c = GetDlgItem(kIdSsdSize)) c->ShowWindow(on);
  if (ui::Control* c = GetDlgItem(kIdSsdSizeUnit)) c->ShowWindow(on);
  UpdateData(false);
}

void CPropertyPage_NewSetting::OnBnClickedPercentCount() {
  bool counts = Checked(kIdPercentCount);
  // The limit kind is stored at the click; "Cancel" does not take it back.
  driveini::WriteText(kRUZeriSettingPath, "General Info", "RDTLimit", counts ? "1" : "0");
  for (const FailRow& row : kFailRows) {
    Enable(row.ratioId, !counts);
    Enable(row.countId, counts);
  }
}

void CPropertyPage_NewSetting::OnCbnSelchangeFixedTemperature() {
  int temp = Sel(kIdFixedTemp);
  Enable(kIdTempMax, temp == 0 || temp == 1);
  UpdateData(false);
}

void CPropertyPage_NewSetting::FillClocks(int flashIf) {
  Fill(kIdRdtClock, LoadClockEntries(flashIf));
  Fill(kIdMpClock, LoadClockEntries(flashIf));
}

void CPropertyPage_NewSetting::OnCbnSelchangeFlashIf() {
  const ClockChoice& choice = ClockChoiceOf(Sel(kIdFlashIf));
  Fill(kIdRdtClock, choice.rdt);
  Fill(kIdMpClock, choice.mp);
  if (ui::Control* c = GetDlgItem(kIdRdtClock))
    c->SetCurSel(c->FindStringExact(-1, choice.rdtPick));
  if (ui::Control* c = GetDlgItem(kIdMpClock)) c->SetCurSel(c->FindStringExact(-1, choice.mpPick));
}

void CPropertyPage_NewSetting::OnCbnKillfocusSlcCacheSize() {
  std::string text = GetDlgItemText(kIdCacheSize);
  platform::OutputDebugStringA(text.c_str());
  if (static_cast<unsigned>(std::atoi(text.c_str())) >= 101u) SetDlgItemText(kIdCacheSize, "100");
}

void CPropertyPage_NewSetting::OnBnClickedSnSetting() {
  SnRule rule;
  rule.start = m_strSnStart;
  rule.end = m_strSnEnd;
  rule.mask = m_strSnMask;
  rule.addDate = m_bSnAddDate;
  rule.dateType = m_nSnDateType;
  rule.length = m_nSnLength;
  if (!EditSnRule(this, &rule)) return;
  m_strSnStart = rule.start;
  m_strSnEnd = rule.end;
  m_strSnMask = rule.mask;
  m_bSnAddDate = rule.addDate;
  m_nSnDateType = rule.dateType;
  m_nSnLength = rule.length;
  SetDlgItemText(kIdStartSn, m_strSnStart);
}

void CPropertyPage_NewSetting::OnBnClickedLoad() {
  EnableSaveButtons(false, false);
  std::string folder;
  if (ui::BrowseFolder(nullptr, "", &folder) && !folder.empty()) {
    SetDlgItemText(kIdLogFolder, folder);
  }
  UpdateData(false);
  EnableSaveButtons(true, false);
}
