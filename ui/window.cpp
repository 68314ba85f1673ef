#include "ui/window.h"

#include <cstdlib>

#include "ui/backend.h"
#include "ui/color_edit.h"
#include "ui/hover_button.h"
#include "ui/registry.h"

namespace ui {

using Lock = std::lock_guard<std::mutex>;

// ---- data exchange

void DdxText(DataExchange* dx, int id, std::string& value) {
  Control* c = dx->m_window->GetDlgItem(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate) {
    value = c->GetWindowText();
  } else {
    c->SetWindowText(value);
  }
}

void DdxText(DataExchange* dx, int id, int& value) {
  Control* c = dx->m_window->GetDlgItem(id);
  if (!c) return;
  if (!dx->m_bSaveAndValidate) {
    c->SetWindowText(std::to_string(value));
    return;
  }
  std::string text = c->GetWindowText();
  size_t b = text.find_first_not_of(" \t");
  size_t e = text.find_last_not_of(" \t");
  text = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
  char* end = nullptr;
  long v = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) {
    dx->Fail();
    return;
  }
  value = static_cast<int>(v);
}

void DdxCheck(DataExchange* dx, int id, int& value) {
  Control* c = dx->m_window->GetDlgItem(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate) {
    value = c->GetCheck();
  } else {
    c->SetCheck(value);
  }
}

void DdxCbIndex(DataExchange* dx, int id, int& value) {
  Control* c = dx->m_window->GetDlgItem(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate) {
    value = c->GetCurSel();
  } else {
    c->SetCurSel(value);
  }
}

void DdxCbString(DataExchange* dx, int id, std::string& value) {
  Control* c = dx->m_window->GetDlgItem(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate) {
    value = c->GetWindowText();
  } else if (c->SelectString(-1, value) == kErr && c->Kind() == ControlKind::kCombo) {
    c->SetWindowText(value);
  }
}

// ---- window

Window::Window(std::vector<ControlTemplate> tmpl) : m_template(std::move(tmpl)) {
  RegisterLive(this);
}

Window::~Window() {
  DestroyWindow();
  UnregisterLive(this);
}

Control* Window::BuildControl(const ControlTemplate& tmpl) {
  std::unique_ptr<Control> c;
  switch (tmpl.kind) {
    case ControlKind::kHoverButton:
      c = std::make_unique<CHoverButton>(this, tmpl);
      break;
    case ControlKind::kColorEdit:
      c = std::make_unique<CColorEdit>(this, tmpl);
      break;
    default:
      c = std::make_unique<Control>(this, tmpl);
      break;
  }
  Control* raw = c.get();
  m_byId[tmpl.id] = raw;
  m_controls.push_back(std::move(c));
  return raw;
}

bool Window::Create(Window* parent) {
  if (m_created) return true;
  m_parent = parent;
  for (const ControlTemplate& t : m_template) {
    if (!m_byId.count(t.id)) BuildControl(t);
  }
  BeforeCreateWindow();
  Backend* b = GetBackend();
  if (b && !b->CreateWindow(this)) {
    m_controls.clear();
    m_byId.clear();
    return false;
  }
  m_created = true;
  RegisterWindow(this);
  OnInitDialog();
  return true;
}

void Window::DestroyWindow() {
  if (!m_created) return;
  OnDestroy();
  UnregisterWindow(this);
  if (Backend* b = GetBackend()) {
    for (auto& [id, period] : m_timers) b->KillTimer(this, id);
    b->DestroyWindow(this);
  }
  m_native = nullptr;
  {
    Lock lock(m_mutex);
    m_timers.clear();
  }
  m_created = false;
  m_byId.clear();
  m_controls.clear();
}

Control* Window::CreateControl(const ControlTemplate& tmpl) {
  if (!m_created) {
    m_template.push_back(tmpl);  // built by Create with the others
    return nullptr;
  }
  if (m_byId.count(tmpl.id)) return nullptr;
  Control* c = BuildControl(tmpl);
  if (Backend* b = GetBackend()) b->CreateControl(this, c);
  return c;
}

Control* Window::GetDlgItem(int id) const {
  auto it = m_byId.find(id);
  return it == m_byId.end() ? nullptr : it->second;
}

std::vector<Control*> Window::Controls() const {
  std::vector<Control*> out;
  for (auto& c : m_controls) out.push_back(c.get());
  return out;
}

std::string Window::GetDlgItemText(int id) const {
  Control* c = GetDlgItem(id);
  return c ? c->GetWindowText() : std::string();
}

void Window::SetDlgItemText(int id, const std::string& text) {
  if (Control* c = GetDlgItem(id)) c->SetWindowText(text);
}

bool Window::IsDlgButtonChecked(int id) const {
  Control* c = GetDlgItem(id);
  return c && c->GetCheck() != 0;
}

void Window::CheckDlgButton(int id, int state) {
  if (Control* c = GetDlgItem(id)) c->SetCheck(state);
}

void Window::ChangedWindow(uint32_t what) {
  if (!IsUiThread()) {
    Window* self = this;
    Post([self, what] {
      if (IsLive(self)) self->ChangedWindow(what);
    });
    return;
  }
  Backend* b = GetBackend();
  if (b && m_created) b->SyncWindow(this, what);
}

void Window::SetWindowText(const std::string& caption) {
  {
    Lock lock(m_mutex);
    m_caption = caption;
  }
  ChangedWindow(kSyncText);
}

std::string Window::GetWindowText() const {
  Lock lock(m_mutex);
  return m_caption;
}

Rect Window::GetClientRect() const {
  Lock lock(m_mutex);
  return Rect{0, 0, m_rect.width, m_rect.height};
}

void Window::MoveWindow(const Rect& rect) {
  {
    Lock lock(m_mutex);
    if (m_rect == rect) return;
    m_rect = rect;
  }
  ChangedWindow(kSyncGeometry);
}

Rect Window::GetWindowRect() const {
  Lock lock(m_mutex);
  return m_rect;
}

void Window::ShowWindow(bool show) {
  {
    Lock lock(m_mutex);
    m_visible = show;
  }
  ChangedWindow(kSyncState);
}

bool Window::IsWindowVisible() const {
  Lock lock(m_mutex);
  return m_visible;
}

void Window::SetFont(const Font& font) {
  {
    Lock lock(m_mutex);
    m_font = font;
  }
  ChangedWindow(kSyncFont);
}

Font Window::GetFont() const {
  Lock lock(m_mutex);
  return m_font;
}

void Window::Resize(int width, int height) {
  {
    Lock lock(m_mutex);
    m_rect.width = width;
    m_rect.height = height;
  }
  OnSize(width, height);
}

// ---- timers

bool Window::SetTimer(uint32_t id, uint32_t periodMs) {
  if (!IsUiThread()) {
    Window* self = this;
    Post([self, id, periodMs] {
      if (IsLive(self)) self->SetTimer(id, periodMs);
    });
    return true;
  }
  if (!m_created) return false;
  {
    Lock lock(m_mutex);
    m_timers[id] = periodMs;
  }
  if (Backend* b = GetBackend()) b->SetTimer(this, id, periodMs);
  return true;
}

bool Window::KillTimer(uint32_t id) {
  if (!IsUiThread()) {
    Window* self = this;
    Post([self, id] {
      if (IsLive(self)) self->KillTimer(id);
    });
    return true;
  }
  {
    Lock lock(m_mutex);
    if (!m_timers.erase(id)) return false;
  }
  if (Backend* b = GetBackend()) b->KillTimer(this, id);
  return true;
}

bool Window::HasTimer(uint32_t id) const {
  Lock lock(m_mutex);
  return m_timers.count(id) != 0;
}

uint32_t Window::TimerPeriod(uint32_t id) const {
  Lock lock(m_mutex);
  auto it = m_timers.find(id);
  return it == m_timers.end() ? 0 : it->second;
}

std::map<uint32_t, uint32_t> Window::Timers() const {
  Lock lock(m_mutex);
  return m_timers;
}

void Window::FireTimer(uint32_t id) {
  if (!HasTimer(id)) return;
  OnTimer(id);
}

// ---- input

bool Window::TranslateAccelerator(int key, int modifiers) {
  for (const Accelerator& a : m_accelerators) {
    if (a.key == key && a.modifiers == modifiers) {
      SendCommand(a.command);
      return true;
    }
  }
  return false;
}

bool Window::KeyEvent(int key, int modifiers, bool pressed) {
  if (PreTranslateKey(key, modifiers, pressed)) return true;
  if (!pressed) return false;
  return TranslateAccelerator(key, modifiers) || OnDefaultKey(key, modifiers);
}

int Window::TrackPopupMenu(const Menu& menu, int x, int y) {
  Backend* b = GetBackend();
  return b ? b->TrackPopupMenu(this, menu, x, y) : 0;
}

void Window::ScrollIntoView(const Rect& rect) {
  Backend* b = GetBackend();
  if (b && m_created) b->ScrollIntoView(this, rect);
}

bool Window::UpdateData(bool saveAndValidate) {
  DataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return !dx.m_failed;
}

bool Window::Notify(int id, Event event) {
  Control* c = GetDlgItem(id);
  if (c) {
    if (event == Event::kClicked && !c->OnClicked()) return false;
    if (event == Event::kKillFocus) c->OnKillFocus();
    if (event == Event::kSetFocus) {
      m_focusId = id;
      c->OnSetFocus();
    }
  }
  return HandleEvent(id, event);
}

void Window::GotoDlgCtrl(int id) {
  if (!GetDlgItem(id)) return;
  if (m_focusId != 0 && m_focusId != id) Notify(m_focusId, Event::kKillFocus);
  m_focusId = id;
  Notify(id, Event::kSetFocus);
}

void BroadcastDeviceChange(uint32_t event, const std::string& data) {
  Post([event, data] {
    for (Window* w : LiveWindows()) {
      if (IsLive(w)) w->OnDeviceChange(event, data);
    }
  });
}

}  // namespace ui
