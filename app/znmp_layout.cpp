// Page layout: the setting columns in proportion to the page width, the slot cells in rows of
// eight, and the watermark across the bottom of the cell area. No control covers another: a page
// too small for its cells is laid out taller and scrolls.
#include <algorithm>
#include <string>

#include "app/znmp_page.h"
#include "device/route_state.h"
#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "platform/format.h"

using namespace znmp;

namespace {

// The page size the template was drawn for; used while the window has no size yet.
constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 680;
constexpr int kButtonColumn = 145;  // Start, Scan and the clock on the right
constexpr int kBandHeight = 336;    // the information and setting band above the cells
constexpr int kWatermarkHeight = 90;
// A serial number of 20 digits (and a model name of as many characters) in the dialog font.
constexpr int kSerialFieldWidth = 140;

// A slot cell: its number button, the status edit (2 pixels below it), the progress bar (2 below
// that) and 4 pixels to the next row.
constexpr int kCellButtonHeight = 30;
constexpr int kProgressHeight = 12;
constexpr int kCellFrameHeight = kCellButtonHeight + 2 + 2 + kProgressHeight + 4;

int RowsOfSlots(int slotCount) {
  if (slotCount > 24 || slotCount < 1) return 0;
  return slotCount > 16 ? 3 : (slotCount > 8 ? 2 : 1);
}

}  // namespace

int CPropertyPage_ZNMP::LeastSlotGridHeight(int slotCount) const {
  // The least useful cell: its button, two lines of its text and its progress bar.
  const ui::CColorEdit* edit = SlotStatusEdit(1);
  int textHeight = edit ? edit->TextHeight() : ui::CColorEdit::kDefaultTextHeight;
  int line = ui::CColorEdit::PaintedLineHeight(textHeight, slotCount);
  return RowsOfSlots(slotCount) * (kCellFrameHeight + 2 * line + 4) + 4;
}

void CPropertyPage_ZNMP::LayoutControls() {
  ui::Rect client = GetClientRect();
  int width = client.width > 0 ? client.width : kDesignWidth;
  int height = client.height > 0 ? client.height : kDesignHeight;

  m_SmallFont = ui::Font{"Arial", 14, 0, 400};
  m_strWatermark = driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "Watermark", "", 260);
  int markHeight = m_strWatermark.size() < 3 ? 80 : (m_strWatermark.size() < 5 ? 60 : 40);
  m_WatermarkFont = ui::Font{"Arial", markHeight, 0, 700};

  SetDlgItemText(kIdSetupInfo, std::string("  Controller : ") + "ZN7408");

  auto place = [this](int id, int x, int y, int w, int h) {
    if (ui::Control* c = GetDlgItem(id)) {
      c->MoveWindow(ui::Rect{x, y, w, h});
      c->ShowWindow(true);
    }
  };
  auto placeOnly = [this](int id, int x, int y, int w, int h) {
    if (ui::Control* c = GetDlgItem(id)) c->MoveWindow(ui::Rect{x, y, w, h});
  };

  int spread = width - kButtonColumn;
  if (spread < 300) spread = 300;
  int infoWidth = spread * 9 / 20;
  int settingWidth = spread * 6 / 20;
  int yieldWidth = spread - infoWidth - settingWidth - 15;
  int infoX = 5;
  int settingX = infoX + infoWidth + 5;
  int yieldX = settingX + settingWidth + 5;
  int buttonX = yieldX + yieldWidth + 5;
  int buttonWidth = width - buttonX - 5;
  if (buttonWidth < 80) buttonWidth = 80;

  // Information column.
  place(kIdSetupInfo, infoX, 5, infoWidth, kBandHeight - 10);
  int inner = infoWidth - 20;
  place(kIdFlash, infoX + 10, 28, inner, 18);
  place(kIdCe, infoX + 10, 50, inner / 2, 18);
  place(kIdDeviceSize, infoX + 10 + inner / 2, 50, inner - inner / 2, 18);
  place(kIdMpFw, infoX + 10, 72, inner, 18);
  place(kIdRdtFw, infoX + 10, 94, inner, 18);
  place(kIdFt1Mode, infoX + 10, 118, 110, 24);
  place(kIdModeCaption, infoX + 130, 121, inner - 120, 18);
  place(kIdCustomMode, infoX + 10, 150, inner, 18);
  placeOnly(kIdInfoList, infoX + 10, 172, inner, 80);
  place(kIdIniFile, infoX + 10, 290, inner - 80, 26);
  place(kIdLock, infoX + inner - 60, 292, 70, 22);

  // Setting column.
  place(kIdFrameSettings, settingX, 5, settingWidth, kBandHeight - 10);
  int labelWidth = 80;
  int fieldX = settingX + 8 + labelWidth;
  int fieldWidth = settingWidth - labelWidth - 16;
  int half = (settingWidth - 16) / 2;
  place(kIdLabelSlotCount, settingX + 8, 20, labelWidth, 18);
  place(kIdSlotCount, fieldX, 16, fieldWidth, 26);
  place(kIdLabelStation, settingX + 8, 48, labelWidth, 18);
  place(kIdStation, fieldX, 44, fieldWidth, 26);
  place(kIdLabelCapacity, settingX + 8, 76, labelWidth, 18);
  place(kIdCapacity, fieldX, 72, fieldWidth, 26);
  place(kIdLabelClass, settingX + 8, 104, labelWidth, 18);
  place(kIdClass, fieldX, 100, fieldWidth, 26);
  // The board controls are shown only for the stations that use them (SetupSnLogPath).
  placeOnly(kIdBoardCaption, settingX + 8, 132, labelWidth, 18);
  placeOnly(kIdBoard, fieldX, 128, fieldWidth / 2 - 2, 26);
  placeOnly(kIdFlashNo, fieldX + fieldWidth / 2 + 2, 128, fieldWidth - fieldWidth / 2 - 2, 26);
  int third = (settingWidth - 16) / 3;
  place(kIdKeepSn, settingX + 8, 158, third, 22);
  place(kIdShort, settingX + 8 + third, 158, third, 22);
  place(kIdIL2B, settingX + 8 + 2 * third, 158, third, 22);
  place(kIdScanAllId, settingX + 8, 182, half, 22);
  place(kIdAutoRun, settingX + 8 + half, 182, half, 22);
  place(kIdMappingByHub, settingX + 8, 206, settingWidth - 16, 22);
  place(kIdMappingByDriveNo, settingX + 8, 230, settingWidth - 16, 22);
  place(kIdMappingLock, settingX + 8, 254, half, 22);
  place(kIdResetMap, settingX + 8 + half, 254, half, 24);
  int rdtWidth = (settingWidth - 16 - 54) / 4;
  place(kIdLabelRdt, settingX + 8, 284, settingWidth - 16, 18);
  place(kIdCycle, settingX + 8, 304, rdtWidth - 2, 24);
  place(kIdCycleSlc, settingX + 8 + rdtWidth, 304, rdtWidth - 2, 24);
  place(kIdEccThreshold, settingX + 8 + 2 * rdtWidth, 304, rdtWidth - 2, 24);
  place(kIdSlcEccThreshold, settingX + 8 + 3 * rdtWidth, 304, rdtWidth - 2, 24);
  place(kIdRdtEdit, settingX + 8 + 4 * rdtWidth, 304, 50, 24);

  // Yield column.
  place(kIdYield, yieldX, 5, yieldWidth, kBandHeight - 10);
  int yLabel = 60;
  int yField = yieldWidth - yLabel - 18;
  int rows[] = {20, 46, 72};
  int labels[] = {kIdLabelPass, kIdLabelFail, kIdLabelTotal};
  int fields[] = {kIdGood, kIdBad, kIdTotal};
  for (int i = 0; i < 3; ++i) {
    place(labels[i], yieldX + 8, rows[i] + 4, yLabel, 18);
    place(fields[i], yieldX + 10 + yLabel, rows[i], yField, 24);
  }
  place(kIdReset, yieldX + 10 + yLabel, 98, yField, 24);
  if (yField - 44 >= kSerialFieldWidth) {
    place(kIdLabelSerial, yieldX + 8, 132, yLabel, 18);
    place(kIdSerialNumber, yieldX + 10 + yLabel, 128, yField - 44, 24);
    place(kIdSnSetting, yieldX + 10 + yLabel + yField - 40, 128, 40, 24);
    place(kIdLabelModel, yieldX + 8, 158, yLabel, 18);
    place(kIdModelName, yieldX + 10 + yLabel, 154, yField, 24);
    place(kIdLabelFirmware, yieldX + 8, 184, yLabel, 18);
    place(kIdFirmwareName, yieldX + 10 + yLabel, 180, yField, 24);
  } else {
    // A narrow column: the fields go under their labels, over the column's whole width, so a
    // whole serial number and model name show.
    int fullWidth = yieldWidth - 16;
    place(kIdLabelSerial, yieldX + 8, 130, yLabel, 18);
    place(kIdSnSetting, yieldX + yieldWidth - 48, 127, 40, 22);
    place(kIdSerialNumber, yieldX + 8, 150, fullWidth, 24);
    place(kIdLabelModel, yieldX + 8, 180, yLabel, 18);
    place(kIdModelName, yieldX + 8, 198, fullWidth, 24);
    place(kIdLabelFirmware, yieldX + 8, 228, yLabel, 18);
    place(kIdFirmwareName, yieldX + 8, 246, fullWidth, 24);
  }

  // Buttons.
  place(kIdStart, buttonX, 10, buttonWidth, 70);
  place(kIdScan, buttonX, 86, buttonWidth, 34);
  place(kIdElapsed, buttonX, 126, buttonWidth, 34);
  place(kIdErrorList, buttonX, 166, buttonWidth, 26);
  place(kIdOrg, buttonX, 196, buttonWidth, 26);
  placeOnly(kIdCopy, buttonX, 226, buttonWidth, 26);

  // Cell area and watermark. A page too short for its rows of cells at their least useful
  // height is laid out taller than its tab, which then scrolls. The watermark's box holds its
  // text and no more: the cells take the rest.
  int gridTop = kBandHeight;
  bool showMark = !m_strWatermark.empty();
  auto* mark = GetItem<ui::CColorEdit>(kIdWatermark);
  if (mark) mark->ReadColorEditTextSize(50, 50);
  int markBox = mark ? std::min(mark->TextHeight() + 6, kWatermarkHeight - 5) : kWatermarkHeight;
  int markRoom = showMark ? markBox + 5 : 0;
  int leastHeight = gridTop + 10 + LeastSlotGridHeight(m_nSlotCount) + 5 + markRoom;
  if (height < leastHeight) height = leastHeight;
  int gridHeight = height - gridTop - 5 - markRoom;
  int markTop = height - 5 - markRoom;
  if (gridHeight < 60) gridHeight = 60;
  place(kIdFrameCells, 5, gridTop, width - 10, height - gridTop - 5);
  if (mark) {
    mark->MoveWindow(ui::Rect{10, markTop, width - 20, markBox});
    mark->SetFont(m_WatermarkFont);
    mark->SetColors2(ui::Rgb(192, 192, 192), ui::GetSysColor(ui::kColorBtnFace));
    mark->SetWindowText(m_strWatermark);
    mark->ShowWindow(showMark);
  }

  driveini::WriteText(kRUZeriSettingPath, "General Info", "SlotNumber", Format("%d", m_nSlotCount));
  ArrangeSlotCells(m_nSlotCount, 5, gridTop + 10, width - 10, gridHeight - 10);
}

void CPropertyPage_ZNMP::ArrangeSlotCells(int slotCount, int left, int top, int width, int height) {
  for (int slot = 1; slot <= kCells; ++slot) {
    if (ui::Control* c = SlotCell(slot)) c->ShowWindow(false);
    if (ui::CColorEdit* e = SlotStatusEdit(slot)) {
      e->ShowWindow(false);
      if (!m_bKeepCellColors) {
        e->SetColors2(ui::GetSysColor(ui::kColorGrayText), 0xFFFFFF);
        e->Invalidate();
      }
    }
    if (ui::Control* p = SlotProgress(slot)) p->ShowWindow(false);
  }
  int rowCount = RowsOfSlots(slotCount);
  if (rowCount == 0) return;

  int cellWidth = (width - 40) / 8;
  int pitchX = cellWidth + 3;
  // One and two rows take the whole grid height, so the pass text (19 lines) stays readable.
  int pitchY = (height - 4) / rowCount;
  constexpr int kButtonHeight = kCellButtonHeight;
  int editHeight = pitchY - kCellFrameHeight;
  if (editHeight < 16) editHeight = 16;
  for (int slot = 1; slot <= slotCount; ++slot) {
    int row = (slot - 1) / 8;
    int column = (slot - 1) % 8;
    int x = left + 10 + column * pitchX;
    int y = top + 2 + row * pitchY;
    if (ui::Control* c = SlotCell(slot)) {
      m_strCellText[slot - 1] = Format("%d", slot);
      c->SetWindowText(m_strCellText[slot - 1]);
      c->SetFont(m_SmallFont);
      c->MoveWindow(ui::Rect{x, y, cellWidth, kButtonHeight});
      c->ShowWindow(true);
    }
    if (ui::CColorEdit* e = SlotStatusEdit(slot)) {
      e->MoveWindow(ui::Rect{x, y + kButtonHeight + 2, cellWidth, editHeight});
      e->ShowWindow(true);
    }
    if (ui::Control* p = SlotProgress(slot)) {
      p->MoveWindow(ui::Rect{x, y + kButtonHeight + 4 + editHeight, cellWidth, kProgressHeight});
      p->ShowWindow(true);
    }
  }
}

void CPropertyPage_ZNMP::ColorControls() {
  constexpr ui::COLORREF kPageBackground = ui::Rgb(255, 235, 166);  // the page's brush
  if (ui::Control* caption = GetDlgItem(kIdCustomMode)) {
    caption->SetTextColor(ui::Rgb(255, 0, 0));
    caption->SetFont(m_SmallFont);
  }
  if (!gbAtaPassThrough) return;
  for (ui::Control* c : Controls()) {
    if (!c->IsCustomDrawn()) c->SetBkColor(kPageBackground);
  }
}
