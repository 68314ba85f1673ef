#include "drive/flash_id_page.h"

#include "platform/format.h"

int CountFlashIdGroups(const uint8_t page[512], std::string* first) {
  int used = 0;
  if (first) first->clear();
  for (int g = 0; g < 64; ++g) {
    const uint8_t* b = page + g * 8;
    if ((b[0] | b[1] | b[2] | b[3] | b[4] | b[5] | b[6]) == 0) continue;
    if (used++ == 0 && first) {
      *first = platform::Format("%02X %02X %02X %02X %02X %02X %02X", b[0], b[1], b[2], b[3], b[4],
                                b[5], b[6]);
    }
  }
  return used;
}
