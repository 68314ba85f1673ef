// A window with controls by id, the handler table (message map), data exchange, timers and
// accelerators. Property sheets, pages and dialogs (ui/sheet.h) build on it.
//
// Threads: a window is created, used and destroyed on the UI thread. From other threads only
// the controls' setters and getters, SetTimer/KillTimer and ui::Post may be used.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/control.h"
#include "ui/types.h"

namespace ui {

class Window;

// Moves member values to and from controls, for Window::DoDataExchange.
class DataExchange {
 public:
  DataExchange(Window* window, bool saveAndValidate)
      : m_window(window), m_bSaveAndValidate(saveAndValidate) {}
  Window* m_window;
  bool m_bSaveAndValidate;  // true: controls to members
  bool m_failed = false;
  void Fail() { m_failed = true; }
};
void DdxText(DataExchange* dx, int id, std::string& value);
// A number in an edit; a text that is not a whole number fails the exchange.
void DdxText(DataExchange* dx, int id, int& value);
void DdxCheck(DataExchange* dx, int id, int& value);
void DdxCbIndex(DataExchange* dx, int id, int& value);
void DdxCbString(DataExchange* dx, int id, std::string& value);

// A popup menu.
struct MenuItem {
  int command = 0;
  std::string text;
  bool separator = false;
  bool checked = false;
  bool enabled = true;
};
struct Menu {
  std::vector<MenuItem> items;
  void Append(int command, const std::string& text, bool enabled = true, bool checked = false) {
    items.push_back(MenuItem{command, text, false, checked, enabled});
  }
  void AppendSeparator() { items.push_back(MenuItem{0, "", true, false, false}); }
};

// One accelerator: key (with modifiers) to command.
struct Accelerator {
  int key = 0;
  int modifiers = kModNone;
  int command = 0;
};

// Device notifications, as the pages receive them.
enum DeviceEvent : uint32_t {
  kDbtDeviceArrival = 0x8000,
  kDbtDeviceRemoveComplete = 0x8004,
  kDbtDevNodesChanged = 0x0007,
};

class Window {
 public:
  explicit Window(std::vector<ControlTemplate> tmpl = {});
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Builds the controls of the template and the back end's window, then runs OnInitDialog.
  // parent is the sheet of a page, the owner of a dialog, or null.
  bool Create(Window* parent = nullptr);
  // Destroys the back end's window and the controls.
  void DestroyWindow();
  bool IsCreated() const { return m_created; }
  Window* GetParent() const { return m_parent; }

  // Adds a control after creation (or before: it is then built by Create with the others).
  Control* CreateControl(const ControlTemplate& tmpl);
  // The control of that id, or null. Other threads may call it while the window exists and no
  // control is being added (keep the pointer: it stays valid as long as the window).
  Control* GetDlgItem(int id) const;
  template <class T>
  T* GetItem(int id) const {
    return dynamic_cast<T*>(GetDlgItem(id));
  }
  std::vector<Control*> Controls() const;
  const std::vector<ControlTemplate>& Template() const { return m_template; }

  std::string GetDlgItemText(int id) const;
  void SetDlgItemText(int id, const std::string& text);
  bool IsDlgButtonChecked(int id) const;
  void CheckDlgButton(int id, int state);

  void SetWindowText(const std::string& caption);
  std::string GetWindowText() const;
  // Client area size; the back end reports the real size through Resize.
  Rect GetClientRect() const;
  void MoveWindow(const Rect& rect);
  Rect GetWindowRect() const;
  void ShowWindow(bool show);
  bool IsWindowVisible() const;
  void SetFont(const Font& font);
  Font GetFont() const;

  // Window timers: id to period in clock milliseconds. Any thread. A new SetTimer with the same
  // id restarts the timer with the new period.
  bool SetTimer(uint32_t id, uint32_t periodMs);
  bool KillTimer(uint32_t id);
  bool HasTimer(uint32_t id) const;
  uint32_t TimerPeriod(uint32_t id) const;  // 0 when not running
  std::map<uint32_t, uint32_t> Timers() const;

  void SetAccelerators(std::vector<Accelerator> table) { m_accelerators = std::move(table); }
  // UI thread: a key pressed or released, before it is dispatched: PreTranslateKey sees it first
  // (true swallows it), then a press goes through the accelerators. True when it was taken.
  bool KeyEvent(int key, int modifiers, bool pressed);
  virtual bool PreTranslateKey(int key, int modifiers, bool pressed) {
    (void)key;
    (void)modifiers;
    (void)pressed;
    return false;
  }
  // UI thread: a key press; true when the table turned it into a command (dispatched).
  bool TranslateAccelerator(int key, int modifiers);
  // UI thread: a press neither PreTranslateKey nor the accelerators took (dialog keys).
  virtual bool OnDefaultKey(int key, int modifiers) {
    (void)key;
    (void)modifiers;
    return false;
  }

  // Popup menu at (x, y) in window coordinates, or at the mouse position when both are
  // kAtCursor; the chosen command, or 0.
  static constexpr int kAtCursor = -1;
  int TrackPopupMenu(const Menu& menu, int x, int y);

  // UI thread: a page larger than its tab scrolls so that rect (window coordinates) shows.
  void ScrollIntoView(const Rect& rect);

  // Moves member values to (false) or from (true) the controls.
  bool UpdateData(bool saveAndValidate = true);

  // UI thread, from the back end or the test driver: a control's notification. Runs the
  // control's own click handling, then the message map. Returns true when a handler ran.
  bool Notify(int id, Event event);
  // The control that has the keyboard focus (0 for none), as the focus notices left it.
  int GetFocusId() const { return m_focusId; }
  // UI thread: moves the focus to a control (its kill-focus and set-focus notices run).
  void GotoDlgCtrl(int id);
  // A command (menu, accelerator): dispatched to the message map as a click of that id.
  bool SendCommand(int command) { return Notify(command, Event::kClicked); }
  // UI thread: a timer tick; runs OnTimer when the timer is still set.
  void FireTimer(uint32_t id);
  // UI thread: the client area got a new size.
  void Resize(int width, int height);
  // Back-end data (the native window), owned by the back end.
  void* m_native = nullptr;

  virtual bool OnInitDialog() { return true; }
  // The controls exist, the back end's window does not yet (a dialog fits itself to the screen).
  virtual void BeforeCreateWindow() {}
  virtual void OnTimer(uint32_t id) { (void)id; }
  virtual void OnSize(int width, int height) {
    (void)width;
    (void)height;
  }
  virtual void OnDeviceChange(uint32_t event, const std::string& data) {
    (void)event;
    (void)data;
  }
  virtual void OnDestroy() {}

 protected:
  virtual void DoDataExchange(DataExchange* dx) { (void)dx; }
  // The message map: true when a handler took the notification.
  virtual bool HandleEvent(int id, Event event) {
    (void)id;
    (void)event;
    return false;
  }

 private:
  Control* BuildControl(const ControlTemplate& tmpl);
  void ChangedWindow(uint32_t what);

  std::vector<ControlTemplate> m_template;
  std::vector<std::unique_ptr<Control>> m_controls;
  std::map<int, Control*> m_byId;
  Window* m_parent = nullptr;
  bool m_created = false;
  mutable std::mutex m_mutex;  // caption, geometry, timers
  std::string m_caption;
  Rect m_rect;
  bool m_visible = true;
  Font m_font;
  std::map<uint32_t, uint32_t> m_timers;
  std::vector<Accelerator> m_accelerators;
  int m_focusId = 0;
};

// The handler table of one window class: control id (or id range) and event to member function.
template <class T>
class MessageMap {
 public:
  struct Entry {
    int first;
    int last;
    Event event;
    void (T::*fn)();
    void (T::*fnId)(int);
  };
  static Entry On(int id, Event event, void (T::*fn)()) {
    return Entry{id, id, event, fn, nullptr};
  }
  static Entry OnRange(int first, int last, Event event, void (T::*fn)(int)) {
    return Entry{first, last, event, nullptr, fn};
  }
  MessageMap(std::initializer_list<Entry> entries) : m_entries(entries) {}
  bool Dispatch(T* self, int id, Event event) const {
    for (const Entry& e : m_entries) {
      if (e.event != event || id < e.first || id > e.last) continue;
      if (e.fn) (self->*e.fn)();
      if (e.fnId) (self->*e.fnId)(id);
      return true;
    }
    return false;
  }

 private:
  std::vector<Entry> m_entries;
};

// Sends a device notification to every created window (any thread; delivered on the UI thread).
void BroadcastDeviceChange(uint32_t event, const std::string& data);

}  // namespace ui
