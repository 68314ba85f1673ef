// Row data of the result viewers' report list: per-column text and background colours.
#pragma once
#include <string>
#include <vector>

#include "ui/control.h"
#include "ui/types.h"

class CReportRowData {
 public:
  // Inserts the window-text colour and the window colour at the column index (appends past the
  // end).
  void InsertColumnColors(int column);
  // Removes the column's entries; an index outside the arrays changes nothing.
  void RemoveColumnColors(int column);

  std::vector<ui::COLORREF> m_TextColors;
  std::vector<ui::COLORREF> m_BkColors;
};

// The result viewers' list with per-cell colours and texts, over a report-list or grid control
// of a created window.
class CReportListCtrl {
 public:
  // Extended style bits.
  static constexpr uint32_t kFlatScrollBars = 0x100;
  static constexpr uint32_t kGridLines = 0x1;

  void Attach(ui::Control* control) { m_control = control; }
  ui::Control* Control() const { return m_control; }
  // Format 0 left, 1 right, 2 centre; the sub-item is the column's own index.
  int InsertColumnEx(int index, const std::string& heading, int format, int width, int subItem);
  // Inserts a row at `row` (past the end: appended) with its item text; the row's index.
  int SetItemTextAndColor(int row, const std::string& text);
  bool SetCellText(int row, int column, const std::string& text);
  bool SetCellBkColor(int row, int column, ui::COLORREF color, bool redraw = false);
  bool SetCellTextColor(int row, int column, ui::COLORREF color, bool redraw = false);
  void SetExtendedStyle(uint32_t style) { m_style = style; }
  uint32_t GetExtendedStyle() const { return m_style; }
  // Scrolls the columns by dx pixels (negative: left).
  void ScrollHorizontal(int dx);
  int GetItemCount() const { return m_control ? m_control->GetItemCount() : 0; }

 private:
  ui::Control* m_control = nullptr;
  uint32_t m_style = 0;
};
