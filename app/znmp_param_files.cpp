// The parameter-file list of the production page: the working folder's files and the vendor
// folder's files whose flash ID fits the last identified drive under the mask, narrowed by class
// and the Intel family rule; applying a choice copies it to .\paramFDB.ini. Also the "Lock" box
// and the automatic class.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/page_globals.h"
#include "app/znmp_page.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "platform/debug_output.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "settings/access_lock.h"
#include "settings/parameter_files.h"
#include "ui/backend.h"

using namespace znmp;

namespace {

constexpr int kDeviceKindPage = 11;

std::string Trim(const std::string& text) { return driveini::Trim(text); }

bool AllHex(const std::string& text) {
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// The ID's high and low parts under the mask, as "%.8x" and "%.6x". False when the ID has fewer
// than 14 hexadecimal digits: such a name matches nothing.
bool MaskedParts(const std::string& idDigits, const std::string& mask, std::string* high,
                 std::string* low) {
  if (idDigits.size() < 14 || !AllHex(idDigits.substr(0, 14))) return false;
  uint32_t mh = static_cast<uint32_t>(std::strtoul(mask.substr(0, 8).c_str(), nullptr, 16));
  uint32_t ml = static_cast<uint32_t>(std::strtoul(mask.substr(8, 6).c_str(), nullptr, 16));
  uint32_t h = static_cast<uint32_t>(std::strtoul(idDigits.substr(0, 8).c_str(), nullptr, 16));
  uint32_t l = static_cast<uint32_t>(std::strtoul(idDigits.substr(8, 6).c_str(), nullptr, 16));
  *high = platform::Format("%.8x", h & mh);
  *low = platform::Format("%.6x", l & ml);
  return true;
}

bool IsParamOrFdb(const std::string& name) {
  return platform::EqualsNoCase(name, "param.ini") || platform::EqualsNoCase(name, "paramFDB.ini");
}

bool RunsFlashCode(int deviceIndex) {
  auto device = std::make_unique<CSlotWorker>(deviceIndex, kDeviceKindPage, "", false, false);
  return device->IsFlashCodeRunning();
}

}  // namespace

std::string VendorFolderOf(const std::string& code) {
  std::string c = code.substr(0, 2);
  if (c == "AD" || c == "ad") return "INI_files\\ini_Hynix(AD)\\";
  if (c == "89") return "INI_files\\ini_Intel(89)\\";
  if (c == "2C" || c == "2c") return "INI_files\\ini_Micron(2C)\\";
  if (c == "45") return "INI_files\\ini_SanDisk(45)\\";
  if (c == "B5" || c == "b5") return "INI_files\\ini_SpecTech(B5)\\";
  if (c == "98") return "INI_files\\ini_Toshiba(98)\\";
  if (c == "EC") return "INI_files\\ini_Samsung(EC)\\";
  return "INI_files\\ini_Micron(2C)\\";
}

// The candidates and the device parts shared by the list and the automatic class. False (with
// the message shown) when the mask is unusable; the list is then left as it is.
bool CPropertyPage_ZNMP::CollectParamFiles(ParamFileScan* scan) {
  std::string vendor;
  if (m_strFlashId.empty()) {
    if (m_bForceIniFile) {
      vendor = "2C";
    } else {
      scan->storedPath =
          driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "IniFilePath", "", 260);
      if (scan->storedPath.empty()) {
        vendor = "2C";
      } else {
        size_t cut = scan->storedPath.rfind('_');
        vendor = cut == std::string::npos ? std::string() : scan->storedPath.substr(cut + 1, 2);
      }
    }
  } else {
    int deviceIndex = 1;
    for (int slot = 1; slot <= 23; ++slot) {
      if (m_SlotDevice[static_cast<size_t>(slot)] != 0) {
        deviceIndex = static_cast<int>(m_SlotDevice[static_cast<size_t>(slot)].load());
        break;
      }
    }
    static const char* const kIntel[] = {"89 A4", "89 C4", "89 B4", "89 CC", "89 DC"};
    bool intel = false;
    for (const char* family : kIntel) intel = intel || m_strFlashId.rfind(family, 0) == 0;
    if (intel && RunsFlashCode(deviceIndex)) {
      bool older = m_strFlashId.rfind("89 A4", 0) == 0 || m_strFlashId.rfind("89 C4", 0) == 0;
      CheckDlgButton(kIdIL2B, older ? 0 : 1);
      OnBnClickedIL2B();
      std::string mask = GetDlgItemText(kIdFlashIdMask);
      SetDlgItemText(kIdFlashIdMask,
                     "FFFF" + (mask.size() > 10 ? mask.substr(mask.size() - 10) : mask));
    }
    vendor = m_strFlashId.substr(0, 2);
    scan->mask = GetDlgItemText(kIdFlashIdMask);
    if (!scan->mask.empty()) {
      if (scan->mask.size() != 14) {
        ui::MessageBox(this, "Input Flash ID Mask are not 14 bits!", ui::AppTitle(), ui::kMbOk);
        return false;
      }
      if (!AllHex(scan->mask)) {
        ui::MessageBox(this, "Flash ID Mask number is not Hex!", ui::AppTitle(), ui::kMbOk);
        return false;
      }
      scan->haveDeviceParts = MaskedParts(platform::WithoutBlanks(m_strFlashId), scan->mask,
                                          &scan->deviceHigh, &scan->deviceLow);
    }
  }
  scan->vendorFolder = VendorFolderOf(vendor);
  m_IniFileList.clear();
  // Only regular files: a FIFO or a device named "*.ini" could never be copied.
  for (const platform::FoundFile& f : platform::FindFiles(".\\*.ini")) {
    if (f.isRegular && !IsParamOrFdb(f.name)) m_IniFileList.push_back(f.name);
  }
  for (const platform::FoundFile& f : platform::FindFiles(".\\" + scan->vendorFolder + "*.ini")) {
    if (f.isRegular && !IsParamOrFdb(f.name)) m_IniFileList.push_back(scan->vendorFolder + f.name);
  }
  return true;
}

// True when a vendor file's ID part fits the drive under the mask and the Intel family rule.
bool CPropertyPage_ZNMP::VendorFileFits(const ParamFileScan& scan, const std::string& path) {
  if (!scan.haveDeviceParts) return false;
  size_t cut = path.rfind('_');
  std::string idPart = cut == std::string::npos ? std::string() : path.substr(cut + 1, 20);
  std::string high, low;
  if (!MaskedParts(platform::WithoutBlanks(idPart), scan.mask, &high, &low)) return false;
  std::string upper = platform::ToUpper(path);
  static const char* const kIntel[] = {"89 A4", "89 C4", "89 B4", "89 CC", "89 DC"};
  bool intel = false;
  for (const char* family : kIntel) intel = intel || Contains(upper, family);
  if (intel) {
    bool l2b = IsDlgButtonChecked(kIdIL2B);
    if (l2b && (Contains(path, "89 A4") || Contains(path, "89 C4"))) return false;
    if (!l2b && (Contains(path, "89 B4") || Contains(path, "89 CC") || Contains(path, "89 DC"))) {
      return false;
    }
  }
  return platform::EqualsNoCase(high, scan.deviceHigh) &&
         platform::EqualsNoCase(low, scan.deviceLow);
}

// The class filter: entry 0 takes every file; "S0" (and "Auto" when asked) a file carrying no
// class tag from entry 2 on; any other class a file carrying its tag.
bool CPropertyPage_ZNMP::ClassAdmits(const std::string& path, bool autoAsS0) {
  ui::Control* combo = GetDlgItem(kIdClass);
  if (!combo) return true;
  int selected = combo->GetCurSel();
  std::string text = selected == ui::kErr ? std::string() : Trim(combo->GetLBText(selected));
  if (selected == 0) return true;
  if (selected == 1 || (autoAsS0 && text == "Auto")) {
    for (int i = 2; i < combo->GetCount(); ++i) {
      if (Contains(path, ("_" + Trim(combo->GetLBText(i)) + "_").c_str())) return false;
    }
    return true;
  }
  return Contains(path, ("_" + text + "_").c_str());
}

void CPropertyPage_ZNMP::BuildParamFileList() {
  ParamFileScan scan;
  if (!CollectParamFiles(&scan)) return;
  ui::Control* combo = GetDlgItem(kIdIniFile);
  if (!combo) return;
  int pick = combo->GetCurSel();
  combo->ResetContent();
  m_nIniFileCount = static_cast<int>(m_IniFileList.size());
  int workingAdded = 0;
  int matchingAdded = 0;
  for (const std::string& entry : m_IniFileList) {
    if (entry.find('\\') == std::string::npos) {
      combo->AddString(entry);
      pick = -1;
      ++workingAdded;
      continue;
    }
    std::string path = ".\\" + entry;
    if (!m_strFlashId.empty()) {
      if (VendorFileFits(scan, path) && ClassAdmits(path, true)) {
        combo->AddString(entry);
        pick = workingAdded + matchingAdded;
        ++matchingAdded;
      }
    } else {
      if (scan.storedPath.empty()) {
        pick = -1;
        break;
      }
      if (ClassAdmits(path, false)) {
        combo->AddString(entry);
        pick = -1;
      }
    }
  }
  if (!scan.storedPath.empty()) {
    size_t cut = scan.storedPath.rfind('\\');
    std::string name = cut == std::string::npos ? scan.storedPath : scan.storedPath.substr(cut + 1);
    pick =
        combo->FindString(-1, name.empty() ? std::string("INI_files\\") : scan.vendorFolder + name);
  }
  if (pick == -1 && combo->GetCount() > 0) pick = 0;
  combo->SetCurSel(pick);
  if (m_bForceIniFile && pick != -1) OnCbnSelchangeIniFile();
  if (ui::Control* cls = GetDlgItem(kIdClass)) {
    int sel = cls->GetCurSel();
    if (sel != ui::kErr && Trim(cls->GetLBText(sel)) == "Auto") AutoClassParam();
  }
}

void CPropertyPage_ZNMP::OnCbnSelchangeIniFile() {
  UpdateData(true);
  settings::ResetParamPaths();
  ui::Control* combo = GetDlgItem(kIdIniFile);
  int selected = combo ? combo->GetCurSel() : ui::kErr;
  // Without a chosen file nothing is copied: .\paramFDB.ini and IniFilePath stay.
  if (selected == ui::kErr) return;
  g_nIniFileSel = selected;
  std::string name = Trim(combo->GetLBText(selected));
  // The copy replaces .\paramFDB.ini whole; IniFilePath follows only a copy that succeeded.
  if (!platform::CopyFile(".\\" + name, ".\\paramFDB.ini", false)) {
    ui::MessageBox(this, platform::Format("Copy parameter file %s failed !!!", name.c_str()),
                   ui::AppTitle(), ui::kMbOk);
    // The page must not show a file the run does not use.
    SelectIniFileInForce();
    return;
  }
  driveini::WriteText(kRUZeriSettingPath, "General Info", "IniFilePath", g_CurrentFolder + name);
  ShowDeviceInfo();
  SetupSnLogPath();

  std::vector<int> sizes = ParseCapacitySizes(
      driveini::ReadText(g_ParamFDBIniPath, "Options", "AutoCapacity_SizeArray", "", 512));
  std::vector<int> percents;
  bool havePercents = m_nFlashCeCount != 0;
  if (havePercents) {
    std::string key = platform::Format("AutoCapacity_MaxBadPercent_%dCE", m_nFlashCeCount);
    for (int v : ParseCapacitySizes(
             driveini::ReadText(g_ParamFDBIniPath, "Options", key.c_str(), "", 512))) {
      percents.push_back(static_cast<uint8_t>(v));
    }
    std::sort(percents.begin(), percents.end());
  }
  int maxSize =
      std::atoi(driveini::ReadText(g_ParamFDBIniPath, "Flash Info", "Flh_SingleCE_Capacity", "", 40)
                    .c_str()) /
      1024 * m_nFlashCeCount;
  if (ui::Control* capacity = GetDlgItem(kIdCapacity)) {
    capacity->ResetContent();
    capacity->AddString("default");
    capacity->AddString("MaxSize");
    size_t n = havePercents ? std::min(sizes.size(), percents.size()) : sizes.size();
    for (size_t i = 0; i < n; ++i) {
      if (maxSize == 0 || (sizes[i] <= maxSize && (!havePercents || percents[i] != 0))) {
        capacity->AddString(platform::Format("%d", sizes[i]));
      }
    }
    capacity->SetCurSel(0);
    std::string stored =
        driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "Capacity", "", 255);
    if (!stored.empty()) {
      int found = capacity->FindStringExact(-1, stored);
      if (found != ui::kErr) capacity->SetCurSel(found);
    }
  }
  OnCbnSelchangeCapacity();
  SetDlgItemText(kIdFlashIdMask, driveini::ReadTrimmed(g_ParamFDBIniPath, "Options", "FlhIDMask",
                                                       "FF036F000F3200", 255));
  UpdateData(false);
}

// Selects the entry of the file still in force (IniFilePath, whose copy .\paramFDB.ini is);
// when the list does not hold it, none: an older index may name another file by now.
void CPropertyPage_ZNMP::SelectIniFileInForce() {
  ui::Control* combo = GetDlgItem(kIdIniFile);
  if (!combo) return;
  std::string inForce =
      driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "IniFilePath", "", 260);
  if (inForce.size() >= g_CurrentFolder.size() &&
      platform::EqualsNoCase(inForce.substr(0, g_CurrentFolder.size()), g_CurrentFolder)) {
    inForce = inForce.substr(g_CurrentFolder.size());
  }
  int found = inForce.empty() ? ui::kErr : combo->FindStringExact(-1, inForce);
  g_nIniFileSel = found;
  combo->SetCurSel(found);
  UpdateData(false);
}

void CPropertyPage_ZNMP::OnCbnDropdownIniFile() {
  BuildParamFileList();
  if (ui::Control* combo = GetDlgItem(kIdIniFile)) combo->SetCurSel(g_nIniFileSel);
}

void CPropertyPage_ZNMP::OnBnClickedLock() {
  ui::Control* lockBox = GetDlgItem(kIdLock);
  ui::Control* station = GetDlgItem(kIdStation);
  if (!lockBox) return;
  if (lockBox->GetCheck() == 0 && station) {
    bool wasLocked = !station->IsWindowEnabled();
    station->EnableWindow(false);
    if (wasLocked) {
      std::string whole =
          driveini::ReadText(kRUZeriSettingPath, "OP Setting", "INIPassword", "", 512);
      std::string code = driveini::Trim(whole);
      if (!settings::IsHashedCode(code)) code = driveini::Trim(whole.substr(0, 9));
      if (!code.empty()) {
        settings::CPasswordDlg dialog(this);
        dialog.DoModal(this);
        if (dialog.m_nResult != settings::kAccessAccepted) {
          lockBox->SetCheck(1);
          return;
        }
      }
    }
  }
  UpdateData(true);
  bool locked = lockBox->GetCheck() != 0;
  if (ui::Control* c = GetDlgItem(kIdIniFile)) c->EnableWindow(false);
  driveini::WriteText(kRUZeriSettingPath, "General Info", "LockIniFile", locked ? "1" : "0");
  ApplySettingsLock(locked);
  UpdateData(false);
}

void CPropertyPage_ZNMP::ApplySettingsLock(bool locked) {
  const bool enable = !locked && !m_bSettingsHeldByRun;
  for (int id : {kIdStation, kIdCapacity, kIdClass}) {
    if (ui::Control* c = GetDlgItem(id)) c->EnableWindow(enable);
  }
}

void CPropertyPage_ZNMP::AutoClassParam() {
  int limit = driveini::ReadInt(g_ParamFDBIniPath, "Options", "AutoClass_CE", 16);
  if (m_nFlashCeCount < limit) return;
  std::string cls = driveini::ReadTrimmed(g_ParamFDBIniPath, "Options", "AutoClass_Class", "", 101);
  if (cls != "S1" && cls != "S2" && cls != "S3") return;
  ParamFileScan scan;
  if (!CollectParamFiles(&scan)) return;
  ui::Control* combo = GetDlgItem(kIdIniFile);
  ui::Control* classCombo = GetDlgItem(kIdClass);
  if (!combo) return;
  combo->ResetContent();
  m_nIniFileCount = static_cast<int>(m_IniFileList.size());
  std::string tag = "_" + cls + "_";
  platform::OutputDebugStringA((tag + "\r\n").c_str());
  int pick = -1;
  for (const std::string& entry : m_IniFileList) {
    if (entry.find('\\') == std::string::npos) {
      combo->AddString(entry);
      continue;
    }
    std::string path = ".\\" + entry;
    if (!VendorFileFits(scan, path)) continue;
    if ((classCombo && classCombo->GetCurSel() == 0) || Contains(path, tag.c_str())) {
      pick = combo->AddString(entry);
    }
  }
  if (pick == -1 && combo->GetCount() > 0) pick = 0;
  combo->SetCurSel(pick);
}
