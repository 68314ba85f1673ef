// Internal to the UI layer: which controls and windows exist, so that work posted from other
// threads never reaches an object that was destroyed in between. Checked and destroyed on the
// UI thread only, so a check followed by use there is safe.
#pragma once
#include <vector>

namespace ui {

class Control;
class Window;

void RegisterLive(const void* object);
void UnregisterLive(const void* object);
bool IsLive(const void* object);

void RegisterWindow(Window* window);
void UnregisterWindow(Window* window);
std::vector<Window*> LiveWindows();

}  // namespace ui
