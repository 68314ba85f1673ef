// One ATA command as it reaches the drive, and the registers the drive hands back.
#pragma once
#include <cstdint>

namespace sim {

// How the data moves; what the SAT protocol field or the ATA request flags said.
enum class AtaProtocol : uint8_t { kNonData, kPioIn, kPioOut, kDmaIn, kDmaOut };

struct AtaCommand {
  uint8_t command = 0;
  uint16_t features = 0;
  uint16_t count = 0;
  uint64_t lba = 0;  // 48 bits; for a 28-bit command bits 27:24 come from the device register
  uint8_t device = 0;
  bool ext48 = false;
  AtaProtocol protocol = AtaProtocol::kNonData;
};

// Output registers: error, count, LBA, device, status.
struct AtaRegisters {
  uint8_t error = 0;
  uint16_t count = 0;
  uint64_t lba = 0;
  uint8_t device = 0;
  uint8_t status = 0x50;
};

constexpr uint8_t kStatusReady = 0x50;  // DRDY | DSC
constexpr uint8_t kStatusError = 0x51;  // DRDY | DSC | ERR
constexpr uint8_t kStatusBusy = 0x80;
constexpr uint8_t kErrorAbort = 0x04;
constexpr uint8_t kErrorIdnf = 0x10;

// Sectors a data command moves: 0 stands for 256 (28-bit) or 65536 (48-bit).
inline uint32_t CommandSectors(const AtaCommand& c) {
  if (c.count != 0) return c.count;
  return c.ext48 ? 65536u : 256u;
}

}  // namespace sim
