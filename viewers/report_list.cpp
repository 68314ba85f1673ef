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
