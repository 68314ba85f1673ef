// The operator's mouse and keyboard for the station gallery: real input through the X server's
// test extension, so that the toolkit handles it as it handles a user's (a combo's list opened by
// a click on its arrow, a wheel over a scrolled page), and what the toolkit shows of it.
#pragma once
#include <string>

#include "ui/control.h"
#include "ui/sheet.h"

namespace gallery {

// Starts watching the toolkit's modal dialogs; call before the first one opens.
void WatchToolkitDialogs();
// Lets the toolkit handle what came in, for about ms milliseconds.
void Settle(int ms);
// One left click on the arrow of a combo's widget.
bool ClickComboArrow(ui::Control* combo);
// True while the combo's list is dropped down.
bool ListShown(ui::Control* combo);
// A key press and release: "Down", "Alt+Down", "Return" or "Escape".
void PressKey(const std::string& key);
// Gives the control's widget the keyboard focus.
void Focus(ui::Control* control);
// Wheel clicks down over the middle of a page of the sheet.
void WheelDown(ui::PropertyPage& page, int clicks);
// How far the page is scrolled down, in pixels.
int ScrolledDown(ui::PropertyPage& page);
// The text the combo's widget shows in its field.
std::string FieldText(ui::Control* combo);
// True when the grid's cell draws its text from the left edge, as one wider than its column.
bool CellTextFromLeft(ui::Control* grid, int row, int column);
// Gives the sheet's window that outer size (it must not be maximised).
void SizeSheet(ui::PropertySheet& sheet, int width, int height);

// True while a modal dialog of the toolkit's own (a file chooser) is on screen; its title.
bool ToolkitDialogShown(std::string* title);
// Cancels that dialog; false when none is on screen.
bool CancelToolkitDialog();

}  // namespace gallery
