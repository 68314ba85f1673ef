// The operator's mouse and keyboard for the station gallery: real input through the X server's
// test extension, so that the toolkit handles it as it handles a user's (a combo's list opened by
// a click on its arrow, a wheel over a scrolled page), and what the toolkit shows of it.
#pragma once
#include <functional>
#include <string>

#include "ui/control.h"
#include "ui/sheet.h"

namespace gallery {

// Starts watching the toolkit's modal dialogs, key releases and button presses; call before the
// first dialog opens. StopWatching ends that before the toolkit stops.
void WatchToolkitDialogs();
void StopWatching();
// How many buttons the toolkit has pressed (clicks, keys or a default button) since watching.
int ButtonsPressed();
// Lets the toolkit handle what came in, for about ms milliseconds.
void Settle(int ms);
// Lets the toolkit handle what comes in until done() holds (at most ms milliseconds); done().
bool WaitFor(const std::function<bool()>& done, int ms = 20000);
// One left click on the arrow of a combo's widget.
bool ClickComboArrow(ui::Control* combo);
// True while the combo's list is dropped down.
bool ListShown(ui::Control* combo);
// A key press and release: "Down", "Alt+Down", "Return" or "Escape", sent to the X server.
void PressKey(const std::string& key);
// The same to a widget of the program's own, back when the toolkit has handled it; false when
// the release never came.
bool PressKeyHandled(const std::string& key);
// Gives the control's widget the keyboard focus; false when it did not get it.
bool Focus(ui::Control* control);
// One left click in the middle of the control's widget; false when it did not take the focus.
bool ClickOn(ui::Control* control);
// One left click on a blank part of the page, off every control; false when the toolkit did not
// get it.
bool ClickBlank(ui::PropertyPage& page);
// Wheel clicks down over the middle of a page of the sheet.
void WheelDown(ui::PropertyPage& page, int clicks);
// How far the page is scrolled down, in pixels, by its scroll bar's position.
int ScrolledDown(ui::PropertyPage& page);
// How far its scroll bar can scroll the page down, in pixels (0: no scroll bar).
int ScrollRange(ui::PropertyPage& page);
// Where the control's widget is drawn on screen below the top of the page's tab, in pixels.
int ShownBelowTabTop(ui::PropertyPage& page, ui::Control* control);
// The text the combo's widget shows in its field.
std::string FieldText(ui::Control* combo);
// True when the grid's cell draws its text from the left edge, as one wider than its column.
bool CellTextFromLeft(ui::Control* grid, int row, int column);
// Gives the sheet's window that outer size (it must not be maximised); false when it did not
// take it.
bool SizeSheet(ui::PropertySheet& sheet, int width, int height);
// Waits for the sheet's window to be back at its normal place after a restore; false when it
// did not come back.
bool Restored(ui::PropertySheet& sheet);
// The size of the tab that shows the page.
void TabSize(ui::PropertyPage& page, int* width, int* height);

// True while the toolkit shows the busy pointer.
bool PointerBusy();

// True while a modal dialog of the toolkit's own (a file chooser) is on screen; its title.
bool ToolkitDialogShown(std::string* title);
// Cancels that dialog; false when none is on screen.
bool CancelToolkitDialog();

}  // namespace gallery
