#include "sim/info_marks.h"

#include <array>
#include <cstring>

namespace sim {

void WriteMarkedInfoBlock(InfoBlocks& info, const BbtArea& bbt, uint8_t goodMark) {
  std::array<uint8_t, 512> block = {};
  std::memcpy(block.data(), "Kestro", 6);
  if (bbt.HasRdtInfo()) {
    std::array<uint8_t, 64> record = bbt.RdtInfo();
    std::memcpy(block.data() + 401, record.data(), record.size());
  }
  block[511] = goodMark;
  info.Write(0, block.data(), static_cast<uint32_t>(block.size()));
}

}  // namespace sim
