// The back end behind the UI layer (headless or a toolkit), and the layer's services that go
// through it: message boxes, file dialogs, folder browser, shell open, posting work to the UI
// thread and a wait that keeps dispatching.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/types.h"

namespace ui {

class Control;
class Dialog;
class Window;
struct Menu;

// File-dialog flags.
enum FileDialogFlag : uint32_t {
  kOfnReadOnly = 0x1,
  kOfnOverwritePrompt = 0x2,
  kOfnHideReadOnly = 0x4,
  kOfnNoChangeDir = 0x8,
  kOfnPathMustExist = 0x800,
  kOfnFileMustExist = 0x1000,
};

struct FileDialogRequest {
  bool open = true;        // false: save
  std::string defaultExt;  // without the dot; appended to a chosen name without extension
  std::string fileName;    // initial name
  std::string filter;      // "Text (*.txt)|*.txt|All (*.*)|*.*||"
  uint32_t flags = 0;
  std::string initialDir;
  std::string title;
};
// The filter's pairs of description and pattern.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(const std::string& filter);

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;

  // Windows and controls (UI thread).
  virtual bool CreateWindow(Window* window) = 0;                     // after its controls exist
  virtual void CreateControl(Window* window, Control* control) = 0;  // added after creation
  virtual void DestroyWindow(Window* window) = 0;
  virtual void SyncControl(Control* control, uint32_t what) = 0;
  // True: changes made on the UI thread are also gathered and mirrored once from the posted-work
  // queue (many cell updates in one handler cost one refresh). False: mirrored at once.
  virtual bool DefersSyncs() const { return false; }
  virtual void SyncWindow(Window* window, uint32_t what) = 0;
  // Drops a combo's list down (show) or closes it, as the user's click on its arrow would.
  virtual void ShowDropDown(Control* control, bool show) {
    (void)control;
    (void)show;
  }
  // Scrolls a page larger than its tab so that rect (page coordinates) shows: its bottom edge
  // when it lies below the view, its top when it lies above or is taller than the view.
  virtual void ScrollIntoView(Window* window, const Rect& rect) {
    (void)window;
    (void)rect;
  }
  // Runs a created modal dialog until it ends (Dialog::IsEnded). Returns the result.
  virtual int RunModal(Dialog* dialog) = 0;
  virtual void EndModal(Dialog* dialog, int result) = 0;

  // The screen's work area (without panels) where top-level windows go.
  virtual Rect WorkArea() const { return Rect{0, 0, 1280, 1024}; }
  // Height a top-level dialog's title bar and borders add to its client area.
  virtual int DialogFrameHeight() const { return 40; }

  // Services (UI thread).
  virtual int MessageBox(Window* owner, const std::string& text, const std::string& title,
                         uint32_t type) = 0;
  // The chosen path, or false when cancelled.
  virtual bool FileDialog(Window* owner, const FileDialogRequest& request, std::string* path) = 0;
  virtual bool BrowseFolder(Window* owner, const std::string& title, std::string* path) = 0;
  virtual int TrackPopupMenu(Window* owner, const Menu& menu, int x, int y) = 0;
  // Hands a host path to the desktop's opener. False with what the operator is told when it
  // could not be started (no opener installed).
  virtual bool ShellOpen(const std::string& hostPath, const std::string& verb,
                         std::string* error) = 0;

  // UI thread: the busy pointer over the program's windows on or off (ui::BusyCursor).
  virtual void SetBusyCursor(bool busy) { (void)busy; }

  // Timers (UI thread).
  virtual void SetTimer(Window* window, uint32_t id, uint32_t periodMs) = 0;
  virtual void KillTimer(Window* window, uint32_t id) = 0;

  // Any thread: posted work is waiting; the back end should run ui::RunPosted soon.
  virtual void WakeUp() = 0;
  // UI thread, inside WaitDispatching: handles toolkit events and due timers, blocking at most
  // maxWaitMs clock milliseconds (0: do not block) or until WakeUp.
  virtual void DispatchEvents(uint32_t maxWaitMs) = 0;
};

// Installs the back end (not owned) and makes the calling thread the UI thread. Null removes it.
void SetBackend(Backend* backend);
Backend* GetBackend();
bool IsUiThread();

// Runs fn on the UI thread (any thread may call). Work posted by one thread runs in its order.
void Post(std::function<void()> fn);
// UI thread: runs the work posted so far (and work that it posts, up to a bound). Returns how many
// items ran.
size_t RunPosted();
size_t PendingPosted();
// Drops the work posted so far without running it (a test's leftovers must not reach the next).
size_t DiscardPosted();
// Wakes WaitDispatching and the back end (used by Post).
void WakeUiThread();

constexpr uint32_t kInfinite = 0xFFFFFFFF;
// UI thread: keeps running posted work and the back end's events until done() holds or timeoutMs
// clock milliseconds passed. Returns done().
bool WaitDispatching(const std::function<bool()>& done, uint32_t timeoutMs = kInfinite);

// Runs fn on the UI thread and returns its result; a thread other than the UI thread waits for
// it (a job asking the operator, as with a message box). On the UI thread fn runs at once.
int CallOnUiThread(const std::function<int()>& fn);

// The title of message boxes shown without one.
void SetAppTitle(const std::string& title);
std::string AppTitle();

// A message box; returns the button pressed (kIdOk, kIdCancel, kIdYes, kIdNo). An empty title
// shows AppTitle().
int MessageBox(Window* owner, const std::string& text, const std::string& title, uint32_t type);
int MessageBox(const std::string& text, uint32_t type = kMbOk);  // titled AppTitle()
// The button a box of this type answers when nobody is there to press one.
int DefaultButton(uint32_t type);
// File dialog; the default extension is appended when the chosen name has none. Without a title
// it is captioned "Open" or "Save As".
bool FileDialog(Window* owner, const FileDialogRequest& request, std::string* path);
bool BrowseFolder(Window* owner, const std::string& title, std::string* path);
// Opens a document or folder with the desktop's program for it. The path is the system's
// (Windows form or host), mapped to the host path as every file call maps it. When no program
// could be started the operator is told in a message box and false returned; a program that
// ends in failure later is told in the same box.
bool ShellOpen(const std::string& path, const std::string& verb = "open");

}  // namespace ui
