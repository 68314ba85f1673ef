#include "ui/control.h"

#include <algorithm>
#include <cctype>

#include "ui/backend.h"
#include "ui/registry.h"
#include "ui/window.h"

namespace ui {

namespace {

using Lock = std::lock_guard<std::mutex>;

bool IsListKind(ControlKind k) {
  return k == ControlKind::kDropList || k == ControlKind::kCombo || k == ControlKind::kListBox;
}
bool IsComboKind(ControlKind k) { return k == ControlKind::kDropList || k == ControlKind::kCombo; }

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  if (prefix.size() > s.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

}  // namespace

Control::Control(Window* owner, const ControlTemplate& tmpl)
    : m_owner(owner),
      m_id(tmpl.id),
      m_kind(tmpl.kind),
      m_style(tmpl.style),
      m_text(tmpl.caption),
      m_rect(tmpl.rect),
      m_visible((tmpl.style & kStyleHidden) == 0),
      m_enabled((tmpl.style & kStyleDisabled) == 0),
      m_readOnly((tmpl.style & kStyleReadOnly) != 0) {
  // A drop-down list shows its selection, never a text of its own.
  if (m_kind == ControlKind::kDropList || m_kind == ControlKind::kListBox) m_text.clear();
  RegisterLive(this);
}

Control::~Control() { UnregisterLive(this); }

uint32_t Control::Style() const {
  Lock lock(m_mutex);
  return m_style;
}

int Control::Compare(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(Lower(a[i]));
    unsigned char cb = static_cast<unsigned char>(Lower(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// ---- common state

void Control::SetWindowText(const std::string& text) {
  {
    Lock lock(m_mutex);
    m_text = text;
  }
  // Always repainted, even for the same text: callers repaint a cell this way after a colour
  // change.
  Changed(kSyncText | kSyncPaint);
}

std::string Control::GetWindowText() const {
  Lock lock(m_mutex);
  return m_text;
}

void Control::ShowWindow(bool show) {
  {
    Lock lock(m_mutex);
    if (m_visible == show) return;
    m_visible = show;
  }
  Changed(kSyncState);
}

bool Control::IsWindowVisible() const {
  Lock lock(m_mutex);
  return m_visible;
}

void Control::EnableWindow(bool enable) {
  {
    Lock lock(m_mutex);
    if (m_enabled == enable) return;
    m_enabled = enable;
  }
  OnEnable(enable);
  Changed(kSyncState | kSyncPaint);
}

bool Control::IsWindowEnabled() const {
  Lock lock(m_mutex);
  return m_enabled;
}

void Control::MoveWindow(const Rect& rect) {
  {
    Lock lock(m_mutex);
    if (m_rect == rect) return;
    m_rect = rect;
  }
  Changed(kSyncGeometry | kSyncPaint);
}

Rect Control::GetWindowRect() const {
  Lock lock(m_mutex);
  return m_rect;
}

void Control::SetFont(const Font& font) {
  {
    Lock lock(m_mutex);
    m_font = font;
    m_hasFont = true;
  }
  Changed(kSyncFont | kSyncPaint);
}

Font Control::GetFont() const {
  Lock lock(m_mutex);
  return m_font;
}

void Control::SetTextColor(COLORREF color) {
  {
    Lock lock(m_mutex);
    m_textColor = color;
    m_hasTextColor = true;
  }
  Changed(kSyncColors | kSyncPaint);
}

void Control::SetBkColor(COLORREF color) {
  {
    Lock lock(m_mutex);
    m_bkColor = color;
    m_hasBkColor = true;
  }
  Changed(kSyncColors | kSyncPaint);
}

bool Control::GetTextColor(COLORREF* color) const {
  Lock lock(m_mutex);
  if (color) *color = m_textColor;
  return m_hasTextColor;
}

bool Control::GetBkColor(COLORREF* color) const {
  Lock lock(m_mutex);
  if (color) *color = m_bkColor;
  return m_hasBkColor;
}

void Control::Invalidate() { Changed(kSyncPaint); }

// ---- check boxes

void Control::SetCheck(int state) {
  {
    Lock lock(m_mutex);
    if (m_check == state) return;
    m_check = state;
  }
  Changed(kSyncState | kSyncPaint);
}

int Control::GetCheck() const {
  Lock lock(m_mutex);
  return m_check;
}

// ---- edits

void Control::SetLimitText(int maxChars) {
  {
    Lock lock(m_mutex);
    m_limit = maxChars < 0 ? 0 : maxChars;
  }
  Changed(kSyncState);
}

int Control::GetLimitText() const {
  Lock lock(m_mutex);
  return m_limit;
}

void Control::SetReadOnly(bool readOnly) {
  {
    Lock lock(m_mutex);
    m_readOnly = readOnly;
    if (readOnly) {
      m_style |= kStyleReadOnly;
    } else {
      m_style &= ~static_cast<uint32_t>(kStyleReadOnly);
    }
  }
  Changed(kSyncState);
}

bool Control::IsReadOnly() const {
  Lock lock(m_mutex);
  return m_readOnly;
}

// ---- lists

int Control::AddString(const std::string& text) {
  int index;
  {
    Lock lock(m_mutex);
    if (!IsListKind(m_kind)) return kErr;
    if (m_style & kStyleSorted) {
      auto it = std::upper_bound(
          m_items.begin(), m_items.end(), text,
          [](const std::string& t, const ListItem& item) { return Compare(t, item.text) < 0; });
      index = static_cast<int>(it - m_items.begin());
      m_items.insert(it, ListItem{text, 0});
      if (m_curSel >= index) ++m_curSel;
    } else {
      index = static_cast<int>(m_items.size());
      m_items.push_back(ListItem{text, 0});
    }
  }
  Changed(kSyncItems);
  return index;
}

int Control::InsertString(int index, const std::string& text) {
  {
    Lock lock(m_mutex);
    if (!IsListKind(m_kind)) return kErr;
    int count = static_cast<int>(m_items.size());
    if (index < 0) index = count;
    if (index > count) return kErr;
    m_items.insert(m_items.begin() + index, ListItem{text, 0});
    if (m_curSel >= index) ++m_curSel;
  }
  Changed(kSyncItems);
  return index;
}

int Control::DeleteString(int index) {
  int left;
  {
    Lock lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return kErr;
    m_items.erase(m_items.begin() + index);
    if (m_curSel == index) {
      m_curSel = kErr;
      if (m_kind == ControlKind::kDropList) m_text.clear();
    } else if (m_curSel > index) {
      --m_curSel;
    }
    left = static_cast<int>(m_items.size());
  }
  Changed(kSyncItems | kSyncText);
  return left;
}

void Control::ResetContent() {
  {
    Lock lock(m_mutex);
    m_items.clear();
    m_curSel = kErr;
    if (IsComboKind(m_kind)) m_text.clear();
  }
  Changed(kSyncItems | kSyncText);
}

int Control::GetCount() const {
  Lock lock(m_mutex);
  return static_cast<int>(m_items.size());
}

std::string Control::GetLBText(int index) const {
  Lock lock(m_mutex);
  if (index < 0 || index >= static_cast<int>(m_items.size())) return std::string();
  return m_items[index].text;
}

int Control::SetCurSel(int index) {
  int result;
  {
    Lock lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
      m_curSel = kErr;
      if (IsComboKind(m_kind)) m_text.clear();
      result = kErr;
    } else {
      m_curSel = index;
      if (IsComboKind(m_kind)) m_text = m_items[index].text;
      result = index;
    }
  }
  Changed(kSyncItems | kSyncText);
  return result;
}

int Control::GetCurSel() const {
  Lock lock(m_mutex);
  return m_curSel;
}

bool Control::SetItemData(int index, uintptr_t data) {
  Lock lock(m_mutex);
  if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
  m_items[index].data = data;
  return true;
}

uintptr_t Control::GetItemData(int index) const {
  Lock lock(m_mutex);
  if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
  return m_items[index].data;
}

int Control::FindLocked(int start, const std::string& text, bool exact) const {
  int count = static_cast<int>(m_items.size());
  if (count == 0) return kErr;
  int first = (start < 0 || start >= count) ? 0 : start + 1;
  for (int n = 0; n < count; ++n) {
    int i = (first + n) % count;
    const std::string& item = m_items[i].text;
    bool match = exact ? Compare(item, text) == 0 : StartsWithNoCase(item, text);
    if (match) return i;
  }
  return kErr;
}

int Control::FindString(int start, const std::string& text) const {
  Lock lock(m_mutex);
  return FindLocked(start, text, false);
}

int Control::FindStringExact(int start, const std::string& text) const {
  Lock lock(m_mutex);
  return FindLocked(start, text, true);
}

int Control::SelectString(int start, const std::string& text) {
  int index;
  {
    Lock lock(m_mutex);
    index = FindLocked(start, text, false);
    if (index == kErr) return kErr;
  }
  return SetCurSel(index);
}

void Control::SetHorizontalExtent(int pixels) {
  {
    Lock lock(m_mutex);
    m_extent = pixels;
  }
  Changed(kSyncItems);
}

int Control::GetHorizontalExtent() const {
  Lock lock(m_mutex);
  return m_extent;
}

std::vector<ListItem> Control::Items() const {
  Lock lock(m_mutex);
  return m_items;
}

void Control::ShowDropDown(bool show) {
  if (!IsComboKind(m_kind)) return;
  Control* self = this;
  auto run = [self, show] {
    if (!IsLive(self)) return;
    // The list drops down with the entries just put in, not the ones last mirrored.
    self->FlushChanges();
    Backend* backend = GetBackend();
    if (backend && self->m_owner && self->m_owner->IsCreated() && self->m_native) {
      backend->ShowDropDown(self, show);
    }
  };
  if (IsUiThread()) {
    run();
  } else {
    Post(run);
  }
}

// ---- report lists and grids

int Control::InsertColumn(int index, const std::string& heading, int width, int format) {
  {
    Lock lock(m_mutex);
    int count = static_cast<int>(m_columns.size());
    if (index < 0 || index > count) index = count;
    m_columns.insert(m_columns.begin() + index, Column{heading, width, format});
    for (auto& row : m_rows) {
      if (static_cast<int>(row.size()) > index) row.insert(row.begin() + index, Cell{});
    }
  }
  Changed(kSyncItems | kSyncCells);
  return index;
}

int Control::GetColumnCount() const {
  Lock lock(m_mutex);
  return static_cast<int>(m_columns.size());
}

std::vector<Column> Control::Columns() const {
  Lock lock(m_mutex);
  return m_columns;
}

void Control::SetColumnWidth(int column, int width) {
  {
    Lock lock(m_mutex);
    if (column < 0 || column >= static_cast<int>(m_columns.size())) return;
    m_columns[column].width = width;
  }
  Changed(kSyncItems);
}

int Control::InsertItem(int row, const std::string& text) {
  {
    Lock lock(m_mutex);
    if (m_source) return kErr;
    int count = static_cast<int>(m_rows.size());
    if (row < 0 || row > count) row = count;
    std::vector<Cell> cells(std::max<size_t>(1, m_columns.size()));
    cells[0].text = text;
    m_rows.insert(m_rows.begin() + row, std::move(cells));
    if (m_selectedRow >= row) ++m_selectedRow;
  }
  Changed(kSyncCells);
  return row;
}

bool Control::DeleteItem(int row) {
  {
    Lock lock(m_mutex);
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return false;
    m_rows.erase(m_rows.begin() + row);
    if (m_selectedRow == row) {
      m_selectedRow = kErr;
    } else if (m_selectedRow > row) {
      --m_selectedRow;
    }
  }
  Changed(kSyncCells);
  return true;
}

void Control::DeleteAllItems() {
  {
    Lock lock(m_mutex);
    m_rows.clear();
    m_selectedRow = kErr;
  }
  Changed(kSyncCells);
}

int Control::GetItemCount() const {
  Lock lock(m_mutex);
  return m_source ? m_virtualRows : static_cast<int>(m_rows.size());
}

void Control::SetCellSource(const CellSource* source, int rows) {
  {
    Lock lock(m_mutex);
    m_rows.clear();
    m_source = source;
    m_virtualRows = source ? std::max(0, rows) : 0;
    m_selectedRow = kErr;
  }
  Changed(kSyncCells);
}

bool Control::IsVirtual() const {
  Lock lock(m_mutex);
  return m_source != nullptr;
}

// The source's cell, asked outside the lock so that a source may read the control itself.
bool Control::VirtualCell(int row, int column, Cell* out) const {
  const CellSource* source;
  {
    Lock lock(m_mutex);
    source = m_source;
    int columns = std::max(1, static_cast<int>(m_columns.size()));
    if (!source || row < 0 || row >= m_virtualRows || column < 0 || column >= columns) {
      return false;
    }
  }
  *out = Cell{};
  source->GetCell(row, column, out);
  return true;
}

bool Control::CellLocked(int row, int column, Cell** out) {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return false;
  int columns = std::max(1, static_cast<int>(m_columns.size()));
  if (column < 0 || column >= columns) return false;
  auto& cells = m_rows[row];
  if (static_cast<int>(cells.size()) <= column) cells.resize(column + 1);
  *out = &cells[column];
  return true;
}

bool Control::SetItemText(int row, int column, const std::string& text) {
  {
    Lock lock(m_mutex);
    Cell* cell;
    if (!CellLocked(row, column, &cell)) return false;
    cell->text = text;
  }
  Changed(kSyncCells);
  return true;
}

std::string Control::GetItemText(int row, int column) const {
  Cell cell;
  if (IsVirtual()) return VirtualCell(row, column, &cell) ? cell.text : std::string();
  Lock lock(m_mutex);
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return std::string();
  const auto& cells = m_rows[row];
  if (column < 0 || column >= static_cast<int>(cells.size())) return std::string();
  return cells[column].text;
}

bool Control::SetCellColors(int row, int column, COLORREF textColor, COLORREF bkColor) {
  {
    Lock lock(m_mutex);
    Cell* cell;
    if (!CellLocked(row, column, &cell)) return false;
    cell->textColor = textColor;
    cell->bkColor = bkColor;
    cell->hasTextColor = cell->hasBkColor = true;
  }
  Changed(kSyncCells);
  return true;
}

bool Control::SetCellBkColor(int row, int column, COLORREF bkColor) {
  {
    Lock lock(m_mutex);
    Cell* cell;
    if (!CellLocked(row, column, &cell)) return false;
    cell->bkColor = bkColor;
    cell->hasBkColor = true;
  }
  Changed(kSyncCells);
  return true;
}

bool Control::SetCellTextColor(int row, int column, COLORREF textColor) {
  {
    Lock lock(m_mutex);
    Cell* cell;
    if (!CellLocked(row, column, &cell)) return false;
    cell->textColor = textColor;
    cell->hasTextColor = true;
  }
  Changed(kSyncCells);
  return true;
}

bool Control::GetCell(int row, int column, Cell* out) const {
  if (IsVirtual()) return VirtualCell(row, column, out);
  Lock lock(m_mutex);
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return false;
  int columns = std::max(1, static_cast<int>(m_columns.size()));
  if (column < 0 || column >= columns) return false;
  const auto& cells = m_rows[row];
  *out = column < static_cast<int>(cells.size()) ? cells[column] : Cell{};
  return true;
}

void Control::SetSelectedRow(int row) {
  {
    Lock lock(m_mutex);
    int rows = m_source ? m_virtualRows : static_cast<int>(m_rows.size());
    m_selectedRow = (row >= 0 && row < rows) ? row : kErr;
  }
  Changed(kSyncCells);
}

int Control::GetSelectedRow() const {
  Lock lock(m_mutex);
  return m_selectedRow;
}

void Control::Scroll(int dx, int dy) {
  {
    Lock lock(m_mutex);
    m_scrollX = std::max(0, m_scrollX + dx);
    m_scrollY = std::max(0, m_scrollY + dy);
  }
  Changed(kSyncScroll);
}

int Control::GetScrollX() const {
  Lock lock(m_mutex);
  return m_scrollX;
}

int Control::GetScrollY() const {
  Lock lock(m_mutex);
  return m_scrollY;
}

// ---- progress bars

void Control::SetRange(int low, int high) {
  {
    Lock lock(m_mutex);
    m_low = low;
    m_high = high;
    m_pos = std::clamp(m_pos, std::min(low, high), std::max(low, high));
  }
  Changed(kSyncProgress);
}

void Control::GetRange(int* low, int* high) const {
  Lock lock(m_mutex);
  if (low) *low = m_low;
  if (high) *high = m_high;
}

int Control::SetPos(int pos) {
  int previous;
  {
    Lock lock(m_mutex);
    previous = m_pos;
    m_pos = std::clamp(pos, std::min(m_low, m_high), std::max(m_low, m_high));
    if (m_pos == previous) return previous;
  }
  Changed(kSyncProgress);
  return previous;
}

int Control::GetPos() const {
  Lock lock(m_mutex);
  return m_pos;
}

void Control::SetStep(int step) {
  Lock lock(m_mutex);
  m_step = step;
}

int Control::StepIt() {
  int previous;
  {
    Lock lock(m_mutex);
    previous = m_pos;
    m_pos += m_step;
    if (m_pos > m_high) m_pos = m_low;
  }
  Changed(kSyncProgress);
  return previous;
}

// ---- animations

bool Control::Open(const std::string& file) {
  {
    Lock lock(m_mutex);
    if (m_kind != ControlKind::kAnimation) return false;
    m_animation = file;
  }
  Changed(kSyncPaint);
  return true;
}

bool Control::Play() {
  {
    Lock lock(m_mutex);
    if (m_kind != ControlKind::kAnimation) return false;
    m_playing = true;
  }
  Changed(kSyncState);
  return true;
}

void Control::Stop() {
  {
    Lock lock(m_mutex);
    m_playing = false;
  }
  Changed(kSyncState);
}

bool Control::IsPlaying() const {
  Lock lock(m_mutex);
  return m_playing;
}

// ---- user input

bool Control::UserType(const std::string& text) {
  std::string value = text;
  {
    Lock lock(m_mutex);
    bool editable = m_kind == ControlKind::kEdit || m_kind == ControlKind::kCombo ||
                    m_kind == ControlKind::kColorEdit;
    if (!editable || !m_enabled || !m_visible || m_readOnly) return false;
    if (m_style & kStyleDigits) {
      for (char c : value) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      }
    }
    if (m_limit > 0 && static_cast<int>(value.size()) > m_limit) value.resize(m_limit);
    m_text = value;
    // Typing into a combo's edit leaves no list entry selected.
    if (m_kind == ControlKind::kCombo) m_curSel = kErr;
  }
  Changed(kSyncText | kSyncItems | kSyncPaint);
  return true;
}

void Control::UserToggle() {
  {
    Lock lock(m_mutex);
    if (m_kind != ControlKind::kCheckBox) return;
    m_check = m_check == 0 ? 1 : 0;
  }
  Changed(kSyncState);
}

bool Control::UserSelect(int index) {
  ControlKind kind = m_kind;
  if (kind == ControlKind::kReportList || kind == ControlKind::kGrid) {
    if (index < 0 || index >= GetItemCount()) return false;
    SetSelectedRow(index);
    return true;
  }
  if (!IsListKind(kind) || index < 0 || index >= GetCount()) return false;
  SetCurSel(index);
  return true;
}

// ---- mirroring

void Control::Changed(uint32_t what) {
  uint32_t old = m_pending.fetch_or(what);
  if (old != 0) return;  // a flush is already on its way
  Backend* backend = GetBackend();
  if (IsUiThread() && !(backend && backend->DefersSyncs())) {
    FlushChanges();
    return;
  }
  Control* self = this;
  Post([self] {
    if (IsLive(self)) self->FlushChanges();
  });
}

void Control::FlushChanges() {
  uint32_t what = m_pending.exchange(0);
  if (what == 0) return;
  Backend* backend = GetBackend();
  if (backend && m_owner && m_owner->IsCreated() && m_native) backend->SyncControl(this, what);
}

}  // namespace ui
