#include "ui/geometry.h"

#include <algorithm>
#include <vector>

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
  // The tallest lists share the cut alike (two maps one above the other both lose rows).
  std::vector<Control*> lists;
  int tallest = 0;
  for (Control* c : dialog->Controls()) {
    ControlKind k = c->Kind();
    if (k != ControlKind::kListBox && k != ControlKind::kReportList && k != ControlKind::kGrid) {
      continue;
    }
    int h = c->GetWindowRect().height;
    if (h > tallest) lists.clear();
    if (h >= tallest) {
      tallest = h;
      lists.push_back(c);
    }
  }
  if (lists.empty()) return clientHeight;
  // Lists side by side lie in one band: the controls below move up by one cut per band above.
  struct Band {
    int top, bottom;
  };
  std::vector<Band> bands;
  for (Control* list : lists) {
    Rect r = list->GetWindowRect();
    Band band{r.y, r.Bottom()};
    for (auto it = bands.begin(); it != bands.end();) {
      if (it->top < band.bottom && band.top < it->bottom) {
        band = Band{std::min(band.top, it->top), std::max(band.bottom, it->bottom)};
        it = bands.erase(it);
      } else {
        ++it;
      }
    }
    bands.push_back(band);
  }
  int count = static_cast<int>(bands.size());
  int cut = std::min((excess + count - 1) / count, tallest - kMinFittedListHeight);
  if (cut <= 0) return clientHeight;
  for (Control* c : dialog->Controls()) {
    Rect cr = c->GetWindowRect();
    bool isList = std::find(lists.begin(), lists.end(), c) != lists.end();
    int up = 0, shrink = isList ? cut : 0;
    for (const Band& b : bands) {
      if (cr.y >= b.bottom) {
        up += cut;
      } else if (!isList && cr.y <= b.top && cr.Bottom() >= b.bottom) {
        shrink += cut;  // a group framing the lists
      }
    }
    if (up == 0 && shrink == 0) continue;
    cr.y -= up;
    cr.height -= shrink;
    c->MoveWindow(cr);
  }
  return clientHeight - cut * count;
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
