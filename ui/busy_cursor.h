// The busy pointer: while the UI thread itself waits on a drive, the window takes no input and
// paints nothing; the pointer tells the operator that the program is at work.
#pragma once

namespace ui {

// UI thread: shows the busy pointer from construction to destruction. Nested guards keep it
// until the outermost one ends.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// True while a BusyCursor lives.
bool IsBusy();

}  // namespace ui
