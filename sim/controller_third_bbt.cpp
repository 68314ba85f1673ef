// The controller's 3rd bad-block table (vendor 0x47 read, 0x48 write; see sim/third_bbt_area.h)
// and the CE map the host sets (vendor write 0x06, one sector: bytes 0-1 the map, byte 2 the
// dynamic-CE flag), kept until the next power-on.
#include "sim/controller.h"

namespace sim {

bool Controller::ThirdBbtCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes,
                                 AtaRegisters* out) {
  uint8_t sub = static_cast<uint8_t>(cmd.features);
  if (cmd.command == kVendorWrite && sub == 0x06) {
    bool pioOut = cmd.protocol == AtaProtocol::kPioOut || cmd.protocol == AtaProtocol::kDmaOut;
    if (!m_keyOpen || !pioOut || data == nullptr || bytes < 512u) {
      *out = Refuse(cmd);
      return true;
    }
    m_ceMapSet = static_cast<uint16_t>(data[0] | data[1] << 8);
    m_ceMapDynamic = data[2];
    *out = Done(cmd);
    return true;
  }
  bool read = cmd.command == kVendorRead && sub == 0x47;
  bool write = cmd.command == kVendorWrite && sub == 0x48;
  if (!read && !write) return false;
  bool in = cmd.protocol == AtaProtocol::kPioIn || cmd.protocol == AtaProtocol::kDmaIn;
  bool outward = cmd.protocol == AtaProtocol::kPioOut || cmd.protocol == AtaProtocol::kDmaOut;
  uint32_t sectors = CommandSectors(cmd);
  if (!m_keyOpen || (read ? !in : !outward) || data == nullptr || bytes < sectors * 512u) {
    *out = Refuse(cmd);
    return true;
  }
  uint8_t selector = static_cast<uint8_t>(cmd.lba);
  uint32_t offset = static_cast<uint32_t>(cmd.lba >> 8) & 0xFFFF;
  // No table: its area cannot be read until a host writes it.
  if (read && m_config.noThirdBbt && !m_thirdBbt.Written(selector)) {
    *out = Refuse(cmd);
    return true;
  }
  bool ok = read ? m_thirdBbt.Read(m_flash, selector, offset, sectors, data)
                 : m_thirdBbt.Write(m_flash, selector, offset, sectors, data);
  *out = ok ? Done(cmd) : Refuse(cmd);
  return true;
}

void Controller::ThirdBbtIdentify(uint8_t out[512]) const { (void)out; }

void Controller::ThirdBbtSystemInfo(uint8_t out[512]) const { (void)out; }

void Controller::ThirdBbtPowerOn() {
  m_ceMapSet = 0;
  m_ceMapDynamic = 0;
}

}  // namespace sim
