// Internal to the wxWidgets back end.
#pragma once
#include <wx/wx.h>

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
  wxWindow* panel = nullptr;  // parent of the controls
  wxNotebook* notebook = nullptr;
  std::vector<wxPanel*> tabs;  // sheet: one panel per page, in page order
  bool ownsTop = true;         // false for a page's panel, owned by the sheet's notebook
  wxGUIEventLoop* loop = nullptr;
  std::map<uint32_t, std::unique_ptr<WindowTimer>> timers;
};

inline WindowData* DataOf(Window* w) { return static_cast<WindowData*>(w->m_native); }
inline wxWindow* WidgetOf(Control* c) { return static_cast<wxWindow*>(c->m_native); }

// Builds the widget of a control under parent and binds its events.
wxWindow* CreateWidget(Window* window, Control* control, wxWindow* parent);
// Copies the control's state to its widget.
void SyncWidget(Control* control, uint32_t what);
// Draws a drawing list on a device context.
void Render(wxDC& dc, wxWindow* window, const DrawList& list);

}  // namespace ui::wx
