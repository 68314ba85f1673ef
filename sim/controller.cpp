#include "sim/controller.h"

#include <algorithm>
#include <cstring>

#include "sim/info_marks.h"

namespace sim {

namespace {

void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// ATA strings: blank-padded, two characters a word, the first in the high byte.
void PutAtaString(uint8_t* identify, int firstWord, int words, const std::string& text) {
  std::string padded = text.substr(0, static_cast<size_t>(words) * 2);
  padded.resize(static_cast<size_t>(words) * 2, ' ');
  for (int w = 0; w < words; ++w) {
    identify[(firstWord + w) * 2] = static_cast<uint8_t>(padded[w * 2 + 1]);
    identify[(firstWord + w) * 2 + 1] = static_cast<uint8_t>(padded[w * 2]);
  }
}

void PutWord(uint8_t* identify, int word, uint16_t value) { PutU16(identify + word * 2, value); }

// Sectors of a drive of the given decimal gigabytes (the IDEMA rule).
uint64_t IdemaSectors(uint64_t gb) {
  return gb >= 50 ? 97696368ULL + 1953504ULL * (gb - 50) : gb * 1953525168ULL / 1000;
}

uint8_t Log2(uint32_t value) {
  uint8_t n = 0;
  while (value > 1) {
    value >>= 1;
    ++n;
  }
  return n;
}

bool IsFlashCode(FirmwareState s) {
  return s == FirmwareState::kFlashFirmware || s == FirmwareState::kRdtFirmware;
}

// The controller ID of a drive whose station file names none: from the serial, every field
// (Y, X, wafer, lot IDs 4 to 1) non-zero as on a sound controller.
uint64_t DefaultControllerId(const std::string& serial) {
  static constexpr int kFields[][2] = {{0, 6}, {6, 7}, {13, 5}, {18, 6}, {24, 6}, {30, 6}, {36, 6}};
  uint64_t id = HashText("controller:" + serial) & ((uint64_t{1} << 42) - 1);
  for (const auto& [shift, bits] : kFields) {
    if ((id >> shift & ((uint64_t{1} << bits) - 1)) == 0) id |= uint64_t{1} << shift;
  }
  return id;
}

}  // namespace

Controller::Controller(const DriveConfig& config)
    : m_config(config),
      m_flash(config.flash, config.serial),
      m_bbt(m_flash, static_cast<uint8_t>(config.flash.cell)),
      m_state(config.state),
      m_flashCode(IsFlashCode(config.state) ? config.state : FirmwareState::kBoot),
      m_securityFrozen(config.securityFrozen) {
  m_nativeSectors = config.sectors;
  if (m_nativeSectors == 0) m_nativeSectors = IdemaSectors(m_flash.RawBytes() >> 30);
  if (m_nativeSectors == 0) m_nativeSectors = m_flash.RawBytes() / 512 * 9 / 10;
  m_maxSectors = m_nativeSectors;
  uint64_t id = config.controllerId >= 0 ? static_cast<uint64_t>(config.controllerId)
                                         : DefaultControllerId(config.serial);
  m_registers[kRegFuseState] = 0x00010000;  // trim good die, UART and JTAG open
  m_registers[kRegControllerIdLow] = static_cast<uint32_t>(id);
  m_registers[kRegControllerIdHigh] = static_cast<uint32_t>((id >> 32) & 0x3FF) | 1u << 16;
  m_registers[kRegCtlVersion] = 0x01;
  if (config.goodMark >= 0) {
    WriteMarkedInfoBlock(m_info, m_bbt, static_cast<uint8_t>(config.goodMark));
  }
  MediaTestSetUp();
}

void Controller::PowerOff() {
  m_powered = false;
  m_pram.Reset();
  m_keyOpen = false;
  m_standby = false;
  m_erasePrepared = false;
  if (!m_maxPersistent) m_maxSectors = m_nativeSectors;
}

void Controller::PowerOn() {
  if (m_powered) return;
  m_powered = true;
  ++m_powerCycles;
  m_status = kStatusReady;
  m_state = m_flashCode;
  m_securityFrozen = m_config.securityFrozen;
  if (m_securityEnabled) m_securityLocked = true;
  IspPowerOn();
  PreFormatPowerOn();
  ScanPowerOn();
  MediaTestPowerOn();
  RdtLogPowerOn();
  ThirdBbtPowerOn();
}

const std::string& Controller::Revision() const {
  switch (m_state) {
    case FirmwareState::kBoot:
      return m_config.bootCode;
    case FirmwareState::kMCode:
      return m_config.mCode;
    case FirmwareState::kRdtFirmware:
      return m_config.rdtFirmware;
    case FirmwareState::kFlashFirmware:
      break;
  }
  return m_config.firmware;
}

uint32_t Controller::Register(uint32_t address) const {
  auto it = m_registers.find(address);
  return it == m_registers.end() ? 0 : it->second;
}

uint16_t Controller::SecurityWord() const {
  uint16_t w = 0x0001;  // supported
  if (m_securityEnabled) w |= 0x0002;
  if (m_securityLocked) w |= 0x0004;
  if (m_securityFrozen) w |= 0x0008;
  if (m_config.securityExpired) w |= 0x0010;
  return w;
}

void Controller::ReadIcFirmwareName(uint8_t out[16]) const {
  uint8_t words[16] = {};
  PutAtaString(words, 0, 4, Revision());
  std::memcpy(out, words, 16);
}

void Controller::BuildIdentify(uint8_t out[512]) const {
  std::memset(out, 0, 512);
  bool boot = m_state == FirmwareState::kBoot;
  uint64_t sectors = m_maxSectors;
  PutWord(out, 0, 0x0040);
  PutWord(out, 1, 16383);
  PutWord(out, 3, 16);
  PutWord(out, 6, 63);
  PutAtaString(out, 10, 10, m_config.serial);
  PutAtaString(out, 23, 4, Revision());
  PutAtaString(out, 27, 20, boot ? m_config.bootModel : m_config.model);
  PutWord(out, 47, 0x8010);
  PutWord(out, 49, 0x2F00);
  PutWord(out, 50, 0x4000);
  PutWord(out, 53, 0x0007);
  PutWord(out, 54, 16383);
  PutWord(out, 55, 16);
  PutWord(out, 56, 63);
  PutU32(out + 57 * 2, 16383u * 16u * 63u);
  PutWord(out, 59, 0x0110);
  PutU32(out + 60 * 2, static_cast<uint32_t>(std::min<uint64_t>(sectors, 0x0FFFFFFF)));
  PutWord(out, 63, 0x0007);
  PutWord(out, 64, 0x0003);
  for (int w = 65; w <= 68; ++w) PutWord(out, w, 120);
  PutWord(out, 75, 31);
  uint8_t gen = std::clamp<uint8_t>(m_config.sataGeneration, 1, 3);
  static const uint16_t kGenerations[] = {0, 0x02, 0x06, 0x0E};
  PutWord(out, 76, static_cast<uint16_t>(0x0100 | kGenerations[gen]));
  PutWord(out, 77, static_cast<uint16_t>(gen << 1));
  PutWord(out, 78, m_config.devSleepSupported ? 0x0100 : 0);
  PutWord(out, 79, m_devSleep ? 0x0100 : 0);
  PutWord(out, 80, 0x01F0);
  PutWord(out, 82, 0x7403);  // SMART, security, write cache, look-ahead, NOP... as a drive has
  PutWord(out, 83, 0x7400);  // 48-bit, flush cache, flush cache ext
  PutWord(out, 84, 0x4000);
  PutWord(out, 85, 0x7403);
  PutWord(out, 86, 0xB400);
  PutWord(out, 87, 0x4000);
  PutWord(out, 88, 0x407F);
  for (int w = 0; w < 4; ++w) PutWord(out, 100 + w, static_cast<uint16_t>(sectors >> (16 * w)));
  PutWord(out, 106, 0x4000);
  PutWord(out, 128, SecurityWord());
  PutWord(out, 217, 0x0001);  // non-rotating medium
  IspIdentify(out);
  PreFormatIdentify(out);
  ScanIdentify(out);
  MediaTestIdentify(out);
  RdtLogIdentify(out);
  ThirdBbtIdentify(out);
  uint8_t sum = 0xA5;
  for (int i = 0; i < 510; ++i) sum = static_cast<uint8_t>(sum + out[i]);
  out[510] = 0xA5;
  out[511] = static_cast<uint8_t>(-sum);
}

void Controller::BuildSystemInfo(uint8_t out[512]) const {
  std::memset(out, 0, 512);
  const FlashConfig& f = m_flash.Config();
  out[0x00] = static_cast<uint8_t>(f.ces);
  out[0x01] = 2;  // flash channels
  out[0x02] = static_cast<uint8_t>(f.channels != 0 ? f.channels : static_cast<uint32_t>(f.cell));
  out[0x03] = Log2(std::max<uint32_t>(m_config.dramMb, 1));
  PutU16(out + 0x04, static_cast<uint16_t>(f.pagesPerBlock));
  out[0x06] = static_cast<uint8_t>(f.diesPerCe);
  PutU32(out + 0x10, f.pageSize);
  PutU32(out + 0x1C, m_flash.BlocksPerCe());
  PutU32(out + 0x28, 0x11);  // flash interface timing
  out[0xC9] = static_cast<uint8_t>(m_config.dashVersion.size() > 0 ? m_config.dashVersion[0] : '0');
  out[0xCA] = static_cast<uint8_t>(m_config.dashVersion.size() > 1 ? m_config.dashVersion[1] : '0');
  PutU32(out + 0xD0, static_cast<uint32_t>(m_flash.GoodBlocks()));
  PutU32(out + 0xD4, m_flash.SectorsPerBlock());
  PutU32(out + 0xD8,
         static_cast<uint32_t>(m_nativeSectors / std::max<uint32_t>(m_flash.SectorsPerBlock(), 1)));
  if (f.planes == 2) out[0xE4] |= 0x02;
  if (f.planes == 4) out[0xE8] |= 0x80;
  switch (f.pageSize) {
    case 2048:
      out[0xE5] |= 0x40;
      break;
    case 4096:
      out[0xE4] |= 0x04;
      break;
    case 8192:
      out[0xE4] |= 0x08;
      break;
    case 16384:
      out[0xE7] |= 0x20;
      break;
    default:
      break;
  }
  out[0xE5] |= f.cell == CellType::kMlc ? 0x08 : f.cell == CellType::kSlc ? 0x10 : 0x20;
  PutU32(out + 0xFC, m_config.initErrorInfo);
  PutU16(out + 0x100, m_config.initErrorId);
  out[0x136] = 0x01;
  uint64_t dieBytes = m_flash.BlockBytes() * f.planes * f.blocksPerPlane;
  out[0x169] = static_cast<uint8_t>(std::min<uint64_t>(dieBytes >> 30, 255));
  out[0x16A] = static_cast<uint8_t>(std::min<uint32_t>(m_flash.MaxBadPerPlane(), 255));
  out[0x16D] = 1;
  IspSystemInfo(out);
  PreFormatSystemInfo(out);
  ScanSystemInfo(out);
  MediaTestSystemInfo(out);
  RdtLogSystemInfo(out);
  ThirdBbtSystemInfo(out);
  ParamPageSystemInfo(out);
}

AtaRegisters Controller::Refuse(const AtaCommand& cmd, uint8_t error) {
  AtaRegisters r;
  r.error = error;
  r.count = cmd.count;
  r.lba = cmd.lba;
  r.device = cmd.device;
  r.status = m_status = kStatusError;
  return r;
}

AtaRegisters Controller::Done(const AtaCommand& cmd) {
  AtaRegisters r;
  r.count = cmd.count;
  r.lba = cmd.lba;
  r.device = cmd.device;
  r.status = m_status = kStatusReady;
  return r;
}

bool Controller::MediaReady() const { return IsFlashCode(m_state) && !m_securityLocked; }

AtaRegisters Controller::MediaAccess(const AtaCommand& cmd, uint8_t* data, bool write) {
  if (!MediaReady()) return Refuse(cmd);
  uint64_t lba = cmd.ext48 ? cmd.lba : ((cmd.lba & 0xFFFFFF) | uint64_t{cmd.device & 0x0Fu} << 24);
  uint32_t sectors = CommandSectors(cmd);
  if (lba + sectors > m_maxSectors) return Refuse(cmd, kErrorIdnf);
  m_standby = false;
  if (write) {
    m_media.Write(lba, sectors, data);
    m_sectorsWritten += sectors;
  } else {
    m_media.Read(lba, sectors, data);
  }
  return Done(cmd);
}

AtaRegisters Controller::Execute(const AtaCommand& cmd, uint8_t* data, uint32_t bytes) {
  // Which way each command moves data; a command sent with another protocol is refused, as the
  // drive and the host would disagree on the transfer.
  bool in = cmd.protocol == AtaProtocol::kPioIn || cmd.protocol == AtaProtocol::kDmaIn;
  bool out = cmd.protocol == AtaProtocol::kPioOut || cmd.protocol == AtaProtocol::kDmaOut;
  auto needs = [&](int direction) {  // 0 none, 1 in, 2 out
    return direction == 0 ? (!in && !out) : direction == 1 ? in : out;
  };
  if ((in || out) && (data == nullptr || bytes < CommandSectors(cmd) * 512u)) return Refuse(cmd);
  const std::array<uint8_t, 6>& key = m_config.accessKey;
  if (cmd.command == key[5]) return needs(0) ? AccessKey(cmd) : Refuse(cmd);
  AtaRegisters answer{};
  if (IspCommand(cmd, data, bytes, &answer)) return answer;
  if (PreFormatCommand(cmd, data, bytes, &answer)) return answer;
  if (ScanCommand(cmd, data, bytes, &answer)) return answer;
  if (MediaTestCommand(cmd, data, bytes, &answer)) return answer;
  if (RdtLogCommand(cmd, data, bytes, &answer)) return answer;
  if (ThirdBbtCommand(cmd, data, bytes, &answer)) return answer;
  switch (cmd.command) {
    case 0xEC:  // IDENTIFY DEVICE
      if (!needs(1)) return Refuse(cmd);
      BuildIdentify(data);
      return Done(cmd);
    case 0x20:
    case 0xC8:
      if (cmd.ext48 || !needs(1)) return Refuse(cmd);
      return MediaAccess(cmd, data, false);
    case 0x24:
    case 0x25:
      if (!cmd.ext48 || !needs(1)) return Refuse(cmd);
      return MediaAccess(cmd, data, false);
    case 0x30:
    case 0xCA:
      if (cmd.ext48 || !needs(2)) return Refuse(cmd);
      return MediaAccess(cmd, data, true);
    case 0x34:
    case 0x35:
      if (!cmd.ext48 || !needs(2)) return Refuse(cmd);
      return MediaAccess(cmd, data, true);
    case 0x92:  // DOWNLOAD MICROCODE
      if (!needs(2)) return Refuse(cmd);
      return DownloadMicrocode(cmd, data);
    case 0xE7:  // FLUSH CACHE
    case 0xEA:
    case 0xE1:  // IDLE IMMEDIATE
      if (!needs(0)) return Refuse(cmd);
      m_standby = false;
      return Done(cmd);
    case 0xE0:  // STANDBY IMMEDIATE
      if (!needs(0)) return Refuse(cmd);
      m_standby = true;
      return Done(cmd);
    case 0xE5: {  // CHECK POWER MODE
      if (!needs(0)) return Refuse(cmd);
      AtaRegisters r = Done(cmd);
      r.count = m_standby ? 0x00 : 0xFF;
      return r;
    }
    case 0xEF:  // SET FEATURES
      if (!needs(0)) return Refuse(cmd);
      if ((cmd.features & 0xFF) == 0x10 || (cmd.features & 0xFF) == 0x90) {
        if ((cmd.count & 0xFF) == 0x09) {
          if (!m_config.devSleepSupported) return Refuse(cmd);
          m_devSleep = (cmd.features & 0xFF) == 0x10;
        }
      }
      return Done(cmd);
    case 0xF8:  // READ NATIVE MAX ADDRESS
    case 0x27: {
      if (!needs(0) || (cmd.command == 0x27) != cmd.ext48) return Refuse(cmd);
      AtaRegisters r = Done(cmd);
      uint64_t max = m_nativeSectors - 1;
      if (cmd.ext48) {
        r.lba = max;
      } else {
        max = std::min<uint64_t>(max, 0x0FFFFFFF);
        r.lba = max & 0xFFFFFF;
        r.device = static_cast<uint8_t>((cmd.device & 0xF0) | ((max >> 24) & 0x0F));
      }
      return r;
    }
    case 0xF9:  // SET MAX ADDRESS
    case 0x37: {
      if (!needs(0) || (cmd.command == 0x37) != cmd.ext48) return Refuse(cmd);
      uint64_t max =
          cmd.ext48 ? cmd.lba : ((cmd.lba & 0xFFFFFF) | uint64_t{cmd.device & 0x0Fu} << 24);
      if (max >= m_nativeSectors) return Refuse(cmd, kErrorIdnf);
      m_maxSectors = max + 1;
      m_maxPersistent = (cmd.count & 0x01) != 0;  // VV
      return Done(cmd);
    }
    case 0xB0:
      return Smart(cmd, data);
    case 0xF1:
    case 0xF2:
    case 0xF3:
    case 0xF4:
    case 0xF5:
    case 0xF6:
      if (!needs((cmd.command == 0xF3 || cmd.command == 0xF5) ? 0 : 2)) return Refuse(cmd);
      return Security(cmd, data);
    case 0xE8:  // WRITE BUFFER
      if (!needs(2) || CommandSectors(cmd) != 1) return Refuse(cmd);
      std::memcpy(m_hostBuffer.data(), data, 512);
      return Done(cmd);
    case 0xE4:  // READ BUFFER
      if (!needs(1) || CommandSectors(cmd) != 1) return Refuse(cmd);
      std::memcpy(data, m_hostBuffer.data(), 512);
      return Done(cmd);
    case kIcFirmwareNameCommand: {
      if (!needs(1)) return Refuse(cmd);
      std::memset(data, 0, bytes);
      ReadIcFirmwareName(data);
      return Done(cmd);
    }
    case kVendorRead:
      if (!needs(1)) return Refuse(cmd);
      return VendorRead(cmd, data, bytes);
    case kVendorWrite:
      if (!needs(2)) return Refuse(cmd);
      return VendorWrite(cmd, data, bytes);
    default:
      return Refuse(cmd);
  }
}

bool Controller::MovesNoData(uint8_t command) const {
  if (command == m_config.accessKey[5]) return true;
  switch (command) {
    case 0xE0:
    case 0xE1:
    case 0xE5:
    case 0xE7:
    case 0xEA:
    case 0xEF:
    case 0xF8:
    case 0xF9:
    case 0x27:
    case 0x37:
    case 0xF3:
    case 0xF5:
      return true;
    default:
      return false;
  }
}

AtaRegisters Controller::AccessKey(const AtaCommand& cmd) {
  const std::array<uint8_t, 6>& key = m_config.accessKey;
  uint8_t regs[5] = {static_cast<uint8_t>(cmd.count), static_cast<uint8_t>(cmd.lba),
                     static_cast<uint8_t>(cmd.lba >> 8), static_cast<uint8_t>(cmd.lba >> 16),
                     cmd.device};
  if (std::memcmp(regs, key.data(), 5) != 0) return Refuse(cmd);
  m_keyOpen = true;
  AtaRegisters r = Done(cmd);
  // An accepted key answers count 1 and LBA 1.
  r.count = 1;
  r.lba = 1;
  return r;
}

void Controller::ReadSram(uint32_t window, uint8_t* out, uint32_t bytes) const {
  for (uint32_t off = 0; off < bytes; off += 512, ++window) {
    auto it = m_sram.find(window);
    uint32_t n = std::min<uint32_t>(512, bytes - off);
    if (it == m_sram.end()) {
      std::memset(out + off, 0, n);
    } else {
      std::memcpy(out + off, it->second.data(), n);
    }
  }
}

void Controller::WriteSram(uint32_t window, const uint8_t* data, uint32_t bytes) {
  for (uint32_t off = 0; off < bytes; off += 512, ++window) {
    std::array<uint8_t, 512>& page = m_sram[window];
    page.fill(0);
    std::memcpy(page.data(), data + off, std::min<uint32_t>(512, bytes - off));
  }
}

// Vendor reads (0x21): sub-code in features; parameters in the LBA registers.
AtaRegisters Controller::VendorRead(const AtaCommand& cmd, uint8_t* data, uint32_t bytes) {
  if (!m_keyOpen) return Refuse(cmd);
  if (IsPramCommand(static_cast<uint8_t>(cmd.features), false)) {
    return PramCommand(cmd, data, bytes);
  }
  uint8_t lbaLow = static_cast<uint8_t>(cmd.lba);
  uint8_t lbaMid = static_cast<uint8_t>(cmd.lba >> 8);
  uint8_t lbaHigh = static_cast<uint8_t>(cmd.lba >> 16);
  uint32_t length = CommandSectors(cmd) * 512u;
  std::memset(data, 0, bytes);
  switch (cmd.features & 0xFF) {
    case 0x13:  // system information
      BuildSystemInfo(data);
      return Done(cmd);
    case 0x14:  // flash ID of one flash number
      m_flash.ReadId(lbaHigh, data);
      return Done(cmd);
    case 0x15: {  // flash IDs of all chip enables, 8 bytes each
      // With two channels the page is by channel: CE k at row (k mod 2) x 8 + k / 2.
      bool twoChannels = m_flash.Config().channels == 2;
      for (uint32_t ce = 0; ce < 64; ++ce) {
        uint32_t entry = twoChannels && ce < 16 ? (ce >> 1) | ((ce & 1) << 3) : ce;
        if (entry * 8 + 8 <= length) m_flash.ReadId(ce, data + entry * 8);
      }
      return Done(cmd);
    }
    case 0x16:  // unique ID
      m_flash.ReadUniqueId(lbaHigh, uint32_t{lbaLow} | uint32_t{lbaMid} << 8, data);
      return Done(cmd);
    case 0x28:  // info block
      if (!m_info.Read(lbaLow, data, std::min(length, InfoBlocks::Size(lbaLow))))
        return Refuse(cmd);
      return Done(cmd);
    case 0x7F:  // bad-block-table area: selector, sector offset
      if (!m_bbt.Read(lbaLow, uint32_t{lbaMid} | uint32_t{lbaHigh} << 8, CommandSectors(cmd),
                      data)) {
        return Refuse(cmd);
      }
      return Done(cmd);
    case 0x07:  // pre-format result
      std::memcpy(data, m_info.PreFormatResult().data(), std::min<size_t>(length, 512));
      return Done(cmd);
    case 0x12:  // SRAM
      ReadSram(uint32_t{lbaHigh} << 8 | lbaMid, data, length);
      return Done(cmd);
    case 0x61: {  // 4-byte register named by the mailbox window
      uint8_t mailbox[512];
      ReadSram(kRegisterMailboxWindow, mailbox, 512);
      uint32_t address = GetU32(mailbox);
      PutU32(data, address);
      PutU32(data + 4, Register(address));
      return Done(cmd);
    }
    default:
      return Refuse(cmd);
  }
}

// Vendor writes (0x31).
AtaRegisters Controller::VendorWrite(const AtaCommand& cmd, const uint8_t* data, uint32_t bytes) {
  if (!m_keyOpen) return Refuse(cmd);
  if (IsPramCommand(static_cast<uint8_t>(cmd.features), true)) {
    return PramCommand(cmd, const_cast<uint8_t*>(data), bytes);
  }
  uint8_t lbaLow = static_cast<uint8_t>(cmd.lba);
  uint8_t lbaMid = static_cast<uint8_t>(cmd.lba >> 8);
  uint8_t lbaHigh = static_cast<uint8_t>(cmd.lba >> 16);
  uint32_t length = std::min(bytes, CommandSectors(cmd) * 512u);
  switch (cmd.features & 0xFF) {
    case 0x25:  // info block
      if (!m_info.Write(lbaLow, data, length)) return Refuse(cmd);
      return Done(cmd);
    case 0x81:  // bad-block-table area: selector, byte offset / 512
      if (!m_bbt.Write(lbaLow, uint32_t{lbaMid} | uint32_t{lbaHigh} << 8, CommandSectors(cmd),
                       data)) {
        return Refuse(cmd);
      }
      return Done(cmd);
    case 0x24:  // SRAM
      WriteSram(uint32_t{lbaHigh} << 8 | lbaMid, data, length);
      return Done(cmd);
    case 0x60: {  // 4-byte register: address, then value
      uint32_t address = GetU32(data);
      uint32_t value = GetU32(data + 4);
      if (address == kRegFuseState || address == kRegControllerIdLow ||
          address == kRegControllerIdHigh) {
        return Done(cmd);  // fuses change only by cutting them
      }
      m_registers[address] = value;
      return Done(cmd);
    }
    case 0x27: {  // cut an eFuse: 0 UART, 1 JTAG, 9 AES
      uint32_t bit = lbaLow == 0 ? 0x02 : lbaLow == 1 ? 0x01 : lbaLow == 9 ? 0x04 : 0;
      if (bit == 0) return Refuse(cmd);
      m_registers[kRegFuseState] |= bit;
      return Done(cmd);
    }
    case 0x0F:  // jump: the boot code starts the code it loaded; any other code jumps to boot
      m_state = (m_state == FirmwareState::kBoot && m_pram.Loaded()) ? FirmwareState::kMCode
                                                                     : FirmwareState::kBoot;
      m_keyOpen = false;
      return Done(cmd);
    case 0x01:  // reset: boot what flash holds, unless the boot select register holds us
      m_state = Register(kRegBootSelect) == 2 ? FirmwareState::kBoot : m_flashCode;
      m_keyOpen = false;
      return Done(cmd);
    case 0x02:  // reset SMART
    case 0xCC:  // status polling follows
      return Done(cmd);
    case 0x05:  // lift the security-frozen state
      if (!m_config.unfreezeFails) m_securityFrozen = false;
      return Done(cmd);
    default:
      return Refuse(cmd);
  }
}

AtaRegisters Controller::Smart(const AtaCommand& cmd, uint8_t* data) {
  uint8_t mid = static_cast<uint8_t>(cmd.lba >> 8);
  uint8_t high = static_cast<uint8_t>(cmd.lba >> 16);
  if (mid != 0x4F || high != 0xC2) return Refuse(cmd);
  bool in = cmd.protocol == AtaProtocol::kPioIn || cmd.protocol == AtaProtocol::kDmaIn;
  switch (cmd.features & 0xFF) {
    case 0xD0:    // READ DATA
    case 0xD1: {  // READ THRESHOLDS
      if (!in || CommandSectors(cmd) != 1) return Refuse(cmd);
      std::memset(data, 0, 512);
      PutU16(data, 0x0010);
      struct Attribute {
        uint8_t id;
        uint64_t raw;
      };
      // In the order of the SMART entry table of info block 1.
      std::vector<Attribute> attributes = {
          {0x01, 0}, {0x05, 0}, {0x09, 1000}, {0x0C, m_powerCycles}};
      for (uint16_t t : m_config.temperatures) attributes.push_back({0xC2, t});
      attributes.push_back({0xAA, m_config.smartProtectMode});
      attributes.push_back({0xF1, m_sectorsWritten >> 11});
      int slot = 0;
      for (const Attribute& a : attributes) {
        uint8_t* e = data + 2 + 12 * slot++;
        e[0] = a.id;
        if ((cmd.features & 0xFF) == 0xD0) {
          PutU16(e + 1, 0x0032);
          e[3] = 100;
          e[4] = 100;
          for (int i = 0; i < 6; ++i) e[5 + i] = static_cast<uint8_t>(a.raw >> (8 * i));
        } else {
          e[1] = 0;
        }
      }
      uint8_t sum = 0;
      for (int i = 0; i < 511; ++i) sum = static_cast<uint8_t>(sum + data[i]);
      data[511] = static_cast<uint8_t>(-sum);
      return Done(cmd);
    }
    case 0xDA: {  // RETURN STATUS: LBA mid / high 0xF4 / 0x2C when a threshold is exceeded
      if (in) return Refuse(cmd);
      AtaRegisters r = Done(cmd);
      if (m_config.smartThresholdExceeded) r.lba = (r.lba & 0xFF) | 0x2CF400;
      return r;
    }
    case 0xD8:
    case 0xD9:
      if (in) return Refuse(cmd);
      return Done(cmd);
    default:
      return Refuse(cmd);
  }
}

// Security feature set: one user password, set, unlock, erase, freeze, disable.
AtaRegisters Controller::Security(const AtaCommand& cmd, const uint8_t* data) {
  auto matches = [&]() { return std::memcmp(data + 2, m_password.data(), 32) == 0; };
  switch (cmd.command) {
    case 0xF1:  // SET PASSWORD
      if (m_securityFrozen || m_securityLocked) return Refuse(cmd);
      std::memcpy(m_password.data(), data + 2, 32);
      m_securityEnabled = true;
      return Done(cmd);
    case 0xF2:  // UNLOCK
      if (m_securityFrozen || !m_securityEnabled || !matches()) return Refuse(cmd);
      m_securityLocked = false;
      return Done(cmd);
    case 0xF3:  // ERASE PREPARE
      if (m_securityFrozen) return Refuse(cmd);
      m_erasePrepared = true;
      return Done(cmd);
    case 0xF4:  // ERASE UNIT
      if (m_securityFrozen || !m_erasePrepared || (m_securityEnabled && !matches())) {
        m_erasePrepared = false;
        return Refuse(cmd);
      }
      m_erasePrepared = false;
      m_media.Clear();
      m_securityEnabled = false;
      m_securityLocked = false;
      m_password.fill(0);
      return Done(cmd);
    case 0xF5:  // FREEZE LOCK
      m_securityFrozen = true;
      return Done(cmd);
    case 0xF6:  // DISABLE PASSWORD
      if (m_securityFrozen || m_securityLocked || !matches()) return Refuse(cmd);
      m_securityEnabled = false;
      m_password.fill(0);
      return Done(cmd);
    default:
      return Refuse(cmd);
  }
}

}  // namespace sim
