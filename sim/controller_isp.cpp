// The controller's flash programming, erase all, info code and ISP-code erase.
//
// Flash programming (burner code, i.e. mCode, or flash firmware; the access key open):
//   write 0x80  seed: the first 32 sectors of the normal code; starts a new download
//   write 0x82  body piece: LBA mid = piece index c, LBA high = 1; piece c lies at body offset
//               c x 65,536, every piece but the last is 128 sectors
//   write 0x41  programs seed and pieces into flash; the card state shows busy (0x80) for
//               ProgramSeconds, then ready (0x50)
//   read  0x31  reads the stored code back: LBA mid 0 / high 0 the seed region, mid c / high 1
//               piece c; sectors never programmed read as zeros
//   write 0x0F  a jump from mCode after a program starts the new code, unless the boot select
//               register holds boot code
// The firmware's revision is the eight characters at bytes 512-519 of the normal code (the
// image builder of the tests puts it there); code without one keeps the configured revision.
// Code whose revision begins "RDT", "SBS" or "RBS" is RDT firmware.
//
// Erase all (write 0x26, LBA low = polling flag, LBA high = erase type) returns at once; the
// card state shows busy (0x80) for EraseSeconds, then EraseEndState (0x50 unless set) with
// EraseResult in LBA low, until the next command. A job that ends ready with result 0 has
// emptied the LBA store and the firmware in flash (bad blocks stay); a type with bit 4 also
// rebuilds the bad-block-table area from the flash.
//
// System information bytes 348-351 carry the running firmware's version (FwVersion, else the
// last four characters of its revision).
//
// Info code: read 0x29 (count 1, LBA low 0) returns the 512 bytes kept, write 0x29 (LBA low 1)
// keeps them. ISP-code erase: read 0x46 removes the firmware in flash.
#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "sim/controller.h"

namespace sim {

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kSeedBytes = 16384;
constexpr uint32_t kPieceBytes = 65536;
constexpr uint32_t kRevisionOffset = 512;
constexpr uint32_t kRevisionLength = 8;

bool IsBurnerOrFlashCode(FirmwareState s) { return s != FirmwareState::kBoot; }

bool IsRdtRevision(const std::string& r) {
  return r.rfind("RDT", 0) == 0 || r.rfind("SBS", 0) == 0 || r.rfind("RBS", 0) == 0;
}

}  // namespace

uint8_t Controller::IspStatus() const {
  int64_t now = platform::ProgramClock();
  if (m_ispBusyForever || now < m_ispBusyUntil) return kStatusBusy;
  if (m_ispEraseShown) return now < m_ispEraseEnd ? kStatusBusy : m_config.eraseEndState;
  return m_status;
}

uint64_t Controller::StatusLba() const {
  if (m_ispEraseShown && platform::ProgramClock() >= m_ispEraseEnd) return m_config.eraseResult;
  return 0;
}

bool Controller::IspCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes,
                            AtaRegisters* out) {
  bool read = cmd.command == kVendorRead;
  bool write = cmd.command == kVendorWrite;
  uint8_t sub = static_cast<uint8_t>(cmd.features);
  // The status polling of an erase (0xCC) keeps its state shown; any other command ends it.
  if (!(write && sub == 0xCC)) m_ispEraseShown = false;
  if (!read && !write) return false;
  uint8_t lbaLow = static_cast<uint8_t>(cmd.lba);
  uint8_t lbaMid = static_cast<uint8_t>(cmd.lba >> 8);
  uint8_t lbaHigh = static_cast<uint8_t>(cmd.lba >> 16);
  uint32_t length = std::min(bytes, CommandSectors(cmd) * kSector);
  bool flashState = IsBurnerOrFlashCode(m_state);
  auto refuse = [&]() {
    *out = Refuse(cmd);
    return true;
  };
  auto done = [&]() {
    *out = Done(cmd);
    return true;
  };

  if (write && sub == 0x80 && flashState) {
    if (!m_keyOpen || data == nullptr) return refuse();
    m_ispSeed.assign(data, data + std::min(length, kSeedBytes));
    m_ispPieces.clear();
    return done();
  }
  if (write && sub == 0x82 && flashState) {
    if (!m_keyOpen || data == nullptr || m_ispSeed.empty() || lbaHigh != 1) return refuse();
    m_ispPieces[lbaMid].assign(data, data + length);
    return done();
  }
  if (write && sub == 0x41 && flashState) {
    if (!m_keyOpen || m_ispSeed.size() != kSeedBytes) return refuse();
    // The pieces must follow one another from index 0, all full but the last.
    std::vector<uint8_t> code = m_ispSeed;
    uint32_t expected = 0;
    for (const auto& [index, piece] : m_ispPieces) {
      if (index != expected++ || code.size() != kSeedBytes + size_t{index} * kPieceBytes) {
        return refuse();
      }
      code.insert(code.end(), piece.begin(), piece.end());
    }
    m_ispFlashCode = std::move(code);
    m_ispSeed.clear();
    m_ispPieces.clear();
    std::string revision;
    if (m_ispFlashCode.size() >= kRevisionOffset + kRevisionLength) {
      revision.assign(reinterpret_cast<const char*>(&m_ispFlashCode[kRevisionOffset]),
                      kRevisionLength);
      for (char c : revision) {
        if (c < 0x20 || c > 0x7E) revision.clear();
      }
    }
    bool rdt =
        revision.empty() ? m_flashCode == FirmwareState::kRdtFirmware : IsRdtRevision(revision);
    if (!revision.empty()) (rdt ? m_config.rdtFirmware : m_config.firmware) = revision;
    m_flashCode = rdt ? FirmwareState::kRdtFirmware : FirmwareState::kFlashFirmware;
    m_ispProgrammed = true;
    m_ispBusyForever = m_config.programEndless;
    m_ispBusyUntil = platform::ProgramClock() + int64_t{m_config.programSeconds} * 1000;
    return done();
  }
  if (read && sub == 0x31 && flashState) {
    if (!m_keyOpen || data == nullptr) return refuse();
    size_t from = 0;
    if (lbaMid == 0 && lbaHigh == 0) {
      if (length > kSeedBytes) return refuse();
    } else if (lbaHigh == 1) {
      from = kSeedBytes + size_t{lbaMid} * kPieceBytes;
    } else {
      return refuse();
    }
    std::memset(data, 0, bytes);
    if (from < m_ispFlashCode.size()) {
      std::memcpy(data, &m_ispFlashCode[from],
                  std::min<size_t>(length, m_ispFlashCode.size() - from));
    }
    if (lbaHigh == 1 && m_config.verifyCorruptChunk == static_cast<int>(lbaMid)) data[0] ^= 0xFF;
    return done();
  }
  if (write && sub == 0x0F && m_state == FirmwareState::kMCode && m_ispProgrammed) {
    if (!m_keyOpen) return refuse();
    m_state = Register(kRegBootSelect) == 2 ? FirmwareState::kBoot : m_flashCode;
    m_ispProgrammed = false;
    m_keyOpen = false;
    return done();
  }
  if (write && sub == 0x26) {
    if (!m_keyOpen || !flashState) return refuse();
    uint8_t type = lbaHigh;
    (void)lbaLow;  // polling or not, the drive answers at once
    m_ispEraseShown = true;
    m_ispEraseEnd = platform::ProgramClock() + int64_t{m_config.eraseSeconds} * 1000;
    if (m_config.eraseEndState == kStatusReady && m_config.eraseResult == 0) {
      m_media.Clear();
      m_flashCode = FirmwareState::kBoot;
      m_ispFlashCode.clear();
      m_ispProgrammed = false;
      if (type & 0x10) RebuildBbtArea();
    }
    return done();
  }
  if (sub == 0x29) {
    if (!m_keyOpen || data == nullptr) return refuse();
    if (read) {
      std::memset(data, 0, bytes);
      std::memcpy(data, InfoCode().data(), std::min<uint32_t>(length, 512));
    } else {
      if (length < 512) return refuse();
      std::memcpy(m_ispInfoCode.data(), data, 512);
      m_ispInfoCodeSet = true;
    }
    return done();
  }
  if (read && sub == 0x46) {
    if (!m_keyOpen || data == nullptr) return refuse();
    std::memset(data, 0, bytes);
    m_flashCode = FirmwareState::kBoot;
    m_ispFlashCode.clear();
    m_ispProgrammed = false;
    return done();
  }
  return false;
}

std::array<uint8_t, 512> Controller::InfoCode() const {
  if (m_ispInfoCodeSet) return m_ispInfoCode;
  std::array<uint8_t, 512> code = {};
  uint64_t seed = HashText("info code:" + m_config.serial);
  for (uint32_t i = 0; i < 512; ++i) code[i] = static_cast<uint8_t>((seed >> (i % 57)) + i);
  return code;
}

void Controller::RebuildBbtArea() {
  const FlashConfig& f = m_flash.Config();
  std::vector<uint8_t> table(size_t{m_bbt.TableSectors()} * BbtArea::kSector, 0);
  uint32_t blocks = f.blocksPerPlane * f.planes * f.diesPerCe;
  for (uint32_t ce = 0; ce < std::min(f.ces, BbtArea::kMaxCes); ++ce) {
    for (uint32_t b = 0; b < blocks; ++b) {
      if (!m_flash.IsBad(ce, b)) continue;
      int64_t index = m_bbt.IndexOf(ce, b);
      if (index < 0 || static_cast<size_t>(index) >= table.size()) continue;
      table[static_cast<size_t>(index)] = m_flash.IsEarlyBad(ce, b) ? 0x80 : 0x20;
    }
  }
  m_bbt.SetTable(table);
}

void Controller::IspIdentify(uint8_t out[512]) const { (void)out; }

// Bytes 348-351: the running firmware's version, four characters stored as two byte-swapped
// words (character 0 at 349, 1 at 348, 2 at 351, 3 at 350).
void Controller::IspSystemInfo(uint8_t out[512]) const {
  std::string version = m_config.fwVersion;
  if (version.empty()) {
    const std::string& revision = Revision();
    version = revision.size() >= 4 ? revision.substr(revision.size() - 4) : revision;
  }
  version.resize(4, ' ');
  out[349] = static_cast<uint8_t>(version[0]);
  out[348] = static_cast<uint8_t>(version[1]);
  out[351] = static_cast<uint8_t>(version[2]);
  out[350] = static_cast<uint8_t>(version[3]);
}

void Controller::IspPowerOn() {
  m_ispSeed.clear();
  m_ispPieces.clear();
  m_ispProgrammed = false;
  m_ispBusyForever = false;
  m_ispBusyUntil = 0;
  m_ispEraseShown = false;
}

}  // namespace sim
