#include "viewers/report_list.h"

void CReportRowData::InsertColumnColors(int column) {
  if (column < 0) return;
  size_t at = std::min(static_cast<size_t>(column), m_TextColors.size());
  m_TextColors.insert(m_TextColors.begin() + static_cast<std::ptrdiff_t>(at),
                      ui::GetSysColor(ui::kColorWindowText));
  at = std::min(static_cast<size_t>(column), m_BkColors.size());
  m_BkColors.insert(m_BkColors.begin() + static_cast<std::ptrdiff_t>(at),
                    ui::GetSysColor(ui::kColorWindow));
}

void CReportRowData::RemoveColumnColors(int column) {
  if (column < 0) return;
  size_t c = static_cast<size_t>(column);
  if (c < m_TextColors.size()) m_TextColors.erase(m_TextColors.begin() + column);
  if (c < m_BkColors.size()) m_BkColors.erase(m_BkColors.begin() + column);
}

int CReportListCtrl::InsertColumnEx(int index, const std::string& heading, int format, int width,
                                    int subItem) {
  (void)subItem;
  return m_control ? m_control->InsertColumn(index, heading, width, format) : -1;
}

int CReportListCtrl::SetItemTextAndColor(int row, const std::string& text) {
  return m_control ? m_control->InsertItem(row, text) : -1;
}

bool CReportListCtrl::SetCellText(int row, int column, const std::string& text) {
  return m_control && m_control->SetItemText(row, column, text);
}

bool CReportListCtrl::SetCellBkColor(int row, int column, ui::COLORREF color, bool redraw) {
  (void)redraw;  // the control mirrors every change itself
  return m_control && m_control->SetCellBkColor(row, column, color);
}

bool CReportListCtrl::SetCellTextColor(int row, int column, ui::COLORREF color, bool redraw) {
  (void)redraw;
  return m_control && m_control->SetCellTextColor(row, column, color);
}

void CReportListCtrl::ScrollHorizontal(int dx) {
  if (m_control) m_control->Scroll(dx, 0);
}
