// Row data of the result viewers' report list: per-column text and background colours.
#pragma once
#include <string>
#include <vector>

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
