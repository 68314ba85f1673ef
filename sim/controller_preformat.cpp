// The controller's pre-format, info-block record and SMART area, RDT parameter block.
//
// Pre-format (vendor write 0x08): two sectors (MP form) hold the info-block record and the SMART
// area, which become info blocks 0 and 1; one sector (RDT form) is the RDT parameter block,
// which the drive keeps for its own test. The result record (vendor read 0x07) answers
// 0xFF, or the failing result of the station file. Once a pre-format wrote info block 0,
// IDENTIFY reports the record's serial number and model.
#include <algorithm>
#include <cstring>

#include "sim/controller.h"

namespace sim {

namespace {

constexpr uint8_t kPreFormat = 0x08;

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

bool Controller::PreFormatCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes,
                                  AtaRegisters* out) {
  if (cmd.command != kVendorWrite || (cmd.features & 0xFF) != kPreFormat) return false;
  uint32_t sectors = CommandSectors(cmd);
  bool writes = cmd.protocol == AtaProtocol::kPioOut || cmd.protocol == AtaProtocol::kDmaOut;
  if (!writes || !m_keyOpen || (sectors != 1 && sectors != 2) || bytes < sectors * 512u) {
    *out = Refuse(cmd);
    return true;
  }
  ++m_preFormats;
  std::vector<uint8_t>& result = m_info.PreFormatResult();
  std::fill(result.begin(), result.end(), 0);
  uint8_t code = m_config.preFormatResult;
  result[0] = code;
  if (code == 0xFF) {
    Put32(result.data() + 8, 0xFFFFFFFFu);
    Put32(result.data() + 12, 0xFFFFFFFFu);
    if (sectors == 2) {
      m_info.Write(0, data, 512);
      m_preFormatIdentity = true;
      m_info.Write(1, data + 512, 512);
    } else {
      m_preFormatRdtBlock.assign(data, data + 512);
    }
  } else {
    std::memcpy(result.data() + 2, m_config.preFormatFieldSizes.data(), 4);
    result[6] = static_cast<uint8_t>(m_config.preFormatFailCEs);
    result[7] = static_cast<uint8_t>(m_config.preFormatFailCEs >> 8);
    Put32(result.data() + 8, m_config.preFormatFailAddr[0]);
    Put32(result.data() + 12, m_config.preFormatFailAddr[1]);
  }
  *out = Done(cmd);
  return true;
}

// Info block 0 keeps the serial number at bytes 18-37 and the model at 38-77, each already in
// the byte order of IDENTIFY's text fields (words 10-19 and 27-46). The boot code keeps its own
// model.
void Controller::PreFormatIdentify(uint8_t out[512]) const {
  if (!m_preFormatIdentity) return;
  uint8_t record[512] = {};
  if (!m_info.Read(0, record, sizeof record)) return;
  std::memcpy(out + 20, record + 18, 20);
  if (m_state != FirmwareState::kBoot) std::memcpy(out + 54, record + 38, 40);
}

void Controller::PreFormatSystemInfo(uint8_t out[512]) const { (void)out; }

void Controller::PreFormatPowerOn() {}

}  // namespace sim
