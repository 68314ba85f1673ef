#include "ui/geometry.h"

#include <algorithm>

#include "ui/backend.h"
#include "ui/control.h"
#include "ui/window.h"

namespace ui {

ComboParts SplitComboRect(const Rect& tmpl, int editHeight) {
  ComboParts parts;
  int edit = editHeight > 0 ? editHeight : kComboEditHeightDefault;
  parts.edit = Rect{tmpl.x, tmpl.y, tmpl.width, edit};
  parts.listHeight = std::max(tmpl.height - edit, kComboMinListHeight);
  return parts;
}

Rect NormalWindowRect(int width, int height, const Rect& workArea) {
  if (width <= 0 || height <= 0) {
    width = kNormalSheetWidth;
    height = kNormalSheetHeight;
  }
  if (workArea.width > 0) width = std::min(width, workArea.width);
  if (workArea.height > 0) height = std::min(height, workArea.height);
  return Rect{workArea.x + std::max(0, (workArea.width - width) / 2),
              workArea.y + std::max(0, (workArea.height - height) / 2), width, height};
}

Rect TemplateBounds(const Window& window) {
  int right = 200, bottom = 100;
  for (Control* c : window.Controls()) {
    Rect r = c->GetWindowRect();
    right = std::max(right, r.Right() + 10);
    bottom = std::max(bottom, r.Bottom() + 10);
  }
  return Rect{0, 0, right, bottom};
}

int FitDialogHeight(Window* dialog, int clientHeight, int maxHeight) {
  int excess = clientHeight - maxHeight;
  if (excess <= 0) return clientHeight;
  Control* list = nullptr;
  for (Control* c : dialog->Controls()) {
    ControlKind k = c->Kind();
    if (k != ControlKind::kListBox && k != ControlKind::kReportList && k != ControlKind::kGrid) {
      continue;
    }
    if (!list || c->GetWindowRect().height > list->GetWindowRect().height) list = c;
  }
  if (!list) return clientHeight;
  Rect r = list->GetWindowRect();
  int cut = std::min(excess, r.height - kMinFittedListHeight);
  if (cut <= 0) return clientHeight;
  int below = r.Bottom();
  for (Control* c : dialog->Controls()) {
    Rect cr = c->GetWindowRect();
    if (c == list) {
      cr.height -= cut;
    } else if (cr.y >= below) {
      cr.y -= cut;
    } else if (cr.y <= r.y && cr.Bottom() >= below) {
      cr.height -= cut;  // a group framing the list
    } else {
      continue;
    }
    c->MoveWindow(cr);
  }
  return clientHeight - cut;
}

}  // namespace ui

namespace ui {

void FitDialogToScreen(Window* dialog) {
  Backend* b = GetBackend();
  if (!b) return;
  Rect set = dialog->GetWindowRect();
  bool sized = set.width > 0 && set.height > 0;
  int height = sized ? set.height : TemplateBounds(*dialog).height;
  int fitted = FitDialogHeight(dialog, height, b->WorkArea().height - b->DialogFrameHeight());
  if (sized && fitted != height) dialog->MoveWindow(Rect{set.x, set.y, set.width, fitted});
}

}  // namespace ui
