// The Set Param page: loading .\param.ini, the station and the serial-number store.
#include <cctype>
#include <cstdlib>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/sn_store_path.h"
#include "drive/station_utils.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "settings/third_page.h"
#include "ui/backend.h"

namespace settings {

namespace {

const int kFwLists[5] = {kIdcFw0, kIdcFw1, kIdcFw2, kIdcFw3, kIdcFw4};

std::string Text(const char* section, const char* key, const char* fallback = "",
                 uint32_t size = 256) {
  return driveini::ReadTrimmed(g_ParamIniPath, section, key, fallback, size);
}
int Int(const char* section, const char* key, int fallback = 0) {
  return driveini::ReadInt(g_ParamIniPath, section, key, fallback);
}
bool StartsNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         platform::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}
int CharPosition(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'Z') return 10 + ch - 'A';
  if (ch >= 'a' && ch <= 'z') return 10 + ch - 'a';
  if (ch == '.') return 36;
  return -1;
}

}  // namespace

bool CThirdPropertyPage::FillBinFromFolder(const char* folder, std::string* path) {
  std::vector<platform::FoundFile> found = platform::FindFiles(std::string(folder) + "*.bin");
  *path = found.empty() ? std::string() : std::string(folder) + found.front().name;
  return !found.empty();
}

void CThirdPropertyPage::LoadSettings() {
  if (!platform::FileExists(g_ParamIniPath)) {
    ui::MessageBox(this, "Cannot find Param File!!", "", ui::kMbOk);
  }
  m_nFlashCapacityMb = 0;
  m_nFlashNumber = 0;
  m_strFlashId.clear();
  m_strFlashMaker.clear();
  m_strFlashType.clear();
  m_nDdrSize = 0;
  m_bFlashDetected = false;
  m_nSataGen = 0;
  m_bUMarkRequired = false;

  const int s = GetTestStation();
  SelectEntry(kIdcStation, s);
  m_nStation = s;
  const std::string stage = GetStageFolderName(s);
  const char* st = stage.c_str();

  SelectEntry(kIdcController, 0);
  std::string controller = Text("Device Info", "ControllerType", "", 40);
  if (StartsNoCase(controller, "ZN7408")) SelectEntry(kIdcController, 0);
  OnCbnSelchangeControllerType();

  std::string version = Text("Device Info", "ISP_CodeVersion");
  for (size_t i = 0; i < version.size() && i < 5; ++i) {
    int pos = CharPosition(version[i]);
    if (pos < 0) continue;  // no position: the list stays as it is
    SelectEntry(kFwLists[i], pos);
    OnCbnSelchangeFwVersion(kFwLists[i]);
  }
  m_strMpBinPath = Text("Device Info", "ISP_MPBINCode", "", 261);
  if (m_strMpBinPath.empty()) FillBinFromFolder(".\\FW\\MP\\", &m_strMpBinPath);
  SetDlgItemText(kIdcMpBin, m_strMpBinPath);
  m_strBurnInBinPath = Text("Device Info", "ISP_RDTBINCode", "", 261);
  if (m_strBurnInBinPath.empty()) FillBinFromFolder(".\\FW\\RDT\\", &m_strBurnInBinPath);
  SetDlgItemText(kIdcBurnInBin, m_strBurnInBinPath);

  int speed = Int("Device Info", "SATASpeed");
  SelectEntry(kIdcSataSpeed, speed - 1);
  OnCbnSelchangeSataSpeed();

  std::string size = Text("Device Info", "SSD Size");
  int device = 2;
  struct Form {
    const char* prefix;
    int entry;
  } static const forms[] = {{"2.5 Lite", 10}, {"2.5", 0},   {"1.8", 1},          {"M.2", 6},
                            {"CFast", 3},     {"mSATA", 4}, {"BGA_NAND_uSSD", 5}};
  for (const Form& f : forms) {
    if (StartsNoCase(size, f.prefix)) {
      device = f.entry;
      break;
    }
  }
  SelectEntry(kIdcDeviceType, device);
  OnCbnSelchangeDeviceType();
  int ddr = Int("Options", "DDRSize");
  if (ddr > 0) SetDlgItemText(kIdcDdrSize, platform::Format("%d", ddr));
  SetDlgItemText(kIdcWorkingOrder, Text("General Info", "WorkingNo", "", 250));
  std::string model = Text("General Info", "ModelName", "", 250);
  SetDlgItemText(kIdcModelName, model.empty() ? "SATA SSD" : model);
  if (Int("Options", "ScanBardCode") == 1) Check(kIdcScanBarCode, true);
  if (Int("Options", "ScanWWN") == 1) Check(kIdcScanWwn, true);
  Check(kIdcDevslpControl, Int("Options", "DEVSLP_Enable") == 1);
  OnBnClickedDevslpControl();

  std::string flhId = Text("Flash Info", "Flh_ID");
  unsigned flhNumber = static_cast<unsigned>(Int("Flash Info", "Flh_Number"));
  std::string mpType = Text("Flash Info", "Flh_MPBinType");
  std::string rdtType = Text("Flash Info", "Flh_RDTBinType");
  int index = FindFlashIndex(flhId, flhNumber, true, mpType, rdtType);
  if (index == 0) index = FindFlashIndex(flhId, 0, true, mpType, rdtType);
  if (index == 0) index = FindFlashIndex(flhId, 0, true, "", "");
  SelectEntry(kIdcFlash, index);
  OnCbnSelchangeFlash();

  int current = Int("Flash Info", "Current_DeviceSize");
  uint32_t mb = static_cast<uint32_t>(current != 0 ? current : Int("Flash Info", "Flh_Capacity"));
  if (static_cast<int>(mb) > 0) {
    // Above 1 TB a size that is not whole terabytes keeps its exact value (the save reads it).
    std::string large = LargeCapacityText(mb);
    ShowTotalCapacity(!large.empty() ? large : platform::Format("%uGB", mb / 1024), mb);
  }
  std::string ssd = Text("Options", "SetSSDSize");
  if (!ssd.empty() && ssd != "0") {
    SetDlgItemText(kIdcSsdSize, ssd);
    Check(kIdcSetSsdSize, true);
    Show(kIdcSetSsdSize, true);
    OnBnClickedSetSsdSize();
  }
  if (s != 5) {
    Check(kIdcCheckSelfTable, Int(st, "Check_RDT_Table") == 1);
    OnBnClickedCheckSelfBurnInTable();
  }
  Check(kIdcDoPreTest, Int(st, "Do_BurnIn_PreTest") == 1);
  if (Int("Options", "Put_Thermal_Sensor") == 1) Check(kIdcThermal, true);
  std::string clock = Text("Flash Info", "Flash Clock", "", 10);
  Check(kIdcFlashClk200, !clock.empty() && clock != "Default");
  Check(kIdcOnlyIsp, Int("Options", "OnlyDoISP") == 1);
  Check(kIdcSameSerial, Int("Options", "AutoIncreseSerialNum") == 0);
  BuildPretestList();
  ui::Control* pretest = GetDlgItem(kIdcPretest);
  pretest->SetCurSel(0);
  int pretestValue = Int(st, "Pretest");
  if (pretestValue >= 0 && pretestValue < pretest->GetCount()) pretest->SetCurSel(pretestValue);
  Check(kIdcIndustrial, Int("Device Info", "Industrial Specification") == 1);
  Check(kIdcCheckBurnInMark, Int("Options", "DoBurnInTest") == 1 && s == 5);
  Check(kIdcTestingCycle, Int("RDT", "Enable_Set_Cycle") == 1);
  SetDlgItemText(kIdcLoop, Text("RDT", "Cycle", "", 250));
  Check(kIdcSlcTestingCycle, Int("RDT", "Enable_Set_Cycle_SLC") == 1);
  SetDlgItemText(kIdcLoopSlc, Text("RDT", "Cycle_SLC", "", 250));
  for (auto [id, key] :
       {std::pair{kIdcEcc, "ECC_threshold"}, std::pair{kIdcSlcEcc, "SLC_ECC_threshold"}}) {
    SelectEntry(id, 0);
    std::string v = Text("RDT", key);
    if (!v.empty()) SelectEntry(id, std::atoi(v.c_str()));
  }

  m_strSnStorePath = SnStorePath();
  const std::string& store = m_strSnStorePath;
  m_sn.start =
      driveini::ReadTrimmed(store, "General Info", "SerialNum", "00000000000000000001", 256);
  SetDlgItemText(kIdcStartSerial, m_sn.start);
  m_sn.end =
      driveini::ReadTrimmed(store, "General Info", "SerialNumEnd", "99999999999999999999", 256);
  m_sn.mask =
      driveini::ReadTrimmed(store, "General Info", "SerialNumMask", "####################", 256);
  m_sn.length =
      std::atoi(driveini::ReadTrimmed(store, "General Info", "SerialNumLength", "20", 256).c_str());
  m_sn.addDate = driveini::ReadTrimmed(store, "General Info", "SerialNumAddDate", "0", 256) != "0";
  m_sn.dateType = std::atoi(
      driveini::ReadTrimmed(store, "General Info", "SerialNumDateType", "0", 256).c_str());

  Check(kIdcSmartC4, Int("Options", "DisableSmartC4") == 1);
  Check(kIdcSmartC7, Int("Options", "DisableSmartC7") == 1);
  Check(kIdcSmart01, Int("Options", "DisableSmart01") == 1);
  Check(kIdcResetSmart, Int("Options", "AfterMpDoResetSMART") == 1);
  SelectEntry(kIdcMaxBad, 0);
  std::string maxBad = Text("Options", "Scan_MaxBadPercent");
  if (!maxBad.empty()) SelectEntry(kIdcMaxBad, std::min(99, std::atoi(maxBad.c_str())));
  Check(kIdcSkipSdr, Int("RDT", "only_do_Flash") == 1);
  SelectEntry(kIdcRdtMaxBad, 0);
  std::string plane = Text("RDT", "RDT_Plane_MaxBadBlkRatio_ZN");
  if (!plane.empty() && plane != "0") {
    int v = std::atoi(plane.c_str());
    if (v > 0) SelectEntry(kIdcRdtMaxBad, std::min(100, v + 1));
  } else if (Int("RDT", "RDT_En_AutoCap_MaxBadPercent") == 1) {
    SelectEntry(kIdcRdtMaxBad, 1);
  }
  struct Fail {
    int list;
    int edit;
    const char* ratio;
    const char* count;
  } static const fails[] = {
      {kIdcRdtEraseFail, kIdcCountErase, "RDT_MaxEraseBadBlkRatio", "RDT_MaxEraseBadBlkCount"},
      {kIdcRdtProgramFail, kIdcCountProgram, "RDT_MaxProgBadBlkRatio", "RDT_MaxProgBadBlkCount"},
      {kIdcRdtReadFail, kIdcCountRead, "RDT_MaxReadBadBlkRatio", "RDT_MaxReadBadBlkCount"}};
  for (const Fail& f : fails) {
    SelectEntry(f.list, 0);
    std::string v = Text("RDT", f.ratio);
    if (!v.empty() && v != "0") SelectEntry(f.list, std::min(100, std::atoi(v.c_str())));
  }
  for (const Fail& f : fails) SetDlgItemText(f.edit, Text("RDT", f.count, "", 10));
  for (auto [id, key] :
       {std::pair{kIdcFixedTemp, "Temperature_Fixed"}, std::pair{kIdcTempMax, "Temperature_Max"}}) {
    std::string v = Text("Options", key, "255");
    SelectEntry(id, (!v.empty() && !platform::EqualsNoCase(v, "255")) ? std::atoi(v.c_str()) : 0);
  }
  Check(kIdcSmartC2, Int("Options", "DisableSmartC2") == 1);
  SetDlgItemText(kIdcFwName, Text("Options", "Set Firmware Name", "", 10));
  SelectEntry(kIdcFlashInterface, 0);
  int toggle = Int("Options", "EnableToggle2");
  if (toggle >= 0 && toggle < 3) SelectEntry(kIdcFlashInterface, toggle);
  SelectEntry(kIdcBoardType, 0);
  int board = Int("Device Info", "MP_BoardType");
  if (board >= 0 && board < 16) SelectEntry(kIdcBoardType, board);
  Check(kIdcKeepRdt, Int(s == 3 ? st : "Options", "CheckBBT") == 1);
  ui::Control* maxCap = GetDlgItem(kIdcMaxCapacity);
  int zero = maxCap->FindString(-1, "0");
  SelectEntry(kIdcMaxCapacity, zero);
  SelectEntry(kIdcMinCapacity, zero);
  for (auto [id, key] :
       {std::pair{kIdcMaxCapacity, "MaxCapacity"}, std::pair{kIdcMinCapacity, "MinCapacity"}}) {
    int found = GetDlgItem(id)->FindStringExact(-1, platform::Format("%d", Int("Options", key)));
    if (found >= 0) SelectEntry(id, found);
  }
  Check(kIdcSsc, Int("Other", "SATA_SSC_Enable") == 1);
  Check(kIdcDevslpEnable, Int("Options", "DEVSLP_Enable") == 1);
  Check(kIdcCeEnable, false);
  for (int k = 0; k < 8; ++k) {
    Check(kIdcCe0 + k, false);
    Check(kIdcCe8 + k, false);
  }
  std::string map = Text("Options", "CHCEMap");
  if (!map.empty() && map != "0") {
    Check(kIdcCeEnable, true);
    unsigned long bits = std::strtoul(map.c_str(), nullptr, 16);
    for (int k = 0; k < 8; ++k) {
      Check(kIdcCe0 + k, (bits >> k) & 1);
      Check(kIdcCe8 + k, (bits >> (8 + k)) & 1);
    }
  }
  OnBnClickedCeMapEnable();

  SelectEntry(kIdcStation, s);
  if (s == 2) {
    OnCbnSelchangeTestStation();
    Show(kIdcOnlyIsp, false);
    Show(kIdcSameSerial, false);
  } else if (s == 0) {
    for (int id :
         {kIdcOnlyIsp, kIdcSameSerial, kIdsTotalCapacity, kIdcTotalCapacity, kIdsCapacityUnit,
          kIdsDeviceType, kIdcDeviceType, kIdsDdrSize, kIdcDdrSize, kIdsDdrUnit, kIdsSataSpeed,
          kIdcSataSpeed, kIdcSetSsdSize, kIdcSsdSize, kIdsSsdSizeUnit}) {
      Show(id, false);
    }
    Enable(kIdcModelName, false);
    OnCbnSelchangeTestStation();
    OnBnClickedDoSelfBurnInPreTest();
  } else {
    OnCbnSelchangeTestStation();
    OnBnClickedDoSelfBurnInPreTest();
  }
}

}  // namespace settings
