// The controller's program RAM as the boot code loads it: the seed block (whose first 56 bytes
// are the table of 7 sections, address and length each, little-endian), the pieces programmed
// to the address of the last parameter block, the CRC check of a section, and the I-code pieces
// that the loaded code takes after the jump.
//
// A section checks out (CRC reply 0x55AA55AA) when the pieces programmed since the seed cover it
// exactly, without gaps or overlaps; otherwise the reply is the number of bytes not covered
// (or 0x55AA55AB for the section a test marks as failing).
//
// Not thread-safe: the slot that owns the controller serialises every call.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace sim {

constexpr uint32_t kPramCrcGood = 0x55AA55AA;

class ProgramRam {
 public:
  // crcFailSection: index (0-6) of the section whose CRC check always fails; -1 none.
  explicit ProgramRam(int crcFailSection = -1) : m_crcFailSection(crcFailSection) {}

  // Power off: everything is lost.
  void Reset();
  // The seed block: at least 56 bytes. Starts a new load.
  void Seed(const uint8_t* data, uint32_t bytes);
  // One piece; false when no seed came first or the data length differs from the parameter
  // block's length.
  bool Program(uint32_t address, uint32_t length, uint32_t dataBytes);
  // The CRC reply value for a section (address, length).
  uint32_t Crc(uint32_t address, uint32_t length) const;
  // The seed's sections 0 to 5 are all programmed completely.
  bool Loaded() const;
  // I-code pieces, by index; the verify compares with what was programmed.
  bool ProgramICode(uint32_t index, bool last, const uint8_t* data, uint32_t bytes);
  bool VerifyICode(uint32_t index, const uint8_t* data, uint32_t bytes) const;
  bool ICodeComplete() const { return m_iCodeLast; }
  uint32_t PiecesProgrammed() const { return static_cast<uint32_t>(m_pieces.size()); }

 private:
  uint64_t Uncovered(uint32_t address, uint32_t length) const;

  int m_crcFailSection;
  bool m_seeded = false;
  std::array<std::pair<uint32_t, uint32_t>, 7> m_table = {};
  std::multimap<uint32_t, uint32_t> m_pieces;  // address -> length
  std::map<uint32_t, std::vector<uint8_t>> m_iCode;
  bool m_iCodeLast = false;
};

}  // namespace sim
