#include "ui/backend.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "platform/clock.h"
#include "platform/paths.h"
#include "ui/desktop_opener.h"
#include "ui/registry.h"
#include "ui/window.h"

namespace ui {

namespace {

struct UiState {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> posted;
  uint64_t wakeCount = 0;
  std::atomic<Backend*> backend{nullptr};
  std::thread::id uiThread;
  bool hasUiThread = false;
  std::string appTitle = "zn-station";
};

UiState& State() {
  static UiState* state = new UiState;  // never destroyed: worker threads may post at exit
  return *state;
}

struct Registry {
  std::mutex mutex;
  std::unordered_set<const void*> live;
  std::vector<Window*> windows;
};

Registry& Reg() {
  static Registry* reg = new Registry;
  return *reg;
}

}  // namespace

// ---- registry

void RegisterLive(const void* object) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  Reg().live.insert(object);
}

void UnregisterLive(const void* object) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  Reg().live.erase(object);
}

bool IsLive(const void* object) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  return Reg().live.count(object) != 0;
}

void RegisterWindow(Window* window) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  Reg().windows.push_back(window);
}

void UnregisterWindow(Window* window) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  auto& w = Reg().windows;
  w.erase(std::remove(w.begin(), w.end(), window), w.end());
}

std::vector<Window*> LiveWindows() {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  return Reg().windows;
}

// ---- back end and UI thread

void SetBackend(Backend* backend) {
  UiState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.backend.store(backend);
  s.uiThread = std::this_thread::get_id();
  s.hasUiThread = backend != nullptr;
}

Backend* GetBackend() { return State().backend.load(); }

bool IsUiThread() {
  UiState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Without a back end every thread counts as the UI thread, so plain objects work in tests.
  return !s.hasUiThread || s.uiThread == std::this_thread::get_id();
}

// ---- posted work

void Post(std::function<void()> fn) {
  UiState& s = State();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.posted.push_back(std::move(fn));
  }
  WakeUiThread();
}

void WakeUiThread() {
  UiState& s = State();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.wakeCount;
  }
  s.wake.notify_all();
  if (Backend* b = s.backend.load()) b->WakeUp();
}

size_t RunPosted() {
  UiState& s = State();
  size_t ran = 0;
  // Bounded, so that work which keeps posting more cannot starve the caller.
  size_t budget;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    budget = s.posted.size() + 10000;
  }
  while (ran < budget) {
    std::function<void()> fn;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      if (s.posted.empty()) break;
      fn = std::move(s.posted.front());
      s.posted.pop_front();
    }
    if (fn) fn();
    ++ran;
  }
  return ran;
}

size_t DiscardPosted() {
  UiState& s = State();
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    dropped.swap(s.posted);
  }
  return dropped.size();  // destroyed outside the lock
}

size_t PendingPosted() {
  UiState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.posted.size();
}

bool WaitDispatching(const std::function<bool()>& done, uint32_t timeoutMs) {
  UiState& s = State();
  int64_t start = platform::ProgramClock();
  constexpr uint32_t kStepMs = 10;
  for (;;) {
    RunPosted();
    if (done()) return true;
    uint32_t step = kStepMs;
    if (timeoutMs != kInfinite) {
      int64_t elapsed = platform::ProgramClock() - start;
      if (elapsed >= timeoutMs) return done();
      step = static_cast<uint32_t>(std::min<int64_t>(step, timeoutMs - elapsed));
    }
    if (Backend* b = s.backend.load()) b->DispatchEvents(0);
    RunPosted();
    if (done()) return true;
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.posted.empty()) continue;
    uint64_t seen = s.wakeCount;
    s.wake.wait_for(lock, platform::RealDuration(step), [&] { return s.wakeCount != seen; });
  }
}

// ---- services

void SetAppTitle(const std::string& title) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().appTitle = title;
}

std::string AppTitle() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().appTitle;
}

int DefaultButton(uint32_t type) {
  bool second = (type & kMbDefButton2) != 0;
  switch (type & kMbButtonMask) {
    case kMbOkCancel:
      return second ? kIdCancel : kIdOk;
    case kMbYesNo:
      return second ? kIdNo : kIdYes;
    default:
      return kIdOk;
  }
}

int MessageBox(Window* owner, const std::string& text, const std::string& title, uint32_t type) {
  Backend* b = GetBackend();
  if (!b) return DefaultButton(type);
  // A box without a caption is the application's, as the platform's boxes are.
  std::string caption = title.empty() ? AppTitle() : title;
  if (IsUiThread()) return b->MessageBox(owner, text, caption, type);
  // A job thread's box is shown by the UI thread; the job waits for the answer, as it would
  // wait for the operator.
  return CallOnUiThread(
      [owner, text, caption, type] { return MessageBox(owner, text, caption, type); });
}

int CallOnUiThread(const std::function<int()>& fn) {
  if (IsUiThread() || !GetBackend()) return fn();
  struct Answer {
    std::mutex mutex;
    std::condition_variable done;
    bool ready = false;
    int result = 0;
  };
  auto answer = std::make_shared<Answer>();
  Post([answer, fn] {
    int result = fn();
    std::lock_guard<std::mutex> lock(answer->mutex);
    answer->result = result;
    answer->ready = true;
    answer->done.notify_all();
  });
  std::unique_lock<std::mutex> lock(answer->mutex);
  answer->done.wait(lock, [&] { return answer->ready; });
  return answer->result;
}

int MessageBox(const std::string& text, uint32_t type) {
  return MessageBox(nullptr, text, AppTitle(), type);
}

std::vector<std::pair<std::string, std::string>> ParseFileFilter(const std::string& filter) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : filter) {
    if (c == '|') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() && parts[i + 1].empty()) break;
    out.emplace_back(parts[i], parts[i + 1]);
  }
  return out;
}

namespace {

// A worker's dialog is shown by the UI thread; the worker waits for the choice, as for a box.
bool FileDialogOnUiThread(Window* owner, const FileDialogRequest& request, std::string* chosen) {
  Backend* b = GetBackend();
  if (IsUiThread()) return b->FileDialog(owner, request, chosen);
  struct Answer {
    std::mutex mutex;
    std::condition_variable done;
    bool ready = false;
    bool ok = false;
    std::string path;
  };
  auto answer = std::make_shared<Answer>();
  Post([answer, owner, request] {
    std::string path;
    bool ok = GetBackend() && GetBackend()->FileDialog(owner, request, &path);
    std::lock_guard<std::mutex> lock(answer->mutex);
    answer->ok = ok;
    answer->path = path;
    answer->ready = true;
    answer->done.notify_all();
  });
  std::unique_lock<std::mutex> lock(answer->mutex);
  answer->done.wait(lock, [&] { return answer->ready; });
  *chosen = answer->path;
  return answer->ok;
}

}  // namespace

bool FileDialog(Window* owner, const FileDialogRequest& request, std::string* path) {
  Backend* b = GetBackend();
  if (!b) return false;
  // The platform's common dialogs caption themselves when the caller gives no title.
  FileDialogRequest shown = request;
  if (shown.title.empty()) shown.title = shown.open ? "Open" : "Save As";
  std::string chosen;
  if (!FileDialogOnUiThread(owner, shown, &chosen) || chosen.empty()) return false;
  if (!request.defaultExt.empty()) {
    size_t slash = chosen.find_last_of("/\\");
    size_t dot = chosen.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
      chosen += ".";
      chosen += request.defaultExt;
    }
  }
  if (path) *path = chosen;
  return true;
}

bool BrowseFolder(Window* owner, const std::string& title, std::string* path) {
  Backend* b = GetBackend();
  return b && b->BrowseFolder(owner, title, path);
}

bool ShellOpen(const std::string& path, const std::string& verb) {
  if (!GetBackend()) return false;
  // The system names its reports the Windows way (".\_PC\...\x_1_Report.txt"); the desktop's
  // opener only knows host paths.
  std::string host = platform::HostPath(path);
  return CallOnUiThread([host, verb] {
           Backend* b = GetBackend();
           std::string error;
           if (!b) return 0;
           if (b->ShellOpen(host, verb, &error)) return 1;
           if (!error.empty()) ShowOpenFailure(error);
           return 0;
         }) != 0;
}

// ---- names and colours

const char* ControlKindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kButton:
      return "button";
    case ControlKind::kCheckBox:
      return "check box";
    case ControlKind::kEdit:
      return "edit";
    case ControlKind::kStatic:
      return "static";
    case ControlKind::kGroup:
      return "group";
    case ControlKind::kDropList:
      return "drop list";
    case ControlKind::kCombo:
      return "combo";
    case ControlKind::kListBox:
      return "list box";
    case ControlKind::kReportList:
      return "report list";
    case ControlKind::kGrid:
      return "grid";
    case ControlKind::kProgress:
      return "progress";
    case ControlKind::kAnimation:
      return "animation";
    case ControlKind::kHoverButton:
      return "hover button";
    case ControlKind::kColorEdit:
      return "colour edit";
  }
  return "?";
}

const char* EventName(Event event) {
  switch (event) {
    case Event::kClicked:
      return "clicked";
    case Event::kDoubleClicked:
      return "double-clicked";
    case Event::kRightClicked:
      return "right-clicked";
    case Event::kSelChange:
      return "selection change";
    case Event::kDropDown:
      return "drop-down";
    case Event::kKillFocus:
      return "kill focus";
    case Event::kSetFocus:
      return "set focus";
    case Event::kChange:
      return "change";
    case Event::kItemClick:
      return "item click";
    case Event::kItemDouble:
      return "item double-click";
    case Event::kRightDoubleClicked:
      return "right double-click";
  }
  return "?";
}

COLORREF GetSysColor(int index) {
  switch (index) {
    case kColorWindow:
      return 0xFFFFFF;
    case kColorWindowText:
      return 0x000000;
    case kColorBtnFace:
      return 0xF0F0F0;
    case kColorBtnShadow:
      return 0xA0A0A0;
    case kColorGrayText:
      return 0x6D6D6D;
    case kColorBtnText:
      return 0x000000;
    case kColorBtnHighlight:
      return 0xFFFFFF;
    case kColor3dDkShadow:
      return 0x696969;
    case kColor3dLight:
      return 0xE3E3E3;
    default:
      return 0x000000;
  }
}

}  // namespace ui
