// CSataCmd: the controller's vendor commands.
//
// Vendor block (ATA 28-bit form):
//   3 protocol  0x01 read | 0x03 or 0x09 write      4 command  0x21 read | 0x31 write
//   5 sub-code  6 count (sectors)  7-9 parameters (LBA low, mid, high)  10 device 0xA0
//   11 count again
// Every command moves count x 512 bytes unless noted; the route is R3 unless noted.
#include <cstring>

#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "device/sata_settings.h"
#include "platform/clock.h"

namespace {

constexpr BYTE kRead = 0x21;
constexpr BYTE kWrite = 0x31;
constexpr BYTE kPioIn = 0x01;
constexpr BYTE kPioOut = 0x03;
constexpr BYTE kPioOut9 = 0x09;
constexpr uint32_t kSector = 512;
// SCSI-route time-out of the flash-ID reads, in seconds.
constexpr uint32_t kFlashIdScsiTimeOut = 6;
constexpr uint32_t kJumpToBootTimeOut = 5;
constexpr uint32_t kScanBadParameterTries = 10;
constexpr uint32_t kScanBadParameterPauseMs = 100;

BYTE Low(uint16_t w) { return static_cast<BYTE>(w); }
BYTE High(uint16_t w) { return static_cast<BYTE>(w >> 8); }
int Num(int transport) { return transport == 0 ? 1 : 0; }

}  // namespace

// ---- Identification and system reads -------------------------------------------------------

int CSataCmd::GetSystemInfo(BYTE* buffer, uint32_t n) {
  Vendor(kPioIn, kRead, 0x13, static_cast<BYTE>(n), 0, 0, 0);
  return Num(VendorIo(Pattern::kR3, 1, buffer, n * kSector));
}

int CSataCmd::GetFlashID(BYTE* buffer, BYTE flashNumber) {
  Vendor(kPioIn, kRead, 0x14, 1, 0, 0, flashNumber);
  Transfer t{1, buffer, kSector};
  t.scsiTimeout = kFlashIdScsiTimeOut;
  return Num(Issue(Pattern::kR3, t));
}

int CSataCmd::ScanAllFlashID(BYTE* buffer) {
  Vendor(kPioIn, kRead, 0x15, 1, 0, 0, 0);
  Transfer t{1, buffer, kSector};
  t.scsiTimeout = kFlashIdScsiTimeOut;
  return Num(Issue(Pattern::kR3, t));
}

int CSataCmd::ReadUniqueID(BYTE* buffer, BYTE flashNumber, uint16_t w) {
  Vendor(kPioIn, kRead, 0x16, 1, Low(w), High(w), flashNumber);
  return Num(VendorIo(Pattern::kR3, 1, buffer, kSector));
}

bool CSataCmd::DirectReadInfoBlock(BYTE* buffer, BYTE block) {
  BYTE count = block == 3 ? 2 : 1;
  Vendor(kPioIn, kRead, 0x28, count, block, 0, 0);
  return VendorIo(Pattern::kR3, 1, buffer, count * kSector) == 0;
}

int CSataCmd::DirectWriteInfoBlock(BYTE* buffer, BYTE block) {
  BYTE count = block == 3 ? 4 : 1;
  Vendor(kPioOut, kWrite, 0x25, count, block, 0, 0);
  return Num(VendorIo(Pattern::kR3, 2, buffer, count * kSector));
}

bool CSataCmd::ReadPreFormatResult(BYTE* buffer) {
  Vendor(kPioIn, kRead, 0x07, 1, 0, 1, 0);
  return VendorIo(Pattern::kR3, 1, buffer, kSector) == 0;
}

int CSataCmd::VenderMaxBadPerPlane(BYTE* buffer) {
  Vendor(kPioIn, kRead, 0xA8, 1, 0, 0, 0);
  return Num(VendorIo(Pattern::kR3, 1, buffer, kSector));
}

int CSataCmd::UpdateInfoCode(BYTE* buffer, bool read) {
  if (read) {
    Vendor(kPioIn, kRead, 0x29, 1, 0, 0, 0);
    return Num(VendorIo(Pattern::kR3, 1, buffer, kSector));
  }
  Vendor(kPioOut, kWrite, 0x29, 1, 1, 0, 0);
  return Num(VendorIo(Pattern::kR3, 2, buffer, kSector));
}

int CSataCmd::EraseISPCode(BYTE* buffer) {
  Vendor(kPioIn, kRead, 0x46, 1, 0, 0, 0);
  return Num(VendorIo(Pattern::kR3, 1, buffer, kSector));
}

int CSataCmd::GetICFWName(BYTE* buffer) {
  // Native 08 F2 50 60 01: the controller's firmware name, 16 bytes. Never translated.
  Native({0x50, 0x60, 0x01});
  Transfer t{1, buffer, 16, true, true};
  return Num(Issue(Pattern::kR3Untranslated, t));
}

// ---- Registers and controller RAM ------------------------------------------------------------

int CSataCmd::Read4ByteReg(BYTE* buffer, BYTE a) {
  Vendor(kPioIn, kRead, 0x61, 1, 0, a, 0);
  return Num(VendorIo(Pattern::kR3, 1, buffer, kSector));
}

int CSataCmd::Write4ByteReg(BYTE* buffer, BYTE a) {
  Vendor(kPioOut, kWrite, 0x60, 1, 0, a, 0);
  return Num(VendorIo(Pattern::kR3, 2, buffer, kSector));
}

int CSataCmd::DirectReadSRAM(BYTE* buffer, uint32_t n, BYTE a, BYTE b) {
  Vendor(kPioIn, kRead, 0x12, static_cast<BYTE>(n), 0, a, b);
  return Num(VendorIo(Pattern::kR3, 1, buffer, n * kSector));
}

int CSataCmd::DirectReadSRAM2(BYTE* buffer, uint32_t n, BYTE b) {
  Vendor(kPioIn, kRead, 0x12, static_cast<BYTE>(n), 0, 0, b);
  return Num(VendorIo(Pattern::kR3, 1, buffer, n * kSector));
}

int CSataCmd::DirectWriteSRAM(BYTE* buffer, uint32_t n, BYTE a, BYTE b) {
  Vendor(kPioOut, kWrite, 0x24, static_cast<BYTE>(n), 0, a, b);
  return Num(VendorIo(Pattern::kR3, 2, buffer, n * kSector));
}

int CSataCmd::DoCutEFuse(BYTE kind, BYTE a) {
  Vendor(kPioOut, kWrite, 0x27, 1, kind, a, 0);
  return Num(VendorIo(Pattern::kRN, 2, nullptr, kSector));
}

// ---- Firmware download and in-system programming ---------------------------------------------

int CSataCmd::VenderSendSeed(BYTE* buffer, uint32_t n) {
  Vendor(kPioOut, kWrite, 0x80, static_cast<BYTE>(n), 0, 0, 0);
  return Num(VendorIo(Pattern::kR3, 2, buffer, n * kSector));
}

int CSataCmd::VenderSendBinfile(BYTE* buffer, uint32_t n, BYTE a, BYTE high) {
  Vendor(kPioOut, kWrite, 0x82, static_cast<BYTE>(n), 0, a, high);
  return Num(VendorIo(Pattern::kR3, 2, buffer, n * kSector));
}

int CSataCmd::VenderCheckCRC(BYTE* buffer, uint32_t n) {
  Vendor(kPioIn, kRead, 0x30, static_cast<BYTE>(n), 0, 0, 0);
  return Num(VendorIo(Pattern::kR3, 1, buffer, n * kSector));
}

int CSataCmd::ISPProgramPRAM(BYTE* buffer, uint32_t n, BYTE program) {
  Vendor(kPioOut, kWrite, 0x40, static_cast<BYTE>(n), 0, program, 0);
  return Num(VendorIo(Pattern::kR3, 2, buffer, n * kSector));
}

int CSataCmd::ISPProgramFlash() {
  Vendor(kPioOut9, kWrite, 0x41, 1, 0, 0x20, 0);
  return Num(VendorIo(Pattern::kR3, 2, nullptr, kSector));
}

int CSataCmd::ISPVerifyFlash(BYTE* buffer, uint32_t n, BYTE a, BYTE b) {
  Vendor(kPioIn, kRead, 0x31, static_cast<BYTE>(n), 0, a, b);
  return Num(VendorIo(Pattern::kR3, 1, buffer, n * kSector));
}

int CSataCmd::ISPProgramPRAMICode(BYTE* buffer, uint32_t n, BYTE a, BYTE b) {
  Vendor(kPioOut, kWrite, 0xBD, static_cast<BYTE>(n), 0, b, a);
  return Num(VendorIo(Pattern::kR3, 2, buffer, n * kSector));
}

int CSataCmd::ISPVerifyPRAMICode(BYTE* buffer, uint32_t n, BYTE a) {
  Vendor(kPioOut, kWrite, 0xBE, static_cast<BYTE>(n), 0, 0, a);
  return Num(VendorIo(Pattern::kR3, 2, buffer, n * kSector));
}

int CSataCmd::ResetCard() {
  Vendor(kPioOut9, kWrite, 0x01, 1, 0, 0x20, 0);
  return Num(VendorIo(Pattern::kR3, 2, nullptr, kSector));
}

int CSataCmd::JumpToBoot() {
  Vendor(kPioOut9, kWrite, 0x0F, 1, 0, 0x20, 0);
  // In physical-drive mode the jump goes without data.
  uint32_t length = gbU2AMode ? kSector : 0;
  return Num(VendorIo(Pattern::kR3s, 2, nullptr, length, kJumpToBootTimeOut));
}

int CSataCmd::ResetSmart() {
  Vendor(kPioOut9, kWrite, 0x02, 1, 0, 0x20, 0);
  return Num(VendorIo(Pattern::kR3, 2, nullptr, kSector));
}

int CSataCmd::VendorUnlockFrozen() {
  Vendor(kPioOut, kWrite, 0x05, 1, 0, 0, 0);
  return Num(VendorIo(Pattern::kRS, 2, nullptr, kSector));
}

// ---- Flash, bad blocks and scans -------------------------------------------------------------

bool CSataCmd::EraseAllBlock(BYTE a, bool flag) {
  Vendor(kPioOut9, kWrite, 0x26, 1, flag ? 1 : 0, 0x20, a);
  uint32_t timeout = satasettings::ReadScsiTimeOutMax();
  // In physical-drive mode the erase goes as a data-in command without data.
  if (!gbU2AMode) return VendorIo(Pattern::kR3s, 1, nullptr, 0, timeout) == 0;
  return VendorIo(Pattern::kR3s, 2, nullptr, kSector, timeout) == 0;
}

bool CSataCmd::VendorWrite_CC() {
  Vendor(kPioOut, kWrite, 0xCC, 1, 0, 0, 0);
  return VendorIo(Pattern::kR3s, 2, nullptr, kSector) == 0;
}

int CSataCmd::SetCEMap(BYTE* buffer) {
  Vendor(kPioOut, kWrite, 0x06, 1, 0, 1, 0);
  return Num(VendorIo(Pattern::kR3, 2, buffer, kSector));
}

bool CSataCmd::PreFormat(BYTE* buffer, BYTE mode, bool flag) {
  BYTE count = mode == 2 ? 1 : 2;
  BYTE high = mode == 0 ? 1 : mode == 1 ? 2 : 0;
  Vendor(kPioOut9, kWrite, 0x08, count, flag ? 1 : 0, 0x10, high);
  return VendorIo(Pattern::kR3, 2, buffer, count * kSector, satasettings::ReadScsiTimeOutMax()) ==
         0;
}

int CSataCmd::SetScanBadParameter(BYTE* buffer) {
  platform::Sleep(kScanBadParameterPauseMs);
  int result = 1;
  for (uint32_t i = 0; i < kScanBadParameterTries; ++i) {
    if (i > 0) platform::Sleep(kScanBadParameterPauseMs);
    Vendor(kPioOut9, kWrite, 0x70, 1, 0, 0x10, 0);
    result = VendorIo(Pattern::kR3, 2, buffer, kSector);
    if (result == 0) break;
  }
  platform::Sleep(kScanBadParameterPauseMs);
  return Num(result);
}

bool CSataCmd::SetScanBadParameter2(BYTE* buffer) {
  Vendor(kPioOut, kWrite, 0x70, 1, 0, 0, 0);
  return VendorIo(Pattern::kR3, 2, buffer, kSector) == 0;
}

int CSataCmd::GetAllBadBlockCountPerCE(BYTE* buffer) {
  Vendor(kPioIn, kRead, 0x76, 1, 0, 0, 0);
  return Num(VendorIo(Pattern::kR3, 1, buffer, kSector));
}

bool CSataCmd::GetAllBadBlockAddressPerCE(BYTE* buffer, uint32_t n) {
  Vendor(kPioIn, kRead, 0x77, static_cast<BYTE>(n), 0, 0, 0);
  return VendorIo(Pattern::kR3, 1, buffer, n * kSector) == 0;
}

int CSataCmd::GetLaterBadBlockCountPerCE(BYTE* buffer) {
  Vendor(kPioIn, kRead, 0x78, 1, 0, 0, 0);
  return Num(VendorIo(Pattern::kR3, 1, buffer, kSector));
}

bool CSataCmd::GetLaterBadBlockAddressPerCE(BYTE* buffer, uint32_t n) {
  Vendor(kPioIn, kRead, 0x79, static_cast<BYTE>(n), 0, 0, 0);
  return VendorIo(Pattern::kR3, 1, buffer, n * kSector) == 0;
}

int CSataCmd::GetEarlyBadBlockCountPerCE(BYTE* buffer) {
  Vendor(kPioIn, kRead, 0x7A, 1, 0, 0, 0);
  return Num(VendorIo(Pattern::kRS, 1, buffer, kSector));
}

bool CSataCmd::GetEarlyBadBlockAddressPerCE(BYTE* buffer, uint32_t n) {
  Vendor(kPioIn, kRead, 0x7B, static_cast<BYTE>(n), 0, 0, 0);
  return VendorIo(Pattern::kRS, 1, buffer, n * kSector) == 0;
}

int CSataCmd::GetBurnerEarlyBadCountPerCE(BYTE* buffer) {
  Vendor(kPioIn, kRead, 0x7C, 1, 0, 0, 0);
  return Num(VendorIo(Pattern::kRS, 1, buffer, kSector));
}

int CSataCmd::ReadBBT(BYTE* buffer, uint32_t n, BYTE a, uint16_t w) {
  Vendor(kPioIn, kRead, 0x7F, static_cast<BYTE>(n), a, Low(w), High(w));
  return Num(
      VendorIo(Pattern::kR3, 1, buffer, n * kSector, satasettings::ReadScsiTimeOutMax(), true));
}

int CSataCmd::WriteBBT(BYTE* buffer, uint32_t n, BYTE a, uint32_t byteOffset) {
  uint32_t sectors = byteOffset / kSector;
  Vendor(kPioOut, kWrite, 0x81, static_cast<BYTE>(n), a, static_cast<BYTE>(sectors),
         static_cast<BYTE>(sectors >> 8));
  return Num(
      VendorIo(Pattern::kR3, 2, buffer, n * kSector, satasettings::ReadScsiTimeOutMax(), true));
}

int CSataCmd::Read3rdBBT(BYTE* buffer, uint32_t n, BYTE a, uint16_t w) {
  Vendor(kPioIn, kRead, 0x47, static_cast<BYTE>(n), a, Low(w), High(w));
  return Num(VendorIo(Pattern::kR3, 1, buffer, n * kSector, satasettings::ReadScsiTimeOutMax()));
}

int CSataCmd::Write3rdBBT(BYTE* buffer, uint32_t n, BYTE a, uint32_t byteOffset) {
  uint32_t sectors = byteOffset / kSector;
  Vendor(kPioOut, kWrite, 0x48, static_cast<BYTE>(n), a, static_cast<BYTE>(sectors),
         static_cast<BYTE>(sectors >> 8));
  return Num(VendorIo(Pattern::kR3, 2, buffer, n * kSector, satasettings::ReadScsiTimeOutMax()));
}

int CSataCmd::ReadDebugInfo(BYTE* buffer, BYTE a, uint32_t n, uint16_t w) {
  Vendor(kPioIn, kRead, 0x83, static_cast<BYTE>(n), a, Low(w), High(w));
  return Num(VendorIo(Pattern::kR3, 1, buffer, n * kSector, satasettings::ReadScsiTimeOutMax()));
}

int CSataCmd::CacheWriteFlash(BYTE* buffer, BYTE a, BYTE b, BYTE c, uint32_t n) {
  Vendor(kPioOut, kWrite, 0x21, static_cast<BYTE>(n), c, a, b);
  return Num(VendorIo(Pattern::kR3, 2, buffer, n * kSector));
}

int CSataCmd::ScanSDLL(BYTE* buffer, BYTE a, BYTE b, BYTE c, uint32_t n) {
  Vendor(kPioOut, kWrite, 0xAB, static_cast<BYTE>(n), c, a, b);
  return Num(VendorIo(Pattern::kR3, 2, buffer, n * kSector));
}

int CSataCmd::VenderInitialPadAndDrive(BYTE* buffer, BYTE a) {
  Vendor(kPioOut, kWrite, 0xAA, 2, 0, 0, a);
  return Num(VendorIo(Pattern::kR3, 2, buffer, 2 * kSector));
}

bool CSataCmd::DetectThermalSensor(BYTE sensor) {
  Vendor(kPioOut9, kWrite, 0x52, 1, 0, 0x20, 0);
  m_block[10] = static_cast<BYTE>(0xA0 | (sensor & 0x0F));
  return VendorIo(Pattern::kRS, 0, nullptr, 0) == 0;
}

// ---- RDT logs --------------------------------------------------------------------------------

int CSataCmd::GetRDTBadBlockLog(BYTE* buffer, BYTE a, uint16_t w, uint32_t n) {
  Vendor(kPioIn, kRead, 0x50, static_cast<BYTE>(n), a, Low(w), High(w));
  return Num(VendorIo(Pattern::kR3, 1, buffer, n * kSector));
}

int CSataCmd::GetRDTTemperatureTimeLog(BYTE* buffer, BYTE a, uint16_t w, uint32_t n) {
  Vendor(kPioIn, kRead, 0x51, static_cast<BYTE>(n), a, Low(w), High(w));
  return Num(VendorIo(Pattern::kR3, 1, buffer, n * kSector));
}

int CSataCmd::GetRDTSDRLog(BYTE* buffer, BYTE a, uint16_t w, uint32_t n) {
  Vendor(kPioIn, kRead, 0x52, static_cast<BYTE>(n), a, Low(w), High(w));
  return Num(VendorIo(Pattern::kR3, 1, buffer, n * kSector));
}

int CSataCmd::GetRDTBadBlockSpecialLog(BYTE* buffer, uint32_t n, uint16_t w) {
  Vendor(kPioIn, kRead, 0x54, static_cast<BYTE>(n), 0, Low(w), High(w));
  m_block[11] = 0x80;
  return Num(VendorIo(Pattern::kR3, 1, buffer, n * kSector));
}

// ---- Access key and card detect --------------------------------------------------------------

namespace {

void KeyBlock(BYTE* block) {
  satasettings::AccessKey key = satasettings::GetAccessKey();
  std::memset(block, 0, 16);
  block[0] = 0x08;
  block[1] = 0xF2;
  block[2] = 0x71;
  block[3] = 0x00;  // non-data
  block[4] = key.command;
  block[6] = key.count;
  block[7] = key.lbaLow;
  block[8] = key.lbaMid;
  block[9] = key.lbaHigh;
  block[10] = key.device;
}

}  // namespace

int CSataCmd::SetAPKey(bool check) {
  KeyBlock(m_block);
  if (gbU2AMode) return Num(Issue(Pattern::kR3, {}));
  if (!check) return Num(ScsiPassThrough(m_port, m_block, 0, nullptr, 0, 0));
  // The device answers with its task file: count 1, LBA low 1 and status 0x50 when enabled.
  BYTE reply[16] = {};
  if (ScsiPassThrough(m_port, m_block, 1, reply, sizeof reply, 0) != 0) return 0;
  return reply[1] == 1 && reply[2] == 1 && reply[6] == 0x50 ? 1 : 2;
}

int CSataCmd::CardDetect(BYTE* buffer) {
  // The bridge's card detect; in physical-drive mode it goes untranslated like the bridge's other
  // blocks, so the card state is read there too.
  if (!gbU2AMode || !gbAtaPassThrough) {
    Native({0x50, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0x01});
    return Num(Issue(Pattern::kRS, {1, buffer, 14}));
  }
  KeyBlock(m_block);
  return Num(Issue(Pattern::kR3, {}));
}
