// DOWNLOAD MICROCODE (0x92) with offsets, subcommand 3: the host sends the firmware image in
// pieces; the block count is count 7:0 and LBA low 15:8, the buffer offset in 512-byte blocks is
// LBA mid 7:0 and LBA high 15:8. The drive takes the pieces in order from offset 0 and, once the
// whole image named by its header has arrived and checks out, runs it as its flash firmware.
//
// What the drive checks in the image header (big-endian):
//   2-3 IC type 0x0C27; 4,5,6,20,28 the five version characters; 7-10 program-RAM size P;
//   14-17 normal code size N; 18-19 16-bit byte sum of the normal code; 510-511 0x55 0xAA.
// The firmware then reports the revision "SBF" followed by the version.
#include <algorithm>
#include <string>

#include "sim/controller.h"

namespace sim {

namespace {

constexpr uint8_t kMicrocodeOffsetsMode = 0x03;
constexpr size_t kHeaderSize = 512;
// More than the largest image the station sends; a drive has a bounded download buffer.
constexpr size_t kMicrocodeBufferLimit = 8u << 20;

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Length of the image the header describes; 0 when the header is not one the drive takes.
uint64_t ImageLength(const std::vector<uint8_t>& image) {
  if (image.size() < kHeaderSize) return 0;
  if (image[510] != 0x55 || image[511] != 0xAA) return 0;
  if (((image[2] << 8) | image[3]) != 0x0C27) return 0;
  return kHeaderSize + uint64_t{Be32(&image[7])} + Be32(&image[14]);
}

bool NormalCodeSumMatches(const std::vector<uint8_t>& image) {
  uint64_t start = kHeaderSize + uint64_t{Be32(&image[7])};
  uint64_t length = Be32(&image[14]);
  uint32_t sum = 0;
  for (uint64_t i = 0; i < length; ++i) sum = (sum + image[start + i]) & 0xFFFF;
  return sum == ((uint32_t{image[18]} << 8) | image[19]);
}

}  // namespace

AtaRegisters Controller::DownloadMicrocode(const AtaCommand& cmd, const uint8_t* data) {
  if ((cmd.features & 0xFF) != kMicrocodeOffsetsMode) return Refuse(cmd);
  uint32_t blocks = (cmd.count & 0xFF) | (static_cast<uint32_t>(cmd.lba & 0xFF) << 8);
  uint32_t offset = static_cast<uint32_t>((cmd.lba >> 8) & 0xFFFF);
  // A piece that does not follow the last one starts the download again, or is refused.
  if (offset == 0) m_microcode.clear();
  if (blocks == 0 || size_t{offset} * 512 != m_microcode.size() ||
      m_microcode.size() + size_t{blocks} * 512 > kMicrocodeBufferLimit) {
    m_microcode.clear();
    return Refuse(cmd);
  }
  m_microcode.insert(m_microcode.end(), data, data + size_t{blocks} * 512);
  uint64_t length = ImageLength(m_microcode);
  if (m_microcode.size() >= kHeaderSize && length == 0) {
    m_microcode.clear();
    return Refuse(cmd);
  }
  if (length == 0 || m_microcode.size() < length) return Done(cmd);  // more pieces to come
  // The last piece: the image is complete (the tail of its last sector is padding).
  if (m_microcode.size() - length >= 512 || !NormalCodeSumMatches(m_microcode)) {
    m_microcode.clear();
    return Refuse(cmd);
  }
  const std::vector<uint8_t>& h = m_microcode;
  const char version[5] = {static_cast<char>(h[4]), static_cast<char>(h[5]),
                           static_cast<char>(h[6]), static_cast<char>(h[20]),
                           static_cast<char>(h[28])};
  m_config.firmware = "SBF" + std::string(version, 5);
  m_flashCode = FirmwareState::kFlashFirmware;
  m_state = FirmwareState::kFlashFirmware;
  m_keyOpen = false;
  ++m_microcodeUpdates;
  m_microcode.clear();
  return Done(cmd);
}

}  // namespace sim
