// The production page's setting controls: each writes its key of RUZeriSetting.ini the moment it
// changes; the buttons beside them; the RDT threshold edit behind the access code; the flash
// size captions and the flash-ID menu of a cell.
#include <cstdio>
#include <string>
#include <vector>

#include "app/page_globals.h"
#include "app/znmp_page.h"
#include "drive/block_info_record.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/sn_store_path.h"
#include "drive/station_utils.h"
#include "jobs/run_globals.h"
#include "platform/file_attributes.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "settings/access_lock.h"
#include "settings/sn_setting_dlg.h"
#include "ui/backend.h"
#include "viewers/error_code_list_dlg.h"
#include "viewers/flash_id_dlg.h"

using namespace znmp;

namespace {

std::string Trim(const std::string& text) { return driveini::Trim(text); }

void WriteSetting(const char* key, const std::string& value) {
  driveini::WriteText(kRUZeriSettingPath, "General Info", key, value);
}

std::string SelectedText(ui::Control* combo) {
  if (!combo) return std::string();
  int sel = combo->GetCurSel();
  return sel == ui::kErr ? std::string() : Trim(combo->GetLBText(sel));
}

const char* const kStationNames[] = {"EraseAll", "RDT",     "RDTResult", "MP",
                                     "EraseMP",  "QC",      "UpdateFW",  "ReRDT",
                                     "SortMP",   "SortRDT", "ScanBB",    "RMADBG"};

}  // namespace

void CPropertyPage_ZNMP::OnCbnSelchangeSetStation() {
  ui::Control* combo = GetDlgItem(kIdStation);
  if (!combo) return;
  int p = combo->GetCurSel() + 1;
  std::string maskText =
      driveini::ReadTrimmed(kRUZeriSettingPath, "OP Setting", "SetStation", "", 11);
  uint32_t mask = 0xFFFF;
  if (!maskText.empty()) mask = static_cast<uint32_t>(std::strtoul(maskText.c_str(), nullptr, 16));
  int station = 0;
  int count = 0;
  for (int i = 0; i <= 11; ++i) {
    if (!(mask & (1u << i))) continue;
    station = i;
    if (++count == p) break;
  }
  m_nTestStation = station;
  combo->SetCurSel(p >= 14 ? 0 : p - 1);
  WriteSetting("TestStation", kStationNames[station]);
  RefreshStationInfo();
  SetupSnLogPath();
  const char* const kTotals[] = {"%s\\Total_Init.log", "%s\\Total_QC.log", "%s\\Total_Debug.log"};
  for (const char* form : kTotals) {
    std::string path = platform::Format(form, m_strLogRoot.c_str());
    if (!platform::FileExists(path)) continue;
    SetDlgItemText(kIdTotal, driveini::ReadText(path, "Total Results", "Total", "", 255));
    SetDlgItemText(kIdGood, driveini::ReadText(path, "Total Results", "Good", "", 255));
    SetDlgItemText(kIdBad, driveini::ReadText(path, "Total Results", "Bad", "", 255));
    return;
  }
  SetDlgItemText(kIdTotal, "0");
  SetDlgItemText(kIdGood, "0");
  SetDlgItemText(kIdBad, "0");
}

void CPropertyPage_ZNMP::OnCbnSelchangeCapacity() {
  WriteSetting("Capacity", SelectedText(GetDlgItem(kIdCapacity)));
}

void CPropertyPage_ZNMP::OnCbnSelchangeClass() {
  ui::Control* combo = GetDlgItem(kIdClass);
  std::string value = SelectedText(combo);
  if (driveini::ReadInt(kRUZeriSettingPath, "OP Setting", "LockINIClass", 0) != 0) {
    value = driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "Class", "", 255);
    if (!value.empty() && combo) {
      int found = combo->FindStringExact(-1, value);
      if (found != ui::kErr) combo->SetCurSel(found);
    }
  }
  WriteSetting("Class", value);
  BuildParamFileList();
  OnCbnSelchangeIniFile();
}

void CPropertyPage_ZNMP::OnCbnSelchangeBoardType() {
  WriteSetting("BoardType", SelectedText(GetDlgItem(kIdBoard)));
}

void CPropertyPage_ZNMP::OnCbnSelchangeFlashNo() {
  WriteSetting("FlashNo", SelectedText(GetDlgItem(kIdFlashNo)));
}

void CPropertyPage_ZNMP::OnCbnSelchangeSlotNumber() {
  ui::Control* combo = GetDlgItem(kIdSlotCount);
  static const int kCounts[] = {8, 16, 24};
  int sel = combo ? combo->GetCurSel() : ui::kErr;
  int count = (sel >= 0 && sel <= 2) ? kCounts[sel] : 8;
  if (count == m_nSlotCount) return;
  m_nSlotCount = count;
  WriteSetting("SlotNumber", platform::Format("%d", count));
  LayoutControls();
  for (int slot = 1; slot <= kMaxConfiguredSlots; ++slot) {
    if (ui::CColorEdit* cell = SlotStatusEdit(slot)) {
      cell->SetColors2(0x000000, ui::GetSysColor(ui::kColorGrayText));
      cell->SetWindowText("");
      cell->Invalidate();
    }
    if (ui::Control* bar = SlotProgress(slot)) bar->SetPos(0);
  }
}

void CPropertyPage_ZNMP::OnBnClickedKeepSn() {
  WriteSetting("KeepSN", IsDlgButtonChecked(kIdKeepSn) ? "1" : "0");
}

void CPropertyPage_ZNMP::OnBnClickedShort() {
  WriteSetting("Short", IsDlgButtonChecked(kIdShort) ? "1" : "0");
}

void CPropertyPage_ZNMP::OnBnClickedIL2B() {
  WriteSetting("IL2B", IsDlgButtonChecked(kIdIL2B) ? "1" : "0");
}

void CPropertyPage_ZNMP::OnBnClickedAutoRun() {
  if (IsDlgButtonChecked(kIdAutoRun)) {
    WriteSetting("DoMPAutoRun", "1");
  } else {
    WriteSetting("DoMPAutoRun", "0");
    // Stays off until the run completes (timer 2 enables it again).
    if (g_bAutoRunMode) {
      if (ui::Control* box = GetDlgItem(kIdAutoRun)) box->EnableWindow(false);
    }
  }
  g_bAutoRunMode = 0;
}

void CPropertyPage_ZNMP::OnBnClickedErrorList() {
  CErrorCodeListDlg dialog;
  dialog.DoModal(this);
}

void CPropertyPage_ZNMP::OnBnClickedOrg() {
  ui::MessageBox(this, "Coming soon...", ui::AppTitle(), ui::kMbOk);
  for (int id : {kIdEccThreshold, kIdSlcEccThreshold, kIdCycle, kIdCycleSlc}) {
    if (ui::Control* c = GetDlgItem(id)) c->EnableWindow(false);
  }
  UpdateData(false);
}

void CPropertyPage_ZNMP::OnBnClickedCopy() {
  WriteSetting("IniFilePath", "");
  if (ui::Control* combo = GetDlgItem(kIdIniFile)) combo->SetCurSel(ui::kErr);
  g_nIniFileSel = -1;
}

void CPropertyPage_ZNMP::OnMenuStart() {
  if (m_nTestStation != 2) return;
  m_bSingleSlot = 1;
  OnStart();
}

void CPropertyPage_ZNMP::ResetBlockInfoFiles(const std::string& folder) {
  static const std::vector<char> zeros(BlockInfoRecord::kSize, 0);
  std::string base = folder;
  if (!base.empty() && base.back() != '\\') base += '\\';
  for (const platform::FoundFile& f : platform::FindFiles(base + "*.bin")) {
    if (f.isDirectory) continue;
    uint32_t attributes = platform::GetFileAttributes(f.fullPath);
    if (attributes != platform::kInvalidFileAttributes &&
        (attributes & platform::kFileAttributeReadOnly)) {
      platform::SetFileAttributes(f.fullPath, attributes & ~platform::kFileAttributeReadOnly);
    }
    std::FILE* file = platform::OpenFile(f.fullPath, "wb+");
    if (!file) continue;
    std::fwrite(zeros.data(), 1, zeros.size(), file);
    std::fclose(file);
  }
}

std::string CPropertyPage_ZNMP::GetCaptionText(int controlId) {
  static const std::pair<int, const char*> kKeys[] = {
      {1680, "IDC_CHK_MAPPING_BY_HUB"}, {1681, "IDC_STATIC_MP_INFO"},
      {1682, "IDC_STATIC_YEILD"},       {1683, "IDC_STATIC_PASS"},
      {1684, "IDC_STATIC_FAIL"},        {1685, "IDC_STATIC_TOTAL"},
      {1693, "IDC_CHECK_LockIni_ZN"},   {1765, "IDC_CHK_MAPPING_BY_DRIVE_NO"},
      {1766, "IDC_CHK_MAPPING_LOCK"},   {1767, "IDC_STATIC_SLOT_NUM"},
      {1769, "IDC_CHK_ScanAllID"},      {1807, "IDC_BTN_SN_SETTING"},
      {1965, "IDC_BTN_RESETYEILD"},     {1559, "IDC_STATIC_SN"},
      {1560, "IDC_STATIC_MODELNAME"},   {1529, "IDC_BTN_ERROR_LIST"},
      {1272, "IDC_BTN_SCAN_ZN"},        {1307, "IDC_BTN_Start_ZN"}};
  const char* key = "Unknown";
  for (const auto& [id, name] : kKeys) {
    if (id == controlId) key = name;
  }
  std::string text = driveini::ReadTrimmed(GetLanguageIniPath(), "Main Function", key, "", 260);
  if (controlId != 0) SetDlgItemText(controlId, text);
  return text;
}

// ---- RDT thresholds behind the access code ---------------------------------------------------

void CPropertyPage_ZNMP::OnBnClickedEdit() {
  const int kEdits[] = {kIdEccThreshold, kIdSlcEccThreshold, kIdCycle, kIdCycleSlc};
  if (GetDlgItemText(kIdRdtEdit) == "Edit") {
    if (!settings::BeginProtectedEdit(this, false)) return;
    SetDlgItemText(kIdRdtEdit, "Save");
    for (int id : kEdits) {
      if (ui::Control* c = GetDlgItem(id)) c->EnableWindow(true);
    }
    return;
  }
  SetDlgItemText(kIdRdtEdit, "Edit");
  for (int id : kEdits) {
    if (ui::Control* c = GetDlgItem(id)) c->EnableWindow(false);
  }
  std::string stored =
      driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "IniFilePath", "", 255);
  for (const std::string& file : {stored, std::string(".\\paramFDB.ini")}) {
    if (file.empty()) continue;
    driveini::WriteText(file, "RDT", "ECC_threshold", GetDlgItemText(kIdEccThreshold));
    driveini::WriteText(file, "RDT", "SLC_ECC_threshold", GetDlgItemText(kIdSlcEccThreshold));
    driveini::WriteText(file, "RDT", "Enable_Set_Cycle_SLC", "1");
    driveini::WriteText(file, "RDT", "Cycle_SLC", GetDlgItemText(kIdCycleSlc));
    driveini::WriteText(file, "RDT", "Enable_Set_Cycle", "1");
    driveini::WriteText(file, "RDT", "Cycle", GetDlgItemText(kIdCycle));
  }
  UpdateData(false);
}

// ---- Flash size captions and the flash-ID menu ------------------------------------------------

void CPropertyPage_ZNMP::ShowFlashSize() {
  std::string number = driveini::ReadText(g_ParamFDBIniPath, "Flash Info", "Flh_Number", "", 255);
  SetDlgItemText(kIdCe, "Flash CE :" + number);
  int flashNumber = 0;
  if (m_nFlashCeCount >= 1 && m_nFlashCeCount <= 16) {
    flashNumber = std::atoi(number.c_str());
    SetDlgItemText(kIdCe, platform::Format("Flash CE :%d", m_nFlashCeCount));
  }
  int size = driveini::ReadInt(g_ParamFDBIniPath, "Flash Info", "Flh_Capacity", 0);
  SetDlgItemText(kIdDeviceSize,
                 "Device Size :" + DeviceSizeText(size, flashNumber, m_nFlashCeCount));
}

int CPropertyPage_ZNMP::ShowSlotMenu(int /*slotIndex*/) {
  ui::Menu menu;
  menu.Append(1, "Get Flash ID");
  // Beside the pointer that right-clicked the cell, not at the page's corner.
  return TrackPopupMenu(menu, ui::Window::kAtCursor, ui::Window::kAtCursor);
}

int CPropertyPage_ZNMP::ShowFlashIdDialog(int command, int slotIndex) {
  if (slotIndex < 0 || slotIndex >= kCells) return 0;
  uint32_t device = m_SlotDevice[static_cast<size_t>(slotIndex + 1)];
  if (!m_SlotEnabled[static_cast<size_t>(slotIndex)] || command != 1 || device == 0) return 0;
  CFlashIDDlg dialog(this);
  dialog.m_nSlot = static_cast<uint32_t>(slotIndex + 1);
  dialog.m_nDeviceIndex = device;
  dialog.m_strMpBinCode =
      driveini::ReadTrimmed(g_ParamIniPath, "Device Info", "ISP_MPBINCode", "", 260);
  return dialog.DoModal(this) == ui::kIdOk ? 1 : 0;
}

void CPropertyPage_ZNMP::OnCellRightClicked(int id) {
  int slotIndex = id - kIdCellFirst;
  ShowFlashIdDialog(ShowSlotMenu(slotIndex), slotIndex);
}

void CPropertyPage_ZNMP::RegisterDiskNotification() {
  // The UI layer delivers disk arrivals and removals to every window; the page only notes that
  // it wants them.
  m_bDiskNotification = 1;
}

// "Edit" (1807): the serial-number rule dialog with the model and firmware names; what it ends
// with OK goes to the store (and the names to the parameter files).
void CPropertyPage_ZNMP::OnEditSn() {
  std::string store = SnStorePath();
  auto read = [&](const char* key, const char* fallback) {
    return driveini::ReadTrimmed(store, "General Info", key, fallback, 260);
  };
  CSNSettingDlg dialog(this);
  dialog.m_strBegin = read("SerialNum", "00000000000000000001");
  dialog.m_strEnd = read("SerialNumEnd", "99999999999999999999");
  dialog.m_strMask = read("SerialNumMask", "####################");
  dialog.m_nLength = std::atoi(read("SerialNumLength", "20").c_str());
  dialog.m_bDateUsed = driveini::ReadInt(store, "General Info", "SerialNumAddDate", 0) != 0;
  dialog.m_nDateType = driveini::ReadInt(store, "General Info", "SerialNumDateType", 0);
  dialog.m_strModelName =
      driveini::ReadTrimmed(g_ParamIniPath, "General Info", "ModelName", "", 260);
  dialog.m_strFwName =
      driveini::ReadTrimmed(g_ParamIniPath, "Options", "Set Firmware Name", "", 260);
  dialog.m_bShowModelName = true;
  dialog.m_bShowFwName = true;
  if (dialog.DoModal(this) != ui::kIdOk) return;
  driveini::WriteText(store, "General Info", "SerialNum", dialog.m_strBegin);
  driveini::WriteText(store, "General Info", "SerialNumEnd", dialog.m_strEnd);
  driveini::WriteText(store, "General Info", "SerialNumMask", dialog.m_strMask);
  driveini::WriteText(store, "General Info", "SerialNumLength",
                      platform::Format("%d", dialog.m_nLength));
  driveini::WriteText(store, "General Info", "SerialNumAddDate",
                      platform::Format("%d", dialog.m_bDateUsed ? 1 : 0));
  driveini::WriteText(store, "General Info", "SerialNumDateType",
                      platform::Format("%d", dialog.m_nDateType));
  driveini::WriteText(store, "Global_Setting", "Last SN", dialog.m_strBegin);
  std::vector<std::string> files = {g_ParamIniPath};
  std::string product =
      driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "IniFilePath", "", 260);
  if (!product.empty()) files.push_back(product);
  for (const std::string& file : files) {
    driveini::WriteText(file, "General Info", "ModelName", dialog.m_strModelName);
    driveini::WriteText(file, "Options", "Set Firmware Name", dialog.m_strFwName);
  }
  SetDlgItemText(kIdModelName, dialog.m_strModelName);
  SetDlgItemText(kIdFirmwareName, dialog.m_strFwName);
  SetDlgItemText(kIdSerialNumber, dialog.m_strBegin);
  if (driveini::ReadInt(store, "Options", "UseBarCode", 0) == 1) {
    SetDlgItemText(kIdSerialNumber, "Using Barcode!");
  }
}
