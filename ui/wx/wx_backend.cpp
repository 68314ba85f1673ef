// The wxWidgets back end: windows, modal loops, timers, posted work and the services.
#include "ui/wx/wx_backend.h"

#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/notebook.h>
#include <wx/utils.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "platform/clock.h"
#include "ui/desktop_opener.h"
#include "ui/geometry.h"
#include "ui/hover_button.h"
#include "ui/registry.h"
#include "ui/sheet.h"
#include "ui/wx/wx_internal.h"

namespace ui::wx {

// The smallest page size the pages are laid out at; a smaller tab scrolls.
constexpr int kMinLayoutWidth = 800;
constexpr int kMinLayoutHeight = 500;

class WindowTimer : public wxTimer {
 public:
  WindowTimer(Window* w, uint32_t id) : m_window(w), m_id(id) {}
  void Notify() override {
    if (IsLive(m_window)) m_window->FireTimer(m_id);
  }

 private:
  Window* m_window;
  uint32_t m_id;
};

namespace {

class App : public wxApp {
 public:
  bool OnInit() override { return true; }
};

int ToResult(int wxId) {
  switch (wxId) {
    case wxID_OK:
      return kIdOk;
    case wxID_YES:
      return kIdYes;
    case wxID_NO:
      return kIdNo;
    default:
      return kIdCancel;
  }
}

wxWindow* TopOf(Window* w) {
  for (; w; w = w->GetParent()) {
    if (WindowData* d = DataOf(w)) {
      if (d->top && d->ownsTop) return d->top;
    }
  }
  return nullptr;
}

class WxBackend : public Backend {
 public:
  const char* Name() const override { return "wx"; }

  bool CreateWindow(Window* w) override {
    auto* data = new WindowData;
    w->m_native = data;
    Rect r = w->GetWindowRect();
    wxSize size = r.width > 0 && r.height > 0 ? wxSize(r.width, r.height) : BoundsOf(w);
    if (auto* sheet = dynamic_cast<PropertySheet*>(w)) {
      // A sheet opened maximised still gets a normal place to return to when restored.
      Rect normal = sheet->NormalRect();
      data->normal = normal;
      auto* frame = new wxFrame(nullptr, wxID_ANY, ToWx(w->GetWindowText()),
                                wxPoint(normal.x, normal.y), wxSize(normal.width, normal.height));
      frame->SetMinSize(wxSize(std::min(kMinLayoutWidth * 4 / 5, normal.width),
                               std::min(kMinLayoutHeight * 4 / 5, normal.height)));
      frame->SetFont(DialogFont());
      auto* notebook = new wxNotebook(frame, wxID_ANY);
      data->top = frame;
      data->panel = frame;
      data->notebook = notebook;
      for (int i = 0; i < sheet->GetPageCount(); ++i) AddTab(sheet, data, i);
      notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [sheet](wxBookCtrlEvent& e) {
        // The sheet decides (a page may refuse to be left) and moves the tab itself.
        e.Veto();
        int next = e.GetSelection();
        wxTheApp->CallAfter([sheet, next] {
          if (IsLive(sheet)) sheet->SetActivePage(next);
        });
      });
      frame->Bind(wxEVT_CLOSE_WINDOW, [sheet](wxCloseEvent& e) {
        if (e.CanVeto()) e.Veto();
        if (IsLive(sheet)) sheet->OnClose();
      });
      frame->Bind(wxEVT_ACTIVATE, [](wxActivateEvent& e) {
        e.Skip();
        CHoverButton::SetAppActive(e.GetActive());
      });
      // The notebook is laid out here, not by the frame's own handler: that one gives it the
      // client area even while the window manager maps the frame (down to 1 x 1), smaller than
      // the tab strip, which the toolkit reports as negative sizes.
      frame->Bind(wxEVT_SIZE, [sheet, frame, notebook](wxSizeEvent&) {
        wxSize area = frame->GetClientSize();
        if (area.x >= kMinLayoutWidth / 4 && area.y >= kMinLayoutHeight / 4) {
          notebook->SetSize(0, 0, area.x, area.y);
        }
        WindowData* d = IsLive(sheet) ? DataOf(sheet) : nullptr;
        if (!d) return;
        wxRect now = frame->GetRect();
        if (frame->IsMaximized()) {
          d->wasMaximized = true;
        } else if (d->wasMaximized) {
          // Restored: back to the normal place, whatever size the toolkit kept for it.
          d->wasMaximized = false;
          const Rect& n = d->normal;
          if (now != wxRect(n.x, n.y, n.width, n.height)) {
            frame->SetSize(n.x, n.y, n.width, n.height);
            return;
          }
        } else if (!frame->IsIconized() && frame->IsShown() &&
                   (now.width < kMinLayoutWidth / 4 || now.height < kMinLayoutHeight / 4)) {
          // A window manager may map it at the notebook's minimum (2 x 1), which the toolkit
          // would also keep as the size to restore to: back to the normal place.
          const Rect& n = d->normal;
          frame->SetSize(n.x, n.y, n.width, n.height);
          return;
        } else if (!frame->IsIconized() && now.width >= kMinLayoutWidth &&
                   now.height >= kMinLayoutHeight) {
          d->normal = Rect{now.x, now.y, now.width, now.height};  // moved or sized by the user
        }
        // Passing sizes while the window manager sets it up (down to 2 x 1) would lay the
        // pages out at nothing.
        wxSize client = frame->GetClientSize();
        if (client.x < kMinLayoutWidth / 4 || client.y < kMinLayoutHeight / 4) return;
        sheet->Resize(client.GetWidth(), client.GetHeight());
      });
      frame->Bind(wxEVT_CHAR_HOOK, [sheet](wxKeyEvent& e) {
        PropertyPage* page = IsLive(sheet) ? sheet->GetActivePage() : nullptr;
        if (!page || !page->TranslateAccelerator(KeyOf(e), ModsOf(e))) e.Skip();
      });
    } else if (auto* page = dynamic_cast<PropertyPage*>(w)) {
      PropertySheet* sheet = page->Sheet();
      WindowData* sd = sheet ? DataOf(sheet) : nullptr;
      int index = -1;
      for (int i = 0; sheet && i < sheet->GetPageCount(); ++i) {
        if (sheet->GetPage(i) == page) index = i;
      }
      if (!sd || index < 0 || index >= static_cast<int>(sd->tabs.size())) {
        delete data;
        w->m_native = nullptr;
        return false;
      }
      wxPanel* panel = sd->tabs[index];
      // The controls lie on one canvas in the scrolled tab: a scroll moves the canvas alone. The
      // toolkit would move each control, hidden ones too, which it refuses with a critical each.
      auto* canvas = new wxPanel(panel, wxID_ANY, wxPoint(0, 0), panel->GetClientSize());
      data->top = panel;
      data->panel = canvas;
      data->ownsTop = false;
      panel->Bind(wxEVT_SIZE, [page, panel](wxSizeEvent& e) {
        e.Skip();
        // A tab smaller than the smallest layout shows the page at that size, with scroll bars.
        wxSize client = panel->GetClientSize();
        if (IsLive(page)) {
          page->Resize(std::max(client.x, kMinLayoutWidth), std::max(client.y, kMinLayoutHeight));
        }
        FitScrollArea(panel);
      });
      // The tab has its size already: pages that lay themselves out need it before their
      // initialisation, as no size event may follow.
      wxSize initial = panel->GetClientSize();
      page->Resize(std::max(initial.x, kMinLayoutWidth), std::max(initial.y, kMinLayoutHeight));
      canvas->Bind(wxEVT_RIGHT_DCLICK, [page](wxMouseEvent& e) {
        e.Skip();
        if (IsLive(page)) page->Notify(0, Event::kRightDoubleClicked);
      });
    } else if (auto* dialog = dynamic_cast<Dialog*>(w)) {
      auto* dlg =
          new wxDialog(TopOf(w->GetParent()), wxID_ANY, ToWx(w->GetWindowText()), wxDefaultPosition,
                       wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
      dlg->SetFont(DialogFont());
      dlg->SetClientSize(size);
      data->top = dlg;
      data->panel = dlg;
      dlg->Bind(wxEVT_CLOSE_WINDOW, [dialog](wxCloseEvent& e) {
        if (e.CanVeto()) e.Veto();
        if (IsLive(dialog)) dialog->OnClose();
      });
      dlg->Bind(wxEVT_CHAR_HOOK, [dialog](wxKeyEvent& e) {
        // The hook sees presses only; a release follows at once for the dialogs that wait for
        // one.
        if (!IsLive(dialog)) return e.Skip();
        // A focused push button takes Enter itself.
        if (e.GetKeyCode() == WXK_RETURN && dynamic_cast<wxButton*>(wxWindow::FindFocus())) {
          return e.Skip();
        }
        bool taken = dialog->KeyEvent(KeyOf(e), ModsOf(e), true);
        if (IsLive(dialog)) taken = dialog->KeyEvent(KeyOf(e), ModsOf(e), false) || taken;
        if (!taken) e.Skip();
      });
    } else {
      WindowData* pd = w->GetParent() ? DataOf(w->GetParent()) : nullptr;
      if (pd && pd->panel) {
        Rect pr = w->GetWindowRect();
        data->top = new wxPanel(pd->panel, wxID_ANY, wxPoint(pr.x, pr.y), size);
        data->panel = data->top;
      } else {
        auto* frame = new wxFrame(nullptr, wxID_ANY, ToWx(w->GetWindowText()));
        frame->SetClientSize(size);
        data->top = frame;
        data->panel = frame;
      }
    }
    for (Control* c : w->Controls()) CreateWidget(w, c, data->panel);
    if (dynamic_cast<PropertyPage*>(w)) FitScrollArea(data->panel);
    return true;
  }

  Rect WorkArea() const override {
    int index = wxDisplay::GetFromPoint(wxPoint(0, 0));
    unsigned display = index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index);
    wxRect area = wxDisplay(display).GetClientArea();
    return Rect{area.x, area.y, area.width, area.height};
  }

  void CreateControl(Window* w, Control* c) override {
    if (WindowData* d = DataOf(w)) CreateWidget(w, c, d->panel);
  }

  void DestroyWindow(Window* w) override {
    WindowData* d = DataOf(w);
    if (!d) return;
    // A sheet's pages live in its notebook: their windows go first.
    if (auto* sheet = dynamic_cast<PropertySheet*>(w)) {
      for (int i = 0; i < sheet->GetPageCount(); ++i) {
        if (IsLive(sheet->GetPage(i))) sheet->GetPage(i)->DestroyWindow();
      }
    }
    d->timers.clear();
    for (Control* c : w->Controls()) c->m_native = nullptr;
    if (d->ownsTop) {
      d->top->Hide();
      d->top->Destroy();
    } else {
      d->top->DestroyChildren();
    }
    delete d;
    w->m_native = nullptr;
  }

  void SyncControl(Control* c, uint32_t what) override { SyncWidget(c, what); }
  void ShowDropDown(Control* c, bool show) override {
    auto* combo = dynamic_cast<wxComboBox*>(WidgetOf(c));
    if (!combo) return;
    if (show) {
      combo->Popup();
    } else {
      combo->Dismiss();
    }
  }
  bool DefersSyncs() const override { return true; }

  void SyncWindow(Window* w, uint32_t what) override {
    WindowData* d = DataOf(w);
    if (!d) return;
    if (auto* sheet = dynamic_cast<PropertySheet*>(w)) {
      auto* frame = static_cast<wxFrame*>(d->top);
      if (what & kSyncText) frame->SetTitle(ToWx(w->GetWindowText()));
      if (what & kSyncItems) {
        while (static_cast<int>(d->tabs.size()) < sheet->GetPageCount()) {
          AddTab(sheet, d, static_cast<int>(d->tabs.size()));
        }
        for (int i = 0; i < sheet->GetPageCount(); ++i) {
          d->notebook->SetPageText(i, ToWx(sheet->GetTabText(i)));
        }
        int active = sheet->GetActiveIndex();
        if (active >= 0 && d->notebook->GetSelection() != active) {
          d->notebook->ChangeSelection(active);
        }
      }
      if (what & kSyncState) {
        // Hidden only: RunModal shows it, once it has its normal size.
        if (!sheet->IsWindowVisible() && frame->IsShown()) frame->Hide();
        if (sheet->IsMinimized()) frame->Iconize(true);
        // Before it is shown RunModal maximises it: a hidden frame maximised has no normal size.
        if ((what & kSyncGeometry) && frame->IsShown()) {
          Maximize(sheet, frame, sheet->IsMaximized());
        }
      }
      return;
    }
    if (!d->ownsTop) return;  // pages follow their sheet
    if (what & kSyncText) d->top->SetLabel(ToWx(w->GetWindowText()));
    if (what & kSyncGeometry) {
      Rect r = w->GetWindowRect();
      if (r.width > 0 && r.height > 0) d->top->SetSize(r.x, r.y, r.width, r.height);
    }
    if (what & kSyncState) d->top->Show(w->IsWindowVisible());
  }

  void ScrollIntoView(Window* w, const Rect& r) override {
    WindowData* d = DataOf(w);
    auto* scrolled = d ? dynamic_cast<wxScrolledWindow*>(d->panel) : nullptr;
    if (!scrolled) return;
    int unitX = 0, unitY = 0;
    scrolled->GetScrollPixelsPerUnit(&unitX, &unitY);
    if (unitY <= 0) return;
    int startX = 0, startY = 0;
    scrolled->GetViewStart(&startX, &startY);
    int view = scrolled->GetClientSize().y;
    int top = startY;
    if (r.Bottom() > startY * unitY + view) top = (r.Bottom() - view + unitY - 1) / unitY;
    if (r.y < top * unitY) top = r.y / unitY;
    if (top != startY) scrolled->Scroll(-1, top);
  }

  int RunModal(Dialog* dialog) override {
    WindowData* d = DataOf(dialog);
    if (!d) return kIdCancel;
    if (auto* sheet = dynamic_cast<PropertySheet*>(dialog)) {
      auto* frame = static_cast<wxFrame*>(d->top);
      frame->Show();
      // Maximised once it is on screen, so that the toolkit has a normal size to return to.
      frame->CallAfter([this, sheet, frame] {
        if (IsLive(sheet) && DataOf(sheet) && sheet->IsMaximized()) Maximize(sheet, frame, true);
      });
      wxGUIEventLoop loop;
      d->loop = &loop;
      if (!dialog->IsEnded()) loop.Run();
      d->loop = nullptr;
      return dialog->Result();
    }
    auto* dlg = static_cast<wxDialog*>(d->top);
    long style = dlg->GetWindowStyleFlag();
    if (dialog->HasMinimizeBox()) style |= wxMINIMIZE_BOX;
    if (dialog->IsTopmost()) style |= wxSTAY_ON_TOP;
    dlg->SetWindowStyleFlag(style);
    if (!dialog->IsEnded()) dlg->ShowModal();
    return dialog->Result();
  }

  void EndModal(Dialog* dialog, int result) override {
    WindowData* d = DataOf(dialog);
    if (!d) return;
    if (d->loop) {
      d->loop->Exit(result);
    } else if (auto* dlg = dynamic_cast<wxDialog*>(d->top)) {
      if (dlg->IsModal()) dlg->EndModal(result);
    }
  }

  int MessageBox(Window* owner, const std::string& text, const std::string& title,
                 uint32_t type) override {
    long style = 0;
    bool second = (type & kMbDefButton2) != 0;
    switch (type & kMbButtonMask) {
      case kMbOkCancel:
        style = wxOK | wxCANCEL | (second ? wxCANCEL_DEFAULT : 0);
        break;
      case kMbYesNo:
        style = wxYES_NO | (second ? wxNO_DEFAULT : 0);
        break;
      default:
        style = wxOK;
        break;
    }
    switch (type & kMbIconMask) {
      case kMbIconError:
        style |= wxICON_ERROR;
        break;
      case kMbIconQuestion:
        style |= wxICON_QUESTION;
        break;
      case kMbIconWarning:
        style |= wxICON_WARNING;
        break;
      case kMbIconInformation:
        style |= wxICON_INFORMATION;
        break;
      default:
        break;
    }
    wxMessageDialog box(TopOf(owner), ToWx(text), ToWx(title), style);
    return ToResult(box.ShowModal());
  }

  bool FileDialog(Window* owner, const FileDialogRequest& req, std::string* path) override {
    wxString wildcard;
    for (const auto& [desc, pattern] : ParseFileFilter(req.filter)) {
      if (!wildcard.empty()) wildcard += "|";
      wildcard += ToWx(desc) + "|" + ToWx(pattern);
    }
    if (wildcard.empty()) wildcard = "*";
    long style = req.open ? wxFD_OPEN : wxFD_SAVE;
    if (req.open && (req.flags & kOfnFileMustExist)) style |= wxFD_FILE_MUST_EXIST;
    if (!req.open && (req.flags & kOfnOverwritePrompt)) style |= wxFD_OVERWRITE_PROMPT;
    wxFileDialog dlg(TopOf(owner), ToWx(req.title), ToWx(req.initialDir), ToWx(req.fileName),
                     wildcard, style);
    if (dlg.ShowModal() != wxID_OK) return false;
    *path = FromWx(dlg.GetPath());
    return true;
  }

  bool BrowseFolder(Window* owner, const std::string& title, std::string* path) override {
    wxDirDialog dlg(TopOf(owner), title.empty() ? wxString(wxDirSelectorPromptStr) : ToWx(title));
    if (dlg.ShowModal() != wxID_OK) return false;
    *path = FromWx(dlg.GetPath());
    return true;
  }

  int TrackPopupMenu(Window* owner, const Menu& menu, int x, int y) override {
    WindowData* d = owner ? DataOf(owner) : nullptr;
    if (!d || !d->panel) return 0;
    wxMenu popup;
    for (const MenuItem& item : menu.items) {
      if (item.separator) {
        popup.AppendSeparator();
        continue;
      }
      wxMenuItem* mi = item.checked ? popup.AppendCheckItem(item.command, ToWx(item.text))
                                    : popup.Append(item.command, ToWx(item.text));
      if (item.checked) mi->Check(true);
      mi->Enable(item.enabled);
    }
    bool atCursor = x == Window::kAtCursor && y == Window::kAtCursor;
    wxPoint where = atCursor ? wxDefaultPosition : wxPoint(x, y);  // default: the mouse position
    int chosen = d->panel->GetPopupMenuSelectionFromUser(popup, where);
    return chosen == wxID_NONE ? 0 : chosen;
  }

  bool ShellOpen(const std::string& hostPath, const std::string& verb,
                 std::string* error) override {
    (void)verb;  // "open" and "explore" both go to the desktop's opener
    return OpenOnDesktop(hostPath, error);
  }

  void SetBusyCursor(bool busy) override {
    if (busy && !m_busy) {
      m_busy = std::make_unique<wxBusyCursor>();
      FlushDisplay();  // the wait ahead dispatches nothing that would send it
    } else if (!busy) {
      m_busy.reset();
    }
  }

  void SetTimer(Window* w, uint32_t id, uint32_t periodMs) override {
    WindowData* d = DataOf(w);
    if (!d) return;
    auto& t = d->timers[id];
    if (!t) t = std::make_unique<WindowTimer>(w, id);
    auto real =
        std::chrono::duration_cast<std::chrono::milliseconds>(platform::RealDuration(periodMs));
    t->Start(std::max<int>(1, static_cast<int>(real.count())));
  }

  void KillTimer(Window* w, uint32_t id) override {
    if (WindowData* d = DataOf(w)) d->timers.erase(id);
  }

  void WakeUp() override {
    if (m_wakePending.exchange(true)) return;
    if (wxTheApp) {
      wxTheApp->CallAfter([this] {
        m_wakePending = false;
        RunPosted();
      });
    }
  }

  void DispatchEvents(uint32_t maxWaitMs) override {
    (void)maxWaitMs;
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active) {
      for (int i = 0; i < 1000 && active->Pending(); ++i) active->Dispatch();
    } else {
      wxGUIEventLoop loop;
      wxEventLoopActivator activate(&loop);
      for (int i = 0; i < 1000 && loop.Pending(); ++i) loop.Dispatch();
    }
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
  }

 private:
  static wxSize BoundsOf(Window* w) {
    Rect r = TemplateBounds(*w);
    return wxSize(r.width, r.height);
  }
  // Maximises or restores the sheet's frame. Without a window manager to do it (a bare X
  // server), the frame is given the work area, and its normal place back when restored.
  void Maximize(PropertySheet* sheet, wxFrame* frame, bool maximized) {
    WindowData* d = DataOf(sheet);
    if (!maximized && d && d->filledWorkArea) {
      d->filledWorkArea = false;
      frame->SetSize(d->normal.x, d->normal.y, d->normal.width, d->normal.height);
    }
    frame->Maximize(maximized);
    if (!maximized || !frame->IsShown()) return;
    auto* check = new wxTimer;
    check->Bind(wxEVT_TIMER, [this, sheet, frame, check](wxTimerEvent&) {
      WindowData* now = IsLive(sheet) ? DataOf(sheet) : nullptr;
      Rect area = WorkArea();
      wxSize size = frame->GetSize();
      // The toolkit reports the state it asked for: the size tells whether it was done.
      bool notDone = size.x < area.width * 9 / 10 || size.y < area.height * 8 / 10;
      if (now && now->top == frame && sheet->IsMaximized() && notDone) {
        now->filledWorkArea = true;
        frame->SetSize(area.x, area.y, area.width, area.height);
      }
      wxTheApp->CallAfter([check] { delete check; });
    });
    check->StartOnce(500);
  }

  static void AddTab(PropertySheet* sheet, WindowData* d, int index) {
    // A page larger than its tab scrolls.
    auto* panel = new wxScrolledWindow(d->notebook, wxID_ANY);
    panel->SetScrollRate(10, 10);
    d->tabs.push_back(panel);
    d->notebook->AddPage(panel, ToWx(sheet->GetTabText(index)), false);
  }
  static int KeyOf(const wxKeyEvent& e) {
    int k = e.GetKeyCode();
    if (k == WXK_SPACE) return kKeySpace;
    if (k == WXK_RETURN) return kKeyReturn;
    if (k == WXK_ESCAPE) return kKeyEscape;
    if (k == WXK_F5) return kKeyF5;
    return k;
  }
  static int ModsOf(const wxKeyEvent& e) {
    return (e.ShiftDown() ? kModShift : 0) | (e.ControlDown() ? kModCtrl : 0) |
           (e.AltDown() ? kModAlt : 0);
  }

  std::atomic<bool> m_wakePending{false};
  std::unique_ptr<wxBusyCursor> m_busy;
};

WxBackend* g_backend = nullptr;
bool g_started = false;

}  // namespace

bool StartToolkit(int argc, char** argv, std::string* error) {
  if (g_started) return true;
  // Scroll bars that show only under the pointer would hide that a page goes on past its tab.
  setenv("GTK_OVERLAY_SCROLLING", "0", 0);
  wxApp::SetInstance(new App);
  int wxArgc = argc;
  if (!wxEntryStart(wxArgc, argv)) {
    if (error) *error = "the window system could not be started";
    return false;
  }
  if (!wxTheApp || !wxTheApp->CallOnInit()) {
    wxEntryCleanup();
    if (error) *error = "the window toolkit did not initialise";
    return false;
  }
  wxInitAllImageHandlers();
  CompactTheme();
  g_backend = new WxBackend;
  g_started = true;
  return true;
}

Backend* GetWxBackend() { return g_backend; }

void StopToolkit() {
  if (!g_started) return;
  if (GetBackend() == g_backend) SetBackend(nullptr);
  if (wxTheApp) wxTheApp->ProcessPendingEvents();
  wxEntryCleanup();
  delete g_backend;
  g_backend = nullptr;
  g_started = false;
}

}  // namespace ui::wx
