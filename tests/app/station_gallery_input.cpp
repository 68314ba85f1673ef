#include "tests/app/station_gallery_input.h"

#include <dlfcn.h>
#include <wx/grid.h>
#include <wx/modalhook.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include "ui/backend.h"
#include "ui/wx/wx_internal.h"

namespace gallery {

namespace {

template <class Fn>
Fn Symbol(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}

// Keeps the toolkit's modal dialog on screen (file choosers and message boxes run their own
// loops; the program's dialogs are windows of its own).
class ModalWatch : public wxModalDialogHook {
 public:
  wxDialog* shown = nullptr;

 protected:
  int Enter(wxDialog* dialog) override {
    shown = dialog;
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    if (shown == dialog) shown = nullptr;
  }
};

ModalWatch& Watch() {
  static ModalWatch* watch = [] {
    auto* w = new ModalWatch;
    w->Register();
    return w;
  }();
  return *watch;
}

wxWindow* Widget(ui::Control* c) { return c ? ui::wx::WidgetOf(c) : nullptr; }

// Counts the key releases and the button presses the toolkit handles.
class InputWatch : public wxEventFilter {
 public:
  int keysUp = 0;
  int buttons = 0;
  int clicks = 0;

  int FilterEvent(wxEvent& e) override {
    if (e.GetEventType() == wxEVT_LEFT_UP) ++clicks;
    if (e.GetEventType() == wxEVT_KEY_UP) ++keysUp;
    if (e.GetEventType() == wxEVT_BUTTON) ++buttons;
    return Event_Skip;
  }
};

InputWatch* g_input = nullptr;

}  // namespace

void WatchToolkitDialogs() {
  Watch();
  if (!g_input) {
    g_input = new InputWatch;
    wxEvtHandler::AddFilter(g_input);
  }
}

void StopWatching() {
  if (!g_input) return;
  wxEvtHandler::RemoveFilter(g_input);
  delete g_input;
  g_input = nullptr;
}

int ButtonsPressed() { return g_input ? g_input->buttons : 0; }

void Settle(int ms) {
  ui::WaitDispatching([] { return false; }, static_cast<uint32_t>(ms));
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  return ui::WaitDispatching(done, static_cast<uint32_t>(ms));
}

bool ClickComboArrow(ui::Control* combo) {
  wxWindow* w = Widget(combo);
  if (!w || !w->IsShownOnScreen()) return false;
  wxRect r = w->GetScreenRect();
  wxUIActionSimulator sim;
  sim.MouseMove(r.GetRight() - 6, r.y + r.height / 2);
  Settle(200);
  sim.MouseClick();
  WaitFor([combo] { return ListShown(combo); });
  return true;
}

bool ListShown(ui::Control* combo) {
  wxWindow* w = Widget(combo);
  auto get = Symbol<void (*)(void*, const char*, ...)>("g_object_get");
  if (!w || !get || !w->GetHandle()) return false;
  int shown = 0;
  get(w->GetHandle(), "popup-shown", &shown, nullptr);
  return shown != 0;
}

void PressKey(const std::string& key) {
  bool alt = key.rfind("Alt+", 0) == 0;
  std::string name = alt ? key.substr(4) : key;
  int code = name == "Down" ? WXK_DOWN : name == "Return" ? WXK_RETURN : WXK_ESCAPE;
  wxUIActionSimulator sim;
  sim.Char(code, alt ? wxMOD_ALT : wxMOD_NONE);
  // What the key did shows in the toolkit's answer to it: the callers wait for that.
}

bool PressKeyHandled(const std::string& key) {
  int before = g_input ? g_input->keysUp : 0;
  PressKey(key);
  // The press was handled (its button clicked, if any) before its release comes in.
  return g_input && WaitFor([before] { return g_input->keysUp > before; });
}

namespace {

bool FocusIn(wxWindow* w) {
  for (wxWindow* f = wxWindow::FindFocus(); f; f = f->GetParent()) {
    if (f == w) return true;
  }
  return false;
}

bool FocusOn(wxWindow* w) {
  if (!w) return false;
  w->SetFocus();
  return WaitFor([w] { return FocusIn(w); });
}

}  // namespace

bool Focus(ui::Control* control) { return FocusOn(Widget(control)); }

bool ClickOn(ui::Control* control) {
  wxWindow* w = Widget(control);
  if (!w || !w->IsShownOnScreen()) return false;
  wxRect r = w->GetScreenRect();
  wxUIActionSimulator sim;
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  Settle(100);
  sim.MouseClick();
  return WaitFor([w] { return FocusIn(w); });
}

bool ClickBlank(ui::PropertyPage& page) {
  ui::wx::WindowData* d = ui::wx::DataOf(&page);
  auto* tab = d ? dynamic_cast<wxScrolledWindow*>(d->top) : nullptr;
  if (!tab || !d->panel || !g_input) return false;
  // The first point of the tab, row by row, with no control on it or near it.
  wxSize client = tab->GetClientSize();
  for (int y = 4; y < client.y - 4; y += 6) {
    for (int x = 4; x < client.x - 4; x += 6) {
      wxPoint at = d->panel->ScreenToClient(tab->ClientToScreen(wxPoint(x, y)));
      bool free = true;
      for (wxWindow* child : d->panel->GetChildren()) {
        if (child->IsShown() && child->GetRect().Inflate(4).Contains(at)) free = false;
      }
      if (!free) continue;
      wxPoint screen = tab->ClientToScreen(wxPoint(x, y));
      int before = g_input->clicks;
      wxUIActionSimulator sim;
      sim.MouseMove(screen);
      Settle(100);
      sim.MouseClick();
      return WaitFor([before] { return g_input->clicks > before; });
    }
  }
  return false;
}

void WheelDown(ui::PropertyPage& page, int clicks) {
  ui::wx::WindowData* d = ui::wx::DataOf(&page);
  if (!d || !d->top) return;
  wxRect r = d->top->GetScreenRect();
  wxUIActionSimulator sim;
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  Settle(200);
  // The simulator has no wheel: buttons 4 and 5 of the test extension are the wheel's clicks.
  auto display = Symbol<void* (*)()>("gdk_display_get_default");
  auto xdisplay = Symbol<void* (*)(void*)>("gdk_x11_display_get_xdisplay");
  auto fake = Symbol<int (*)(void*, unsigned, int, unsigned long)>("XTestFakeButtonEvent");
  auto flush = Symbol<int (*)(void*)>("XFlush");
  if (!display || !xdisplay || !fake || !flush || !display()) return;
  void* x = xdisplay(display());
  int before = ScrolledDown(page);
  for (int i = 0; i < clicks; ++i) {
    fake(x, 5, 1, 0);
    fake(x, 5, 0, 0);
    flush(x);
    Settle(80);
  }
  // The clicks have landed when the page stops moving (or, at its end, never moved).
  int last = before;
  WaitFor(
      [&] {
        int now = ScrolledDown(page);
        bool still = now == last && now != before;
        last = now;
        return still;
      },
      3000);
}

namespace {

wxScrolledWindow* TabOf(ui::PropertyPage& page) {
  ui::wx::WindowData* d = ui::wx::DataOf(&page);
  return d ? dynamic_cast<wxScrolledWindow*>(d->top) : nullptr;
}

}  // namespace

int ScrolledDown(ui::PropertyPage& page) {
  wxScrolledWindow* tab = TabOf(page);
  if (!tab) return 0;
  int unitX = 0, unitY = 0;
  tab->GetScrollPixelsPerUnit(&unitX, &unitY);
  return tab->GetScrollPos(wxVERTICAL) * unitY;
}

int ScrollRange(ui::PropertyPage& page) {
  wxScrolledWindow* tab = TabOf(page);
  if (!tab || !tab->HasScrollbar(wxVERTICAL)) return 0;
  int unitX = 0, unitY = 0;
  tab->GetScrollPixelsPerUnit(&unitX, &unitY);
  return (tab->GetScrollRange(wxVERTICAL) - tab->GetScrollThumb(wxVERTICAL)) * unitY;
}

int ShownBelowTabTop(ui::PropertyPage& page, ui::Control* control) {
  wxScrolledWindow* tab = TabOf(page);
  wxWindow* w = Widget(control);
  if (!tab || !w) return 0;
  return w->GetScreenPosition().y - tab->ClientToScreen(wxPoint(0, 0)).y;
}

void TabSize(ui::PropertyPage& page, int* width, int* height) {
  wxScrolledWindow* tab = TabOf(page);
  wxSize size = tab ? tab->GetClientSize() : wxSize();
  *width = size.x;
  *height = size.y;
}

std::string FieldText(ui::Control* combo) {
  auto* cb = dynamic_cast<wxComboBox*>(Widget(combo));
  return cb ? ui::wx::FromWx(cb->GetValue()) : std::string();
}

bool CellTextFromLeft(ui::Control* grid, int row, int column) {
  auto* g = dynamic_cast<wxGrid*>(Widget(grid));
  if (!g) return false;
  int horizontal = 0, vertical = 0;
  g->GetCellAlignment(row, column, &horizontal, &vertical);
  return horizontal == wxALIGN_LEFT;
}

bool SizeSheet(ui::PropertySheet& sheet, int width, int height) {
  ui::wx::WindowData* d = ui::wx::DataOf(&sheet);
  if (!d || !d->top || d->tabs.empty()) return false;
  d->top->SetSize(width, height);
  // The toolkit takes the size at once; the tabs get theirs when the X server has made it.
  wxWindow* tab = d->tabs.front();
  return WaitFor([tab, width, height] {
    wxSize now = tab->GetSize();
    return now.x < width && now.x > width - 60 && now.y < height && now.y > height - 140;
  });
}

bool Restored(ui::PropertySheet& sheet) {
  ui::wx::WindowData* d = ui::wx::DataOf(&sheet);
  auto* frame = d ? dynamic_cast<wxFrame*>(d->top) : nullptr;
  if (!frame || d->tabs.empty()) return false;
  wxWindow* tab = d->tabs.front();
  int width = d->normal.width;
  return WaitFor([frame, tab, width] {
    int now = tab->GetSize().x;
    return !frame->IsMaximized() && now < width && now > width - 60;
  });
}

bool PointerBusy() { return wxIsBusy(); }

bool ToolkitDialogShown(std::string* title) {
  wxDialog* d = Watch().shown;
  if (!d) return false;
  // A file chooser's title is its native window's.
  auto get = Symbol<const char* (*)(void*)>("gtk_window_get_title");
  const char* native = get && d->GetHandle() ? get(d->GetHandle()) : nullptr;
  *title = native ? native : ui::wx::FromWx(d->GetTitle());
  return true;
}

bool CancelToolkitDialog() {
  wxDialog* d = Watch().shown;
  if (!d) return false;
  d->EndModal(wxID_CANCEL);
  return true;
}

}  // namespace gallery
