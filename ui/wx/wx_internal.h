// Internal to the wxWidgets back end.
#pragma once
#include <wx/wx.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ui/control.h"
#include "ui/draw.h"
#include "ui/window.h"

class wxNotebook;
class wxGUIEventLoop;

namespace ui::wx {

// Bytes of the system code page to the toolkit's text (platform::SystemTextToUtf8): UTF-8 stays
// as it is, anything else is read as code page 950.
wxString ToWx(const std::string& bytes);
std::string FromWx(const wxString& text);
wxColour ToColour(COLORREF c);

class WindowTimer;

// Native side of one ui::Window (Window::m_native).
struct WindowData {
  wxWindow* top = nullptr;    // frame, dialog or panel
  wxWindow* panel = nullptr;  // parent of the controls (a page's: the canvas in its tab)
  wxNotebook* notebook = nullptr;
  std::vector<wxPanel*> tabs;   // sheet: one scrolled panel per page, in page order
  bool ownsTop = true;          // false for a page's panel, owned by the sheet's notebook
  bool filledWorkArea = false;  // sheet: maximised by hand, no window manager did it
  bool wasMaximized = false;    // sheet: the last size event found it maximised
  Rect normal;                  // sheet: where it goes when restored
  wxGUIEventLoop* loop = nullptr;
  std::map<uint32_t, std::unique_ptr<WindowTimer>> timers;
};

inline WindowData* DataOf(Window* w) { return static_cast<WindowData*>(w->m_native); }
inline wxWindow* WidgetOf(Control* c) { return static_cast<wxWindow*>(c->m_native); }

// Builds the widget of a control under parent and binds its events.
wxWindow* CreateWidget(Window* window, Control* control, wxWindow* parent);
// Copies the control's state to its widget.
void SyncWidget(Control* control, uint32_t what);
// The one font of every page and dialog, the size the templates were laid out for.
wxFont DialogFont();
// A page's scrolled tab (given the tab or its canvas): the scroll area and the canvas cover the
// page's shown controls, the canvas at least the tab.
void FitScrollArea(wxWindow* panel);
// GTK only (nothing elsewhere): widgets as compact as the templates expect, for the whole screen
// (once, after the toolkit started); a check box's caption that may be cut with an ellipsis
// instead of asking for more room than its rectangle.
void CompactTheme();
// Sends what the toolkit asked of the X server now (a pointer change before a wait).
void FlushDisplay();
void LetCaptionShrink(wxWindow* checkBox);
// GTK only (false elsewhere, or when the widget's parts are not found): notice runs before a
// combo's list opens, by a click on its arrow, Alt+Down or Popup, also while the list is empty;
// it fills the list and returns whether it has entries (none: the list does not open).
bool HookDropDownNotice(wxWindow* combo, std::function<bool()> notice);
// Draws a drawing list on a device context.
void Render(wxDC& dc, wxWindow* window, const DrawList& list);

}  // namespace ui::wx
