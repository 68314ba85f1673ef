// The Set Param(new) page: placement of the controls from the page size, visibility, captions.
#include <algorithm>

#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "settings/captions.h"
#include "settings/new_setting_lists.h"
#include "settings/new_setting_page.h"

using namespace newsetting;

const std::vector<settings::CaptionKey>& CPropertyPage_NewSetting::CaptionKeys() {
  static const std::vector<settings::CaptionKey> kKeys = {
      {kIdMpBinLoad, "IDC_BUTTON_MPBINCode"},
      {kIdRdtBinLoad, "IDC_BUTTON_BurnInBINCode"},
      {kIdLogFolderLabel, "IDC_STATIC_Log_Folder"},
      {kIdLogFolderLoad, "IDC_BUTTON_Log_Folder"},
      {kIdControllerLabel, "IDC_STATIC_CONTROLLER"},
      {kIdPretestLabel, "IDC_STATIC_PRETEST"},
      {kIdBoardTypeLabel, "IDC_STATIC_BOARD_TYPE"},
      {kIdFlashIfLabel, "IDC_STATIC_FLASH_INTERFACE"},
      {kIdRdtClockLabel, "IDC_STATIC_FLASH_RDT_CLOCK"},
      {kIdMpClockLabel, "IDC_STATIC_FLASH_MP_CLOCK"},
      {kIdModelNameLabel, "IDC_STATIC_MODEL_NAME"},
      {kIdFwNameLabel, "IDC_STATIC_FWName"},
      {kIdStartSnLabel, "IDC_STATIC_SN"},
      {kIdSetSsdSize, "IDC_CHECK_SetSSDSize"},
      {kIdUseFixedSn, "IDC_CHECK_AutoSerial"},
      {kIdKeepModelFwSn, "IDC_CHECK_KeepModelFWSN"},
      {kIdSkipMpScan, "IDC_CHECK_SkipScan"},
      {kIdMaxBadLabel, "IDC_STATIC_MAX_BAD"},
      {kIdThermal, "IDC_CHECK_PutThermalSensor"},
      {kIdMaxCapacityLabel, "IDC_STATIC_MAX_CAP"},
      {kIdSsc, "IDC_CHECK_ENABLE_SSC"},
      {kIdMinCapacityLabel, "IDC_STATIC_MIN_CAP"},
      {kIdCheckBbt, "IDC_CHECK_DBT"},
      {kIdSkipRdtScan, "IDC_CHECK_SkipRDTScan"},
      {kIdRdtDynamicCe, "IDC_CHECK_RDTDynamicCE"},
      {kIdSkipWindowTest, "IDC_CHK_SKIPWINDOW"},
      {kIdRdtMaxBadLabel, "IDC_STATIC_RDT_MAX_BAD"},
      {kIdEraseFailLabel, "IDC_STATIC_RDT_ERASE_FAIL"},
      {kIdProgramFailLabel, "IDC_STATIC_RDT_PROG_FAIL"},
      {kIdReadFailLabel, "IDC_STATIC_RDT_READ_FAIL"},
      {kIdXlcLoop, "IDC_CHECK_RDT_Cycle"},
      {kIdEccLabel, "IDC_STATIC_ECC"},
      {kIdSlcLoop, "IDC_CHECK_RDT_Cycle_SLC"},
      {kIdSlcEccLabel, "IDC_STATIC_SLC_ECC"},
      {kIdResetSmart, "IDC_CHECK_RESET_SMART"},
      {kIdSmart01, "IDC_CHECK_SMART_01"},
      {kIdSmartC4, "IDC_CHECK_SMART_C4"},
      {kIdSmartC2, "IDC_CHECK_SMART_C2"},
      {kIdSmartC5, "IDC_CHECK_SMART_C5"},
      {kIdSmartC3, "IDC_CHECK_SMART_C3"},
      {kIdSmartC7, "IDC_CHECK_SMART_C7"},
      {kIdFixedTempLabel, "IDC_STATIC_FIXED_TEMP"},
      {kIdCeEnable, "IDC_CHECK_ENABLE_CHCE_MAP"},
  };
  return kKeys;
}

std::string CPropertyPage_NewSetting::LoadCaption(int id) {
  std::string caption = settings::ReadCaption("Set Param", id, CaptionKeys());
  SetDlgItemText(id, caption);
  return caption;
}

namespace {

struct Metrics {
  int outer, inner, row, fieldGap, rowGap;
};

bool IsCaptioned(int id) {
  const auto& keys = CPropertyPage_NewSetting::CaptionKeys();
  return std::any_of(keys.begin(), keys.end(),
                     [id](const settings::CaptionKey& k) { return k.id == id; });
}

}  // namespace

void CPropertyPage_NewSetting::LayoutControls() {
  using P = CPropertyPage_NewSetting;
  const ui::Rect page = GetClientRect();
  m_Font = ui::Font{"Arial", 14};
  const Metrics m =
      page.width >= 800 && page.height >= 500 ? Metrics{10, 8, 20, 4, 2} : Metrics{5, 5, 15, 2, 2};
  const int groupWidth = 4 * (page.width / 10);
  const int inner = groupWidth - 2 * m.inner;
  const int pitch = m.row + m.rowGap;
  const std::string tool = kRUZeriSettingPath;
  const int showLogFolder = driveini::ReadInt(tool, "OP Setting", "ShowLogFolder", 0);
  const int showClock = driveini::ReadInt(tool, "OP Setting", "ShowClkInterface", 0);
  const int showCache = driveini::ReadInt(tool, "OP Setting", "ShowCacheSize", 0);

  auto place = [&](int id, ui::Rect r) {
    ui::Control* c = GetDlgItem(id);
    if (!c) return;
    c->MoveWindow(r);
    c->SetFont(m_Font);
    c->ShowWindow(true);
    if (IsCaptioned(id)) LoadCaption(id);
  };
  int groupLeft = 0;
  int groupTop = 0;
  int rowIndex = 0;
  auto rowY = [&] { return groupTop + 2 * m.inner + rowIndex * pitch; };
  auto beginGroup = [&](int left, int top) {
    groupLeft = left;
    groupTop = top;
    rowIndex = 0;
  };
  // Fields of one row, widths in parts of `parts`; the first field is the label, the others sit
  // 3 units higher unless they are check boxes.
  auto row = [&](std::initializer_list<std::pair<int, int>> fields, int parts) {
    int x = groupLeft + m.inner;
    bool first = true;
    for (const auto& [id, share] : fields) {
      int width = inner * share / parts - m.fieldGap;
      ui::Control* c = GetDlgItem(id);
      bool label = first || (c && c->Kind() == ui::ControlKind::kCheckBox) ||
                   (c && c->Kind() == ui::ControlKind::kStatic);
      place(id, {x, rowY() - (label ? 0 : 3), width, m.row});
      x += width + m.fieldGap;
      first = false;
    }
    ++rowIndex;
  };
  auto endGroup = [&](int id) {
    int height = pitch * rowIndex + 2 * m.outer;
    place(id, {groupLeft, groupTop, groupWidth, height});
    return groupTop + height + m.outer;
  };

  const int col1 = page.x + m.outer;
  const int col2 = col1 + groupWidth + m.outer;
  const int col3 = col2 + groupWidth + m.outer;

  // Column 1.
  beginGroup(col1, page.y + m.outer);
  row({{P::kIdMpBinLabel, 2}, {P::kIdMpBin, 5}, {P::kIdMpBinLoad, 1}}, 8);
  row({{P::kIdRdtBinLabel, 2}, {P::kIdRdtBin, 5}, {P::kIdRdtBinLoad, 1}}, 8);
  if (showLogFolder == 1) {
    row({{P::kIdLogFolderLabel, 2}, {P::kIdLogFolder, 5}, {P::kIdLogFolderLoad, 1}}, 8);
  }
  row({{P::kIdControllerLabel, 2}, {P::kIdController, 3}}, 5);
  row({{P::kIdPretestLabel, 2}, {P::kIdPretest, 3}}, 5);
  row({{P::kIdBoardTypeLabel, 2}, {P::kIdBoardType, 3}}, 5);
  row({{P::kIdFlashIfLabel, 2}, {P::kIdFlashIf, 3}}, 5);
  row({{P::kIdRdtClockLabel, 2}, {P::kIdRdtClock, 3}}, 5);
  row({{P::kIdMpClockLabel, 2}, {P::kIdMpClock, 3}}, 5);
  row({{P::kIdWriteClockLabel, 2}, {P::kIdWriteClock, 3}}, 5);
  int next = endGroup(P::kIdCommonGroup);

  beginGroup(col1, next);
  row({{P::kIdModelNameLabel, 2}, {P::kIdModelName, 3}}, 5);
  row({{P::kIdFwNameLabel, 2}, {P::kIdFwName, 3}}, 5);
  row({{P::kIdStartSnLabel, 2}, {P::kIdStartSn, 2}, {P::kIdSnSetting, 1}}, 5);
  row({{P::kIdVendorInfoLabel, 2}, {P::kIdVendorInfo, 3}}, 5);
  row({{P::kIdSetSsdSize, 2}, {P::kIdSsdSize, 2}, {P::kIdSsdSizeUnit, 1}}, 5);
  row({{P::kIdUseFixedSn, 1}}, 1);
  row({{P::kIdKeepModelFwSn, 1}}, 1);
  row({{P::kIdCacheSizeLabel, 2}, {P::kIdCacheSize, 3}}, 5);
  next = endGroup(P::kIdMpGroup);

  beginGroup(col1, next);
  row({{P::kIdSkipMpScan, 1}}, 1);
  row({{P::kIdMaxBadLabel, 2}, {P::kIdMaxBad, 3}}, 5);
  row({{P::kIdThermal, 1}}, 1);
  row({{P::kIdMaxCapacityLabel, 2}, {P::kIdMaxCapacity, 3}}, 5);
  row({{P::kIdSsc, 1}}, 1);
  row({{P::kIdMinCapacityLabel, 2}, {P::kIdMinCapacity, 3}}, 5);
  row({{P::kIdCheckBbt, 1}}, 1);
  row({{P::kIdCheckThirdPartyBbt, 1}}, 1);
  endGroup(P::kIdMpOtherGroup);

  // Column 2.
  beginGroup(col2, page.y + m.outer);
  for (int id : {P::kIdSkipRdtScan, P::kIdSkipSdr, P::kIdRdtDynamicCe, P::kIdSkipWindowTest,
                 P::kIdPercentCount}) {
    row({{id, 1}}, 1);
  }
  row({{P::kIdRdtMaxBadLabel, 2}, {P::kIdRdtMaxBad, 3}}, 5);
  for (const FailRow& fail : kFailRows) {
    row({{fail.labelId, 2}, {fail.ratioId, 2}, {fail.countId, 1}}, 5);
  }
  row({{P::kIdXlcLoop, 2}, {P::kIdXlcCycle, 3}}, 5);
  row({{P::kIdEccLabel, 2}, {P::kIdEcc, 3}}, 5);
  row({{P::kIdSlcLoop, 2}, {P::kIdSlcCycle, 3}}, 5);
  row({{P::kIdSlcEccLabel, 2}, {P::kIdSlcEcc, 3}}, 5);
  next = endGroup(P::kIdRdtGroup);

  beginGroup(col2, next);
  for (int id : {P::kIdResetSmart, P::kIdSmart01, P::kIdSmartC4, P::kIdSmartC2, P::kIdSmartC5,
                 P::kIdSmartC3, P::kIdSmartC7}) {
    row({{id, 1}}, 1);
  }
  row({{P::kIdFixedTempLabel, 2}, {P::kIdFixedTemp, 2}, {P::kIdTempMax, 1}}, 5);
  next = endGroup(P::kIdSmartGroup);

  beginGroup(col2, next);
  row({{P::kIdCeEnable, 1}}, 1);
  for (int channel = 0; channel < 2; ++channel) {
    const int groupId = channel == 0 ? P::kIdCh0Group : P::kIdCh1Group;
    const int top = rowY();
    ++rowIndex;  // the channel group's caption
    for (int half = 0; half < 2; ++half) {
      const int base = channel * 8 + half * 4;
      row({{CeBoxId(base), 1},
           {CeBoxId(base + 1), 1},
           {CeBoxId(base + 2), 1},
           {CeBoxId(base + 3), 1}},
          4);
    }
    place(groupId, {groupLeft + m.inner, top, inner, rowY() - top});
  }
  endGroup(P::kIdCeMapGroup);

  // Column 3: the command buttons in their frame.
  const int buttonWidth = groupWidth / 5 - 2 * m.inner;
  int y = page.y + m.outer + 2 * m.inner;
  for (int id : {P::kIdSave, P::kIdEdit, P::kIdCancel}) {
    place(id, {col3 + m.inner, y, buttonWidth, m.row});
    y += pitch;
  }
  place(P::kIdButtonFrame,
        {col3, page.y + m.outer, groupWidth / 5, pitch * 3 + 2 * m.inner + m.outer});

  auto show = [this](std::initializer_list<int> ids, bool on) {
    for (int id : ids) {
      if (ui::Control* c = GetDlgItem(id)) c->ShowWindow(on);
    }
  };
  // Only 1 places the row, but any value other than 0 shows it, as its sibling keys do.
  show({P::kIdLogFolderLabel, P::kIdLogFolder, P::kIdLogFolderLoad}, showLogFolder != 0);
  show({P::kIdFlashIfLabel, P::kIdFlashIf, P::kIdRdtClockLabel, P::kIdRdtClock, P::kIdMpClockLabel,
        P::kIdMpClock},
       showClock != 0);
  show({P::kIdCacheSizeLabel, P::kIdCacheSize}, showCache != 0);
  show({P::kIdWriteClockLabel, P::kIdWriteClock}, false);
  // The size edit follows its box, not the placement.
  show({P::kIdSsdSize, P::kIdSsdSizeUnit}, Checked(P::kIdSetSsdSize));
  UpdateData(false);
}
