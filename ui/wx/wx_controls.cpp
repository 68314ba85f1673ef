// Widgets of the controls: creation from the template entry, state mirroring and events.
#include <wx/activityindicator.h>
#include <wx/dcbuffer.h>
#include <wx/fontenum.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/renderer.h>
#include <wx/valtext.h>

#include "platform/code_page.h"
#include "ui/geometry.h"
#include "ui/hover_button.h"
#include "ui/icons.h"
#include "ui/registry.h"
#include "ui/sheet.h"
#include "ui/wx/font_face.h"
#include "ui/wx/wx_backend.h"
#include "ui/wx/wx_internal.h"

namespace ui::wx {

namespace {

// Reaches the control of a widget's event only while its window still exists.
Control* Live(Window* w, int id) {
  if (!IsLive(w)) return nullptr;
  return w->GetDlgItem(id);
}

void Notify(Window* w, int id, Event e) {
  if (IsLive(w) && w->GetDlgItem(id)) w->Notify(id, e);
}

wxFont ToFont(const Font& f, const wxFont& base) {
  wxFont font = base.IsOk() ? base : DialogFont();
  std::string face = FaceToUse(f.face, [](const std::string& name) {
    return wxFontEnumerator::IsValidFacename(ToWx(name));
  });
  if (!face.empty()) {
    // A face the system lacks (e.g. "Arial") keeps the base face instead of an invalid font.
    wxFont named = font;
    if (named.SetFaceName(ToWx(face)) && named.IsOk()) font = named;
  }
  // A logical font's positive height is its cell (ascent and descent), a negative one its
  // character height; the toolkit sizes by the character height, about 0.87 of the cell.
  if (f.height != 0) {
    int px = f.height < 0 ? -f.height : std::max(1, (f.height * 87 + 50) / 100);
    font.SetPixelSize(wxSize(0, px));
  }
  font.SetNumericWeight(f.weight <= 0 ? 400 : f.weight);
  return font;
}

// ---- custom-drawn controls

class DrawnWindow : public wxWindow {
 public:
  DrawnWindow(Window* owner, Control* c, wxWindow* parent)
      : wxWindow(parent, wxID_ANY,
                 wxPoint(c->GetWindowRect().x, c->GetWindowRect().y),
                 wxSize(c->GetWindowRect().width, c->GetWindowRect().height),
                 wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
        m_owner(owner),
        m_id(c->GetDlgCtrlID()) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &DrawnWindow::OnPaint, this);
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
      if (Control* c = Live(m_owner, m_id)) c->OnMouseMove(e.GetX(), e.GetY(), e.LeftIsDown());
    });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) {
      if (Control* c = Live(m_owner, m_id)) c->OnMouseLeave();
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
      m_down = true;
      SetPressed(true);
      if (!HasCapture()) CaptureMouse();
    });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
      if (HasCapture()) ReleaseMouse();
      bool inside = GetClientRect().Contains(e.GetPosition());
      bool wasDown = m_down;
      m_down = false;
      SetPressed(false);
      if (wasDown && inside) Notify(m_owner, m_id, Event::kClicked);
    });
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { Notify(m_owner, m_id, Event::kClicked); });
    Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent&) { Notify(m_owner, m_id, Event::kRightClicked); });
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
      m_down = false;
      SetPressed(false);
    });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) { Notify(m_owner, m_id, Event::kSetFocus); });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent&) { Notify(m_owner, m_id, Event::kKillFocus); });
  }

 private:
  void SetPressed(bool pressed);
  void OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    Control* c = Live(m_owner, m_id);
    if (!c) return;
    DrawList list;
    c->Paint(&list);
    Render(dc, this, list);
  }
  Window* m_owner;
  int m_id;
  bool m_down = false;
};

void DrawnWindow::SetPressed(bool pressed) {
  if (auto* b = dynamic_cast<CHoverButton*>(Live(m_owner, m_id))) b->SetPressed(pressed);
}

// ---- report lists: a virtual list reading the control's rows

class ReportList : public wxListCtrl {
 public:
  ReportList(Window* owner, Control* c, wxWindow* parent, const wxPoint& pos, const wxSize& size)
      : wxListCtrl(parent, wxID_ANY, pos, size,
                   wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES),
        m_owner(owner),
        m_id(c->GetDlgCtrlID()) {}
  wxString OnGetItemText(long item, long column) const override {
    Control* c = Live(m_owner, m_id);
    return c ? ToWx(c->GetItemText(static_cast<int>(item), static_cast<int>(column))) : "";
  }
  wxListItemAttr* OnGetItemColumnAttr(long item, long column) const override {
    Control* c = Live(m_owner, m_id);
    Cell cell;
    if (!c || !c->GetCell(static_cast<int>(item), static_cast<int>(column), &cell)) return nullptr;
    if (!cell.hasBkColor && !cell.hasTextColor) return nullptr;
    m_attr = wxListItemAttr();
    if (cell.hasBkColor) m_attr.SetBackgroundColour(ToColour(cell.bkColor));
    if (cell.hasTextColor) m_attr.SetTextColour(ToColour(cell.textColor));
    return &m_attr;
  }

 private:
  Window* m_owner;
  int m_id;
  mutable wxListItemAttr m_attr;
};

// ---- grids: a table reading the control's rows and cells

// Text wider than its column shows its start, cut at the end, as the platform's list control
// shows it (centred, only its middle would show).
constexpr int kCellTextMargin = 4;
bool FitsWidth(const wxWindow& window, const wxFont& font, const wxString& text, int width) {
  int w = 0, h = 0;
  window.GetTextExtent(text, &w, &h, nullptr, nullptr, &font);
  return w + kCellTextMargin <= width;
}

class ColumnHeader : public wxGridColumnHeaderRendererDefault {
 public:
  void DrawLabel(const wxGrid& grid, wxDC& dc, const wxString& value, const wxRect& rect,
                 int horizAlign, int vertAlign, int orientation) const override {
    if (!FitsWidth(grid, grid.GetLabelFont(), value, rect.width)) horizAlign = wxALIGN_LEFT;
    wxDCClipper clip(dc, rect);
    wxGridColumnHeaderRendererDefault::DrawLabel(grid, dc, value, rect, horizAlign, vertAlign,
                                                 orientation);
  }
};

class HeaderProvider : public wxGridCellAttrProvider {
 public:
  const wxGridColumnHeaderRenderer& GetColumnHeaderRenderer(int) override { return m_header; }

 private:
  ColumnHeader m_header;
};

class GridTable : public wxGridTableBase {
 public:
  GridTable(Window* owner, int id) : m_owner(owner), m_id(id) {
    SetAttrProvider(new HeaderProvider);
  }
  int GetNumberRows() override {
    Control* c = Live(m_owner, m_id);
    return c ? c->GetItemCount() : 0;
  }
  int GetNumberCols() override {
    Control* c = Live(m_owner, m_id);
    return c ? std::max(1, c->GetColumnCount()) : 0;
  }
  wxString GetValue(int row, int col) override {
    Control* c = Live(m_owner, m_id);
    return c ? ToWx(c->GetItemText(row, col)) : "";
  }
  void SetValue(int, int, const wxString&) override {}
  wxString GetColLabelValue(int col) override {
    Control* c = Live(m_owner, m_id);
    if (!c) return "";
    auto cols = c->Columns();
    return col < static_cast<int>(cols.size()) ? ToWx(cols[col].heading) : "";
  }
  wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind) override {
    Control* c = Live(m_owner, m_id);
    Cell cell;
    auto* attr = new wxGridCellAttr;
    int align = wxALIGN_CENTRE;
    attr->SetReadOnly(true);
    attr->SetOverflow(false);  // a cell's text stays in its cell
    if (c && c->GetCell(row, col, &cell)) {
      if (cell.hasBkColor) attr->SetBackgroundColour(ToColour(cell.bkColor));
      if (cell.hasTextColor) attr->SetTextColour(ToColour(cell.textColor));
      wxGrid* grid = GetView();
      if (grid && !cell.text.empty() &&
          !FitsWidth(*grid, grid->GetDefaultCellFont(), ToWx(cell.text), grid->GetColSize(col))) {
        align = wxALIGN_LEFT;
      }
    }
    attr->SetAlignment(align, wxALIGN_CENTRE);
    return attr;
  }
  // Tells the grid how the row and column counts changed since the last call.
  void Resync(wxGrid* grid, bool columnSizes) {
    int rows = GetNumberRows(), cols = GetNumberCols();
    grid->BeginBatch();
    if (rows > m_rows) {
      wxGridTableMessage m(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, rows - m_rows);
      grid->ProcessTableMessage(m);
    } else if (rows < m_rows) {
      wxGridTableMessage m(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, rows, m_rows - rows);
      grid->ProcessTableMessage(m);
    }
    if (cols > m_cols) {
      wxGridTableMessage m(this, wxGRIDTABLE_NOTIFY_COLS_APPENDED, cols - m_cols);
      grid->ProcessTableMessage(m);
    } else if (cols < m_cols) {
      wxGridTableMessage m(this, wxGRIDTABLE_NOTIFY_COLS_DELETED, cols, m_cols - cols);
      grid->ProcessTableMessage(m);
    }
    bool structure = columnSizes || cols != m_cols;
    m_rows = rows;
    m_cols = cols;
    Control* c = structure ? Live(m_owner, m_id) : nullptr;
    if (c) {
      auto columns = c->Columns();
      for (int i = 0; i < static_cast<int>(columns.size()) && i < cols; ++i) {
        grid->SetColSize(i, columns[i].width);
      }
    }
    grid->EndBatch();
    grid->ForceRefresh();
  }
  void Start(int rows, int cols) {
    m_rows = rows;
    m_cols = cols;
  }

 private:
  Window* m_owner;
  int m_id;
  int m_rows = 0;
  int m_cols = 0;
};

struct GridWidget : public wxGrid {
  GridWidget(wxWindow* parent, const wxPoint& pos, const wxSize& size)
      : wxGrid(parent, wxID_ANY, pos, size) {}
  GridTable* table = nullptr;
};

long EditStyle(uint32_t s) {
  long style = 0;
  if (s & kStylePassword) style |= wxTE_PASSWORD;
  if (s & kStyleReadOnly) style |= wxTE_READONLY;
  if (s & kStyleMultiline) style |= wxTE_MULTILINE;
  if (s & kStyleRight) style |= wxTE_RIGHT;
  return style;
}

// Refills the widget's list only when its entries changed: refilling clears a combo's text.
void SetItems(wxItemContainer* box, Control* c) {
  wxArrayString items;
  for (const ListItem& item : c->Items()) items.Add(ToWx(item.text));
  if (box->GetStrings() != items) box->Set(items);
}

// The widget whose state is being mirrored: the events its own setters raise are no user's.
wxWindow* g_mirroring = nullptr;

bool Mirroring(wxWindow* widget) { return widget == g_mirroring; }

void MirrorWidget(Control* c, wxWindow* widget, uint32_t what);

}  // namespace

// ---- text and colours

wxString ToWx(const std::string& bytes) {
  std::string utf8 = platform::SystemTextToUtf8(bytes);
  return wxString::FromUTF8(utf8.data(), utf8.size());
}

std::string DisplayText(const std::string& bytes) { return FromWx(ToWx(bytes)); }

bool ShowsOwnTextColor(const Control& control) {
  return control.Kind() != ControlKind::kStatic || control.IsWindowEnabled();
}

std::string FromWx(const wxString& text) {
  wxScopedCharBuffer utf8 = text.ToUTF8();
  return std::string(utf8.data(), utf8.length());
}

wxColour ToColour(COLORREF c) { return wxColour(RedOf(c), GreenOf(c), BlueOf(c)); }

// ---- fonts and places

wxFont DialogFont() {
  // The templates were laid out for an 8-point sans-serif dialog font (about 11 pixels high,
  // 6 wide on average): a face of that width at that pixel size keeps their captions whole.
  static const wxFont font = [] {
    wxString face;
    for (const char* name : {"Liberation Sans", "Arimo", "Arial", "Nimbus Sans", "FreeSans",
                             "DejaVu Sans Condensed"}) {
      if (wxFontEnumerator::IsValidFacename(name)) {
        face = name;
        break;
      }
    }
    wxFontInfo info(wxSize(0, 11));
    if (!face.empty()) info.FaceName(face);
    wxFont f(info);
    return f.IsOk() ? f : *wxNORMAL_FONT;
  }();
  return font;
}

void FitScrollArea(wxWindow* panel) {
  // A page's tab, or its canvas (the tab's one child, which holds the controls).
  auto* tab = dynamic_cast<wxScrolledWindow*>(panel);
  if (!tab && panel) tab = dynamic_cast<wxScrolledWindow*>(panel->GetParent());
  if (!tab || tab->GetChildren().empty()) return;
  wxWindow* canvas = tab->GetChildren().front();
  int right = 0, bottom = 0;
  for (wxWindow* child : canvas->GetChildren()) {
    if (!child->IsShown()) continue;
    wxRect r = child->GetRect();
    right = std::max(right, r.x + r.width + 5);
    bottom = std::max(bottom, r.y + r.height + 5);
  }
  wxSize now = tab->GetVirtualSize();
  if (now.x != right || now.y != bottom) {
    tab->SetVirtualSize(right, bottom);
  } else {
    tab->AdjustScrollbars();  // a tab grown past the end of its page scrolls back
  }
  wxSize client = tab->GetClientSize();
  wxSize covers(std::max(right, client.x), std::max(bottom, client.y));
  if (canvas->GetSize() != covers) canvas->SetSize(covers);
  // The toolkit moves the bars back without the canvas: the canvas follows them.
  wxPoint at = tab->CalcScrolledPosition(wxPoint(0, 0));
  if (canvas->GetPosition() != at) canvas->Move(at);
}

namespace {

// The widget's rectangle for a control: a combo is drawn at its edit height at the top of its
// template rectangle (the rest is its list).
wxRect WidgetRect(Control* c, wxWindow* widget) {
  Rect r = c->GetWindowRect();
  if (c->Kind() == ControlKind::kDropList || c->Kind() == ControlKind::kCombo) {
    int best = widget ? widget->GetBestSize().y : kComboEditHeightDefault;
    r = SplitComboRect(r, best).edit;
  } else if (c->Kind() == ControlKind::kCheckBox && widget && c->GetWindowText().empty()) {
    // A box without caption narrower than the toolkit's indicator would be given a negative
    // content size; it gets the indicator's width.
    r.width = std::max(r.width, widget->GetBestSize().x);
  }
  return wxRect(r.x, r.y, r.width > 0 ? r.width : -1, r.height > 0 ? r.height : -1);
}

}  // namespace

// ---- creation

wxWindow* CreateWidget(Window* w, Control* c, wxWindow* parent) {
  Rect r = c->GetWindowRect();
  wxPoint pos(r.x, r.y);
  wxSize size(r.width > 0 ? r.width : -1, r.height > 0 ? r.height : -1);
  if (c->Kind() == ControlKind::kDropList || c->Kind() == ControlKind::kCombo) {
    size.y = -1;  // its own edit height, set once it exists
  }
  uint32_t style = c->Style();
  int id = c->GetDlgCtrlID();
  wxString caption = ToWx(c->GetWindowText());
  wxWindow* widget = nullptr;
  switch (c->Kind()) {
    case ControlKind::kButton: {
      auto* b = new wxButton(parent, wxID_ANY, caption, pos, size);
      // A dialog's default button takes Enter; a page is no dialog and has none.
      if ((style & kStyleDefaultButton) && !dynamic_cast<PropertyPage*>(w)) b->SetDefault();
      b->Bind(wxEVT_BUTTON, [w, id](wxCommandEvent&) { Notify(w, id, Event::kClicked); });
      b->Bind(wxEVT_RIGHT_UP, [w, id](wxMouseEvent& e) {
        e.Skip();
        Notify(w, id, Event::kRightClicked);
      });
      widget = b;
      break;
    }
    case ControlKind::kCheckBox: {
      auto* b = new wxCheckBox(parent, wxID_ANY, caption, pos, size);
      LetCaptionShrink(b);
      b->Bind(wxEVT_CHECKBOX, [w, id, b](wxCommandEvent&) {
        if (Control* c = Live(w, id)) c->SetCheck(b->GetValue() ? 1 : 0);
        Notify(w, id, Event::kClicked);
      });
      widget = b;
      break;
    }
    case ControlKind::kEdit: {
      auto* t = new wxTextCtrl(parent, wxID_ANY, caption, pos, size, EditStyle(style));
      if (style & kStyleDigits) t->SetValidator(wxTextValidator(wxFILTER_DIGITS));
      t->Bind(wxEVT_TEXT, [w, id, t](wxCommandEvent&) {
        Control* c = Live(w, id);
        if (!c) return;
        std::string v = FromWx(t->GetValue());
        if (v == c->GetWindowText()) return;  // our own ChangeValue
        c->SetWindowText(v);
        Notify(w, id, Event::kChange);
      });
      widget = t;
      break;
    }
    case ControlKind::kStatic: {
      long s = (style & kStyleCentered) ? wxALIGN_CENTRE_HORIZONTAL
               : (style & kStyleRight)  ? wxALIGN_RIGHT
                                        : wxALIGN_LEFT;
      widget = new wxStaticText(parent, wxID_ANY, caption, pos, size, s | wxST_NO_AUTORESIZE);
      widget->Bind(wxEVT_LEFT_UP, [w, id](wxMouseEvent&) { Notify(w, id, Event::kClicked); });
      break;
    }
    case ControlKind::kGroup:
      widget = new wxStaticBox(parent, wxID_ANY, caption, pos, size);
      break;
    case ControlKind::kDropList:
    case ControlKind::kCombo: {
      bool drop = c->Kind() == ControlKind::kDropList;
      auto* cb = new wxComboBox(parent, wxID_ANY, drop ? wxString() : caption, pos, size, 0,
                                nullptr, drop ? wxCB_READONLY : wxCB_DROPDOWN);
      cb->Bind(wxEVT_COMBOBOX, [w, id, cb](wxCommandEvent&) {
        if (Mirroring(cb)) return;
        if (Control* c = Live(w, id)) c->SetCurSel(cb->GetSelection());
        Notify(w, id, Event::kSelChange);
      });
      // The notice comes before the list opens, so that the list opens as its handler filled it
      // (the toolkit's own event comes once it is open).
      auto notice = [w, id] {
        Notify(w, id, Event::kDropDown);
        Control* c = Live(w, id);
        if (!c) return false;
        c->FlushChanges();
        return c->GetCount() > 0;
      };
      if (!HookDropDownNotice(cb, notice)) {
        cb->Bind(wxEVT_COMBOBOX_DROPDOWN,
                 [w, id](wxCommandEvent&) { Notify(w, id, Event::kDropDown); });
      }
      if (!drop) {
        cb->Bind(wxEVT_TEXT, [w, id, cb](wxCommandEvent&) {
          Control* c = Live(w, id);
          if (!c || Mirroring(cb)) return;
          std::string v = FromWx(cb->GetValue());
          if (v == c->GetWindowText()) return;
          c->UserType(v);
          Notify(w, id, Event::kChange);
        });
      }
      widget = cb;
      break;
    }
    case ControlKind::kListBox: {
      long s = wxLB_SINGLE | ((style & kStyleHScroll) ? wxLB_HSCROLL : 0);
      auto* lb = new wxListBox(parent, wxID_ANY, pos, size, 0, nullptr, s);
      lb->Bind(wxEVT_LISTBOX, [w, id, lb](wxCommandEvent&) {
        if (Control* c = Live(w, id)) c->SetCurSel(lb->GetSelection());
        Notify(w, id, Event::kSelChange);
      });
      lb->Bind(wxEVT_LISTBOX_DCLICK,
               [w, id](wxCommandEvent&) { Notify(w, id, Event::kDoubleClicked); });
      widget = lb;
      break;
    }
    case ControlKind::kReportList: {
      auto* list = new ReportList(w, c, parent, pos, size);
      list->Bind(wxEVT_LIST_ITEM_SELECTED, [w, id](wxListEvent& e) {
        if (Control* c = Live(w, id)) c->SetSelectedRow(static_cast<int>(e.GetIndex()));
        Notify(w, id, Event::kItemClick);
      });
      list->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                 [w, id](wxListEvent&) { Notify(w, id, Event::kItemDouble); });
      widget = list;
      break;
    }
    case ControlKind::kGrid: {
      auto* grid = new GridWidget(parent, pos, size);
      grid->table = new GridTable(w, id);
      grid->table->Start(c->GetItemCount(), std::max(1, c->GetColumnCount()));
      grid->SetTable(grid->table, true, wxGrid::wxGridSelectCells);
      grid->SetRowLabelSize(0);
      grid->SetColLabelSize(20);
      grid->SetDefaultRowSize(18, true);
      grid->EnableEditing(false);
      grid->DisableDragRowSize();
      grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, [w, id](wxGridEvent& e) {
        if (Control* c = Live(w, id)) c->SetSelectedRow(e.GetRow());
        Notify(w, id, Event::kItemClick);
        e.Skip();
      });
      widget = grid;
      break;
    }
    case ControlKind::kProgress:
      widget = new wxGauge(parent, wxID_ANY, 100, pos, size, wxGA_HORIZONTAL | wxGA_SMOOTH);
      break;
    case ControlKind::kAnimation:
      widget = new wxActivityIndicator(parent, wxID_ANY, pos, size);
      break;
    case ControlKind::kHoverButton:
    case ControlKind::kColorEdit:
      widget = new DrawnWindow(w, c, parent);
      break;
  }
  switch (c->Kind()) {
    case ControlKind::kEdit:
    case ControlKind::kCombo:
    case ControlKind::kDropList:
    case ControlKind::kListBox:
      widget->Bind(wxEVT_SET_FOCUS, [w, id](wxFocusEvent& e) {
        e.Skip();
        Notify(w, id, Event::kSetFocus);
      });
      widget->Bind(wxEVT_KILL_FOCUS, [w, id](wxFocusEvent& e) {
        e.Skip();
        Notify(w, id, Event::kKillFocus);
      });
      break;
    default:
      break;
  }
  c->m_native = widget;
  SyncWidget(c, kSyncAll);
  return widget;
}

// ---- mirroring

void SyncWidget(Control* c, uint32_t what) {
  wxWindow* widget = WidgetOf(c);
  if (!widget) return;
  wxWindow* outer = g_mirroring;
  g_mirroring = widget;
  MirrorWidget(c, widget, what);
  g_mirroring = outer;
}

namespace {

void MirrorWidget(Control* c, wxWindow* widget, uint32_t what) {
  ControlKind kind = c->Kind();
  if (what & kSyncFont) widget->SetFont(ToFont(c->GetFont(), DialogFont()));
  if (what & (kSyncGeometry | kSyncFont)) {
    wxRect r = WidgetRect(c, widget);
    widget->SetSize(r.x, r.y, r.width, r.height);
  }
  COLORREF color;
  // The text colour follows the enabled state too: a disabled caption is drawn greyed.
  if ((what & (kSyncColors | kSyncState)) && c->GetTextColor(&color)) {
    widget->SetForegroundColour(ShowsOwnTextColor(*c)
                                    ? ToColour(color)
                                    : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    widget->Refresh();
  }
  if (what & kSyncColors) {
    if (c->GetBkColor(&color)) widget->SetBackgroundColour(ToColour(color));
    widget->Refresh();
  }
  if (what & kSyncState) {
    widget->Show(c->IsWindowVisible());
    widget->Enable(c->IsWindowEnabled());
  }
  if (what & (kSyncState | kSyncGeometry)) FitScrollArea(widget->GetParent());
  switch (kind) {
    case ControlKind::kButton:
    case ControlKind::kStatic:
    case ControlKind::kGroup:
      if (what & kSyncText) widget->SetLabel(ToWx(c->GetWindowText()));
      break;
    case ControlKind::kCheckBox: {
      auto* b = static_cast<wxCheckBox*>(widget);
      if (what & kSyncText) b->SetLabel(ToWx(c->GetWindowText()));
      if (what & kSyncState) b->SetValue(c->GetCheck() != 0);
      break;
    }
    case ControlKind::kEdit: {
      auto* t = static_cast<wxTextCtrl*>(widget);
      if (what & kSyncText) {
        wxString v = ToWx(c->GetWindowText());
        if (t->GetValue() != v) t->ChangeValue(v);
      }
      if (what & kSyncState) {
        t->SetEditable(!c->IsReadOnly());
        if (!(c->Style() & kStyleMultiline)) t->SetMaxLength(c->GetLimitText());
      }
      break;
    }
    case ControlKind::kDropList:
    case ControlKind::kCombo: {
      auto* cb = static_cast<wxComboBox*>(widget);
      if (what & kSyncItems) SetItems(cb, c);
      if (what & (kSyncItems | kSyncText)) {
        int sel = c->GetCurSel();
        if (sel >= 0 && sel < static_cast<int>(cb->GetCount())) {
          if (cb->GetSelection() != sel) cb->SetSelection(sel);
        } else if (kind == ControlKind::kDropList) {
          cb->SetSelection(wxNOT_FOUND);
        }
        if (kind == ControlKind::kCombo) {
          wxString v = ToWx(c->GetWindowText());
          if (cb->GetValue() != v) cb->ChangeValue(v);
        }
      }
      break;
    }
    case ControlKind::kListBox: {
      auto* lb = static_cast<wxListBox*>(widget);
      if (what & kSyncItems) {
        SetItems(lb, c);
        int sel = c->GetCurSel();
        if (sel >= 0 && sel < static_cast<int>(lb->GetCount())) lb->SetSelection(sel);
        if (lb->GetCount() > 0) lb->EnsureVisible(lb->GetCount() - 1);
      }
      break;
    }
    case ControlKind::kReportList: {
      auto* list = static_cast<ReportList*>(widget);
      if (what & kSyncItems) {
        list->DeleteAllColumns();
        int i = 0;
        for (const Column& col : c->Columns()) {
          int fmt = col.format == 1   ? wxLIST_FORMAT_RIGHT
                    : col.format == 2 ? wxLIST_FORMAT_CENTRE
                                      : wxLIST_FORMAT_LEFT;
          list->InsertColumn(i++, ToWx(col.heading), fmt, col.width);
        }
      }
      if (what & (kSyncItems | kSyncCells)) {
        list->SetItemCount(c->GetItemCount());
        list->Refresh();
      }
      break;
    }
    case ControlKind::kGrid: {
      auto* grid = static_cast<GridWidget*>(widget);
      if (what & (kSyncItems | kSyncCells)) grid->table->Resync(grid, (what & kSyncItems) != 0);
      if (what & kSyncScroll) {
        int ux = 1, uy = 1;
        grid->GetScrollPixelsPerUnit(&ux, &uy);
        grid->Scroll(c->GetScrollX() / std::max(1, ux), c->GetScrollY());
      }
      break;
    }
    case ControlKind::kProgress: {
      auto* gauge = static_cast<wxGauge*>(widget);
      if (what & kSyncProgress) {
        int low, high;
        c->GetRange(&low, &high);
        int range = std::max(1, high - low);
        if (gauge->GetRange() != range) gauge->SetRange(range);
        gauge->SetValue(std::clamp(c->GetPos() - low, 0, range));
      }
      break;
    }
    case ControlKind::kAnimation: {
      auto* a = static_cast<wxActivityIndicator*>(widget);
      if (what & kSyncState) {
        if (c->IsPlaying()) {
          a->Start();
        } else {
          a->Stop();
        }
      }
      break;
    }
    case ControlKind::kHoverButton:
    case ControlKind::kColorEdit:
      if (what & (kSyncPaint | kSyncText | kSyncState | kSyncGeometry | kSyncFont)) {
        widget->Refresh(false);
      }
      break;
  }
}

// ---- drawing

std::vector<wxString> Wrap(wxDC& dc, const wxString& text, int width) {
  std::vector<wxString> lines;
  wxString line;
  for (const wxString& word : wxSplit(text, ' ', '\0')) {
    wxString trial = line.empty() ? word : line + " " + word;
    if (!line.empty() && dc.GetTextExtent(trial).GetWidth() > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = trial;
    }
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

void Render(wxDC& dc, wxWindow* window, const DrawList& list) {
  for (const DrawOp& op : list) {
    wxRect r(op.rect.x, op.rect.y, op.rect.width, op.rect.height);
    switch (op.kind) {
      case DrawOp::kFillRect:
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ToColour(op.fill)));
        dc.DrawRectangle(r);
        break;
      case DrawOp::kRectangle:
        dc.SetPen(wxPen(ToColour(op.pen)));
        dc.SetBrush(wxBrush(ToColour(op.fill)));
        dc.DrawRectangle(r);
        break;
      case DrawOp::kFrameRect:
      case DrawOp::kEdgeSunken:
        dc.SetPen(wxPen(ToColour(op.pen)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(r);
        break;
      case DrawOp::kEdgeRaised:
        dc.SetPen(wxPen(ToColour(op.pen)));
        dc.DrawLine(r.GetLeft(), r.GetBottom(), r.GetLeft(), r.GetTop());
        dc.DrawLine(r.GetLeft(), r.GetTop(), r.GetRight(), r.GetTop());
        dc.SetPen(wxPen(ToColour(op.pen2)));
        dc.DrawLine(r.GetRight(), r.GetTop(), r.GetRight(), r.GetBottom());
        dc.DrawLine(r.GetRight(), r.GetBottom(), r.GetLeft() - 1, r.GetBottom());
        break;
      case DrawOp::kText:
        dc.SetFont(ToFont(op.font, window->GetFont()));
        dc.SetTextForeground(ToColour(op.pen));
        dc.SetTextBackground(ToColour(op.fill));
        dc.SetBackgroundMode(op.opaque ? wxBRUSHSTYLE_SOLID : wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawText(ToWx(op.text), r.x, r.y);
        break;
      case DrawOp::kTextBox: {
        dc.SetFont(ToFont(op.font, window->GetFont()));
        dc.SetTextForeground(ToColour(op.pen));
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        std::vector<wxString> lines = Wrap(dc, ToWx(op.text), r.width);
        int lineHeight = dc.GetCharHeight();
        int y = r.y + (r.height - lineHeight * static_cast<int>(lines.size())) / 2;
        for (const wxString& line : lines) {
          int x = r.x + (r.width - dc.GetTextExtent(line).GetWidth()) / 2;
          dc.DrawText(line, x, y);
          y += lineHeight;
        }
        break;
      }
      case DrawOp::kIcon: {
        IconImage icon;
        if (!FindIcon(op.icon, &icon)) break;
        wxImage image(icon.width, icon.height);
        image.InitAlpha();
        for (int y = 0; y < icon.height; ++y) {
          for (int x = 0; x < icon.width; ++x) {
            uint32_t p = icon.pixels[static_cast<size_t>(y) * icon.width + x];
            image.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            image.SetAlpha(x, y, (p >> 24) & 0xFF);
          }
        }
        if (op.disabled) image = image.ConvertToDisabled();
        dc.DrawBitmap(wxBitmap(image), r.x, r.y, true);
        break;
      }
      case DrawOp::kFocusRect:
        wxRendererNative::Get().DrawFocusRect(window, dc, r);
        break;
    }
  }
}

}  // namespace ui::wx
