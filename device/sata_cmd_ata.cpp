// CSataCmd: the standard ATA commands.
//
// 28-bit rows: protocol, command, features, count, LBA, device; byte 11 repeats the count.
// 48-bit rows: command, count, LBA 47:0.
#include <cstring>

#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "platform/debug_output.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kSector = 512;

uint8_t LbaDevice(uint32_t lba) { return static_cast<uint8_t>(0xE0 | ((lba >> 24) & 0x0F)); }

}  // namespace

bool CSataCmd::IdentifyDevice(BYTE* buffer) {
  Block28(0x01, 0xEC, 0, 1, 0, 0, 1);
  Transfer t;
  t.direction = 1;
  t.buffer = buffer;
  t.length = kSector;
  if (gbU2AMode && gbAtaPassThrough) {
    uint8_t entry = 0;
    TranslateToSat(m_block);
    if (SendAta(t) == 0) {
      entry = 1;
    } else {
      if (ScsiPassThrough(m_port, m_block, 1, buffer, kSector, 0) != 0) return false;
      entry = 0;
    }
    route::SetPortAtaRoute(m_port, entry);
  } else if (Issue(Pattern::kR3, t) != 0) {
    return false;
  }
  platform::OutputDebugStringA(
      Format("port-%d - %d", static_cast<int>(m_port), route::PortAtaRouteOf(m_port)).c_str());
  return true;
}

bool CSataCmd::ReadSectors(BYTE* buffer, uint32_t len, uint32_t lba) {
  BYTE count = static_cast<BYTE>(len >> 9);
  Block28(0x01, 0x20, 0, count, lba, LbaDevice(lba), count);
  return Issue(Pattern::kR3, {1, buffer, len}) == 0;
}

bool CSataCmd::WriteSectors(BYTE* buffer, uint32_t len, uint32_t lba) {
  BYTE count = static_cast<BYTE>(len >> 9);
  Block28(0x03, 0x30, 0, count, lba, LbaDevice(lba), count);
  return Issue(Pattern::kR3, {2, buffer, len}) == 0;
}

bool CSataCmd::ReadDma(BYTE* buffer, uint32_t len, uint32_t lba) {
  BYTE count = static_cast<BYTE>(len >> 9);
  Block28(0x88, 0xC8, 0, count, lba, LbaDevice(lba), count);
  return Issue(Pattern::kR3, {1, buffer, len}) == 0;
}

bool CSataCmd::WriteDma(BYTE* buffer, uint32_t len, uint32_t lba) {
  BYTE count = static_cast<BYTE>(len >> 9);
  Block28(0x89, 0xCA, 0, count, lba, LbaDevice(lba), count);
  Transfer t{2, buffer, len};
  t.useDma = true;
  return Issue(Pattern::kR3, t) == 0;
}

int CSataCmd::DmaReadDDR(BYTE* buffer, uint32_t n, uint32_t lba) {
  Block28(0x88, 0xC8, 0, static_cast<BYTE>(n), lba, LbaDevice(lba), static_cast<BYTE>(n));
  return Issue(Pattern::kR3, {1, buffer, n * kSector}) == 0 ? 1 : 0;
}

int CSataCmd::DmaWriteDDR(BYTE* buffer, uint32_t n, uint32_t lba) {
  Block28(0x89, 0xCA, 0, static_cast<BYTE>(n), lba, LbaDevice(lba), static_cast<BYTE>(n));
  return Issue(Pattern::kR3, {2, buffer, n * kSector}) == 0 ? 1 : 0;
}

bool CSataCmd::FlushCache() {
  Block28(0x00, 0xE7, 0, 0, 0, 0xA0, 0);
  return Issue(Pattern::kR3, {}) == 0;
}

bool CSataCmd::StandbyImmediate() {
  Block28(0x00, 0xE0, 0, 0, 0, 0xA0, 0);
  return Issue(Pattern::kR3, {}) == 0;
}

bool CSataCmd::SmartReadData(BYTE* buffer) {
  Block28(0x01, 0xB0, 0xD0, 1, 0xC24F00, 0xA0, 1);
  return Issue(Pattern::kR3, {1, buffer, kSector}) == 0;
}

bool CSataCmd::SmartReturnStatus() {
  Block28(0x00, 0xB0, 0xDA, 0, 0xC24F00, 0xA0, 0);
  // The answer is in LBA mid and high, which only CK_COND brings back on the SCSI route.
  Transfer t;
  t.returnRegisters = true;
  return Issue(Pattern::kR3, t) == 0;
}

bool CSataCmd::SecuritySetPassword(BYTE* buffer) {
  Block28(0x03, 0xF1, 0, 1, 0, 0xA0, 1);
  return Issue(Pattern::kRS, {2, buffer, kSector}) == 0;
}

bool CSataCmd::SecurityErasePrepare() {
  Block28(0x00, 0xF3, 0, 0, 0, 0xA0, 0);
  return Issue(Pattern::kRS, {}) == 0;
}

bool CSataCmd::SecurityEraseUnit(BYTE* buffer) {
  Block28(0x09, 0xF4, 0, 1, 0x001000, 0xA0, 1);
  return Issue(Pattern::kRS, {2, buffer, kSector}) == 0;
}

bool CSataCmd::DownloadMicrocode(BYTE* buffer, uint32_t n, uint32_t offset) {
  // Count 7:0 in the count register, count 15:8 in LBA low, the offset in LBA mid and high.
  uint32_t lba = ((n >> 8) & 0xFF) | (offset & 0xFFFF) << 8;
  Block28(0x03, 0x92, 0x03, static_cast<BYTE>(n), lba, 0xA0, static_cast<BYTE>(n));
  return Issue(Pattern::kRS, {2, buffer, n * kSector}) == 0;
}

bool CSataCmd::ReadNativeMaxAddress() {
  Block28(0x00, 0xF8, 0, 0, 0, 0xA0, 0);
  return Issue(Pattern::kRN, {}) == 0;
}

bool CSataCmd::SetMaxAddress(uint32_t lba, bool isVolatile) {
  BYTE count = isVolatile ? 0 : 1;
  Block28(0x00, 0xF9, 0, count, lba, LbaDevice(lba), count);
  return Issue(Pattern::kRN, {}) == 0;
}

// ---- 48-bit ---------------------------------------------------------------------------------

bool CSataCmd::ReadDmaExt2(BYTE* buffer, uint32_t n, uint32_t lbaLow, uint16_t lbaHigh) {
  Block48(0x25, static_cast<uint16_t>(n), lbaLow, lbaHigh);
  Transfer t{1, buffer, n * kSector, true, true};
  return Issue(Pattern::kR3, t) == 0;
}

int CSataCmd::WriteDmaExt2(BYTE* buffer, uint32_t n, uint32_t lbaLow, uint16_t lbaHigh) {
  Block48(0x35, static_cast<uint16_t>(n), lbaLow, lbaHigh);
  Transfer t{2, buffer, n * kSector, true, true};
  return Issue(Pattern::kR3, t) == 0 ? 1 : 0;
}

bool CSataCmd::ReadDmaExt(BYTE* buffer, uint32_t len, uint32_t lbaLow, uint16_t lbaHigh) {
  Block48(0x25, static_cast<uint8_t>(len >> 9), lbaLow, lbaHigh);
  return Issue(Pattern::kR3NoPortTest, {1, buffer, len, true}) == 0;
}

bool CSataCmd::WriteDmaExt(BYTE* buffer, uint32_t len, uint32_t lbaLow, uint16_t lbaHigh) {
  Block48(0x35, static_cast<uint8_t>(len >> 9), lbaLow, lbaHigh);
  return Issue(Pattern::kR3NoPortTest, {2, buffer, len, true}) == 0;
}

bool CSataCmd::ReadSectorsExt(BYTE* buffer, uint32_t len, uint32_t lbaLow, uint16_t lbaHigh) {
  Block48(0x24, static_cast<uint8_t>(len >> 9), lbaLow, lbaHigh);
  return Issue(Pattern::kR3NoPortTest, {1, buffer, len, true}) == 0;
}

bool CSataCmd::WriteSectorsExt2(BYTE* buffer, uint32_t len, uint32_t lbaLow, uint16_t lbaHigh) {
  Block48(0x34, static_cast<uint8_t>(len >> 9), lbaLow, lbaHigh);
  return Issue(Pattern::kAtaOnly, {2, buffer, len, true}) == 0;
}
