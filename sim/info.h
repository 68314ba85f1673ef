// The drive's info blocks 0 to 3 (blocks 0 to 2 hold one sector, block 3 four) and the
// pre-format result, kept as the drive stores them.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace sim {

class InfoBlocks {
 public:
  static constexpr uint32_t kBlocks = 4;
  // A fresh drive: block 1 holds the SMART entry table (see kSmartEntries in info.cpp).
  InfoBlocks();
  // The SMART attributes a drive reports, in the order of the entry table: identifier and
  // entry kind (bytes 8-9 of the table entry): 0x0100 or 0x0302 a counter, 0x0702 protect mode.
  struct SmartEntry {
    uint8_t id;
    uint16_t kind;
  };
  static const SmartEntry kSmartEntries[7];

  // Bytes a block holds.
  static uint32_t Size(uint32_t block) { return block == 3 ? 2048 : 512; }
  // Copies up to `bytes` of the block into out (the rest zero); false for an unknown block.
  bool Read(uint32_t block, uint8_t* out, uint32_t bytes) const;
  bool Write(uint32_t block, const uint8_t* data, uint32_t bytes);
  std::vector<uint8_t>& PreFormatResult() { return m_preFormatResult; }

 private:
  std::array<std::vector<uint8_t>, kBlocks> m_blocks;
  std::vector<uint8_t> m_preFormatResult = std::vector<uint8_t>(512, 0);
};

}  // namespace sim
