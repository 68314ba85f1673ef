#include "app/znmp_page.h"
#include "settings/sn_barcode_dlg.h"

#include <cstring>

#include "app/page_globals.h"
#include "drive/flash_id_mask.h"
#include "platform/format.h"
#include "platform/paths.h"

using ui::ControlKind;
using namespace znmp;

namespace {

constexpr uint32_t kHidden = ui::kStyleHidden;
constexpr uint32_t kDisabled = ui::kStyleDisabled;
constexpr uint32_t kReadOnly = ui::kStyleReadOnly;

std::string Trimmed(const std::string& text) {
  size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  size_t e = text.find_last_not_of(" \t\r\n");
  return text.substr(b, e - b + 1);
}

}  // namespace

// Dialog 307. Positions are those of a 1024 x 680 page; LayoutControls places everything for the
// page's real size.
std::vector<ui::ControlTemplate> CPropertyPage_ZNMP::DialogTemplate() {
  std::vector<ui::ControlTemplate> t = {
      {kIdSetupInfo, ControlKind::kGroup, "MP Setup Info", {5, 5, 390, 215}, 0},
      {kIdFlash, ControlKind::kStatic, "Flash : ", {15, 28, 370, 18}, 0},
      {kIdCe, ControlKind::kStatic, "Flash CE :", {15, 50, 180, 18}, 0},
      {kIdDeviceSize, ControlKind::kStatic, "Device Size :", {200, 50, 185, 18}, 0},
      {kIdMpFw, ControlKind::kStatic, "MP FW :   ", {15, 72, 370, 18}, 0},
      {kIdRdtFw, ControlKind::kStatic, "RDT FW : ", {15, 94, 370, 18}, 0},
      {kIdFt1Mode, ControlKind::kEdit, "FT1 Mode", {15, 118, 110, 24}, kReadOnly},
      {kIdModeCaption, ControlKind::kStatic, "", {135, 121, 250, 18}, 0},
      {kIdCustomMode, ControlKind::kStatic, "Custom Mode", {15, 148, 120, 18}, 0},
      {kIdInfoList, ControlKind::kListBox, "", {15, 148, 370, 64}, kHidden},
      {kIdIniFile, ControlKind::kDropList, "", {15, 188, 290, 26}, kDisabled},
      {kIdLock, ControlKind::kCheckBox, "Lock", {315, 190, 70, 22}, 0},

      {kIdFrameSettings, ControlKind::kGroup, "", {400, 5, 265, 215}, 0},
      {kIdLabelSlotCount, ControlKind::kStatic, "Slot Num", {408, 20, 80, 18}, 0},
      {kIdSlotCount, ControlKind::kDropList, "", {490, 16, 80, 26}, 0},
      {kIdLabelStation, ControlKind::kStatic, "Station", {408, 48, 80, 18}, 0},
      {kIdStation, ControlKind::kDropList, "", {490, 44, 168, 26}, 0},
      {kIdLabelCapacity, ControlKind::kStatic, "Capacity", {408, 76, 80, 18}, 0},
      {kIdCapacity, ControlKind::kDropList, "", {490, 72, 168, 26}, 0},
      {kIdLabelClass, ControlKind::kStatic, "Class", {408, 104, 80, 18}, 0},
      {kIdClass, ControlKind::kDropList, "", {490, 100, 168, 26}, 0},
      {kIdBoardCaption, ControlKind::kStatic, "Board Type / Flh Count", {408, 132, 160, 18}, 0},
      {kIdBoard, ControlKind::kDropList, "", {490, 128, 80, 26}, 0},
      {kIdFlashNo, ControlKind::kDropList, "", {578, 128, 80, 26}, 0},
      {kIdKeepSn, ControlKind::kCheckBox, "Keep SN", {408, 158, 80, 22}, 0},
      {kIdShort, ControlKind::kCheckBox, "Short", {490, 158, 80, 22}, 0},
      {kIdIL2B, ControlKind::kCheckBox, "I L2B", {578, 158, 80, 22}, 0},
      {kIdScanAllId, ControlKind::kCheckBox, "Scan all ID", {408, 182, 100, 22}, 0},
      {kIdAutoRun, ControlKind::kCheckBox, "Auto Run", {540, 182, 100, 22}, 0},
      {kIdMappingByHub, ControlKind::kCheckBox, "Mapping by hub", {408, 206, 120, 22}, 0},
      {kIdMappingByDriveNo, ControlKind::kCheckBox, "Mapping by DriveNo", {408, 230, 150, 22}, 0},
      {kIdMappingLock, ControlKind::kCheckBox, "Mapping Lock", {560, 206, 100, 22}, 0},
      {kIdResetMap, ControlKind::kButton, "Reset Map", {560, 230, 100, 24}, 0},

      {kIdYield, ControlKind::kGroup, "Yield", {670, 5, 205, 215}, 0},
      {kIdLabelPass, ControlKind::kStatic, "Pass :", {678, 24, 60, 18}, 0},
      {kIdGood, ControlKind::kEdit, "0", {740, 20, 125, 24}, kReadOnly},
      {kIdLabelFail, ControlKind::kStatic, "Fail :", {678, 50, 60, 18}, 0},
      {kIdBad, ControlKind::kEdit, "0", {740, 46, 125, 24}, kReadOnly},
      {kIdLabelTotal, ControlKind::kStatic, "Total :", {678, 76, 60, 18}, 0},
      {kIdTotal, ControlKind::kEdit, "0", {740, 72, 125, 24}, kReadOnly},
      {kIdReset, ControlKind::kButton, "Reset", {740, 98, 125, 24}, 0},
      {kIdLabelSerial, ControlKind::kStatic, "SN :", {678, 128, 60, 18}, 0},
      {kIdSerialNumber, ControlKind::kEdit, "", {740, 124, 90, 24}, kReadOnly},
      {kIdSnSetting, ControlKind::kButton, "Edit", {832, 124, 38, 24}, 0},
      {kIdLabelModel, ControlKind::kStatic, "Model :", {678, 154, 60, 18}, 0},
      {kIdModelName, ControlKind::kEdit, "", {740, 150, 125, 24}, kReadOnly},
      {kIdLabelFirmware, ControlKind::kStatic, "FW :", {678, 180, 60, 18}, 0},
      {kIdFirmwareName, ControlKind::kEdit, "", {740, 176, 125, 24}, kReadOnly},

      {kIdLabelRdt, ControlKind::kStatic, "Cycle / SLC / ECC / SLC ECC", {408, 256, 200, 18}, 0},
      {kIdCycle, ControlKind::kEdit, "", {408, 276, 60, 24}, kDisabled},
      {kIdCycleSlc, ControlKind::kEdit, "", {472, 276, 60, 24}, kDisabled},
      {kIdEccThreshold, ControlKind::kEdit, "", {536, 276, 60, 24}, kDisabled},
      {kIdSlcEccThreshold, ControlKind::kEdit, "", {600, 276, 60, 24}, kDisabled},
      {kIdRdtEdit, ControlKind::kButton, "Edit", {664, 276, 50, 24}, 0},

      {kIdStart, ControlKind::kButton, "Start ", {880, 10, 135, 70}, ui::kStyleDefaultButton},
      {kIdScan, ControlKind::kButton, "Scan", {880, 86, 135, 34}, 0},
      {kIdElapsed, ControlKind::kHoverButton, "00:00:00", {880, 126, 135, 34}, 0},
      {kIdErrorList, ControlKind::kButton, "Error List", {880, 166, 135, 26}, 0},
      {kIdOrg, ControlKind::kButton, "Org.", {880, 196, 135, 26}, 0},
      {kIdCopy, ControlKind::kButton, "Copy", {880, 226, 135, 26}, kHidden},
      {kIdFlashIdMask, ControlKind::kEdit, "FF036F000F3200", {880, 256, 135, 24}, kHidden},
      {kIdHiddenAutoRun, ControlKind::kCheckBox, "", {880, 256, 20, 20}, kHidden},

      {kIdFrameCells, ControlKind::kGroup, "", {5, 225, 1014, 450}, 0},
      {kIdWatermark, ControlKind::kColorEdit, "", {10, 580, 1004, 90}, kDisabled | kHidden},
  };
  for (int i = 0; i < kCells; ++i) {
    int x = 15 + (i % 8) * 124;
    int y = 232 + (i / 8) * 110;
    t.push_back({kIdCellFirst + i, ControlKind::kButton, Format("%d", i + 1), {x, y, 120, 30}, 0});
    t.push_back({kIdStatusFirst + i, ControlKind::kColorEdit, "", {x, y + 32, 120, 60}, kDisabled});
    t.push_back({kIdProgressFirst + i, ControlKind::kProgress, "", {x, y + 94, 120, 12}, 0});
  }
  return t;
}

CPropertyPage_ZNMP::CPropertyPage_ZNMP() : ui::PropertyPage("Main Function", DialogTemplate()) {
  for (int i = 0; i < kCells; ++i) m_strCellText[i] = Format("%d", i + 1);
  m_SlotEnabled.fill(1);
  m_SlotRunState.fill(0);
}

CPropertyPage_ZNMP::~CPropertyPage_ZNMP() {
  SetPortOccupiedProvider(nullptr);
  SetMainPageFlashIdMaskProvider(nullptr);
}

ui::Control* CPropertyPage_ZNMP::SlotCell(int slot) const {
  if (slot < 1 || slot > kCells) return nullptr;
  return GetDlgItem(kIdCellFirst + slot - 1);
}

ui::CColorEdit* CPropertyPage_ZNMP::SlotStatusEdit(int slot) const {
  if (slot < 1 || slot > kCells) return nullptr;
  return GetItem<ui::CColorEdit>(kIdStatusFirst + slot - 1);
}

ui::Control* CPropertyPage_ZNMP::SlotProgress(int slot) const {
  if (slot < 1 || slot > kCells) return nullptr;
  return GetDlgItem(kIdProgressFirst + slot - 1);
}

std::string CPropertyPage_ZNMP::FolderOfPath(const std::string& path) {
  size_t cut = path.rfind('\\');
  if (cut == std::string::npos) cut = path.rfind('/');
  if (cut == std::string::npos) return std::string();
  return path.substr(0, cut) + "\\";
}

bool CPropertyPage_ZNMP::SameText(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

// The cell texts are the page's only value members; every other control is reached as a control.
void CPropertyPage_ZNMP::DoDataExchange(ui::DataExchange* dx) {
  for (int i = 0; i < kCells; ++i) ui::DdxText(dx, kIdCellFirst + i, m_strCellText[i]);
}

const ui::MessageMap<CPropertyPage_ZNMP>& CPropertyPage_ZNMP::Handlers() {
  using Map = ui::MessageMap<CPropertyPage_ZNMP>;
  static const Map map = {
      Map::On(kIdSlotCount, ui::Event::kSelChange, &CPropertyPage_ZNMP::OnCbnSelchangeSlotNumber),
      Map::On(kIdStation, ui::Event::kSelChange, &CPropertyPage_ZNMP::OnCbnSelchangeSetStation),
      Map::On(kIdBoard, ui::Event::kSelChange, &CPropertyPage_ZNMP::OnCbnSelchangeBoardType),
      Map::On(kIdFlashNo, ui::Event::kSelChange, &CPropertyPage_ZNMP::OnCbnSelchangeFlashNo),
      Map::On(kIdIniFile, ui::Event::kDropDown, &CPropertyPage_ZNMP::OnCbnDropdownIniFile),
      Map::On(kIdKeepSn, ui::Event::kClicked, &CPropertyPage_ZNMP::OnBnClickedKeepSn),
      Map::On(kIdShort, ui::Event::kClicked, &CPropertyPage_ZNMP::OnBnClickedShort),
      Map::On(kIdIL2B, ui::Event::kClicked, &CPropertyPage_ZNMP::OnBnClickedIL2B),
      Map::On(kIdAutoRun, ui::Event::kClicked, &CPropertyPage_ZNMP::OnBnClickedAutoRun),
      Map::On(kIdErrorList, ui::Event::kClicked, &CPropertyPage_ZNMP::OnBnClickedErrorList),
      Map::On(kIdOrg, ui::Event::kClicked, &CPropertyPage_ZNMP::OnBnClickedOrg),
      Map::On(kIdCopy, ui::Event::kClicked, &CPropertyPage_ZNMP::OnBnClickedCopy),
      Map::On(kIdSnSetting, ui::Event::kClicked, &CPropertyPage_ZNMP::OnEditSn),
      Map::On(kIdRdtEdit, ui::Event::kClicked, &CPropertyPage_ZNMP::OnBnClickedEdit),
      Map::On(kIdScan, ui::Event::kClicked, &CPropertyPage_ZNMP::OnScan),
      Map::OnRange(kIdCellFirst, kIdCellFirst + kCells - 1, ui::Event::kRightClicked,
                   &CPropertyPage_ZNMP::OnCellRightClicked),
      Map::On(kIdLock, ui::Event::kClicked, &CPropertyPage_ZNMP::OnBnClickedLock),
      Map::On(kIdClass, ui::Event::kSelChange, &CPropertyPage_ZNMP::OnCbnSelchangeClass),
      Map::On(kIdCapacity, ui::Event::kSelChange, &CPropertyPage_ZNMP::OnCbnSelchangeCapacity),
      Map::On(kIdIniFile, ui::Event::kSelChange, &CPropertyPage_ZNMP::OnCbnSelchangeIniFile),
      Map::On(kIdStart, ui::Event::kClicked, &CPropertyPage_ZNMP::OnStart),
      Map::On(32771, ui::Event::kClicked, &CPropertyPage_ZNMP::OnMenuStart),
      Map::OnRange(kIdCellFirst, kIdCellFirst + kCells - 1, ui::Event::kClicked,
                   &CPropertyPage_ZNMP::OnCellClicked),
      Map::On(kIdReset, ui::Event::kClicked, &CPropertyPage_ZNMP::OnBnClickedReset),
      Map::On(kIdMappingByHub, ui::Event::kClicked, &CPropertyPage_ZNMP::OnBnClickedMappingByHub),
      Map::On(kIdMappingByDriveNo, ui::Event::kClicked,
              &CPropertyPage_ZNMP::OnBnClickedMappingByDriveNo),
      Map::On(kIdMappingLock, ui::Event::kClicked, &CPropertyPage_ZNMP::OnBnClickedMappingLock),
      Map::On(kIdResetMap, ui::Event::kClicked, &CPropertyPage_ZNMP::OnBnClickedResetMap),
      Map::On(kIdElapsed, ui::Event::kClicked, &CPropertyPage_ZNMP::OnBnClickedElapsedTime),
      Map::On(kIdElapsed, ui::Event::kRightClicked, &CPropertyPage_ZNMP::OnElapsedRightClick),
  };
  return map;
}

bool CPropertyPage_ZNMP::HandleEvent(int id, ui::Event event) {
  return Handlers().Dispatch(this, id, event);
}

bool CPropertyPage_ZNMP::OnSetActive() {
  g_ActivePage = kActivePageProduction;
  ui::Control* combo = GetDlgItem(kIdIniFile);
  int selected = combo ? combo->GetCurSel() : ui::kErr;
  std::string selectedText = selected != ui::kErr ? Trimmed(combo->GetLBText(selected)) : "";
  RefreshStationInfo();
  if (combo && selected != ui::kErr && selected < combo->GetCount()) {
    std::string now = Trimmed(combo->GetLBText(selected));
    if (platform::EqualsNoCase(now, selectedText)) combo->SetCurSel(selected);
  }
  return ui::PropertyPage::OnSetActive();
}

// OnTimer: app/znmp_timers.cpp.

void CPropertyPage_ZNMP::OnSize(int width, int height) {
  (void)width;
  (void)height;
  if (!m_bLayoutDone) return;
  // A resize moves the cells; what they show stays.
  uint8_t keep = m_bKeepCellColors;
  m_bKeepCellColors = 1;
  LayoutControls();
  m_bKeepCellColors = keep;
}

// OnDeviceChange: app/device_arrival.cpp.
