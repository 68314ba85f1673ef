// The cells of one block map, given on demand: the row labels, the CE columns' colours, the
// plane shading and the marked bad blocks, so that a map of 65,537 rows x 137 columns keeps
// only its marks.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/control.h"

class CBlockMapCells : public ui::CellSource {
 public:
  // More rows than this in one map are not made (a report of many geometry lines).
  static constexpr int kMaxRows = 1 << 20;

  // Inserts `rows` rows ahead of the present ones, shaded for the plane count; false (nothing
  // inserted) past kMaxRows.
  bool InsertRows(int rows, int planeCount);
  int Rows() const { return m_rows; }
  // The light-cyan background of CE group g's column in rows 0 .. lastRow (clipped).
  void LightCeColumn(int group, int lastRow);
  // A bad block's cell; false when the row or column does not exist.
  bool Mark(int row, int column, ui::COLORREF bk, ui::COLORREF text, const std::string& label);
  void GetCell(int row, int column, ui::Cell* out) const override;

 private:
  struct RowSet {
    int first;
    int rows;
    int planes;
  };
  // In row order; a later geometry line's set comes first.
  std::vector<RowSet> m_sets;
  // Per CE group, the lit row ranges [first, last].
  std::vector<std::pair<int, int>> m_lit[8];
  std::map<std::pair<int, int>, ui::Cell> m_marks;
  int m_rows = 0;
};
