// Geometry the layer decides for every back end: a combo's edit and list parts, the normal size a
// maximised main window returns to, and a dialog fitted to a screen smaller than its template.
#pragma once
#include "ui/types.h"

namespace ui {

class Window;

// A combo template's rectangle is the control with its dropped-down list, as in a dialog
// resource: the edit part is drawn at its own height at the top (whatever the template's height),
// the rest is the list's height (at least a few rows).
constexpr int kComboEditHeightDefault = 22;  // the edit part at the dialog font
constexpr int kComboMinListHeight = 60;
struct ComboParts {
  Rect edit;
  int listHeight = 0;
};
// editHeight is the back end's edit height at the dialog font (0: kComboEditHeightDefault).
ComboParts SplitComboRect(const Rect& tmpl, int editHeight);

// The size a main window opened maximised returns to: width and height when both are positive
// (the template's size), else 1024 x 768; never larger than the screen's work area, centred in it.
constexpr int kNormalSheetWidth = 1024;
constexpr int kNormalSheetHeight = 768;
Rect NormalWindowRect(int width, int height, const Rect& workArea);

// The client size of a window's controls (their right and bottom edges plus a margin).
Rect TemplateBounds(const Window& window);

// Fits a dialog of the given client height into maxHeight: its tallest lists (list boxes, report
// lists or grids; several of the same height alike) are shortened by the excess, down to a few
// rows, and the controls below them move up.
// Returns the new client height (the old one when it fits or nothing can shrink).
constexpr int kMinFittedListHeight = 60;
int FitDialogHeight(Window* dialog, int clientHeight, int maxHeight);
// The same for a dialog about to be shown on the back end's work area.
void FitDialogToScreen(Window* dialog);

}  // namespace ui
