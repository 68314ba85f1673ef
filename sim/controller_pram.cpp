// The controller's side of a download into program RAM (see sim/pram.h).
//
//   write 0x80  seed block (32 sectors)
//   write 0x40  one piece of program-RAM code, to the address and length of the parameter
//               block in SRAM window 0 (bytes 0-3 address, 4-7 length, little-endian);
//               LBA mid = program flag, 1 (a piece without it is refused)
//   read  0x30  CRC of the section named by that parameter block: bytes 8-11 of the reply
//   write 0xBD  I-code piece: LBA mid = last-piece flag, LBA high = piece index (loaded code only)
//   write 0xBE  I-code verify: LBA high = piece index
#include <algorithm>
#include <cstring>

#include "sim/controller.h"

namespace sim {

namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

bool Controller::IsPramCommand(uint8_t subCode, bool write) const {
  if (write) return subCode == 0x80 || subCode == 0x40 || subCode == 0xBD || subCode == 0xBE;
  return subCode == 0x30;
}

AtaRegisters Controller::PramCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes) {
  uint32_t length = std::min(bytes, CommandSectors(cmd) * 512u);
  uint8_t lbaMid = static_cast<uint8_t>(cmd.lba >> 8);
  uint8_t lbaHigh = static_cast<uint8_t>(cmd.lba >> 16);
  uint8_t parameter[512];
  ReadSram(0, parameter, sizeof parameter);
  switch (cmd.features & 0xFF) {
    case 0x80:  // the boot code takes a seed only
      if (m_state != FirmwareState::kBoot || data == nullptr) return Refuse(cmd);
      m_pram.Seed(data, length);
      return Done(cmd);
    case 0x40:
      if (m_state != FirmwareState::kBoot || lbaMid != 1 ||
          !m_pram.Program(Le32(parameter), Le32(parameter + 4), length)) {
        return Refuse(cmd);
      }
      return Done(cmd);
    case 0x30:
      if (data == nullptr) return Refuse(cmd);
      std::memset(data, 0, bytes);
      if (length >= 12) PutLe32(data + 8, m_pram.Crc(Le32(parameter), Le32(parameter + 4)));
      return Done(cmd);
    case 0xBD:
      if (m_state != FirmwareState::kMCode ||
          !m_pram.ProgramICode(lbaHigh, lbaMid != 0, data, length)) {
        return Refuse(cmd);
      }
      return Done(cmd);
    case 0xBE:
      if (m_state != FirmwareState::kMCode || !m_pram.VerifyICode(lbaHigh, data, length)) {
        return Refuse(cmd);
      }
      return Done(cmd);
    default:
      return Refuse(cmd);
  }
}

}  // namespace sim
