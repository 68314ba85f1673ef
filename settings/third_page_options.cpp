// The Set Param page: option handlers, controls by station, the editing lock and the flash choice.
#include <cstdlib>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "settings/access_lock.h"
#include "settings/third_page.h"
#include "ui/backend.h"

namespace settings {

namespace {
const int kFwLists[5] = {kIdcFw0, kIdcFw1, kIdcFw2, kIdcFw3, kIdcFw4};
const int kBurnInShown[] = {kIdsBurnInGroup, kIdsBurnInBin, kIdcBurnInBin, kIdcLoadBurnInBin};
const int kRdtControls[] = {kIdsRdtGroup, kIdcTestingCycle, kIdcLoop, kIdsLoop, kIdcSlcTestingCycle,
                            kIdcLoopSlc,  kIdsLoopSlc,      kIdsEcc,  kIdcEcc,  kIdsSlcEcc,
                            kIdcSlcEcc};
const int kBurnFwRow[] = {kIdsBurnInFwVersion, kIdcBurnFw0, kIdcBurnFw1,
                          kIdcBurnFw2,         kIdcBurnFw3, kIdcBurnFw4};
bool In(int s, std::initializer_list<int> set) {
  for (int v : set) {
    if (v == s) return true;
  }
  return false;
}
}  // namespace

void CThirdPropertyPage::OnBnClickedBrowseParamFile() {
  ui::FileDialogRequest request;
  request.open = true;
  request.fileName = "param.ini";
  request.filter = "(*.ini)|*.ini||";
  request.flags = ui::kOfnHideReadOnly | ui::kOfnFileMustExist;
  std::string path;
  if (ui::FileDialog(this, request, &path)) SetDlgItemText(kIdcPath, path);
}

void CThirdPropertyPage::OnBnClickedUseSameSerialNum() {
  LoadCaption(kIdsSerial, Checked(kIdcSameSerial) ? 5001 : 0);
}

void CThirdPropertyPage::OnBnClickedScanBarCode() {
  if (Checked(kIdcScanBarCode)) {
    Enable(kIdcSameSerial, false);
    Check(kIdcSameSerial, false);
    OnBnClickedUseSameSerialNum();
    Enable(kIdcStartSerial, false);
  } else {
    Enable(kIdcSameSerial, true);
    Enable(kIdcStartSerial, true);
  }
}

void CThirdPropertyPage::OnBnClickedOnlyUpgradeIcFirmware() {}
void CThirdPropertyPage::OnBnClickedOpenConfigFile() {}
void CThirdPropertyPage::OnBnClickedTestingCycle() {}
void CThirdPropertyPage::OnBnClickedSlcTestingCycle() {}
void CThirdPropertyPage::OnCbnSelchangeBurnInFwVersion(int id) { (void)id; }
void CThirdPropertyPage::OnBnClickedCheckKeepRdtResult() {}
void CThirdPropertyPage::OnCbnSelchangeFlashInterface() {}

void CThirdPropertyPage::OnCbnSelchangeFwVersion(int id) {
  int i = 0;
  while (i < 5 && kFwLists[i] != id) ++i;
  if (i == 5) return;
  std::string label = GetDlgItemText(kIdcFwLabel);
  if (label.size() < 8) label.resize(8, ' ');
  ui::Control* list = GetDlgItem(id);
  std::string text = list->GetLBText(list->GetCurSel());
  if (!text.empty()) label[3 + i] = text[0];
  SetDlgItemText(kIdcFwLabel, label);
  if (id == kIdcFw1) m_bUMarkRequired = Sel(kIdcController) == 0 && Sel(kIdcFw1) == 30;
}

void CThirdPropertyPage::OnBnClickedSetSsdSize() {
  bool on = Checked(kIdcSetSsdSize);
  Show(kIdsSsdSizeUnit, on);
  Show(kIdcSsdSize, on);
}

void CThirdPropertyPage::OnCbnSelchangeSataSpeed() {
  int sel = Sel(kIdcSataSpeed);
  if (sel >= 0 && sel <= 2) m_nSataGen = sel + 1;
}

void CThirdPropertyPage::OnCbnSelchangeDeviceType() {
  Check(kIdcUsePartial, false);
  int sel = Sel(kIdcDeviceType);
  std::string model = "SATA SSD";
  switch (sel) {
    case 0:
      m_strModuleForm = "2.5\"";
      break;
    case 1:
      m_strModuleForm = "1.8\"";
      break;
    case 3:
      m_strModuleForm = "CFast";
      model = "CFast";
      break;
    case 4:
      m_strModuleForm = "mSATA";
      break;
    case 5:
      m_strModuleForm = "BGA_NAND_uSSD";
      break;
    case 6:
      m_strModuleForm = "M.2";
      break;
    case 10:
      m_strModuleForm = "2.5 Lite";
      break;
    case 2:
    case 7:
    case 8:
    case 9:
      m_strModuleForm = "Module";
      break;
    default:
      return;
  }
  SetDlgItemText(kIdcDdrSize, "32");
  SetDlgItemText(kIdcModelName, model);
}

void CThirdPropertyPage::OnCbnSelchangeTestStation() {
  int sel = Sel(kIdcStation);
  if (sel >= 0) m_nStation = sel;
  Enable(kIdcStartSerial, false);
  Enable(kIdcSnSetting, false);
  ShowControlsForStation(m_nStation);
}

void CThirdPropertyPage::OnBnClickedDoSelfBurnInPreTest() {
  m_bBurnInFirmware = false;
  m_bPreTest = false;
  bool shown = false;
  SetDlgItemText(kIdsMpBin, "MP BIN");
  if (Checked(kIdcDoPreTest)) {
    m_bBurnInFirmware = true;
    m_bPreTest = true;
    shown = true;
    if (In(m_nStation, {1, 7, 9})) Enable(kIdcCheckSelfTable, false);
  }
  for (int id : kBurnInShown) Show(id, shown);
  SelectEntry(kIdcBurnFw0, 22);
  SelectEntry(kIdcBurnFw1, 0);
  SelectEntry(kIdcBurnFw2, 1);
  SelectEntry(kIdcBurnFw4, 0);
  for (int id : kRdtControls) Show(id, shown);
  LoadCaption(kIdsRdtGroup, 0);
}

void CThirdPropertyPage::OnBnClickedCheckSelfBurnInTable() {
  m_bBurnInFirmware = false;
  m_bPreTest = false;
  bool shown = false;
  bool mp = In(m_nStation, {3, 4, 8});
  if (Checked(kIdcCheckSelfTable) && Sel(kIdcFw0) == 12) {
    m_bBurnInFirmware = true;
    m_bPreTest = true;
    shown = mp;
  }
  for (int id : kBurnInShown) Show(id, shown);
  if (mp && Checked(kIdcCheckSelfTable)) {
    Check(kIdcDoPreTest, false);
    Enable(kIdcDoPreTest, false);
  }
}

void CThirdPropertyPage::OnCbnSelchangeControllerType() {
  m_bRdtMarkRequired = false;
  for (int id : {kIdcFlashClk200, kIdsFwName, kIdcFwName, kIdcFwLabel, kIdcDoPreTest,
                 kIdcCheckBurnInMark, kIdcCheckSelfTable, kIdcSetSsdSize, kIdsSsdSizeUnit,
                 kIdcSsdSize, kIdcThermal, kIdcUsePartial}) {
    Show(id, false);
  }
  Check(kIdcCheckSelfTable, false);
  Enable(kIdcMpBin, true);
  Enable(kIdcLoadMpBin, true);
  for (int id : kRdtControls) Show(id, false);
  if (!m_bEditing) {
    Enable(kIdsStation, false);
    Enable(kIdcStation, false);
  }
  Show(kIdcDevslpControl, false);
  SelectEntry(kIdcSataSpeed, 1);
  Check(kIdcSetSsdSize, false);
  SelectEntry(kIdcController, 0);
  m_nControllerCode = 11;
  m_bRdtMarkRequired = true;
  SelectEntry(kIdcSataSpeed, 2);
  SelectEntry(kIdcFw0, 22);
  SelectEntry(kIdcFw1, 0);
  SelectEntry(kIdcFw2, 1);
  SelectEntry(kIdcFw3, 36);
  SelectEntry(kIdcBurnFw0, 22);
  SelectEntry(kIdcBurnFw3, 36);
  SetDlgItemText(kIdcDevslpControl, "DEVSLP Enable");
  SelectEntry(kIdcDeviceType, 0);
  OnCbnSelchangeDeviceType();
  SetDlgItemText(kIdcModelName, "SATA SSD");
  const int s = m_nStation;
  if (s == 2) {
    Show(kIdcFlashClk200, true);
  } else if (s != 0) {
    Show(kIdsDeviceType, true);
    Show(kIdcDeviceType, true);
    Show(kIdcSetSsdSize, true);
  }
  OnBnClickedSetSsdSize();
  if (s != 0) Show(kIdcThermal, true);
  if (In(s, {0, 1, 3, 4, 7, 8, 9})) {
    Show(kIdcCheckSelfTable, true);
    LoadCaption(kIdcCheckSelfTable, 0);
  }
  if (In(s, {1, 2, 3, 4, 7, 8, 9})) {
    Show(kIdcDoPreTest, true);
    Check(kIdcDoPreTest, false);
  }
  if (s == 5) {
    Show(kIdcCheckSelfTable, true);
    LoadCaption(kIdcCheckSelfTable, 5000);
  }
  if (In(s, {1, 3, 4, 5, 7, 8, 9})) {
    Show(kIdcCheckBurnInMark, true);
    Show(kIdcUsePartial, true);
  }
  if (s == 0) Show(kIdcCheckSelfTable, false);
  OnCbnSelchangeSataSpeed();
}

void CThirdPropertyPage::ShowControlsForStation(int s) {
  Enable(kIdcWorkingOrder, true);
  Enable(kIdcModelName, false);
  Enable(kIdcStartSerial, true);
  Enable(kIdcSnSetting, true);
  Enable(kIdcController, false);
  for (int id : {kIdsDeviceType, kIdcDeviceType, kIdcSataSpeedBox, kIdsSataSpeed, kIdcSataSpeed,
                 kIdcUsePartial}) {
    Show(id, true);
  }
  for (int id : {kIdcSataSpeedBox, kIdsSataSpeed, kIdcSataSpeed}) Enable(id, false);
  const int capacityRow[] = {kIdsTotalCapacity, kIdcTotalCapacity, kIdsCapacityUnit};
  const int ddrRow[] = {kIdsDdrSize, kIdcDdrSize, kIdsDdrUnit};
  for (int id : capacityRow) Show(id, false);
  for (int id : ddrRow) Show(id, false);
  for (int id : {kIdcSetSsdSize, kIdcSsdSize, kIdsSsdSizeUnit, kIdcOnlyIsp, kIdcSameSerial,
                 kIdcCheckBurnInMark, kIdcFlashClk200, kIdcThermal, kIdcCheckSelfTable}) {
    Show(id, false);
  }
  LoadCaption(kIdcCheckSelfTable, 0);
  Show(kIdcDoPreTest, false);
  for (int id : kBurnFwRow) Show(id, false);
  for (int id : kBurnInShown) Show(id, false);
  for (int id : kRdtControls) Show(id, false);
  for (int id : {kIdcSmartC4, kIdcSmartC7, kIdcSmartC3, kIdcSmartC5}) Show(id, false);
  LoadCaption(kIdsRdtGroup, 0);
  const int maxBadRow[] = {kIdsMaxBad, kIdcMaxBad};
  const int rdtMaxRow[] = {kIdsRdtMaxBad, kIdcRdtMaxBad};
  const int tempRow[] = {kIdsFixedTemp, kIdcFixedTemp, kIdcTempMax};
  const int fwNameRow[] = {kIdsFwName, kIdcFwName};
  const int boardRow[] = {kIdsBoardType, kIdcBoardType};
  const int maxCapRow[] = {kIdsMaxCapacity, kIdcMaxCapacity};
  const int minCapRow[] = {kIdsMinCapacity, kIdcMinCapacity};
  const int failRows[] = {kIdsRdtEraseFail,   kIdcRdtEraseFail,   kIdcCountErase,
                          kIdsRdtProgramFail, kIdcRdtProgramFail, kIdcCountProgram,
                          kIdsRdtReadFail,    kIdcRdtReadFail,    kIdcCountRead};
  const int pretestRow[] = {kIdsPretest, kIdcPretest};
  Show(kIdcResetSmart, false);
  for (int id : maxBadRow) Show(id, false);
  Show(kIdcSkipSdr, false);
  for (int id : rdtMaxRow) Show(id, false);
  for (int id : tempRow) Show(id, false);
  Show(kIdcIndustrial, false);
  Show(kIdcSmartC2, false);
  for (int id : fwNameRow) Show(id, false);
  for (int id : boardRow) Show(id, false);
  Show(kIdcKeepRdt, false);
  for (int id : maxCapRow) Show(id, false);
  for (int id : minCapRow) Show(id, false);
  Show(kIdcSsc, false);
  for (int id : failRows) Show(id, false);
  Show(kIdcDevslpEnable, false);
  Show(kIdcSmart01, false);
  for (int id : pretestRow) Show(id, false);

  auto setSsdRow = [&] {
    Show(kIdcSetSsdSize, true);
    bool on = Checked(kIdcSetSsdSize);
    Show(kIdcSsdSize, on);
    Show(kIdsSsdSizeUnit, on);
  };
  auto capacityAndDdr = [&] {
    for (int id : capacityRow) Show(id, true);
    for (int id : ddrRow) Show(id, true);
  };
  if (s == 0) {
    Enable(kIdcStartSerial, false);
    Enable(kIdcSnSetting, false);
    Show(kIdsDeviceType, false);
    Show(kIdcDeviceType, false);
    Show(kIdcUsePartial, false);
    Check(kIdcCheckSelfTable, false);
    Check(kIdcKeepRdt, false);
    Check(kIdcDoPreTest, false);
    for (int id : pretestRow) Show(id, true);
  } else if (In(s, {1, 7, 9})) {
    Enable(kIdcStartSerial, false);
    Enable(kIdcSnSetting, false);
    setSsdRow();
    capacityAndDdr();
    Show(kIdcCheckSelfTable, true);
    Enable(kIdcCheckSelfTable, false);
    Check(kIdcCheckSelfTable, false);
    Show(kIdcDoPreTest, true);
    Enable(kIdcDoPreTest, false);
    Check(kIdcDoPreTest, true);
    OnBnClickedDoSelfBurnInPreTest();
    if (Checked(kIdcDoPreTest)) {
      for (int id : kBurnInShown) Show(id, true);
      for (int id : kRdtControls) Show(id, true);
      LoadCaption(kIdsRdtGroup, 0);
    }
    for (int id : maxBadRow) Show(id, false);
    Show(kIdcSkipSdr, true);
    for (int id : rdtMaxRow) Show(id, true);
    for (int id : boardRow) Show(id, true);
    Check(kIdcKeepRdt, false);
    for (int id : failRows) Show(id, true);
    for (int id : pretestRow) Show(id, true);
  } else if (s == 2) {
    Enable(kIdcStartSerial, false);
    Enable(kIdcSnSetting, false);
    capacityAndDdr();
    setSsdRow();
    Show(kIdcUsePartial, false);
    Show(kIdcDoPreTest, true);
    Enable(kIdcDoPreTest, false);
    Check(kIdcDoPreTest, false);
    Enable(kIdcTotalCapacity, true);
    Enable(kIdcOnlyIsp, true);
    Enable(kIdcSameSerial, true);
    for (int id : maxBadRow) Show(id, true);
    Check(kIdcCheckSelfTable, false);
    Check(kIdcKeepRdt, false);
  } else if (In(s, {3, 4, 8})) {
    Enable(kIdcModelName, true);
    setSsdRow();
    capacityAndDdr();
    Show(kIdcSameSerial, true);
    Show(kIdcCheckSelfTable, true);
    Show(kIdcDoPreTest, true);
    Enable(kIdcDoPreTest, false);
    Check(kIdcDoPreTest, false);
    for (int id : {kIdcSmartC4, kIdcSmartC7, kIdcSmartC3, kIdcSmartC5, kIdcResetSmart}) {
      Show(id, true);
      Enable(id, true);
    }
    for (int id : maxBadRow) Show(id, true);
    Show(kIdcThermal, true);
    for (int id : tempRow) Show(id, true);
    Show(kIdcSmartC2, true);
    Enable(kIdcSmartC2, true);
    for (int id : fwNameRow) {
      Show(id, true);
      Enable(id, true);
    }
    for (int id : boardRow) Show(id, true);
    for (int id : maxCapRow) Show(id, true);
    for (int id : minCapRow) Show(id, true);
    Show(kIdcSsc, true);
    Show(kIdcDevslpEnable, true);
    if (s == 3) {
      Check(kIdcCheckSelfTable, false);
      Enable(kIdcCheckSelfTable, false);
      Show(kIdcKeepRdt, true);
    } else {
      Check(kIdcCheckSelfTable, false);
      Check(kIdcKeepRdt, false);
      Show(kIdcKeepRdt, true);
      Enable(kIdcCheckSelfTable, false);
    }
    Show(kIdcSmart01, true);
    Enable(kIdcSmart01, true);
    for (int id : pretestRow) Show(id, true);
  } else if (s == 5) {
    Enable(kIdcModelName, true);
    Enable(kIdcStartSerial, false);
    Enable(kIdcSnSetting, false);
    capacityAndDdr();
    setSsdRow();
    Show(kIdsSataSpeed, true);
    Show(kIdcSataSpeed, true);
    Show(kIdcCheckBurnInMark, true);
    Show(kIdcCheckSelfTable, false);
    LoadCaption(kIdcCheckSelfTable, 5000);
    Enable(kIdcCheckSelfTable, false);
    Show(kIdcThermal, false);
    Check(kIdcCheckSelfTable, false);
    Check(kIdcKeepRdt, false);
    Check(kIdcDoPreTest, false);
  }
}

void CThirdPropertyPage::EnableCommandButtons(bool enable, bool withControls) {
  for (int id : {kIdcSave, kIdcSaveAs, kIdcCreateIni, kIdcCancel}) Enable(id, enable);
  if (withControls) {
    EnableSettingControls(enable);
    if (enable) ShowControlsForStation(m_nStation);
  }
}

void CThirdPropertyPage::OnBnClickedEdit() {
  if (!BeginProtectedEdit(this, true)) return;
  m_bEditing = true;
  m_bExitConfirmed = false;
  Enable(kIdcSave, true);
  Enable(kIdcSaveAs, true);
  Enable(kIdcCancel, true);
  Enable(kIdcEdit, false);
  Enable(kIdcStation, false);
  Enable(kIdsStation, false);
  Enable(kIdcCreateIni, true);
  EnableSettingControls(true);
  OnCbnSelchangeTestStation();
}

void CThirdPropertyPage::OnBnClickedCancel() {
  if (!m_bEditing || m_bExitConfirmed) return;
  if (ui::MessageBox(this, "Exit without saving?", "", ui::kMbOkCancel) != ui::kIdOk) return;
  m_bExitConfirmed = true;
  m_bEditing = false;
  for (int id : {kIdcSave, kIdcSaveAs, kIdcCreateIni, kIdcCancel, kIdcStation, kIdsStation}) {
    Enable(id, false);
  }
  Enable(kIdcEdit, true);
  EnableSettingControls(false);
}

void CThirdPropertyPage::OnBnClickedDevslpControl() { m_bDevSlp = Checked(kIdcDevslpControl); }

void CThirdPropertyPage::OnBnClickedSataSpeedBox() {
  Enable(kIdcSataSpeed, Checked(kIdcSataSpeedBox));
}

void CThirdPropertyPage::OnCbnSelchangeBoardType() {
  ui::Control* board = GetDlgItem(kIdcBoardType);
  if (In(m_nStation, {1, 3, 4, 7, 8, 9}) && board->IsWindowEnabled()) {
    driveini::WriteText(g_ParamIniPath, "Device Info", "MP_BoardType",
                        platform::Format("%d", board->GetCurSel()));
  }
}

void CThirdPropertyPage::OnBnClickedCeMapEnable() {
  bool on = Checked(kIdcCeEnable);
  Enable(kIdsCh0, on);
  Enable(kIdsCh1, on);
  for (int k = 0; k < 8; ++k) {
    Enable(kIdcCe0 + k, on);
    Enable(kIdcCe8 + k, on);
  }
}

void CThirdPropertyPage::OnBnClickedSnSetting() {
  // The serial-number rule dialog is wired in by whoever builds it.
  if (!s_snRuleEditor) return;
  SnRule rule = m_sn;
  if (s_snRuleEditor(this, &rule)) {
    m_sn = rule;
    SetDlgItemText(kIdcStartSerial, m_sn.start);
  }
}

void CThirdPropertyPage::TakeFlashRecord(const FlashRecord& r) {
  m_strFlashType = FlashTypeName(r[0]);
  m_strFlashMaker = FlashVendorName(r[1]);
  m_nFlashCapacityMb = MapFlashCapacity(false, r[2]);
  m_nFlashNumber = r[3];
  m_strFlashId = FlashIdText(&r[8]);
}

void CThirdPropertyPage::ShowTotalCapacity(const std::string& text, uint32_t capacityMb) {
  SetDlgItemText(kIdcTotalCapacity, text);
  m_strShownCapacity = text;
  m_nShownCapacityMb = capacityMb;
}

void CThirdPropertyPage::OnCbnSelchangeFlash() {
  int k = Sel(kIdcFlash);
  if (k > 0 && static_cast<size_t>(k) < g_FlashList.size()) {
    const FlashRecord& r = g_FlashList[k];
    TakeFlashRecord(r);
    SelectEntry(kIdcEcc, r[55]);
    SelectEntry(kIdcSlcEcc, r[56]);
    SetDlgItemText(kIdcLoop, platform::Format("%d", r[57]));
    SetDlgItemText(kIdcLoopSlc, platform::Format("%d", r[58]));
    SelectEntry(kIdcMaxBad, r[59]);
    SelectEntry(kIdcRdtMaxBad, r[60] > 0 ? r[60] + 1 : 0);
  }
  int current = driveini::ReadInt(g_ParamIniPath, "Flash Info", "Current_DeviceSize", 0);
  if (current != 0) m_nFlashCapacityMb = static_cast<uint32_t>(current);
  uint32_t cap = m_nFlashCapacityMb;
  std::string text = cap >= 1048576    ? LargeCapacityText(cap)
                     : cap / 1024 >= 1 ? platform::Format("%uGB", cap / 1024)
                                       : platform::Format("%uMB", cap);
  ShowTotalCapacity(text, cap);
  if (Checked(kIdcSetSsdSize)) {
    uint32_t gb = SsdSizeOfCapacity(cap);
    if (gb) SetDlgItemText(kIdcSsdSize, platform::Format("%u", gb));
  }
}

}  // namespace settings
