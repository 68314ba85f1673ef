// The headless UI test driver: installs the headless back end for one test and acts as the user
// (click, type, pick a combo entry, change tabs, press keys, move the pointer), fires timers on
// the test clock, pumps the work posted from other threads, answers the next message boxes, file
// dialogs, folder browsers, menus and modal dialogs from queues, and reads back what was shown.
//
// Construct it on the test's thread (that thread becomes the UI thread); it removes the back end
// when it goes away. Input methods return false, and deliver nothing, when the control is missing,
// hidden or disabled, as a real user could not reach it either.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/headless/headless_backend.h"
#include "ui/sheet.h"
#include "ui/window.h"

namespace testsupport {

class UiDriver {
 public:
  UiDriver();
  ~UiDriver();
  UiDriver(const UiDriver&) = delete;
  UiDriver& operator=(const UiDriver&) = delete;

  ui::headless::HeadlessBackend& Backend() { return m_backend; }

  // Input.
  bool Click(ui::Window& window, int id);
  bool DoubleClick(ui::Window& window, int id);
  bool RightClick(ui::Window& window, int id);
  // A right-button double click on the window itself, outside its controls.
  void RightDoubleClickWindow(ui::Window& window) {
    window.Notify(0, ui::Event::kRightDoubleClicked);
  }
  // Replaces the text of an edit or editable combo as typing would (read-only, digits-only and
  // the length limit apply) and notifies the change.
  bool Type(ui::Window& window, int id, const std::string& text);
  // Picks a list entry by index or by its exact text, and notifies the selection change.
  bool Pick(ui::Window& window, int id, int index);
  bool Pick(ui::Window& window, int id, const std::string& text);
  bool DropDown(ui::Window& window, int id);
  // Moves the focus to a control: the control that had it gets its kill-focus first.
  bool Focus(ui::Window& window, int id);
  // Takes the focus away from whatever control has it (kill focus only).
  void Blur();
  bool PressKey(ui::Window& window, int key, int modifiers = ui::kModNone);
  bool ReleaseKey(ui::Window& window, int key, int modifiers = ui::kModNone);
  bool ClickTab(ui::PropertySheet& sheet, int index);
  void Close(ui::Dialog& dialog) { dialog.OnClose(); }
  void MouseMove(ui::Window& window, int id, int x, int y, bool leftDown = false);
  void MouseLeave(ui::Window& window, int id);

  // Time and threads.
  size_t Pump() { return ui::RunPosted(); }
  size_t AdvanceTimers(uint32_t ms);
  bool FireTimer(ui::Window& window, uint32_t id);

  // Answers for what comes next.
  void AnswerMessageBox(int button) { m_backend.QueueMessageBoxAnswer(button); }
  void AnswerFileDialog(const std::string& path) { m_backend.QueueFileDialogAnswer(path); }
  void CancelFileDialog() { m_backend.QueueFileDialogAnswer(""); }
  void AnswerFolder(const std::string& path) { m_backend.QueueFolderAnswer(path); }
  void AnswerMenu(int command) { m_backend.QueueMenuAnswer(command); }
  void OnNextModal(std::function<void(ui::Dialog&)> action) {
    m_backend.QueueModalAction(std::move(action));
  }

  // What was shown.
  std::vector<ui::headless::MessageBoxRecord> MessageBoxes() const {
    return m_backend.MessageBoxes();
  }
  // The texts of the message boxes shown so far, in order.
  std::vector<std::string> MessageTexts() const;
  ui::DrawList LastPaint(ui::Window& window, int id) const;

 private:
  ui::Control* Reachable(ui::Window& window, int id) const;

  ui::headless::HeadlessBackend m_backend;
  ui::Window* m_focusWindow = nullptr;
  int m_focusId = 0;
};

}  // namespace testsupport
