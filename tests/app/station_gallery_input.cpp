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

}  // namespace

void WatchToolkitDialogs() { Watch(); }

void Settle(int ms) { ui::WaitDispatching([] { return false; }, static_cast<uint32_t>(ms)); }

bool ClickComboArrow(ui::Control* combo) {
  wxWindow* w = Widget(combo);
  if (!w || !w->IsShownOnScreen()) return false;
  wxRect r = w->GetScreenRect();
  wxUIActionSimulator sim;
  sim.MouseMove(r.GetRight() - 6, r.y + r.height / 2);
  Settle(200);
  sim.MouseClick();
  Settle(600);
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
  Settle(alt ? 600 : 300);
}

void Focus(ui::Control* control) {
  if (wxWindow* w = Widget(control)) w->SetFocus();
  Settle(300);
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
  for (int i = 0; i < clicks; ++i) {
    fake(x, 5, 1, 0);
    fake(x, 5, 0, 0);
    flush(x);
    Settle(80);
  }
  Settle(300);
}

int ScrolledDown(ui::PropertyPage& page) {
  ui::wx::WindowData* d = ui::wx::DataOf(&page);
  auto* scrolled = d ? dynamic_cast<wxScrolledWindow*>(d->top) : nullptr;
  return scrolled ? scrolled->CalcUnscrolledPosition(wxPoint(0, 0)).y : 0;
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

void SizeSheet(ui::PropertySheet& sheet, int width, int height) {
  ui::wx::WindowData* d = ui::wx::DataOf(&sheet);
  if (!d || !d->top) return;
  d->top->SetSize(width, height);
  Settle(800);
}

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
