// Production page initialisation: the settings the page keeps for its life (slot count, mapping
// mode and lock, the route flags), the station's folders and logs, the setting combos and check
// boxes, and the parameter file in use.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/page_globals.h"
#include "app/znmp_page.h"
#include "settings/sn_barcode_dlg.h"
#include "device/route_state.h"
#include "drive/error_codes.h"
#include "drive/flash_id_mask.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"

using namespace znmp;

namespace {

constexpr int kSpaceStartCommand = 32771;

const char* const kClassNames[] = {"All",    "S0", "S1", "S2_C2", "S3_C1", "S3_C1S",
                                   "S3_C2S", "S4", "S5", "S6",    "S7"};
const char* const kBoardNames[] = {"None", "2B", "4B", "4B-A", "8B", "2T", "4T", "8T"};
const char* const kVendorFolders[] = {"ini_Hynix(AD)",   "ini_Intel(89)",    "ini_Micron(2C)",
                                      "ini_SanDisk(45)", "ini_SpecTech(B5)", "ini_Toshiba(98)",
                                      "ini_Samsung(EC)"};

std::string ReadSetting(const char* key, const char* fallback, uint32_t size) {
  return driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", key, fallback, size);
}

int ReadSettingInt(const char* key, int fallback) {
  return driveini::ReadInt(kRUZeriSettingPath, "General Info", key, fallback);
}

// A hexadecimal mask as the settings write it; a text that is not hexadecimal reads as far as its
// digits go (none: 0).
uint32_t ParseHexMask(const std::string& text) {
  return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

// Selects the first entry found by a prefix search; the selection stays when none is found.
void SelectPrefix(ui::Control* combo, const std::string& text) {
  if (!combo) return;
  int found = combo->FindString(0, text);
  if (found != ui::kErr) combo->SetCurSel(found);
}

std::string AfterLastBackslash(const std::string& path) {
  size_t cut = path.rfind('\\');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::vector<int> ParseCapacitySizes(const std::string& text) {
  std::vector<int> sizes;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of(" ,", i);
    if (end == std::string::npos) end = text.size();
    if (end > i) sizes.push_back(std::atoi(text.substr(i, end - i).c_str()));
    i = end + 1;
  }
  std::sort(sizes.begin(), sizes.end(), [](int a, int b) { return a > b; });
  return sizes;
}

bool CPropertyPage_ZNMP::OnInitDialog() {
  ui::PropertyPage::OnInitDialog();
  // The serial-number dialogs ask the page which ports hold a drive.
  SetPortOccupiedProvider([this](int port) {
    return port >= 1 && port <= kMaxConfiguredSlots && m_SlotDevice[static_cast<size_t>(port)] != 0;
  });
  // The drives' flash-ID checks take the mask the operator sees in the box (Scan may rewrite it).
  SetMainPageFlashIdMaskProvider([this] { return GetFlashIdMaskText(); });

  route::ClearPortAtaRoutes();
  if (ReadSettingInt("PortType", 0) == 1) gbAtaPassThrough = 1;

  SetAccelerators({ui::Accelerator{ui::kKeySpace, ui::kModNone, kSpaceStartCommand}});
  m_bRunModeField = 0;
  m_bLayoutDone = 0;

  int slotNumber = ReadSettingInt("SlotNumber", 8);
  m_nSlotCount = (slotNumber == 16 || slotNumber == 24) ? slotNumber : 8;
  if (ui::Control* combo = GetDlgItem(kIdSlotCount)) {
    combo->ResetContent();
    combo->AddString("8");
    combo->AddString("16");
    combo->AddString("24");
    combo->SetCurSel(m_nSlotCount == 16 ? 1 : (m_nSlotCount == 24 ? 2 : 0));
  }

  int mappingType = ReadSettingInt("MappingType", 1);
  CheckDlgButton(kIdMappingByHub, mappingType == 1 ? 1 : 0);
  CheckDlgButton(kIdMappingByDriveNo, mappingType == 2 ? 1 : 0);
  g_nMappingType = (mappingType == 1 || mappingType == 2) ? mappingType : 0;
  int mappingLock = ReadSettingInt("MappingLock", 0);
  g_bMappingLock = mappingLock != 0 ? 1 : 0;
  CheckDlgButton(kIdMappingLock, mappingLock != 0 ? 1 : 0);

  MakeDirectoryPath("C:\\MP_SSD_NODE");
  g_ParamIniPath = ".\\param.ini";

  RefreshStationInfo();
  InitErrorCodeMap();
  LayoutControls();
  m_bLayoutDone = 1;

  FillClassCombo();
  OnCbnSelchangeClass();
  ChooseParamFileEntry();

  CheckDlgButton(kIdLock, ReadSetting("LockIniFile", "", 255) == "1" ? 1 : 0);
  OnBnClickedLock();

  SetTimer(kTimerCustomMode, 500);
  ColorControls();

  CheckDlgButton(kIdKeepSn, ReadSetting("KeepSN", "", 255) == "1" ? 1 : 0);

  FillStationCombo();
  FillCapacityCombo();
  FillBoardCombo();
  std::string flashNo = ReadSetting("FlashNo", "", 255);
  if (!flashNo.empty()) SelectPrefix(GetDlgItem(kIdFlashNo), flashNo);
  OnCbnSelchangeCapacity();

  SetDlgItemText(kIdFlashIdMask, "FF036F000F3200");
  SetDlgItemText(kIdFlashIdMask, driveini::ReadTrimmed(g_ParamFDBIniPath, "Options", "FlhIDMask",
                                                       "FF036F000F3200", 255));

  CheckDlgButton(kIdShort, ReadSetting("Short", "", 255) == "1" ? 1 : 0);
  CheckDlgButton(kIdAutoRun, ReadSetting("DoMPAutoRun", "", 255) == "1" ? 1 : 0);

  ShowRdtSettings();

  CheckDlgButton(kIdIL2B, ReadSetting("IL2B", "0", 255) == "1" ? 1 : 0);

  RegisterDiskNotification();
  ClearSlotInfo();
  return true;
}

void CPropertyPage_ZNMP::FillClassCombo() {
  ui::Control* combo = GetDlgItem(kIdClass);
  if (!combo) return;
  combo->ResetContent();
  for (const char* name : kClassNames) combo->AddString(name);
  if (ReadSettingInt("Enable_AutoClass", 0) == 1) combo->AddString("Auto");
  combo->SetCurSel(0);
  std::string cls = ReadSetting("Class", "", 255);
  if (!cls.empty()) SelectPrefix(combo, cls);
}

// Picks the entry of the parameter file named by IniFilePath (the full path of the product
// parameter file) and makes .\paramFDB.ini a copy of it.
void CPropertyPage_ZNMP::ChooseParamFileEntry() {
  std::string iniPath = ReadSetting("IniFilePath", "", 260);
  std::string target = g_CurrentFolder + "paramFDB.ini";
  std::string folder = FolderOfPath(iniPath);
  std::string vendor;
  for (const char* name : kVendorFolders) {
    size_t at = folder.find(name);
    if (at != std::string::npos && at > 0) {
      vendor = name;
      break;
    }
  }
  std::string expected = g_CurrentFolder + "INI_files\\";
  if (!vendor.empty()) expected += vendor + "\\";
  std::string fileName = AfterLastBackslash(iniPath);

  std::string entry;
  if (!folder.empty() && platform::EqualsNoCase(folder, g_CurrentFolder)) {
    entry = fileName;
  } else if (!folder.empty() && platform::EqualsNoCase(folder, expected)) {
    entry = vendor.empty() ? "INI_files\\" + fileName : "INI_files\\" + vendor + "\\" + fileName;
  } else {
    return;  // neither folder: the list keeps the choice it made itself
  }
  ui::Control* combo = GetDlgItem(kIdIniFile);
  if (!combo || entry.empty()) return;
  int found = combo->FindString(0, entry);
  if (found == ui::kErr) {
    combo->SetCurSel(ui::kErr);
    return;
  }
  g_nIniFileSel = found;
  platform::CopyFile(iniPath, target, false);
  combo->SetCurSel(found);
}

void CPropertyPage_ZNMP::FillStationCombo() {
  uint32_t mask = 0xFFFF;
  std::string setStation =
      driveini::ReadTrimmed(kRUZeriSettingPath, "OP Setting", "SetStation", "", 10);
  if (!setStation.empty()) mask = ParseHexMask(setStation) & 0xFFFF;
  ui::Control* combo = GetDlgItem(kIdStation);
  if (!combo) return;
  combo->ResetContent();
  for (int i = 1; i <= 11; ++i) {
    if (!(mask & (1u << (i - 1)))) continue;
    std::string caption = driveini::ReadTrimmed(kRUZeriSettingPath, "General Info",
                                                Format("StationName%02d", i).c_str(), "", 512);
    combo->AddString(caption.empty() ? Format("%02d", i) : caption);
  }
  m_nTestStation = GetTestStation();
  int selection = 0;
  for (int bit = 0; bit < m_nTestStation && bit < 16; ++bit) {
    if (mask & (1u << bit)) ++selection;
  }
  combo->SetCurSel(selection < combo->GetCount() ? selection : ui::kErr);
}

void CPropertyPage_ZNMP::FillCapacityCombo() {
  ui::Control* combo = GetDlgItem(kIdCapacity);
  if (!combo) return;
  std::vector<int> sizes = ParseCapacitySizes(
      driveini::ReadText(g_ParamFDBIniPath, "Options", "AutoCapacity_SizeArray", "", 512));
  combo->ResetContent();
  combo->AddString("default");
  combo->AddString("MaxSize");
  for (int size : sizes) combo->AddString(Format("%d", size));
  combo->SetCurSel(0);
  std::string capacity = ReadSetting("Capacity", "", 255);
  if (!capacity.empty()) {
    int found = combo->FindStringExact(0, capacity);
    if (found != ui::kErr) combo->SetCurSel(found);
  }
}

void CPropertyPage_ZNMP::FillBoardCombo() {
  ui::Control* combo = GetDlgItem(kIdBoard);
  if (!combo) return;
  combo->ResetContent();
  for (const char* name : kBoardNames) combo->AddString(name);
  combo->SetCurSel(0);
  std::string board = ReadSetting("BoardType", "", 255);
  if (board.empty()) return;
  if (board == "Default") board = "None";
  SelectPrefix(combo, board);
}
