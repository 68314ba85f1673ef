// The controller's media faults, DRAM, SMART reset and security-erase busy states, and the
// flash timing parts: pad set-up, page write to a flash position and the delay-line scan.
//
// Vendor writes of this part (0x31, sub-code in features; LBA low / mid / high):
//   0x02  reset SMART; the card state shows busy for smartResetBusy reads, then smartResetState
//   0x05  lift the security-frozen state (unless unfreezeFails)
//   0x21  one page to flash: die / channel / bank
//   0x52  thermal-sensor probe at the position in the device register's low four bits; the
//         card state then carries the sensor byte in byte 12 (0: none there)
//   0xAA  pad and drive-strength set-up, two sectors
//   0xAB  delay-line scan at die / channel (0xFF all) / bank; the result record goes to SRAM
//         window 0:
//           0  ch 0 read min    2 ch 0 read max    4 ch 0 write min    6 ch 0 write max
//           8  ch 1 read min   10 ch 1 read max   12 ch 1 write min   14 ch 1 write max
//          16  ch 0 read delay 18 ch 0 write delay 20 ch 1 read delay  22 ch 1 write delay
//         (16-bit little-endian; 0xAAAA where an edge was not found). The duty code in force is
//         bits 8-11 of register 0x04002180.
#include <cstring>

#include "sim/controller.h"

namespace sim {

namespace {

constexpr uint32_t kRegRebDuty = 0x04002180;
constexpr uint8_t kErrorUnc = 0x40;

void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool IsMediaCommand(uint8_t c) {
  switch (c) {
    case 0x20:
    case 0x24:
    case 0x25:
    case 0xC8:
    case 0x30:
    case 0x34:
    case 0x35:
    case 0xCA:
      return true;
    default:
      return false;
  }
}

bool IsWrite(uint8_t c) { return c == 0x30 || c == 0x34 || c == 0x35 || c == 0xCA; }

uint64_t CommandLba(const AtaCommand& cmd) {
  return cmd.ext48 ? cmd.lba : ((cmd.lba & 0xFFFFFF) | uint64_t{cmd.device & 0x0Fu} << 24);
}

}  // namespace

void Controller::MediaTestSetUp() {
  for (uint64_t lba : m_config.unreadableLbas) m_media.SetFault(lba, Media::Fault::kUnreadable);
  for (uint64_t lba : m_config.unwritableLbas) m_media.SetFault(lba, Media::Fault::kUnwritable);
  for (uint64_t lba : m_config.alteredLbas) m_media.SetFault(lba, Media::Fault::kAltered);
  for (uint64_t s : m_config.dramAlteredSectors) m_dram.SetFault(s, Media::Fault::kAltered);
  if (m_config.securityLocked) {
    m_securityEnabled = true;
    m_securityLocked = true;
  }
}

bool Controller::PendingCardState(uint8_t* status) const {
  if (!m_pendingActive) return false;
  if (m_pendingBusy != 0) {
    if (m_pendingBusy > 0) --m_pendingBusy;
    *status = kStatusBusy;
    return true;
  }
  m_pendingActive = false;
  *status = m_pendingState;
  return true;
}

AtaRegisters Controller::DramAccess(const AtaCommand& cmd, uint8_t* data, bool write) {
  uint64_t sector = CommandLba(cmd);
  uint32_t sectors = CommandSectors(cmd);
  if (sector + sectors > uint64_t{m_config.dramMb} * 2048) return Refuse(cmd, kErrorIdnf);
  if (write) {
    m_dram.Write(sector, sectors, data);
  } else {
    m_dram.Read(sector, sectors, data);
  }
  return Done(cmd);
}

AtaRegisters Controller::DelayLineScan(const AtaCommand& cmd) {
  int die = static_cast<uint8_t>(cmd.lba);
  int bank = static_cast<uint8_t>(cmd.lba >> 16);
  int duty = static_cast<int>(Register(kRegRebDuty) >> 8 & 0x0F);
  for (const std::array<int, 3>& f : m_config.sdllFails) {
    if ((f[0] < 0 || f[0] == duty) && (f[1] < 0 || f[1] == bank) && (f[2] < 0 || f[2] == die)) {
      return Refuse(cmd);
    }
  }
  uint8_t record[512] = {};
  for (int ch = 0; ch < 2; ++ch) {
    uint16_t edges[4] = {m_config.readWindow[0], m_config.readWindow[1], m_config.writeWindow[0],
                         m_config.writeWindow[1]};
    // Later overrides win over earlier ones.
    for (const DriveConfig::SdllWindow& w : m_config.sdllWindows) {
      if (w.channel != ch || (w.bank >= 0 && w.bank != bank) || (w.die >= 0 && w.die != die) ||
          (w.duty >= 0 && w.duty != duty)) {
        continue;
      }
      edges[w.write ? 2 : 0] = w.min;
      edges[w.write ? 3 : 1] = w.max;
    }
    for (int i = 0; i < 4; ++i) PutU16(record + ch * 8 + i * 2, edges[i]);
  }
  for (int i = 0; i < 4; ++i) PutU16(record + 16 + i * 2, m_config.sdllDelays[i]);
  WriteSram(0, record, sizeof record);
  return Done(cmd);
}

bool Controller::MediaTestCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes,
                                  AtaRegisters* out) {
  (void)bytes;
  bool in = cmd.protocol == AtaProtocol::kPioIn || cmd.protocol == AtaProtocol::kDmaIn;
  bool outward = cmd.protocol == AtaProtocol::kPioOut || cmd.protocol == AtaProtocol::kDmaOut;
  if (IsMediaCommand(cmd.command)) {
    bool write = IsWrite(cmd.command);
    if (write ? !outward : !in) return false;
    // The MP code in RAM maps 28-bit DMA to the DRAM.
    if ((cmd.command == 0xC8 || cmd.command == 0xCA) && !cmd.ext48 &&
        m_state == FirmwareState::kMCode) {
      *out = DramAccess(cmd, data, write);
      return true;
    }
    if (!MediaReady()) return false;
    uint64_t lba = CommandLba(cmd);
    uint32_t sectors = CommandSectors(cmd);
    if (write ? m_media.WriteFails(lba, sectors) : m_media.ReadFails(lba, sectors)) {
      *out = Refuse(cmd, write ? kErrorAbort : kErrorUnc);
      return true;
    }
    return false;
  }
  if (cmd.command == 0xF4 && outward) {  // SECURITY ERASE UNIT: busy while it erases
    *out = Security(cmd, data);
    if ((out->status & 1) == 0) {
      m_pendingActive = true;
      m_pendingBusy = m_config.eraseBusy;
      m_pendingState = m_config.eraseState;
    }
    return true;
  }
  if (cmd.command != kVendorWrite || !outward || !m_keyOpen) return false;
  switch (cmd.features & 0xFF) {
    case 0x02:  // reset SMART
      m_pendingActive = true;
      m_pendingBusy = m_config.smartResetBusy;
      m_pendingState = m_config.smartResetState;
      *out = Done(cmd);
      return true;
    case 0x21:
      ++m_flashPageWrites;
      *out = Done(cmd);
      return true;
    case 0xAA:
      if (m_config.padSetupRefused) {
        m_padError = true;
        *out = Refuse(cmd);
      } else {
        *out = Done(cmd);
      }
      return true;
    case 0xAB:
      *out = DelayLineScan(cmd);
      return true;
    case 0x52:  // thermal-sensor probe: the position in the device register's low bits
      m_thermalProbe = cmd.device & 0x0F;
      *out = Done(cmd);
      return true;
    default:
      return false;
  }
}

uint8_t Controller::CardStateDevice() const {
  if (m_thermalProbe < 0) return 0xA0;
  if (m_thermalProbe != m_config.thermalSensorAt) return 0x00;
  // The sensor answers with its reading.
  return static_cast<uint8_t>(m_config.temperatures.empty() ? 40 : m_config.temperatures[0]);
}

void Controller::MediaTestIdentify(uint8_t out[512]) const {
  PutU16(out + 89 * 2, m_config.eraseTimeWord);
}

// 0x28 page length in sectors, 0xF4 / 0xF5 the interface and clock scan bytes, 0x138 the DRAM
// sectors, 0x148 / 0x149 the populated banks of channel 0 / 1 (unless already filled).
void Controller::MediaTestSystemInfo(uint8_t out[512]) const {
  const FlashConfig& f = m_flash.Config();
  PutU32(out + 0x28, f.pageSize / 512);
  out[0xF4] = m_config.interfaceScan;
  out[0xF5] = m_config.clockScan;
  PutU32(out + 0x138, m_config.dramMb * 2048u);
  uint32_t channels = f.channels != 0 ? f.channels : 2;
  if (out[0x148] == 0 && out[0x149] == 0 && channels <= 2) {
    uint32_t banks = f.ces / channels;
    uint8_t mask = static_cast<uint8_t>(banks >= 8 ? 0xFF : (1u << banks) - 1);
    out[0x148] = mask;
    if (channels == 2) out[0x149] = mask;
  }
  if (m_padError) {
    PutU32(out + 0xFC, m_config.padErrorInfo);
    PutU16(out + 0x100, m_config.padErrorId);
  }
}

void Controller::MediaTestPowerOn() {
  m_pendingActive = false;
  m_thermalProbe = -1;
  m_padError = false;
}

}  // namespace sim
