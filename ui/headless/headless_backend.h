// The headless back end: no toolkit, everything in memory and deterministic.
//
// Tests install it through the test driver (tests/support/ui_driver.h); the program installs it
// for --headless runs in console mode. Message boxes, file and folder dialogs, popup menus and
// modal dialogs take their answers from queues; without a queued answer a box is answered with
// its default button (and in console mode written to standard error). Timers run on a test clock
// that only AdvanceTimers moves, or, in program runs, on the platform clock, where ticks that fell
// due while the UI thread was busy come as one.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ui/backend.h"
#include "ui/draw.h"
#include "ui/sheet.h"
#include "ui/window.h"

namespace ui::headless {

struct MessageBoxRecord {
  std::string text;
  std::string title;
  uint32_t type = 0;
  int answer = 0;
  bool queued = false;  // answered from the queue (false: default button)
};

struct ShellOpenRecord {
  std::string path;
  std::string verb;
};

class HeadlessBackend : public Backend {
 public:
  enum class TimerClock { kTest, kProgram };

  HeadlessBackend();
  ~HeadlessBackend() override;
  const char* Name() const override { return "headless"; }

  // Console mode: message boxes are written to standard error with title and text.
  void SetConsoleMode(bool on) { m_console = on; }
  void SetTimerClock(TimerClock clock);
  // The screen the layer fits windows to (1280 x 1024 unless set).
  void SetWorkArea(const Rect& area) { m_workArea = area; }
  Rect WorkArea() const override { return m_workArea; }

  // Answer queues (first in, first out).
  void QueueMessageBoxAnswer(int button);
  void QueueFileDialogAnswer(const std::string& path);  // empty path: cancel
  void QueueFolderAnswer(const std::string& path);      // empty path: cancel
  void QueueMenuAnswer(int command);                    // 0: dismissed
  // Runs inside the next modal dialog's loop, after its OnInitDialog; it may click, type and
  // end the dialog. A modal dialog with no action queued (and not ended) is cancelled.
  void QueueModalAction(std::function<void(Dialog&)> action);
  size_t PendingMessageBoxAnswers() const;

  // What was shown.
  std::vector<MessageBoxRecord> MessageBoxes() const;
  void ClearMessageBoxes();
  std::vector<FileDialogRequest> FileDialogs() const;
  std::vector<std::string> FolderBrowsers() const;
  std::vector<Menu> Menus() const;
  // Where each menu of Menus() was asked for, (x, y) as passed.
  std::vector<std::pair<int, int>> MenuPositions() const;
  // Each path handed to the desktop's opener (host paths), recorded whether it opened or not.
  std::vector<ShellOpenRecord> ShellOpens() const;
  // From now on the opener fails with this reason (empty: it opens again), as with no opener
  // installed.
  void FailShellOpens(const std::string& reason);
  // Each ShowDropDown that reached the back end: the control's id and show.
  std::vector<std::pair<int, bool>> DropDowns() const;
  std::vector<std::string> ModalDialogs() const;  // captions, in order

  // Timers.
  uint64_t TestClock() const { return m_now; }
  // Moves the test clock and fires every timer that falls due, in time order, each as often as
  // it falls due. Returns the number of ticks.
  size_t AdvanceTimers(uint32_t ms);
  // One tick of a running timer now. False when the timer is not set.
  bool FireTimer(Window* window, uint32_t id);
  bool HasTimer(Window* window, uint32_t id) const;

  // Mirroring: how often a control was synced, and the last drawing of a custom control.
  int SyncCount(const Control* control) const;
  int PaintCount(const Control* control) const;
  DrawList LastPaint(const Control* control) const;
  // Set when a control or window sync ever ran off the UI thread (a layer fault).
  bool SyncedOffUiThread() const { return m_offThread; }

  // Backend.
  bool CreateWindow(Window* window) override;
  void CreateControl(Window* window, Control* control) override;
  void DestroyWindow(Window* window) override;
  void SyncControl(Control* control, uint32_t what) override;
  void SyncWindow(Window* window, uint32_t what) override;
  void ShowDropDown(Control* control, bool show) override;
  int RunModal(Dialog* dialog) override;
  void EndModal(Dialog* dialog, int result) override;
  int MessageBox(Window* owner, const std::string& text, const std::string& title,
                 uint32_t type) override;
  bool FileDialog(Window* owner, const FileDialogRequest& request, std::string* path) override;
  bool BrowseFolder(Window* owner, const std::string& title, std::string* path) override;
  int TrackPopupMenu(Window* owner, const Menu& menu, int x, int y) override;
  bool ShellOpen(const std::string& hostPath, const std::string& verb,
                 std::string* error) override;
  void SetTimer(Window* window, uint32_t id, uint32_t periodMs) override;
  void KillTimer(Window* window, uint32_t id) override;
  void WakeUp() override {}
  void DispatchEvents(uint32_t maxWaitMs) override;

 private:
  struct TimerEntry {
    uint32_t period = 0;
    uint64_t due = 0;
    uint64_t order = 0;  // set order, to keep ties stable
  };
  struct ControlRecord {
    int syncs = 0;
    int paints = 0;
    DrawList lastPaint;
  };
  using TimerKey = std::pair<Window*, uint32_t>;

  uint64_t Now() const;
  void Repaint(Control* control);
  // Fires the earliest timer due at or before limit; false when none.
  bool FireNextDue(uint64_t limit);

  mutable std::mutex m_mutex;
  bool m_console = false;
  TimerClock m_clock = TimerClock::kTest;
  uint64_t m_now = 0;
  uint64_t m_timerOrder = 0;
  std::map<TimerKey, TimerEntry> m_timers;
  std::deque<int> m_boxAnswers;
  std::deque<std::string> m_fileAnswers;
  std::deque<std::string> m_folderAnswers;
  std::deque<int> m_menuAnswers;
  std::deque<std::function<void(Dialog&)>> m_modalActions;
  std::vector<MessageBoxRecord> m_boxes;
  std::vector<FileDialogRequest> m_fileDialogs;
  std::vector<std::string> m_folders;
  std::vector<Menu> m_menus;
  std::vector<std::pair<int, int>> m_menuPositions;
  std::vector<ShellOpenRecord> m_shellOpens;
  std::string m_shellOpenFailure;
  std::vector<std::pair<int, bool>> m_dropDowns;
  std::vector<std::string> m_modals;
  std::map<const Control*, ControlRecord> m_records;
  bool m_offThread = false;
  Rect m_workArea{0, 0, 1280, 1024};
};

}  // namespace ui::headless
