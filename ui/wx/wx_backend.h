// The wxWidgets back end: real windows, every control at its pixel place. Only this folder
// includes toolkit headers; this header does not, so the program can choose a back end without
// them.
#pragma once
#include <string>

#include "ui/backend.h"

namespace ui::wx {

// Starts the toolkit on the calling thread, which becomes the UI thread. False (with a reason)
// when it cannot start, for example without a display.
bool StartToolkit(int argc, char** argv, std::string* error);
// The back end; valid after StartToolkit until StopToolkit. Install it with ui::SetBackend.
Backend* GetWxBackend();
// Ends the toolkit. Every window must be destroyed first.
void StopToolkit();

// The UTF-8 text the window shows for a string of the system code page: valid UTF-8 stays as it
// is, anything else is read as code page 950; bytes that are neither are shown one character
// each. Needs no display.
std::string DisplayText(const std::string& bytes);

// Whether the control's widget shows the control's own text colour now: a disabled static text
// is drawn greyed instead, as the system draws one (the toolkit would keep the set colour in
// every state). Needs no display.
bool ShowsOwnTextColor(const Control& control);

}  // namespace ui::wx
