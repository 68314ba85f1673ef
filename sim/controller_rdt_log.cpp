// The controller's part of the drive's own RDT run: the logs it left, their lengths and date in
// the system information, the marks in IDENTIFY, and the vendor reads of the logs.
//
// Vendor read 0x21, features: 0x50 bad-block log, 0x51 temperature/time log, 0x52 SDR log,
// 0x54 special test log; LBA mid and high the first sector, the count the sectors.
#include <algorithm>

#include "sim/controller.h"

namespace sim {

namespace {

constexpr size_t kRdtStatusByte = 282;

}  // namespace

bool Controller::RdtLogCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes,
                               AtaRegisters* out) {
  AdvanceOwnRdtRun();
  if (cmd.command != kVendorRead) return false;
  RdtLog log;
  switch (cmd.features & 0xFF) {
    case 0x50:
      log = RdtLog::kBadBlock;
      break;
    case 0x51:
      log = RdtLog::kTemperature;
      break;
    case 0x52:
      log = RdtLog::kSdr;
      break;
    case 0x54:
      log = RdtLog::kSpecial;
      break;
    default:
      return false;
  }
  bool in = cmd.protocol == AtaProtocol::kPioIn || cmd.protocol == AtaProtocol::kDmaIn;
  uint32_t count = CommandSectors(cmd);
  if (!m_keyOpen || !in || data == nullptr || bytes < count * 512u) {
    *out = Refuse(cmd);
    return true;
  }
  uint32_t first = static_cast<uint32_t>((cmd.lba >> 8) & 0xFFFF);
  *out = m_rdt.Read(log, first, count, data) ? Done(cmd) : Refuse(cmd);
  return true;
}

void Controller::RdtLogIdentify(uint8_t out[512]) const { out[kRdtStatusByte] = m_rdt.Marks(); }

void Controller::RdtLogSystemInfo(uint8_t out[512]) const {
  const FlashConfig& f = m_flash.Config();
  // Page length in sectors, blocks of one plane of one die, the fitted CEs.
  out[0x28] = static_cast<uint8_t>(f.pageSize / 512);
  out[0x29] = out[0x2A] = out[0x2B] = 0;
  out[0xCC] = static_cast<uint8_t>(f.blocksPerPlane);
  out[0xCD] = static_cast<uint8_t>(f.blocksPerPlane >> 8);
  uint64_t fitted = 0;
  for (uint32_t ce = 0; ce < 64; ++ce) {
    uint8_t id[8];
    m_flash.ReadId(ce, id);
    if (std::any_of(id, id + 8, [](uint8_t b) { return b != 0; })) fitted |= uint64_t{1} << ce;
  }
  // With channels the flash part lays out the present map by channel.
  if (f.channels == 0) {
    for (int i = 0; i < 8; ++i) out[328 + i] = static_cast<uint8_t>(fitted >> (8 * i));
  }
  m_rdt.FillSystemInfo(out);
  out[0xE2] |= m_config.systemInfoE2;
}

void Controller::RdtLogPowerOn() {}

}  // namespace sim
