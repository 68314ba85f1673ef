// Icons by resource id: the program registers its images once; buttons refer to them by id.
#pragma once
#include <cstdint>
#include <vector>

namespace ui {

struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
};

// Replaces any icon of that id. An image whose pixel count does not match its size is refused.
bool RegisterIcon(int id, IconImage image);
void UnregisterIcon(int id);
bool FindIcon(int id, IconImage* out);

}  // namespace ui
