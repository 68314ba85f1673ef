#include "ui/icons.h"

#include <map>
#include <mutex>

namespace ui {

namespace {
std::mutex& IconMutex() {
  static std::mutex m;
  return m;
}
std::map<int, IconImage>& Icons() {
  static std::map<int, IconImage> icons;
  return icons;
}
}  // namespace

bool RegisterIcon(int id, IconImage image) {
  if (id == 0 || image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
    return false;
  }
  std::lock_guard<std::mutex> lock(IconMutex());
  Icons()[id] = std::move(image);
  return true;
}

void UnregisterIcon(int id) {
  std::lock_guard<std::mutex> lock(IconMutex());
  Icons().erase(id);
}

bool FindIcon(int id, IconImage* out) {
  std::lock_guard<std::mutex> lock(IconMutex());
  auto it = Icons().find(id);
  if (it == Icons().end()) return false;
  if (out) *out = it->second;
  return true;
}

}  // namespace ui
