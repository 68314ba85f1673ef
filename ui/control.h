// One control of a window, addressed by its numeric id.
//
// The control object holds the authoritative state of the control (text, check, items, cells,
// position ...) under its own mutex, so any thread may read it and the latest value is returned.
// Setters may be called from any thread: they change the state at once and ask the back end to
// mirror it on the UI thread (directly when called there, else through the posted-work queue).
// Notifications to handlers (the message map) run on the UI thread only. A control lives as long
// as its window; windows are created and destroyed on the UI thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ui/draw.h"
#include "ui/types.h"

namespace ui {

class Window;

// One entry of a window template, like a line of a dialog resource.
struct ControlTemplate {
  int id = 0;
  ControlKind kind = ControlKind::kStatic;
  std::string caption;
  Rect rect;
  uint32_t style = kStyleNone;
};

// What changed, so that a back end refreshes only that part.
enum SyncFlag : uint32_t {
  kSyncText = 1u << 0,
  kSyncState = 1u << 1,  // shown, enabled, check, read-only
  kSyncGeometry = 1u << 2,
  kSyncFont = 1u << 3,
  kSyncItems = 1u << 4,  // list entries, selection, columns
  kSyncCells = 1u << 5,  // rows and cells of report lists and grids
  kSyncProgress = 1u << 6,
  kSyncColors = 1u << 7,
  kSyncPaint = 1u << 8,  // custom-drawn content
  kSyncScroll = 1u << 9,
  kSyncAll = 0x3FF,
};

struct ListItem {
  std::string text;
  uintptr_t data = 0;
};

struct Column {
  std::string heading;
  int width = 0;
  int format = 0;  // 0 left, 1 right, 2 centre
};

struct Cell {
  std::string text;
  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  bool hasTextColor = false;
  bool hasBkColor = false;
};

// The cells of a virtual report list or grid, given on demand so that the list's size costs no
// memory per cell. Called on whichever thread reads the control (the back end's UI thread, a
// test), outside the control's lock; it must stay valid while it is set.
class CellSource {
 public:
  virtual ~CellSource() = default;
  // Row and column are within the control's counts; out starts as an empty cell.
  virtual void GetCell(int row, int column, Cell* out) const = 0;
};

class Control {
 public:
  Control(Window* owner, const ControlTemplate& tmpl);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  int GetDlgCtrlID() const { return m_id; }
  ControlKind Kind() const { return m_kind; }
  uint32_t Style() const;
  Window* Owner() const { return m_owner; }

  // Common state.
  void SetWindowText(const std::string& text);
  std::string GetWindowText() const;
  void ShowWindow(bool show);
  bool IsWindowVisible() const;
  void EnableWindow(bool enable);
  bool IsWindowEnabled() const;
  void MoveWindow(const Rect& rect);
  Rect GetWindowRect() const;
  void SetFont(const Font& font);
  Font GetFont() const;
  // Text and background colours of plain controls (statics, edits, buttons).
  void SetTextColor(COLORREF color);
  void SetBkColor(COLORREF color);
  bool GetTextColor(COLORREF* color) const;
  bool GetBkColor(COLORREF* color) const;
  // Asks the back end to draw the control again (custom-drawn controls repaint from their state).
  void Invalidate();

  // Check boxes (0 clear, 1 checked, 2 indeterminate).
  void SetCheck(int state);
  int GetCheck() const;

  // Edits.
  void SetLimitText(int maxChars);  // 0: no limit
  int GetLimitText() const;
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const;

  // Drop-down lists, editable combos and list boxes. Indexes are 0-based; kErr is none.
  int AddString(const std::string& text);                // sorted insert when kStyleSorted
  int InsertString(int index, const std::string& text);  // -1 appends
  int DeleteString(int index);                           // count left, or kErr
  void ResetContent();
  int GetCount() const;
  std::string GetLBText(int index) const;  // empty when out of range
  int SetCurSel(int index);                // kErr when out of range (selection cleared)
  int GetCurSel() const;
  bool SetItemData(int index, uintptr_t data);
  uintptr_t GetItemData(int index) const;
  // Searches the entries whose text starts with (FindString) or equals (FindStringExact) text,
  // without regard to case. start -1 searches the whole list from entry 0; otherwise the search
  // begins after start and wraps round to entry start. Returns the index or kErr.
  int FindString(int start, const std::string& text) const;
  int FindStringExact(int start, const std::string& text) const;
  // FindString and select the entry found; kErr (selection unchanged) when none.
  int SelectString(int start, const std::string& text);
  void SetHorizontalExtent(int pixels);
  int GetHorizontalExtent() const;
  std::vector<ListItem> Items() const;
  // Combos: drops the list down or closes it (on the UI thread; posted from any other).
  void ShowDropDown(bool show);

  // Report lists and grids.
  int InsertColumn(int index, const std::string& heading, int width, int format = 0);
  int GetColumnCount() const;
  std::vector<Column> Columns() const;
  void SetColumnWidth(int column, int width);
  int InsertItem(int row, const std::string& text);  // row -1 or past the end appends
  bool DeleteItem(int row);
  void DeleteAllItems();
  int GetItemCount() const;
  bool SetItemText(int row, int column, const std::string& text);
  std::string GetItemText(int row, int column) const;
  bool SetCellColors(int row, int column, COLORREF textColor, COLORREF bkColor);
  bool SetCellBkColor(int row, int column, COLORREF bkColor);
  bool SetCellTextColor(int row, int column, COLORREF textColor);
  bool GetCell(int row, int column, Cell* out) const;
  // Virtual rows: `rows` rows whose cells `source` (not owned) gives when they are read. The
  // stored rows are dropped, and inserting rows or setting cells fails while a source is set.
  // A null source goes back to stored rows (none).
  void SetCellSource(const CellSource* source, int rows);
  bool IsVirtual() const;
  void SetSelectedRow(int row);
  int GetSelectedRow() const;
  // Horizontal and vertical scroll position in pixels (columns) and rows.
  void Scroll(int dx, int dy);
  int GetScrollX() const;
  int GetScrollY() const;

  // Progress bars.
  void SetRange(int low, int high);
  void GetRange(int* low, int* high) const;
  int SetPos(int pos);  // previous position
  int GetPos() const;
  void SetStep(int step);
  int StepIt();  // previous position; wraps to the low end past the high end

  // Animations.
  bool Open(const std::string& file);
  bool Play();
  void Stop();
  bool IsPlaying() const;

  // User input, as a back end or the test driver delivers it (UI thread). They apply the user
  // rules (read-only, digits only, length limit) and leave notifying the window to the caller.
  bool UserType(const std::string& text);  // replaces the text; false when refused
  void UserToggle();                       // check box click
  bool UserSelect(int index);              // list pick; false when out of range

  // Custom-drawn controls (hover button, colour edit) override these.
  virtual bool IsCustomDrawn() const { return false; }
  virtual void Paint(DrawList* out) const { (void)out; }
  virtual void OnMouseMove(int x, int y, bool leftDown) {
    (void)x;
    (void)y;
    (void)leftDown;
  }
  virtual void OnMouseLeave() {}
  // After EnableWindow changed the state.
  virtual void OnEnable(bool enabled) { (void)enabled; }
  virtual void OnKillFocus() {}
  virtual void OnSetFocus() {}
  // A click reaches the control before the window's handler; false swallows it.
  virtual bool OnClicked() { return true; }

  // Marks what changed and has the back end mirror it on the UI thread.
  void Changed(uint32_t what);
  // UI thread: hands the pending changes to the back end.
  void FlushChanges();
  // Back-end data (the native widget), owned by the back end.
  void* m_native = nullptr;

 protected:
  mutable std::mutex m_mutex;

 private:
  static int Compare(const std::string& a, const std::string& b);
  int FindLocked(int start, const std::string& text, bool exact) const;
  bool CellLocked(int row, int column, Cell** out);
  bool VirtualCell(int row, int column, Cell* out) const;

  Window* m_owner;
  const int m_id;
  const ControlKind m_kind;
  uint32_t m_style;
  std::string m_text;
  Rect m_rect;
  bool m_visible;
  bool m_enabled;
  Font m_font;
  bool m_hasFont = false;
  COLORREF m_textColor = 0;
  COLORREF m_bkColor = 0xFFFFFF;
  bool m_hasTextColor = false;
  bool m_hasBkColor = false;
  int m_check = 0;
  int m_limit = 0;
  bool m_readOnly;
  std::vector<ListItem> m_items;
  int m_curSel = kErr;
  int m_extent = 0;
  std::vector<Column> m_columns;
  std::vector<std::vector<Cell>> m_rows;
  const CellSource* m_source = nullptr;
  int m_virtualRows = 0;
  int m_selectedRow = kErr;
  int m_scrollX = 0;
  int m_scrollY = 0;
  int m_low = 0;
  int m_high = 100;
  int m_pos = 0;
  int m_step = 10;
  std::string m_animation;
  bool m_playing = false;
  std::atomic<uint32_t> m_pending{0};
};

}  // namespace ui
