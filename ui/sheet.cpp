#include "ui/sheet.h"

#include "ui/backend.h"
#include "ui/geometry.h"
#include "ui/registry.h"

namespace ui {

// ---- dialog

Dialog::Dialog(std::vector<ControlTemplate> tmpl, std::string caption) : Window(std::move(tmpl)) {
  if (!caption.empty()) SetWindowText(caption);
}

int Dialog::DoModal(Window* owner) {
  m_ended = false;
  m_result = kIdCancel;
  if (!Create(owner)) return -1;
  int result = m_result;
  if (!m_ended) {
    Backend* b = GetBackend();
    result = b ? b->RunModal(this) : kIdCancel;
    if (m_ended) result = m_result;
  }
  DestroyWindow();
  return result;
}

void Dialog::EndDialog(int result) {
  m_result = result;
  m_ended = true;
  if (Backend* b = GetBackend()) {
    if (IsCreated()) b->EndModal(this, result);
  }
}

void Dialog::OnOK() {
  if (UpdateData(true)) EndDialog(kIdOk);
}

void Dialog::OnCancel() { EndDialog(kIdCancel); }

int Dialog::GetDefID() const {
  for (Control* c : Controls()) {
    if (c->Kind() == ControlKind::kButton && (c->Style() & kStyleDefaultButton)) {
      return c->GetDlgCtrlID();
    }
  }
  return kIdOk;
}

void Dialog::BeforeCreateWindow() { FitDialogToScreen(this); }

bool Dialog::OnDefaultKey(int key, int modifiers) {
  if (modifiers != kModNone) return false;
  int id;
  if (key == kKeyEscape) {
    id = kIdCancel;
  } else if (key == kKeyReturn) {
    Control* focus = GetDlgItem(GetFocusId());
    if (focus && focus->Kind() == ControlKind::kEdit && (focus->Style() & kStyleMultiline)) {
      return false;  // a new line in the text
    }
    bool focusedButton = focus && focus->Kind() == ControlKind::kButton &&
                         focus->IsWindowVisible() && focus->IsWindowEnabled();
    id = focusedButton ? focus->GetDlgCtrlID() : GetDefID();
  } else {
    return false;
  }
  if (Control* c = GetDlgItem(id)) {
    if (!c->IsWindowEnabled()) return true;
  }
  Notify(id, Event::kClicked);
  return true;
}

bool Dialog::HandleEvent(int id, Event event) {
  if (event != Event::kClicked) return false;
  if (id == kIdOk) {
    OnOK();
    return true;
  }
  if (id == kIdCancel) {
    OnCancel();
    return true;
  }
  return false;
}

// ---- page

PropertyPage::PropertyPage(std::string caption, std::vector<ControlTemplate> tmpl)
    : Window(std::move(tmpl)), m_tabCaption(std::move(caption)) {
  SetWindowText(m_tabCaption);
}

PropertyPage::~PropertyPage() {
  DestroyWindow();
  if (m_sheet && IsLive(m_sheet)) m_sheet->ForgetPage(this);
}

// ---- sheet

PropertySheet::PropertySheet(std::string caption) : Dialog({}, std::move(caption)) {}

PropertySheet::~PropertySheet() {
  for (PropertyPage* page : m_pages) {
    if (IsLive(page)) page->DestroyWindow();
  }
  DestroyWindow();
}

void PropertySheet::AddPage(PropertyPage* page) {
  page->m_sheet = this;
  m_pages.push_back(page);
  m_tabText.push_back(page->Caption());
  if (IsCreated()) {
    if (Backend* b = GetBackend()) b->SyncWindow(this, kSyncItems);
    if (m_active < 0) SetActivePage(0);
  }
}

void PropertySheet::ForgetPage(PropertyPage* page) {
  for (size_t i = 0; i < m_pages.size(); ++i) {
    if (m_pages[i] != page) continue;
    m_pages.erase(m_pages.begin() + i);
    m_tabText.erase(m_tabText.begin() + i);
    int index = static_cast<int>(i);
    if (m_active == index) {
      m_active = -1;
    } else if (m_active > index) {
      --m_active;
    }
    return;
  }
}

PropertyPage* PropertySheet::GetPage(int index) const {
  if (index < 0 || index >= static_cast<int>(m_pages.size())) return nullptr;
  return m_pages[index];
}

bool PropertySheet::SetActivePage(int index) {
  PropertyPage* next = GetPage(index);
  if (!next) return false;
  if (index == m_active) return true;
  if (PropertyPage* current = GetActivePage()) {
    if (!current->OnKillActive()) return false;
  }
  m_active = index;
  if (!next->IsCreated()) next->Create(this);
  next->OnSetActive();
  if (Backend* b = GetBackend()) {
    if (IsCreated()) b->SyncWindow(this, kSyncItems);
  }
  return true;
}

bool PropertySheet::SetActivePage(PropertyPage* page) {
  for (int i = 0; i < GetPageCount(); ++i) {
    if (m_pages[i] == page) return SetActivePage(i);
  }
  return false;
}

void PropertySheet::SetTabText(int index, const std::string& text) {
  if (index < 0 || index >= static_cast<int>(m_tabText.size())) return;
  m_tabText[index] = text;
  if (Backend* b = GetBackend()) {
    if (IsCreated()) b->SyncWindow(this, kSyncItems);
  }
}

std::string PropertySheet::GetTabText(int index) const {
  if (index < 0 || index >= static_cast<int>(m_tabText.size())) return std::string();
  return m_tabText[index];
}

void PropertySheet::AppendSysMenu(int command, const std::string& text) {
  m_sysMenu.push_back(SysMenuItem{command, text});
}

void PropertySheet::OnSysCommand(int command) {
  switch (command) {
    case kScClose:
      EndDialog(kIdCancel);
      break;
    case kScMaximize:
      m_minimized = false;
      ShowMaximized(true);
      break;
    case kScRestore:
      m_minimized = false;
      ShowMaximized(false);
      break;
    case kScMinimize:
      m_minimized = true;
      if (Backend* b = GetBackend()) {
        if (IsCreated()) b->SyncWindow(this, kSyncState);
      }
      break;
    default:
      break;
  }
}

void PropertySheet::BeforeCreateWindow() { m_templateRect = GetWindowRect(); }

Rect PropertySheet::NormalRect() const {
  Backend* b = GetBackend();
  return NormalWindowRect(m_templateRect.width, m_templateRect.height,
                          b ? b->WorkArea() : Rect{0, 0, 1280, 1024});
}

void PropertySheet::ShowMaximized(bool maximized) {
  m_maximized = maximized;
  if (Backend* b = GetBackend()) {
    if (IsCreated()) b->SyncWindow(this, kSyncGeometry | kSyncState);
  }
}

bool PropertySheet::OnInitDialog() {
  if (m_active < 0 && !m_pages.empty()) SetActivePage(0);
  return true;
}

}  // namespace ui
