// The Set Param page: template, life cycle, message map, messages, captions, enabling, layout.
#include "settings/third_page.h"

#include <algorithm>
#include <cstdio>

#include "device/sata_tester_port.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "jobs/run_globals.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "settings/captions.h"
#include "settings/parameter_files.h"
#include "settings/sn_setting_dlg.h"
#include "ui/backend.h"
#include "ui/hover_button.h"

namespace settings {

CThirdPropertyPage::SnRuleEditor CThirdPropertyPage::s_snRuleEditor = &::EditSnRule;

namespace {

using ui::ControlKind;
using ui::ControlTemplate;
using ui::Rect;

constexpr uint32_t kHidden = ui::kStyleHidden;
constexpr uint32_t kDisabled = ui::kStyleDisabled;

const int kFwLists[5] = {kIdcFw0, kIdcFw1, kIdcFw2, kIdcFw3, kIdcFw4};
const int kBurnFwLists[5] = {kIdcBurnFw0, kIdcBurnFw1, kIdcBurnFw2, kIdcBurnFw3, kIdcBurnFw4};

ControlTemplate C(int id, ControlKind kind, const char* caption, int x, int y, int w, int h,
                  uint32_t style = ui::kStyleNone) {
  return ControlTemplate{id, kind, caption, Rect{x, y, w, h}, style};
}

std::vector<ControlTemplate> PageTemplate() {
  using K = ControlKind;
  std::vector<ControlTemplate> t = {
      C(kIdsStandardGroup, K::kGroup, "Standard Setting", 0, 0, 800, 300),
      C(kIdsStation, K::kStatic, "Test Station", 10, 17, 90, 13),
      C(kIdcStation, K::kDropList, "", 100, 15, 90, 13),
      C(kIdsFwName, K::kStatic, "F/W Name", 400, 17, 90, 20),
      C(kIdcFwName, K::kEdit, "", 490, 15, 180, 20, kHidden),
      C(kIdsWorkingOrder, K::kStatic, "Working Order", 10, 47, 90, 20),
      C(kIdcWorkingOrder, K::kEdit, "", 100, 45, 180, 20),
      C(kIdsModelName, K::kStatic, "Model Name", 400, 47, 90, 20),
      C(kIdcModelName, K::kEdit, "", 490, 45, 180, 20),
      C(kIdsSerial, K::kStatic, "Start Serial Num", 10, 72, 90, 20),
      C(kIdcStartSerial, K::kEdit, "", 100, 70, 155, 20),
      C(kIdcSnSetting, K::kButton, "...", 259, 70, 20, 20),
      C(kIdsController, K::kStatic, "Controller Type", 400, 72, 90, 20),
      C(kIdcController, K::kDropList, "", 490, 70, 180, 20, kDisabled),
      C(kIdsDeviceType, K::kStatic, "Device Type", 10, 97, 90, 20),
      C(kIdcDeviceType, K::kDropList, "", 100, 95, 180, 20),
      C(kIdcSataSpeedBox, K::kCheckBox, "", 400, 95, 10, 20),
      C(kIdsSataSpeed, K::kStatic, "SATA Speed", 415, 97, 75, 20),
      C(kIdcSataSpeed, K::kDropList, "", 490, 95, 180, 20),
      C(kIdsTotalCapacity, K::kStatic, "SSD Total Capacity(Physical)", 10, 122, 140, 20),
      C(kIdcTotalCapacity, K::kEdit, "", 150, 120, 60, 20),
      C(kIdsCapacityUnit, K::kStatic, "(MB/GB/TB)", 210, 122, 70, 20),
      C(kIdsDdrSize, K::kStatic, "DDR Size", 400, 122, 60, 20),
      C(kIdcDdrSize, K::kEdit, "32", 460, 120, 60, 20, kDisabled),
      C(kIdsDdrUnit, K::kStatic, "(MB)", 520, 122, 60, 20),
      C(kIdcScanBarCode, K::kCheckBox, "Scan Bar Code", 600, 120, 90, 20),
      C(kIdcScanWwn, K::kCheckBox, "Scan WWN", 690, 120, 90, 20),
      C(kIdcSetSsdSize, K::kCheckBox, "Set SSD Size", 10, 145, 90, 20),
      C(kIdcSsdSize, K::kEdit, "", 100, 145, 45, 20),
      C(kIdsSsdSizeUnit, K::kStatic, "(GB)", 145, 147, 45, 20),
      C(kIdcUsePartial, K::kCheckBox, "Use Partial Size", 400, 145, 199, 20),
      C(kIdcDevslpControl, K::kCheckBox, "DEVSLP Control", 600, 145, 199, 20),
      C(kIdsFlash, K::kStatic, "Flash", 10, 172, 90, 20),
      C(kIdcFlash, K::kDropList, "", 100, 170, 360, 20),
      C(kIdcDetect, K::kButton, "Detect", 465, 170, 45, 20),
      C(kIdcManual, K::kButton, "Manual", 515, 170, 45, 20),
      C(kIdcDetectId, K::kButton, "Detect ID", 810, 170, 90, 20, kHidden),
      // Upgrade Firmware Version
      C(kIdsUpgradeGroup, K::kGroup, "Upgrade Firmware Version", 0, 305, 800, 40),
      C(kIdsFwVersion, K::kStatic, "Firmware Version", 10, 200, 90, 20, kHidden),
      C(kIdcFw0, K::kDropList, "", 100, 200, 30, 20, kHidden),
      C(kIdcFw1, K::kDropList, "", 130, 200, 30, 20, kHidden),
      C(kIdcFw2, K::kDropList, "", 160, 200, 30, 20, kHidden),
      C(kIdcFw3, K::kDropList, "", 190, 200, 30, 20, kHidden),
      C(kIdcFw4, K::kDropList, "", 220, 200, 30, 20, kHidden),
      C(kIdcFwLabel, K::kStatic, "SBFxxxxx", 250, 200, 60, 20, kHidden),
      C(kIdsMpBin, K::kStatic, "MP BIN", 10, 320, 50, 20),
      C(kIdcMpBin, K::kEdit, "", 60, 320, 680, 20),
      C(kIdcLoadMpBin, K::kButton, "Load", 745, 320, 50, 20),
      // BurnIn Test Special Firmware
      C(kIdsBurnInGroup, K::kGroup, "BurnIn Test Special Firmware", 0, 351, 800, 40),
      C(kIdsBurnInFwVersion, K::kStatic, "BurnIn FW Ver", 10, 225, 90, 20, kHidden),
      C(kIdcBurnFw0, K::kDropList, "", 100, 225, 30, 20, kHidden),
      C(kIdcBurnFw1, K::kDropList, "", 130, 225, 30, 20, kHidden),
      C(kIdcBurnFw2, K::kDropList, "", 160, 225, 30, 20, kHidden),
      C(kIdcBurnFw3, K::kDropList, "", 190, 225, 30, 20, kHidden),
      C(kIdcBurnFw4, K::kDropList, "", 220, 225, 30, 20, kHidden),
      C(kIdsBurnInBin, K::kStatic, "BurnIn FW BIN", 10, 366, 100, 20),
      C(kIdcBurnInBin, K::kEdit, "", 110, 366, 620, 20),
      C(kIdcLoadBurnInBin, K::kButton, "Load", 745, 366, 50, 20),
      // Other Feature Setting
      C(kIdsOtherGroup, K::kGroup, "Other Feature Setting", 0, 402, 800, 488),
      C(kIdcOnlyIsp, K::kCheckBox, "Only upgrade IC firmware", 10, 417, 255, 20),
      C(kIdcSameSerial, K::kCheckBox, "Use Same Serial Num", 271, 417, 255, 20, kHidden),
      C(kIdcIndustrial, K::kCheckBox, "Industrial Spec.", 532, 417, 255, 20),
      C(kIdcCheckBurnInMark, K::kCheckBox, "Check BurnIn Mark", 10, 437, 255, 20),
      C(kIdsPretest, K::kStatic, "Pretest", 271, 437, 85, 20),
      C(kIdcPretest, K::kDropList, "", 356, 437, 160, 20),
      C(kIdcDoPreTest, K::kCheckBox, "Do Self_BurnIn PreTest", 10, 457, 255, 20),
      C(kIdcThermal, K::kCheckBox, "Put Thermal Sensor", 271, 457, 255, 20),
      C(kIdsFlashInterface, K::kStatic, "Flash Interface", 532, 457, 127, 20),
      C(kIdcFlashInterface, K::kDropList, "", 660, 457, 85, 20),
      C(kIdcCheckSelfTable, K::kCheckBox, "Check Self_BurnIn Table", 10, 477, 255, 20),
      C(kIdcFlashClk200, K::kCheckBox, "Use Flash_Clk 200MHz", 271, 477, 255, 20, kHidden),
      C(kIdcSmartC3, K::kCheckBox, "Disable Smart ID - C3", 271, 477, 255, 20),
      C(kIdcSmartC4, K::kCheckBox, "Disable Smart ID - C4", 10, 497, 255, 20),
      C(kIdcSmartC7, K::kCheckBox, "- C7", 271, 497, 255, 20),
      C(kIdcResetSmart, K::kCheckBox, "Reset Smart after MP", 532, 497, 255, 20),
      C(kIdsMaxBad, K::kStatic, "Max Bad Block Percent", 10, 517, 170, 20),
      C(kIdcMaxBad, K::kDropList, "", 182, 517, 75, 20),
      C(kIdcSmartC5, K::kCheckBox, "- C5", 271, 517, 255, 20),
      C(kIdcSkipSdr, K::kCheckBox, "Skip SDR", 271, 517, 255, 20),
      C(kIdsFixedTemp, K::kStatic, "Fixed Temperature", 532, 517, 127, 20),
      C(kIdcFixedTemp, K::kDropList, "", 660, 517, 53, 20),
      C(kIdcTempMax, K::kDropList, "", 723, 517, 53, 20),
      C(kIdsRdtMaxBad, K::kStatic, "RDT Max Bad Block Percent", 10, 539, 170, 20),
      C(kIdcRdtMaxBad, K::kDropList, "", 182, 539, 75, 20),
      C(kIdcSmartC2, K::kCheckBox, "- C2", 271, 539, 255, 20),
      C(kIdsBoardType, K::kStatic, "Board Type", 532, 539, 127, 20),
      C(kIdcBoardType, K::kDropList, "", 660, 539, 85, 20),
      C(kIdcCountPercent, K::kCheckBox, "Count / Percent", 10, 561, 170, 20),
      C(kIdsRdtEraseFail, K::kStatic, "RDT Erase fail", 10, 581, 127, 20),
      C(kIdcRdtEraseFail, K::kDropList, "", 138, 581, 75, 20),
      C(kIdcCountErase, K::kEdit, "", 215, 581, 50, 20),
      C(kIdcKeepRdt, K::kCheckBox, "Check && Keep RDT result", 271, 581, 255, 20),
      C(kIdcSsc, K::kCheckBox, "Enable SATA SSC", 532, 581, 255, 20),
      C(kIdsRdtProgramFail, K::kStatic, "RDT Program fail", 10, 603, 127, 20),
      C(kIdcRdtProgramFail, K::kDropList, "", 138, 603, 75, 20),
      C(kIdcCountProgram, K::kEdit, "", 215, 603, 50, 20),
      C(kIdsMaxCapacity, K::kStatic, "Maximum capacity", 271, 603, 170, 20),
      C(kIdcMaxCapacity, K::kDropList, "", 443, 603, 75, 20),
      C(kIdcDevslpEnable, K::kCheckBox, "DEVSLP Enable ", 532, 603, 255, 20),
      C(kIdsRdtReadFail, K::kStatic, "RDT Read fail", 10, 625, 127, 20),
      C(kIdcRdtReadFail, K::kDropList, "", 138, 625, 75, 20),
      C(kIdcCountRead, K::kEdit, "", 215, 625, 50, 20),
      C(kIdsMinCapacity, K::kStatic, "Minimum capacity", 271, 625, 170, 20),
      C(kIdcMinCapacity, K::kDropList, "", 443, 625, 75, 20),
      C(kIdcSmart01, K::kCheckBox, "- 01", 532, 625, 255, 20),
      // RDT Setting
      C(kIdsRdtGroup, K::kGroup, "RDT Setting", 810, 305, 380, 120),
      C(kIdcTestingCycle, K::kCheckBox, "Testing Cycle", 820, 320, 120, 20),
      C(kIdcLoop, K::kEdit, "", 940, 320, 60, 20),
      C(kIdsLoop, K::kStatic, "Loop", 1002, 320, 120, 20),
      C(kIdcSlcTestingCycle, K::kCheckBox, "SLC Testing Cycle", 820, 345, 120, 20),
      C(kIdcLoopSlc, K::kEdit, "", 940, 345, 60, 20),
      C(kIdsLoopSlc, K::kStatic, "Loop", 1002, 345, 120, 20),
      C(kIdsEcc, K::kStatic, "ECC threshold", 820, 370, 120, 20),
      C(kIdcEcc, K::kDropList, "", 940, 370, 60, 20),
      C(kIdsSlcEcc, K::kStatic, "SLC ECC threshold", 820, 395, 120, 20),
      C(kIdcSlcEcc, K::kDropList, "", 940, 395, 60, 20),
      // CH/CE Map
      C(kIdsCeGroup, K::kGroup, "CH/CE Map", 810, 430, 380, 165),
      C(kIdcCeEnable, K::kCheckBox, "Enable", 820, 445, 120, 20),
      C(kIdsCh0, K::kGroup, "CH0 CE Map", 820, 465, 340, 60),
      C(kIdsCh1, K::kGroup, "CH1 CE Map", 820, 525, 340, 60),
      // Save Config. File Path
      C(kIdsPathGroup, K::kGroup, "Save Config. File Path", 0, 700, 800, 40),
      C(kIdcOpenConfig, K::kCheckBox, "Open Config File", 10, 715, 120, 20),
      C(kIdsPath, K::kStatic, "Path:", 130, 715, 40, 20),
      C(kIdcPath, K::kEdit, "", 170, 715, 560, 20),
      C(kIdcBrowsePath, K::kButton, "...", 735, 715, 20, 20, kDisabled),
      // commands and messages
      C(kIdcCreateIni, K::kHoverButton, "Create Ini", 810, 10, 80, 25),
      C(kIdcAnimation, K::kAnimation, "", 805, 5, 40, 35, kHidden),
      C(kIdcButtonFrame, K::kGroup, "", 900, 0, 60, 130),
      C(kIdcSave, K::kButton, "Save", 905, 10, 50, 25),
      C(kIdcSaveAs, K::kButton, "Save as", 905, 40, 50, 25),
      C(kIdcEdit, K::kButton, "Edit", 905, 70, 50, 25),
      C(kIdcCancel, K::kButton, "Cancel", 905, 100, 50, 25),
      C(kIdcMessages, K::kListBox, "", 810, 600, 380, 100, ui::kStyleVScroll),
  };
  for (int k = 0; k < 16; ++k) {
    int id = k < 8 ? kIdcCe0 + k : kIdcCe8 + (k - 8);
    int inner = k % 8;
    int groupY = k < 8 ? 465 : 525;
    t.push_back(C(id, K::kCheckBox, "",
                  830 + (inner % 4 == 0   ? 0
                         : inner % 4 == 1 ? 50
                         : inner % 4 == 2 ? 95
                                          : 140),
                  groupY + (inner < 4 ? 15 : 35), 45, 20));
    t.back().caption = platform::Format("CE%d", k);
  }
  return t;
}

// Caption keys of section "Set Param".
const std::vector<CaptionKey>& CaptionTable() {
  static const std::vector<CaptionKey> table = {
      {kIdsStandardGroup, "IDC_STATIC_STANDARD_SETTING"},
      {kIdsStation, "IDC_STATIC_Station"},
      {kIdsWorkingOrder, "IDC_STATIC_WORKING_ORDER"},
      {kIdsModelName, "IDC_STATIC_MODEL_NAME"},
      {kIdsSerial, "IDC_STATIC_SN"},
      {kIdsController, "IDC_STATIC_CONTROLLER"},
      {kIdsDeviceType, "IDC_STATIC_DeviceSize"},
      {kIdsTotalCapacity, "IDC_STATIC_TotalCap"},
      {kIdsDdrSize, "IDC_STATIC_DDRSize"},
      {kIdcSetSsdSize, "IDC_CHECK_SetSSDSize"},
      {kIdsSataSpeed, "IDC_STATIC_Speed"},
      {kIdcUsePartial, "IDC_CHECK_UsePartialSize"},
      {kIdcDetect, "IDC_BTN_DETECT"},
      {kIdcManual, "IDC_BTN_MANUAL"},
      {kIdsFwName, "IDC_STATIC_FWName"},
      {kIdsUpgradeGroup, "IDC_STATIC_UPGRADE_FW"},
      {kIdcLoadMpBin, "IDC_BUTTON_MPBINCode"},
      {kIdsBurnInGroup, "IDC_STATIC_BurnInFW"},
      {kIdcLoadBurnInBin, "IDC_BUTTON_BurnInBINCode"},
      {kIdsOtherGroup, "IDC_STATIC_OTHER_SETTING"},
      {kIdcOnlyIsp, "IDC_CHECK_OnlyDoISP"},
      {kIdcSameSerial, "IDC_CHECK_AutoSerial"},
      {kIdcIndustrial, "IDC_CHECK_IndustrialSpec"},
      {kIdcCheckBurnInMark, "IDC_CHECK_CheckBurnInMark"},
      {kIdcDoPreTest, "IDC_CHECK_BurnIn"},
      {kIdcThermal, "IDC_CHECK_PutThermalSensor"},
      {kIdcCheckSelfTable, "IDC_CHECK_CheckSelfBurnInTable"},
      {kIdcSmartC4, "IDC_CHECK_SMART_C4"},
      {kIdcSmartC7, "IDC_CHECK_SMART_C7"},
      {kIdcSmartC3, "IDC_CHECK_SMART_C3"},
      {kIdcSmartC5, "IDC_CHECK_SMART_C5"},
      {kIdcSmartC2, "IDC_CHECK_SMART_C2"},
      {kIdcSmart01, "IDC_CHECK_SMART_01"},
      {kIdcResetSmart, "IDC_CHECK_RESET_SMART"},
      {kIdsMaxBad, "IDC_STATIC_MAX_BAD"},
      {kIdcSkipSdr, "IDC_CHECK_SKIP_SDR"},
      {kIdsRdtMaxBad, "IDC_STATIC_RDT_MAX_BAD"},
      {kIdsFixedTemp, "IDC_STATIC_FIXED_TEMP"},
      {kIdsFlashInterface, "IDC_STATIC_FLASH_INTERFACE"},
      {kIdsBoardType, "IDC_STATIC_BOARD_TYPE"},
      {kIdcKeepRdt, "IDC_CHECK_DBT"},
      {kIdsMaxCapacity, "IDC_STATIC_MAX_CAP"},
      {kIdsMinCapacity, "IDC_STATIC_MIN_CAP"},
      {kIdcSsc, "IDC_CHECK_ENABLE_SSC"},
      {kIdcDevslpEnable, "IDC_CHECK_ENABLE_DEVSLP"},
      {kIdsPretest, "IDC_STATIC_PRETEST"},
      {kIdsRdtGroup, "IDC_STATIC_RDT"},
      {kIdcTestingCycle, "IDC_CHECK_RDT_Cycle"},
      {kIdsLoop, "IDC_STATIC_RDT_Loop"},
      {kIdcSlcTestingCycle, "IDC_CHECK_RDT_Cycle_SLC"},
      {kIdsLoopSlc, "IDC_STATIC_RDT_Loop_SLC"},
      {kIdsEcc, "IDC_STATIC_ECC"},
      {kIdsSlcEcc, "IDC_STATIC_SLC_ECC"},
      {kIdsRdtEraseFail, "IDC_STATIC_RDT_ERASE_FAIL"},
      {kIdsRdtProgramFail, "IDC_STATIC_RDT_PROG_FAIL"},
      {kIdsRdtReadFail, "IDC_STATIC_RDT_READ_FAIL"},
      {kIdcSave, "IDC_BTN_INI_SAVE"},
      {kIdcSaveAs, "IDC_BTN_INI_SAVEAS"},
      {kIdcEdit, "IDC_BTN_INI_EDIT"},
      {kIdcCancel, "IDC_BTN_INI_CANCEL"},
  };
  return table;
}

void FillNumbers(ui::Control* list, int from, int to) {
  for (int n = from; n <= to; ++n) list->AddString(std::to_string(n));
}

std::string ToolSetting(const char* key, uint32_t size) {
  return driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", key, "", size);
}

}  // namespace

const int* ThirdPageCapacityValues() {
  static const int values[39] = {2000, 1024, 1000, 960, 896, 840, 768, 750, 720, 640, 600, 512, 500,
                                 480,  448,  420,  384, 360, 320, 300, 256, 240, 192, 180, 160, 128,
                                 120,  110,  100,  90,  64,  60,  32,  30,  28,  24,  16,  8,   0};
  return values;
}

CThirdPropertyPage::CThirdPropertyPage() : ui::PropertyPage("Set Param", PageTemplate()) {}

CThirdPropertyPage::~CThirdPropertyPage() { g_FlashList.clear(); }

void CThirdPropertyPage::SelectEntry(int id, int index) {
  if (ui::Control* c = GetDlgItem(id)) c->SetCurSel(index);
}
int CThirdPropertyPage::Sel(int id) const {
  ui::Control* c = GetDlgItem(id);
  return c ? c->GetCurSel() : ui::kErr;
}
void CThirdPropertyPage::Show(int id, bool show) {
  if (ui::Control* c = GetDlgItem(id)) c->ShowWindow(show);
}
void CThirdPropertyPage::Enable(int id, bool enable) {
  if (ui::Control* c = GetDlgItem(id)) c->EnableWindow(enable);
}

bool CThirdPropertyPage::OnInitDialog() {
  // The edited file's path: the working folder's first entry's folder and "param.INI", or
  // IniFilePath when it is set.
  std::vector<platform::FoundFile> found = platform::FindFiles("*.*");
  if (!found.empty()) {
    std::string full = driveini::Trim(found.front().fullPath);
    size_t slash = full.rfind('\\');
    SetDlgItemText(
        kIdcPath,
        (slash == std::string::npos ? std::string() : full.substr(0, slash + 1)) + "param.INI");
    std::string iniPath = ToolSetting("IniFilePath", 261);
    if (!iniPath.empty()) {
      SetDlgItemText(kIdcPath, iniPath);
      ResetParamPaths();
    }
  }
  m_bDevSlp = false;
  if (auto* hover = GetItem<ui::CHoverButton>(kIdcCreateIni)) {
    hover->SetIcon(135, 135);
    hover->SetAlign(1, true);
  }
  SetDlgItemText(kIdcWorkingOrder, "00000000");
  Show(kIdcDoPreTest, true);
  Check(kIdcDoPreTest, false);
  SetDlgItemText(kIdcModelName, "SATA SSD");
  GetDlgItem(kIdcModelName)->SetLimitText(40);
  Check(kIdcOnlyIsp, false);
  Check(kIdcIndustrial, false);
  for (int i = 0; i < 5; ++i) {
    for (int id : {kFwLists[i], kBurnFwLists[i]}) {
      ui::Control* list = GetDlgItem(id);
      list->ResetContent();
      for (int n = 0; n < 36; ++n) {
        list->AddString(
            std::string(1, n < 10 ? static_cast<char>('0' + n) : static_cast<char>('A' + n - 10)));
      }
      if (id == kIdcFw3 || id == kIdcBurnFw3) list->AddString(".");
      list->SetCurSel(i == 0 ? 10 : i == 1 ? 22 : 0);
    }
  }
  Check(kIdcOpenConfig,
        driveini::ReadInt(kRUZeriSettingPath, "General Info", "OpenIniFile", 1) != 0);
  SetDlgItemText(kIdcTotalCapacity, "0GB");
  Show(kIdcScanWwn, false);
  Show(kIdcScanBarCode, false);
  ui::Control* controller = GetDlgItem(kIdcController);
  controller->ResetContent();
  controller->AddString("ZN7408");
  controller->SetCurSel(0);
  SetDlgItemText(kIdcDdrSize, "32");
  SetDlgItemText(kIdcTotalCapacity, "128GB");
  m_strShownCapacity.clear();
  Show(kIdcAnimation, false);
  Show(kIdcFwLabel, false);
  SetDlgItemText(kIdcSsdSize, "0");
  Check(kIdcSetSsdSize, false);
  SetDlgItemText(kIdcLoop, "1");
  Check(kIdcTestingCycle, true);
  SetDlgItemText(kIdcLoopSlc, "2");
  GetDlgItem(kIdcFwName)->SetLimitText(8);

  struct Fixed {
    int id;
    std::vector<const char*> items;
  } fixed[] = {{kIdcSataSpeed, {"GEN1(1.5G)", "GEN2(3.0G)", "GEN3(6.0G)"}},
               {kIdcDeviceType,
                {"2.5\"", "1.8\"", "Module(<1.8\")", "CFast", "mSATA", "BGA-NAND uSSD", "M.2",
                 "mSATA mini", "SFM", "Half Slim", "2.5 Lite"}},
               {kIdcFlashInterface, {"Default", "Toggle 2", "Toggle 1"}},
               {kIdcBoardType, {"Default", "25INCH", "UNIT", "OneSIDE", "MO297", "M2"}}};
  for (const Fixed& f : fixed) {
    ui::Control* list = GetDlgItem(f.id);
    list->ResetContent();
    for (const char* item : f.items) list->AddString(item);
  }
  SelectEntry(kIdcDeviceType, 0);

  m_bEditing = false;
  m_bExitConfirmed = false;
  Enable(kIdcSave, false);
  Enable(kIdcSaveAs, false);
  Enable(kIdcCreateIni, false);
  Enable(kIdcCancel, false);
  Enable(kIdcEdit, true);
  BuildFlashList("", true, "");

  for (int id : {kIdcEcc, kIdcSlcEcc}) {
    ui::Control* list = GetDlgItem(id);
    list->ResetContent();
    list->AddString("default");
    FillNumbers(list, 1, 560);
    list->SetCurSel(0);
  }
  ui::Control* maxBad = GetDlgItem(kIdcMaxBad);
  maxBad->ResetContent();
  maxBad->AddString("default");
  FillNumbers(maxBad, 1, 99);
  maxBad->SetCurSel(0);
  ui::Control* rdtMax = GetDlgItem(kIdcRdtMaxBad);
  rdtMax->ResetContent();
  rdtMax->AddString("Don't care");
  rdtMax->AddString("Auto");
  FillNumbers(rdtMax, 1, 99);
  rdtMax->SetCurSel(0);
  for (int id : {kIdcRdtEraseFail, kIdcRdtProgramFail, kIdcRdtReadFail}) {
    ui::Control* list = GetDlgItem(id);
    list->ResetContent();
    list->AddString("Don't care");
    FillNumbers(list, 1, 99);
    list->SetCurSel(0);
  }
  ui::Control* temp = GetDlgItem(kIdcFixedTemp);
  temp->ResetContent();
  temp->AddString("External");
  temp->AddString("Internal");
  FillNumbers(temp, 2, 99);
  temp->SetCurSel(0);
  ui::Control* tempMax = GetDlgItem(kIdcTempMax);
  tempMax->ResetContent();
  FillNumbers(tempMax, 0, 99);
  tempMax->SetCurSel(0);
  for (int id : {kIdcMaxCapacity, kIdcMinCapacity}) {
    ui::Control* list = GetDlgItem(id);
    list->ResetContent();
    for (int i = 0; i < 39; ++i) list->AddString(std::to_string(ThirdPageCapacityValues()[i]));
    list->SetCurSel(38);
  }
  ui::Control* station = GetDlgItem(kIdcStation);
  station->ResetContent();
  for (int n = 1; n <= 12; ++n) {
    std::string key = platform::Format("StationName%02d", n);
    std::string name = ToolSetting(key.c_str(), 513);
    station->AddString(name.empty() ? platform::Format("%02d", n) : name);
  }
  BuildPretestList();

  m_bLayoutPending = true;
  AddMessage("Tool for Setting config. ini file.");
  return true;
}

void CThirdPropertyPage::BuildPretestList() {
  ui::Control* list = GetDlgItem(kIdcPretest);
  list->ResetContent();
  list->AddString("0.Default");
  list->AddString("1.Ref. OBB");
  list->AddString("2.Don't Ref. OBB");
  int s = m_nStation;
  if (!(s == 0 || s == 1 || s == 7 || s == 9)) {
    list->AddString("3.Ref. LBB");
    list->AddString("4.Don't Ref. and Skip OBB");
  }
}

bool CThirdPropertyPage::OnSetActive() {
  // The operator turned to the settings after a failure stopped the run: the waiting jobs end.
  if (g_bStopRun) g_RunStopState = kRunStopRequested;
  std::string iniPath = ToolSetting("IniFilePath", 261);
  if (!iniPath.empty()) {
    SetDlgItemText(kIdcPath, iniPath);
  } else {
    SetDlgItemText(kIdcPath, g_CurrentFolder + "param.ini");
    ResetParamPaths();
  }
  if (m_bLayoutPending) {
    m_bLayoutPending = false;
    Rect r = GetClientRect();
    LayoutControls(r.width, r.height);
  }
  LoadSettings();
  EnableSettingControls(false);
  ShowSmartIdCheck(0xC3);
  ShowSmartIdCheck(0xC5);
  return ui::PropertyPage::OnSetActive();
}

void CThirdPropertyPage::OnSize(int width, int height) {
  ui::PropertyPage::OnSize(width, height);
  if (m_bLayoutPending) LayoutControls(width, height);
}

void CThirdPropertyPage::LayoutControls(int width, int height) {
  const int w3 = width / 3;
  const int w2 = 2 * w3;
  const int h3 = height / 3;
  for (int id : {kIdsPathGroup, kIdcOpenConfig, kIdsPath, kIdcPath, kIdcBrowsePath, kIdcMessages}) {
    Show(id, false);
  }
  ui::Font font{"Arial", 14};
  auto place = [&](int id, int x, int y, int w, int h, bool show = true) {
    ui::Control* c = GetDlgItem(id);
    if (!c) return;
    c->MoveWindow(Rect{x, y, w, h});
    c->ShowWindow(show);
    if (id != kIdcCountErase && id != kIdcCountProgram && id != kIdcCountRead &&
        id != kIdcSataSpeed && id != kIdcAnimation && id != kIdcButtonFrame &&
        id != kIdcSnSetting) {
      c->SetFont(font);
    }
    for (const CaptionKey& k : CaptionTable()) {
      if (k.id == id) LoadCaption(id, 0);
    }
  };
  place(kIdsStandardGroup, 0, 0, w2, h3);
  // Without the icon of the template's 40 x 35 button, "Create Ini" shows its caption: on one
  // line, level with "Save", and the button frame moves aside for it.
  place(kIdcCreateIni, w2 + 10, 10, 80, 25);
  place(kIdcAnimation, w2 + 5, 5, 40, 35, false);
  place(kIdcButtonFrame, w2 + 100, 0, 60, 130);
  place(kIdcSave, w2 + 105, 10, 50, 25);
  place(kIdcSaveAs, w2 + 105, 40, 50, 25);
  place(kIdcEdit, w2 + 105, 70, 50, 25);
  place(kIdcCancel, w2 + 105, 100, 50, 25);
  place(kIdcDetectId, w2 + 10, 170, 90, 20, false);
  place(kIdsUpgradeGroup, 0, h3 + 5, w2, 40);
  place(kIdsMpBin, 10, h3 + 20, 50, 20);
  place(kIdcMpBin, 60, h3 + 20, w2 - 120, 20);
  place(kIdcLoadMpBin, w2 - 55, h3 + 20, 50, 20);
  place(kIdsBurnInGroup, 0, h3 + 51, w2, 40);
  place(kIdsBurnInBin, 10, h3 + 66, 100, 20);
  place(kIdcBurnInBin, 110, h3 + 66, w2 - 180, 20);
  place(kIdcLoadBurnInBin, w2 - 55, h3 + 66, 50, 20);
  const int otherTop = h3 + 102;
  place(kIdsOtherGroup, 0, otherTop, w2, height - h3 - 112);
  const int rdtX = w2 + 10;
  const int rdtY = h3 + 5;
  place(kIdsRdtGroup, rdtX, rdtY, w3 - 20, 120);
  const int ceX = w2 + 10;
  const int ceY = h3 + 130;
  place(kIdsCeGroup, ceX, ceY, w3 - 20, 165);

  // Standard Setting rows.
  const int r = w2 / 2 - 1;
  place(kIdsStation, 10, 17, 90, 13);
  place(kIdcStation, 100, 15, 90, 13);
  place(kIdsFwName, r, 17, 90, 20);
  place(kIdcFwName, r + 90, 15, 180, 20);
  place(kIdsWorkingOrder, 10, 47, 90, 20);
  place(kIdcWorkingOrder, 100, 45, 180, 20);
  place(kIdsModelName, r, 47, 90, 20);
  place(kIdcModelName, r + 90, 45, 180, 20);
  place(kIdsSerial, 10, 72, 90, 20);
  place(kIdcStartSerial, 100, 70, 155, 20);
  place(kIdcSnSetting, 259, 70, 20, 20);
  place(kIdsController, r, 72, 90, 20);
  place(kIdcController, r + 90, 70, 180, 20);
  place(kIdsDeviceType, 10, 97, 90, 20);
  place(kIdcDeviceType, 100, 95, 180, 20);
  place(kIdcSataSpeedBox, r, 95, 10, 20);
  place(kIdsSataSpeed, r + 15, 97, 75, 20);
  place(kIdcSataSpeed, r + 90, 95, 180, 20);
  place(kIdsTotalCapacity, 10, 122, 140, 20);
  place(kIdcTotalCapacity, 150, 120, 60, 20);
  place(kIdsCapacityUnit, 210, 122, 70, 20);
  place(kIdsDdrSize, r, 122, 60, 20);
  place(kIdcDdrSize, r + 60, 120, 60, 20);
  place(kIdsDdrUnit, r + 120, 122, 60, 20);
  place(kIdcSetSsdSize, 10, 145, 90, 20);
  place(kIdcSsdSize, 100, 145, 45, 20);
  place(kIdsSsdSizeUnit, 145, 147, 45, 20);
  place(kIdcUsePartial, r, 145, w2 / 4 - 1, 20);
  place(kIdcDevslpControl, r + w2 / 4 - 1, 145, w2 / 4 - 1, 20);
  place(kIdsFlash, 10, 172, 90, 20);
  place(kIdcFlash, 100, 170, 360, 20);
  place(kIdcDetect, 465, 170, 45, 20);
  place(kIdcManual, 515, 170, 45, 20);

  // Other Feature Setting grid.
  const int c = w2 / 3 - 5;
  const int col[3] = {10, 10 + c, 10 + 2 * c};
  const int rows[11] = {15, 35, 55, 75, 95, 115, 137, 159, 179, 201, 223};
  auto y = [&](int row) { return otherTop + rows[row]; };
  auto labelList = [&](int label, int list, int column, int row) {
    int lw = 2 * c / 3;
    place(label, col[column], y(row), lw, 20);
    place(list, col[column] + lw + 2, y(row), c / 3 - 10, 20);
  };
  auto halfList = [&](int label, int list, int column, int row, int listWidth) {
    place(label, col[column], y(row), c / 2, 20);
    place(list, col[column] + c / 2 + 1, y(row), listWidth, 20);
  };
  place(kIdcOnlyIsp, col[0], y(0), c, 20);
  place(kIdcSameSerial, col[1], y(0), c, 20);
  place(kIdcIndustrial, col[2], y(0), c, 20);
  place(kIdcCheckBurnInMark, col[0], y(1), c, 20);
  place(kIdsPretest, col[1], y(1), c / 3, 20);
  place(kIdcPretest, col[1] + c / 3, y(1), 2 * c / 3 - 10, 20);
  place(kIdcDoPreTest, col[0], y(2), c, 20);
  place(kIdcThermal, col[1], y(2), c, 20);
  halfList(kIdsFlashInterface, kIdcFlashInterface, 2, 2, c / 3);
  place(kIdcCheckSelfTable, col[0], y(3), c, 20);
  place(kIdcFlashClk200, col[1], y(3), c, 20);
  place(kIdcSmartC3, col[1], y(3), c, 20);
  place(kIdcSmartC4, col[0], y(4), c, 20);
  place(kIdcSmartC7, col[1], y(4), c, 20);
  place(kIdcResetSmart, col[2], y(4), c, 20);
  labelList(kIdsMaxBad, kIdcMaxBad, 0, 5);
  place(kIdcSmartC5, col[1], y(5), c, 20);
  place(kIdcSkipSdr, col[1], y(5), c, 20);
  place(kIdsFixedTemp, col[2], y(5), c / 2, 20);
  place(kIdcFixedTemp, col[2] + c / 2 + 1, y(5), c / 4 - 10, 20);
  place(kIdcTempMax, col[2] + c / 2 + 1 + c / 4, y(5), c / 4 - 10, 20);
  labelList(kIdsRdtMaxBad, kIdcRdtMaxBad, 0, 6);
  place(kIdcSmartC2, col[1], y(6), c, 20);
  halfList(kIdsBoardType, kIdcBoardType, 2, 6, c / 3);
  place(kIdcCountPercent, col[0], y(7), 2 * c / 3, 20);
  const int failRows[3][3] = {{kIdsRdtEraseFail, kIdcRdtEraseFail, kIdcCountErase},
                              {kIdsRdtProgramFail, kIdcRdtProgramFail, kIdcCountProgram},
                              {kIdsRdtReadFail, kIdcRdtReadFail, kIdcCountRead}};
  for (int i = 0; i < 3; ++i) {
    halfList(failRows[i][0], failRows[i][1], 0, 8 + i, c / 3 - 10);
    place(failRows[i][2], col[0] + c / 2 + 1, y(8 + i), c / 3 - 10, 20);
  }
  place(kIdcKeepRdt, col[1], y(8), c, 20);
  place(kIdcSsc, col[2], y(8), c, 20);
  labelList(kIdsMaxCapacity, kIdcMaxCapacity, 1, 9);
  place(kIdcDevslpEnable, col[2], y(9), c, 20);
  labelList(kIdsMinCapacity, kIdcMinCapacity, 1, 10);
  place(kIdcSmart01, col[2], y(10), c, 20);

  // RDT Setting.
  const int rdtRows[4] = {rdtY + 15, rdtY + 40, rdtY + 65, rdtY + 90};
  place(kIdcTestingCycle, rdtX + 10, rdtRows[0], 120, 20);
  place(kIdcLoop, rdtX + 130, rdtRows[0], 60, 20);
  place(kIdsLoop, rdtX + 192, rdtRows[0], 120, 20);
  place(kIdcSlcTestingCycle, rdtX + 10, rdtRows[1], 120, 20);
  place(kIdcLoopSlc, rdtX + 130, rdtRows[1], 60, 20);
  place(kIdsLoopSlc, rdtX + 192, rdtRows[1], 120, 20);
  place(kIdsEcc, rdtX + 10, rdtRows[2], 120, 20);
  place(kIdcEcc, rdtX + 130, rdtRows[2], 60, 20);
  place(kIdsSlcEcc, rdtX + 10, rdtRows[3], 120, 20);
  place(kIdcSlcEcc, rdtX + 130, rdtRows[3], 60, 20);

  // CH/CE Map.
  place(kIdcCeEnable, ceX + 10, ceY + 15, 120, 20);
  place(kIdsCh0, ceX + 10, ceY + 35, w3 - 40, 60);
  place(kIdsCh1, ceX + 10, ceY + 95, w3 - 40, 60);
  const int boxX[4] = {10, 60, 105, 150};
  for (int k = 0; k < 16; ++k) {
    int id = k < 8 ? kIdcCe0 + k : kIdcCe8 + (k - 8);
    int inner = k % 8;
    int frameY = ceY + (k < 8 ? 35 : 95);
    place(id, ceX + 10 + boxX[inner % 4], frameY + (inner < 4 ? 15 : 35), 45, 20);
  }
}

bool CThirdPropertyPage::OnKillActive() {
  if (m_bEditing && !m_bExitConfirmed) {
    if (ui::MessageBox(this, "Exit without saving?", "", ui::kMbOkCancel) != ui::kIdOk) {
      return false;
    }
    m_bExitConfirmed = true;
    m_bEditing = false;
    Enable(kIdcSave, false);
    Enable(kIdcSaveAs, false);
    Enable(kIdcCreateIni, false);
    Enable(kIdcEdit, true);
    Enable(kIdcStation, false);
    Enable(kIdsStation, false);
    Enable(kIdcCancel, false);
  }
  return ui::PropertyPage::OnKillActive();
}

bool CThirdPropertyPage::HandleEvent(int id, ui::Event event) {
  using M = ui::MessageMap<CThirdPropertyPage>;
  using ui::Event;
  static const M map = {
      M::On(kIdcCreateIni, Event::kClicked, &CThirdPropertyPage::OnBnClickedCreateIni),
      M::On(kIdcSave, Event::kClicked, &CThirdPropertyPage::OnBnClickedSave),
      M::On(kIdcSaveAs, Event::kClicked, &CThirdPropertyPage::OnBnClickedSaveCopy),
      M::On(kIdcEdit, Event::kClicked, &CThirdPropertyPage::OnBnClickedEdit),
      M::On(kIdcDevslpControl, Event::kClicked, &CThirdPropertyPage::OnBnClickedDevslpControl),
      M::On(kIdcSataSpeedBox, Event::kClicked, &CThirdPropertyPage::OnBnClickedSataSpeedBox),
      M::On(kIdcLoadMpBin, Event::kClicked, &CThirdPropertyPage::OnBnClickedLoadMpBin),
      M::On(kIdcLoadBurnInBin, Event::kClicked, &CThirdPropertyPage::OnBnClickedLoadBurnInBin),
      M::On(kIdcBrowsePath, Event::kClicked, &CThirdPropertyPage::OnBnClickedBrowseParamFile),
      M::OnRange(kIdcFw0, kIdcFw3, Event::kSelChange, &CThirdPropertyPage::OnCbnSelchangeFwVersion),
      M::OnRange(kIdcFw4, kIdcFw4, Event::kSelChange, &CThirdPropertyPage::OnCbnSelchangeFwVersion),
      M::OnRange(kIdcBurnFw0, kIdcBurnFw3, Event::kSelChange,
                 &CThirdPropertyPage::OnCbnSelchangeBurnInFwVersion),
      M::OnRange(kIdcBurnFw4, kIdcBurnFw4, Event::kSelChange,
                 &CThirdPropertyPage::OnCbnSelchangeBurnInFwVersion),
      M::On(kIdcController, Event::kSelChange, &CThirdPropertyPage::OnCbnSelchangeControllerType),
      M::On(kIdcStation, Event::kSelChange, &CThirdPropertyPage::OnCbnSelchangeTestStation),
      M::On(kIdcSataSpeed, Event::kSelChange, &CThirdPropertyPage::OnCbnSelchangeSataSpeed),
      M::On(kIdcDeviceType, Event::kSelChange, &CThirdPropertyPage::OnCbnSelchangeDeviceType),
      M::On(kIdcOnlyIsp, Event::kClicked, &CThirdPropertyPage::OnBnClickedOnlyUpgradeIcFirmware),
      M::On(kIdcSameSerial, Event::kClicked, &CThirdPropertyPage::OnBnClickedUseSameSerialNum),
      M::On(kIdcOpenConfig, Event::kClicked, &CThirdPropertyPage::OnBnClickedOpenConfigFile),
      M::On(kIdcDoPreTest, Event::kClicked, &CThirdPropertyPage::OnBnClickedDoSelfBurnInPreTest),
      M::On(kIdcScanBarCode, Event::kClicked, &CThirdPropertyPage::OnBnClickedScanBarCode),
      M::On(kIdcSetSsdSize, Event::kClicked, &CThirdPropertyPage::OnBnClickedSetSsdSize),
      M::On(kIdcCheckSelfTable, Event::kClicked,
            &CThirdPropertyPage::OnBnClickedCheckSelfBurnInTable),
      M::On(kIdcTestingCycle, Event::kClicked, &CThirdPropertyPage::OnBnClickedTestingCycle),
      M::On(kIdcSlcTestingCycle, Event::kClicked, &CThirdPropertyPage::OnBnClickedSlcTestingCycle),
      M::On(kIdcDetect, Event::kClicked, &CThirdPropertyPage::OnBnClickedDetect),
      M::On(kIdcDetectId, Event::kClicked, &CThirdPropertyPage::OnBnClickedDetectId),
      M::On(kIdcManual, Event::kClicked, &CThirdPropertyPage::OnBnClickedManual),
      M::On(kIdcFlash, Event::kSelChange, &CThirdPropertyPage::OnCbnSelchangeFlash),
      M::On(kIdcFlashInterface, Event::kSelChange,
            &CThirdPropertyPage::OnCbnSelchangeFlashInterface),
      M::On(kIdcBoardType, Event::kSelChange, &CThirdPropertyPage::OnCbnSelchangeBoardType),
      M::On(kIdcKeepRdt, Event::kClicked, &CThirdPropertyPage::OnBnClickedCheckKeepRdtResult),
      M::On(kIdcCeEnable, Event::kClicked, &CThirdPropertyPage::OnBnClickedCeMapEnable),
      M::On(kIdcCountPercent, Event::kClicked, &CThirdPropertyPage::OnBnClickedCountPercent),
      M::On(kIdcSnSetting, Event::kClicked, &CThirdPropertyPage::OnBnClickedSnSetting),
      M::On(kIdcCancel, Event::kClicked, &CThirdPropertyPage::OnBnClickedCancel),
      M::On(0, Event::kRightDoubleClicked, &CThirdPropertyPage::OnRButtonDblClk),
  };
  return map.Dispatch(this, id, event);
}

void CThirdPropertyPage::OnRButtonDblClk() {
  m_bDetectIdShown = !m_bDetectIdShown;
  Show(kIdcDetectId, m_bDetectIdShown);
}

bool CThirdPropertyPage::SetFlashMakerName(uint8_t makerCode) {
  struct Maker {
    uint8_t code;
    const char* name;
  } static const makers[] = {{0xEC, "SamSung"},  {0x98, "Toshiba"}, {0x45, "SanDisk"},
                             {0x20, "STMicro"},  {0xAD, "Hynix"},   {0x07, "Renesas"},
                             {0xC1, "Infineon"}, {0x04, "Fujitsu"}, {0x2C, "Micron"},
                             {0x89, "Intel"},    {0x51, "Qimonda"}, {0xB5, "SpecTech"}};
  for (const Maker& m : makers) {
    if (m.code == makerCode) {
      m_strFlashMaker = m.name;
      return true;
    }
  }
  AddMessage("UnKnown Flash Maker Code.");
  return false;
}

void CThirdPropertyPage::ClearMessages() { GetDlgItem(kIdcMessages)->ResetContent(); }

void CThirdPropertyPage::AddMessage(const std::string& text) {
  ui::Control* list = GetDlgItem(kIdcMessages);
  int index = list->AddString(text + "\n");
  list->SetCurSel(index);
  list->Invalidate();
}

std::string CThirdPropertyPage::LoadCaption(int controlId, int stringId) {
  std::string caption;
  if (stringId == 5000) {
    caption = ReadCaptionKey("Set Param", "STR_CheckPCBurnInMark");
  } else if (stringId == 5001) {
    caption = ReadCaptionKey("Set Param", "STR_FixedSerialNum");
  } else {
    caption = ReadCaption("Set Param", controlId, CaptionTable());
  }
  if (controlId != 0) SetDlgItemText(controlId, caption);
  return caption;
}

void CThirdPropertyPage::EnableSettingControls(bool enable) {
  static const int kSet[] = {kIdsWorkingOrder,
                             kIdcWorkingOrder,
                             kIdsModelName,
                             kIdcModelName,
                             kIdsSerial,
                             kIdcStartSerial,
                             kIdcSnSetting,
                             kIdsController,
                             kIdcController,
                             kIdsDeviceType,
                             kIdcDeviceType,
                             kIdcSataSpeedBox,
                             kIdsSataSpeed,
                             kIdcSataSpeed,
                             kIdsTotalCapacity,
                             kIdcTotalCapacity,
                             kIdsCapacityUnit,
                             kIdcSetSsdSize,
                             kIdcSsdSize,
                             kIdsSsdSizeUnit,
                             kIdcDevslpControl,
                             kIdsMpBin,
                             kIdcMpBin,
                             kIdcLoadMpBin,
                             kIdsBurnInBin,
                             kIdcBurnInBin,
                             kIdcLoadBurnInBin,
                             kIdcOnlyIsp,
                             kIdcSameSerial,
                             kIdcIndustrial,
                             kIdcCheckBurnInMark,
                             kIdcDoPreTest,
                             kIdcThermal,
                             kIdcCheckSelfTable,
                             kIdcFlashClk200,
                             kIdcTestingCycle,
                             kIdcLoop,
                             kIdsLoop,
                             kIdcSlcTestingCycle,
                             kIdcLoopSlc,
                             kIdsLoopSlc,
                             kIdsEcc,
                             kIdcEcc,
                             kIdsSlcEcc,
                             kIdcSlcEcc,
                             kIdcSmartC3,
                             kIdcSmartC4,
                             kIdcSmartC5,
                             kIdcSmartC7,
                             kIdcSmartC2,
                             kIdcSmart01,
                             kIdcResetSmart,
                             kIdsMaxBad,
                             kIdcMaxBad,
                             kIdcSkipSdr,
                             kIdsRdtMaxBad,
                             kIdcRdtMaxBad,
                             kIdsFixedTemp,
                             kIdcFixedTemp,
                             kIdcTempMax,
                             kIdsFwName,
                             kIdcFwName,
                             kIdsFlashInterface,
                             kIdcFlashInterface,
                             kIdsBoardType,
                             kIdcBoardType,
                             kIdcKeepRdt,
                             kIdsMaxCapacity,
                             kIdcMaxCapacity,
                             kIdsMinCapacity,
                             kIdcMinCapacity,
                             kIdcSsc,
                             kIdcDevslpEnable,
                             kIdcCeEnable,
                             kIdsRdtEraseFail,
                             kIdsRdtProgramFail,
                             kIdsRdtReadFail,
                             kIdcCountPercent,
                             kIdsPretest,
                             kIdcPretest};
  for (int id : kSet) Enable(id, enable);
  for (int id : {kIdcUsePartial, kIdsFlash, kIdcFlash, kIdcDetect, kIdcManual}) Enable(id, false);
  bool ce = enable && Checked(kIdcCeEnable);
  Enable(kIdsCh0, ce);
  Enable(kIdsCh1, ce);
  for (int k = 0; k < 8; ++k) {
    Enable(kIdcCe0 + k, ce);
    Enable(kIdcCe8 + k, ce);
  }
  bool counts = driveini::ReadInt(kRUZeriSettingPath, "General Info", "RDTLimit", 0) != 0;
  Check(kIdcCountPercent, counts);
  for (int id : {kIdcRdtEraseFail, kIdcRdtProgramFail, kIdcRdtReadFail})
    Enable(id, counts ? false : enable);
  for (int id : {kIdcCountErase, kIdcCountProgram, kIdcCountRead})
    Enable(id, counts ? enable : false);
}

void CThirdPropertyPage::OnBnClickedCountPercent() {
  bool counts = Checked(kIdcCountPercent);
  driveini::WriteText(kRUZeriSettingPath, "General Info", "RDTLimit", counts ? "1" : "0");
  for (int id : {kIdcRdtEraseFail, kIdcRdtProgramFail, kIdcRdtReadFail}) Enable(id, !counts);
  for (int id : {kIdcCountErase, kIdcCountProgram, kIdcCountRead}) Enable(id, counts);
}

void CThirdPropertyPage::LoadSmartIdArray() {
  std::string text = ToolSetting("SmartIDArray", 260);
  m_smartIds.clear();
  std::string piece;
  auto flush = [&] {
    if (!piece.empty())
      m_smartIds.push_back(static_cast<uint8_t>(std::strtoul(piece.c_str(), nullptr, 16)));
    piece.clear();
  };
  for (char ch : text) {
    if (ch == ' ' || ch == ',') {
      flush();
    } else {
      piece += ch;
    }
  }
  flush();
  std::sort(m_smartIds.begin(), m_smartIds.end());
}

bool CThirdPropertyPage::HasSmartId(uint8_t id) const {
  return std::find(m_smartIds.begin(), m_smartIds.end(), id) != m_smartIds.end();
}

void CThirdPropertyPage::SetSmartId(uint8_t id, bool add) {
  if (add) {
    m_smartIds.push_back(id);
  } else {
    auto it = std::find(m_smartIds.begin(), m_smartIds.end(), id);
    if (it != m_smartIds.end()) m_smartIds.erase(it);
  }
  std::string text;
  for (size_t i = 0; i < m_smartIds.size(); ++i) {
    if (i) text += ", ";
    text += platform::Format("%02X", m_smartIds[i]);
  }
  driveini::WriteText(kRUZeriSettingPath, "General Info", "SmartIDArray", text);
}

void CThirdPropertyPage::ShowSmartIdCheck(uint8_t id) {
  LoadSmartIdArray();
  if (id == 0xC3) Check(kIdcSmartC3, !HasSmartId(id));
  if (id == 0xC5) Check(kIdcSmartC5, !HasSmartId(id));
}

void CThirdPropertyPage::SaveSmartIdChecks() {
  for (uint8_t id : {uint8_t{0xC3}, uint8_t{0xC5}}) {
    LoadSmartIdArray();
    bool checked = Checked(id == 0xC3 ? kIdcSmartC3 : kIdcSmartC5);
    if (checked && HasSmartId(id)) SetSmartId(id, false);
    if (!checked && !HasSmartId(id)) SetSmartId(id, true);
  }
}

void CThirdPropertyPage::BuildFlashList(const std::string& binPath, bool listAll,
                                        const std::string& flashId) {
  std::vector<std::string> texts;
  std::string message;
  bool ok = BuildFlashRecords(binPath, listAll, flashId, &texts, &message);
  ui::Control* combo = GetDlgItem(kIdcFlash);
  combo->ResetContent();
  for (const std::string& t : texts) combo->AddString(t);
  if (!ok) {
    ui::MessageBox(this, message, "", ui::kMbOk);
    if (message == "MP Bin Code Fail") SetDlgItemText(kIdcMpBin, "");
  }
  combo->SetCurSel(0);
}

}  // namespace settings
