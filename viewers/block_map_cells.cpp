#include "viewers/block_map_cells.h"

#include <algorithm>

#include "platform/format.h"

namespace {

constexpr int kColumns = 137;
constexpr ui::COLORREF kLightCyan = 0xffff64;
constexpr ui::COLORREF kWhite = 0xffffff;
constexpr ui::COLORREF kShade[4] = {0xffffff, 0xe6e6e6, 0xdcdcdc, 0xd7d7d7};

}  // namespace

bool CBlockMapCells::InsertRows(int rows, int planeCount) {
  if (rows <= 0 || rows > kMaxRows - m_rows) return false;
  for (RowSet& set : m_sets) set.first += rows;
  m_sets.insert(m_sets.begin(), RowSet{0, rows, planeCount});
  for (auto& ranges : m_lit) {
    for (auto& range : ranges) {
      range.first += rows;
      range.second += rows;
    }
  }
  std::map<std::pair<int, int>, ui::Cell> shifted;
  for (auto& [at, cell] : m_marks)
    shifted.emplace(std::make_pair(at.first + rows, at.second), cell);
  m_marks.swap(shifted);
  m_rows += rows;
  return true;
}

void CBlockMapCells::LightCeColumn(int group, int lastRow) {
  if (group < 0 || group >= 8 || m_rows == 0) return;
  m_lit[group].emplace_back(0, std::min(lastRow, m_rows - 1));
}

bool CBlockMapCells::Mark(int row, int column, ui::COLORREF bk, ui::COLORREF text,
                          const std::string& label) {
  if (row < 0 || row >= m_rows || column < 0 || column >= kColumns) return false;
  ui::Cell& cell = m_marks[{row, column}];
  cell.text = label;
  cell.bkColor = bk;
  cell.textColor = text;
  cell.hasBkColor = cell.hasTextColor = true;
  return true;
}

void CBlockMapCells::GetCell(int row, int column, ui::Cell* out) const {
  auto set = std::find_if(m_sets.begin(), m_sets.end(), [row](const RowSet& s) {
    return row >= s.first && row < s.first + s.rows;
  });
  if (set == m_sets.end() || column < 0 || column >= kColumns) return;
  std::string label = platform::Format("%03X0 h", row - set->first);
  if (column == 0) {
    out->text = label;
    return;
  }
  int group = (column - 1) / 17;
  int b = (column - 1) % 17 - 1;
  if (b < 0) {
    out->text = label;
    out->hasBkColor = true;
    out->bkColor = set->planes == 2 ? kLightCyan : kWhite;
    for (const auto& range : m_lit[group]) {
      if (row >= range.first && row <= range.second) out->bkColor = kLightCyan;
    }
    return;
  }
  out->hasBkColor = true;
  out->bkColor = set->planes == 2 ? kShade[b % 2] : kShade[b % 4];
  auto mark = m_marks.find({row, column});
  if (mark != m_marks.end()) *out = mark->second;
}
