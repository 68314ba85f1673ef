#include "ui/headless/headless_backend.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "platform/code_page.h"
#include "ui/control.h"
#include "ui/sheet.h"
#include "ui/window.h"

namespace ui::headless {

namespace {

using Lock = std::lock_guard<std::mutex>;

const char* ButtonName(int button) {
  switch (button) {
    case kIdOk:
      return "OK";
    case kIdCancel:
      return "Cancel";
    case kIdYes:
      return "Yes";
    case kIdNo:
      return "No";
    default:
      return "?";
  }
}

}  // namespace

HeadlessBackend::HeadlessBackend() = default;
HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::SetTimerClock(TimerClock clock) {
  Lock lock(m_mutex);
  m_clock = clock;
  uint64_t now =
      clock == TimerClock::kProgram ? static_cast<uint64_t>(platform::ProgramClock()) : m_now;
  for (auto& [key, t] : m_timers) t.due = now + t.period;
}

uint64_t HeadlessBackend::Now() const {
  if (m_clock == TimerClock::kProgram) return static_cast<uint64_t>(platform::ProgramClock());
  return m_now;
}

// ---- queues and records

void HeadlessBackend::QueueMessageBoxAnswer(int button) {
  Lock lock(m_mutex);
  m_boxAnswers.push_back(button);
}

void HeadlessBackend::QueueFileDialogAnswer(const std::string& path) {
  Lock lock(m_mutex);
  m_fileAnswers.push_back(path);
}

void HeadlessBackend::QueueFolderAnswer(const std::string& path) {
  Lock lock(m_mutex);
  m_folderAnswers.push_back(path);
}

void HeadlessBackend::QueueMenuAnswer(int command) {
  Lock lock(m_mutex);
  m_menuAnswers.push_back(command);
}

void HeadlessBackend::QueueModalAction(std::function<void(Dialog&)> action) {
  Lock lock(m_mutex);
  m_modalActions.push_back(std::move(action));
}

size_t HeadlessBackend::PendingMessageBoxAnswers() const {
  Lock lock(m_mutex);
  return m_boxAnswers.size();
}

std::vector<MessageBoxRecord> HeadlessBackend::MessageBoxes() const {
  Lock lock(m_mutex);
  return m_boxes;
}

void HeadlessBackend::ClearMessageBoxes() {
  Lock lock(m_mutex);
  m_boxes.clear();
}

std::vector<FileDialogRequest> HeadlessBackend::FileDialogs() const {
  Lock lock(m_mutex);
  return m_fileDialogs;
}

std::vector<std::string> HeadlessBackend::FolderBrowsers() const {
  Lock lock(m_mutex);
  return m_folders;
}

std::vector<Menu> HeadlessBackend::Menus() const {
  Lock lock(m_mutex);
  return m_menus;
}

std::vector<std::pair<int, int>> HeadlessBackend::MenuPositions() const {
  Lock lock(m_mutex);
  return m_menuPositions;
}

std::vector<ShellOpenRecord> HeadlessBackend::ShellOpens() const {
  Lock lock(m_mutex);
  return m_shellOpens;
}

std::vector<std::pair<int, bool>> HeadlessBackend::DropDowns() const {
  Lock lock(m_mutex);
  return m_dropDowns;
}

void HeadlessBackend::ShowDropDown(Control* control, bool show) {
  Lock lock(m_mutex);
  m_dropDowns.emplace_back(control->GetDlgCtrlID(), show);
}

std::vector<std::string> HeadlessBackend::ModalDialogs() const {
  Lock lock(m_mutex);
  return m_modals;
}

// ---- timers

bool HeadlessBackend::FireNextDue(uint64_t limit) {
  TimerKey key{nullptr, 0};
  {
    Lock lock(m_mutex);
    auto best = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
      if (it->second.due > limit) continue;
      if (best == m_timers.end() || it->second.due < best->second.due ||
          (it->second.due == best->second.due && it->second.order < best->second.order)) {
        best = it;
      }
    }
    if (best == m_timers.end()) return false;
    key = best->first;
    uint64_t step = best->second.period == 0 ? 1 : best->second.period;
    if (m_clock == TimerClock::kTest) {
      // The test clock walks through every tick, as a UI thread that never falls behind.
      if (best->second.due > m_now) m_now = best->second.due;
      best->second.due += step;
    } else {
      // Ticks that fell due while the thread was busy come as one, as window timers do.
      best->second.due = std::max(best->second.due + step, limit + step);
    }
  }
  key.first->FireTimer(key.second);
  return true;
}

size_t HeadlessBackend::AdvanceTimers(uint32_t ms) {
  uint64_t target;
  {
    Lock lock(m_mutex);
    target = m_now + ms;
  }
  size_t ticks = 0;
  while (FireNextDue(target)) {
    ++ticks;
    RunPosted();
  }
  Lock lock(m_mutex);
  m_now = target;
  return ticks;
}

bool HeadlessBackend::FireTimer(Window* window, uint32_t id) {
  if (!HasTimer(window, id)) return false;
  window->FireTimer(id);
  return true;
}

bool HeadlessBackend::HasTimer(Window* window, uint32_t id) const {
  Lock lock(m_mutex);
  return m_timers.count(TimerKey{window, id}) != 0;
}

void HeadlessBackend::SetTimer(Window* window, uint32_t id, uint32_t periodMs) {
  Lock lock(m_mutex);
  TimerEntry& t = m_timers[TimerKey{window, id}];
  t.period = periodMs;
  t.due = Now() + periodMs;
  t.order = ++m_timerOrder;
}

void HeadlessBackend::KillTimer(Window* window, uint32_t id) {
  Lock lock(m_mutex);
  m_timers.erase(TimerKey{window, id});
}

void HeadlessBackend::DispatchEvents(uint32_t maxWaitMs) {
  (void)maxWaitMs;
  if (m_clock != TimerClock::kProgram) return;
  uint64_t now = Now();
  // Bounded so that a timer with a tiny period cannot hold the loop.
  for (int i = 0; i < 64 && FireNextDue(now); ++i) RunPosted();
}

// ---- windows and controls

bool HeadlessBackend::CreateWindow(Window* window) {
  window->m_native = this;
  for (Control* c : window->Controls()) CreateControl(window, c);
  return true;
}

void HeadlessBackend::CreateControl(Window* window, Control* control) {
  (void)window;
  control->m_native = this;
  Repaint(control);
}

void HeadlessBackend::DestroyWindow(Window* window) {
  Lock lock(m_mutex);
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    it = it->first.first == window ? m_timers.erase(it) : std::next(it);
  }
  for (Control* c : window->Controls()) {
    m_records.erase(c);
    c->m_native = nullptr;
  }
  window->m_native = nullptr;
}

void HeadlessBackend::Repaint(Control* control) {
  if (!control->IsCustomDrawn()) return;
  DrawList list;
  control->Paint(&list);
  Lock lock(m_mutex);
  ControlRecord& r = m_records[control];
  ++r.paints;
  r.lastPaint = std::move(list);
}

void HeadlessBackend::SyncControl(Control* control, uint32_t what) {
  if (!IsUiThread()) m_offThread = true;
  {
    Lock lock(m_mutex);
    ++m_records[control].syncs;
  }
  if (what & kSyncPaint) Repaint(control);
}

void HeadlessBackend::SyncWindow(Window* window, uint32_t what) {
  (void)window;
  (void)what;
  if (!IsUiThread()) m_offThread = true;
}

int HeadlessBackend::SyncCount(const Control* control) const {
  Lock lock(m_mutex);
  auto it = m_records.find(control);
  return it == m_records.end() ? 0 : it->second.syncs;
}

int HeadlessBackend::PaintCount(const Control* control) const {
  Lock lock(m_mutex);
  auto it = m_records.find(control);
  return it == m_records.end() ? 0 : it->second.paints;
}

DrawList HeadlessBackend::LastPaint(const Control* control) const {
  Lock lock(m_mutex);
  auto it = m_records.find(control);
  return it == m_records.end() ? DrawList() : it->second.lastPaint;
}

// ---- modal dialogs

int HeadlessBackend::RunModal(Dialog* dialog) {
  std::function<void(Dialog&)> action;
  {
    Lock lock(m_mutex);
    m_modals.push_back(dialog->GetWindowText());
    if (!m_modalActions.empty()) {
      action = std::move(m_modalActions.front());
      m_modalActions.pop_front();
    }
  }
  if (action) action(*dialog);
  if (!dialog->IsEnded()) {
    if (m_clock == TimerClock::kProgram) {
      WaitDispatching([dialog] { return dialog->IsEnded(); });
    } else {
      dialog->EndDialog(kIdCancel);
    }
  }
  return dialog->Result();
}

void HeadlessBackend::EndModal(Dialog* dialog, int result) {
  (void)dialog;
  (void)result;
}

// ---- services

int HeadlessBackend::MessageBox(Window* owner, const std::string& text, const std::string& title,
                                uint32_t type) {
  (void)owner;
  MessageBoxRecord r;
  r.text = text;
  r.title = title;
  r.type = type;
  {
    Lock lock(m_mutex);
    if (!m_boxAnswers.empty()) {
      r.answer = m_boxAnswers.front();
      m_boxAnswers.pop_front();
      r.queued = true;
    } else {
      r.answer = DefaultButton(type);
    }
    m_boxes.push_back(r);
  }
  if (m_console) {
    std::fprintf(stderr, "message box \"%s\": %s [%s]\n", platform::ConsoleText(title).c_str(),
                 platform::ConsoleText(text).c_str(), ButtonName(r.answer));
    std::fflush(stderr);
  }
  return r.answer;
}

bool HeadlessBackend::FileDialog(Window* owner, const FileDialogRequest& request,
                                 std::string* path) {
  (void)owner;
  std::string answer;
  {
    Lock lock(m_mutex);
    m_fileDialogs.push_back(request);
    if (!m_fileAnswers.empty()) {
      answer = m_fileAnswers.front();
      m_fileAnswers.pop_front();
    }
  }
  if (m_console && answer.empty()) {
    std::fprintf(stderr, "%s dialog \"%s\": cancelled\n", request.open ? "open" : "save",
                 platform::ConsoleText(request.title).c_str());
  }
  if (answer.empty()) return false;
  *path = answer;
  return true;
}

bool HeadlessBackend::BrowseFolder(Window* owner, const std::string& title, std::string* path) {
  (void)owner;
  std::string answer;
  {
    Lock lock(m_mutex);
    m_folders.push_back(title);
    if (!m_folderAnswers.empty()) {
      answer = m_folderAnswers.front();
      m_folderAnswers.pop_front();
    }
  }
  if (answer.empty()) return false;
  *path = answer;
  return true;
}

int HeadlessBackend::TrackPopupMenu(Window* owner, const Menu& menu, int x, int y) {
  (void)owner;
  Lock lock(m_mutex);
  m_menus.push_back(menu);
  m_menuPositions.emplace_back(x, y);
  if (m_menuAnswers.empty()) return 0;
  int command = m_menuAnswers.front();
  m_menuAnswers.pop_front();
  return command;
}

bool HeadlessBackend::ShellOpen(const std::string& hostPath, const std::string& verb,
                                std::string* error) {
  std::string failure;
  {
    Lock lock(m_mutex);
    m_shellOpens.push_back(ShellOpenRecord{hostPath, verb});
    failure = m_shellOpenFailure;
  }
  if (m_console) std::fprintf(stderr, "%s: %s\n", verb.c_str(), hostPath.c_str());
  if (failure.empty()) return true;
  if (error) *error = failure;
  return false;
}

void HeadlessBackend::FailShellOpens(const std::string& reason) {
  Lock lock(m_mutex);
  m_shellOpenFailure = reason;
}

}  // namespace ui::headless
