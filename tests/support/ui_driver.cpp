#include "tests/support/ui_driver.h"

#include "ui/registry.h"

namespace testsupport {

UiDriver::UiDriver() {
  ui::DiscardPosted();  // nothing left over from an earlier test
  ui::SetBackend(&m_backend);
}

UiDriver::~UiDriver() {
  // Work nobody pumped may refer to the test's objects, which are gone by now.
  ui::DiscardPosted();
  ui::SetBackend(nullptr);
}

ui::Control* UiDriver::Reachable(ui::Window& window, int id) const {
  ui::Control* c = window.GetDlgItem(id);
  if (!c || !c->IsWindowVisible() || !c->IsWindowEnabled()) return nullptr;
  return c;
}

bool UiDriver::Click(ui::Window& window, int id) {
  ui::Control* c = Reachable(window, id);
  if (!c) return false;
  if (c->Kind() == ui::ControlKind::kCheckBox) c->UserToggle();
  window.Notify(id, ui::Event::kClicked);
  return true;
}

bool UiDriver::DoubleClick(ui::Window& window, int id) {
  if (!Reachable(window, id)) return false;
  window.Notify(id, ui::Event::kDoubleClicked);
  return true;
}

bool UiDriver::RightClick(ui::Window& window, int id) {
  if (!Reachable(window, id)) return false;
  window.Notify(id, ui::Event::kRightClicked);
  return true;
}

bool UiDriver::Type(ui::Window& window, int id, const std::string& text) {
  ui::Control* c = Reachable(window, id);
  if (!c || !c->UserType(text)) return false;
  window.Notify(id, ui::Event::kChange);
  return true;
}

bool UiDriver::Pick(ui::Window& window, int id, int index) {
  ui::Control* c = Reachable(window, id);
  if (!c || !c->UserSelect(index)) return false;
  bool table = c->Kind() == ui::ControlKind::kReportList || c->Kind() == ui::ControlKind::kGrid;
  window.Notify(id, table ? ui::Event::kItemClick : ui::Event::kSelChange);
  return true;
}

bool UiDriver::Pick(ui::Window& window, int id, const std::string& text) {
  ui::Control* c = Reachable(window, id);
  if (!c) return false;
  int index = c->FindStringExact(-1, text);
  return index != ui::kErr && Pick(window, id, index);
}

bool UiDriver::DropDown(ui::Window& window, int id) {
  if (!Reachable(window, id)) return false;
  window.Notify(id, ui::Event::kDropDown);
  return true;
}

void UiDriver::Blur() {
  ui::Window* w = m_focusWindow;
  int id = m_focusId;
  m_focusWindow = nullptr;
  m_focusId = 0;
  if (w && ui::IsLive(w) && w->GetDlgItem(id)) w->Notify(id, ui::Event::kKillFocus);
}

bool UiDriver::Focus(ui::Window& window, int id) {
  if (!Reachable(window, id)) return false;
  if (m_focusWindow == &window && m_focusId == id) return true;
  Blur();
  m_focusWindow = &window;
  m_focusId = id;
  window.Notify(id, ui::Event::kSetFocus);
  return true;
}

bool UiDriver::PressKey(ui::Window& window, int key, int modifiers) {
  return window.KeyEvent(key, modifiers, true);
}

bool UiDriver::ReleaseKey(ui::Window& window, int key, int modifiers) {
  return window.KeyEvent(key, modifiers, false);
}

bool UiDriver::ClickTab(ui::PropertySheet& sheet, int index) { return sheet.SetActivePage(index); }

void UiDriver::MouseMove(ui::Window& window, int id, int x, int y, bool leftDown) {
  if (ui::Control* c = window.GetDlgItem(id)) c->OnMouseMove(x, y, leftDown);
}

void UiDriver::MouseLeave(ui::Window& window, int id) {
  if (ui::Control* c = window.GetDlgItem(id)) c->OnMouseLeave();
}

size_t UiDriver::AdvanceTimers(uint32_t ms) {
  ui::RunPosted();
  return m_backend.AdvanceTimers(ms);
}

bool UiDriver::FireTimer(ui::Window& window, uint32_t id) {
  ui::RunPosted();
  return m_backend.FireTimer(&window, id);
}

std::vector<std::string> UiDriver::MessageTexts() const {
  std::vector<std::string> out;
  for (const auto& r : m_backend.MessageBoxes()) out.push_back(r.text);
  return out;
}

ui::DrawList UiDriver::LastPaint(ui::Window& window, int id) const {
  ui::Control* c = window.GetDlgItem(id);
  return c ? m_backend.LastPaint(c) : ui::DrawList();
}

}  // namespace testsupport
