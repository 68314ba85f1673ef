#include "sim/bridge.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sim/sat.h"

namespace sim {

namespace {

constexpr uint8_t kBridgeNative = 0x50;

void CopyOut(const uint8_t* reply, uint32_t replyLength, uint8_t* data, uint32_t dataLength,
             uint32_t* transferred) {
  uint32_t n = std::min(replyLength, dataLength);
  if (data && n) std::memcpy(data, reply, n);
  *transferred = data ? n : 0;
}

char HexDigit(uint32_t v) { return "0123456789ABCDEF"[v & 0xF]; }

}  // namespace

Bridge::Bridge(const StationConfig& station, const FaultConfig& faults, uint32_t slot)
    : m_station(&station), m_faults(&faults), m_slot(slot) {}

void Bridge::BuildInquiry(uint8_t out[36]) const {
  std::memset(out, ' ', 36);
  out[0] = 0x00;  // direct-access block device
  out[1] = 0x80;  // removable, as USB bridges report
  out[2] = 0x06;
  out[3] = 0x02;
  out[4] = 31;
  out[5] = out[6] = out[7] = 0;
  const std::string vendor = m_station->testerVendor;
  std::memcpy(out + 8, vendor.data(), std::min<size_t>(vendor.size(), 8));
  const std::string& product = m_station->testerProduct;
  std::memcpy(out + 16, product.data(), std::min<size_t>(product.size(), 16));
  out[32] = static_cast<uint8_t>(HexDigit(Firmware() >> 12));
  out[33] = static_cast<uint8_t>(HexDigit(Firmware() >> 8));
  out[34] = static_cast<uint8_t>(HexDigit(Firmware() >> 4));
  out[35] = static_cast<uint8_t>(HexDigit(Firmware()));
}

// USB page: 8-9 vendor ID, 10-11 product ID (low byte first), 118 / 120 slot digits,
// 196-201 bridge vendor, 256 USB generation, 257 SATA generation, 258 SATA power on,
// 458-461 "TUCR" and 462-463 current offset (high first), 484 tester kind, 486 output voltage.
uint16_t Bridge::Firmware() const {
  auto it = m_station->slotTesterFirmware.find(m_slot);
  return it != m_station->slotTesterFirmware.end() ? it->second : m_station->testerFirmware;
}

void Bridge::BuildUsbPage(uint8_t out[kUsbPageSize]) const {
  std::memset(out, 0, kUsbPageSize);
  out[8] = kTesterVendorId & 0xFF;
  out[9] = kTesterVendorId >> 8;
  out[10] = kTesterProductId & 0xFF;
  out[11] = kTesterProductId >> 8;
  out[118] = static_cast<uint8_t>(HexDigit(m_slot >> 4));
  out[120] = static_cast<uint8_t>(HexDigit(m_slot));
  const std::string& vendor = m_station->testerVendor;
  std::memcpy(out + 196, vendor.data(), std::min<size_t>(vendor.size(), 6));
  if (m_station->currentOffset != 0) {
    std::memcpy(out + 458, "TUCR", 4);
    out[462] = static_cast<uint8_t>(m_station->currentOffset >> 8);
    out[463] = static_cast<uint8_t>(m_station->currentOffset);
  }
  // USB and SATA generation of the board, and its SATA power switch (on).
  out[256] = 3;
  out[257] = 3;
  out[258] = 1;
  out[484] = m_station->testerKind;
  out[486] = m_station->testerVoltage;
}

// The A/D reading the bridge gives for a current: mA = raw x 0.0763 / R / 20 x 1000, with a
// sense resistance of 100 ohm on the newer boards and 200 on the first one.
uint16_t Bridge::CurrentRaw(uint32_t milliamperes) const {
  uint8_t kind = m_station->testerKind;
  double resistance = (kind == 2 || kind == 3 || kind == 4) ? 100.0 : 200.0;
  double raw = milliamperes / 1000.0 * 20.0 * resistance / 0.0763;
  return static_cast<uint16_t>(std::min(std::lround(raw), 0xFFFEL));
}

void Bridge::PowerOn(Controller* drive) {
  if (!drive || drive->IsPowered()) return;
  drive->PowerOn();
  ++m_powerCycles;
  m_busyLeft = m_faults->busyPolls;
  m_cardStates.OnPowerOn();
}

void Bridge::BuildCardState(const Controller* drive, uint8_t out[14]) {
  m_cardStateUnanswered = false;
  AtaRegisters r;
  r.device = 0xA0;
  if (!drive) {
    r.count = 4;  // no card
    r.lba = 1;
    r.status = 0xFF;
  } else {
    r.count = 1;
    r.lba = 0;
    r.device = drive->CardStateDevice();
    CardStateItem scripted;
    if (!drive->IsPowered()) {
      r.status = 0x00;
    } else if (m_cardStates.Next(&scripted)) {
      m_cardStateUnanswered = scripted.noAnswer;
      r.status = scripted.status;
      r.lba = uint64_t{scripted.sn} | uint64_t{scripted.cl} << 8;
    } else if (m_busyLeft > 0) {
      --m_busyLeft;
      r.status = kStatusBusy;
    } else if (m_devSleep && drive->DevSleepEnabled()) {
      r.status = kCardStateAsleep;
    } else if (!drive->PendingCardState(&r.status)) {
      r.status = drive->Status();
      r.lba = drive->StatusLba();
    }
  }
  BuildAtaReturnDescriptor(r, false, out);
}

void Bridge::DevSleepSignal(uint8_t level) { m_devSleep = level == 1; }

bool Bridge::Native(const uint8_t cdb[16], uint8_t* data, uint32_t dataLength, Controller* drive,
                    uint32_t* transferred) {
  *transferred = 0;
  uint8_t reply[kUsbPageSize] = {};
  switch (cdb[2]) {
    case 0xA0:
      BuildUsbPage(reply);
      CopyOut(reply, kUsbPageSize, data, dataLength, transferred);
      return true;
    case 0x99:
      reply[7] = (m_faults->powerShort & 1) ? 1 : 0;
      reply[8] = (m_faults->powerShort & 2) ? 1 : 0;
      CopyOut(reply, 16, data, dataLength, transferred);
      return true;
    case 0x84:  // card power
      if (cdb[3] == 0) {
        if (drive) drive->PowerOff();
      } else if (cdb[3] <= 3) {
        PowerOn(drive);
      } else {
        return false;
      }
      return true;
    case 0x85:  // power reset of the card
      if (drive) {
        drive->PowerOff();
        PowerOn(drive);
      }
      return true;
    case 0x90:  // tester reset
      m_devSleep = false;
      m_maxCurrentRaw = 0;
      return true;
    case kBridgeNative:
      break;
    default:
      return false;
  }
  switch (cdb[3]) {
    case 0x00: {
      uint8_t state[14];
      BuildCardState(drive, state);
      if (m_cardStateUnanswered) return false;
      CopyOut(state, 14, data, dataLength, transferred);
      return true;
    }
    case 0x05:
      DevSleepSignal(cdb[4] == 1 ? 1 : 0);
      return true;
    case 0x06:
      if (drive) drive->SetDevSleep(cdb[4] == 1);
      return true;
    case 0x18:
      m_voltageLevel = cdb[4];
      CopyOut(reply, 16, data, dataLength, transferred);
      return true;
    case 0x20: {
      uint16_t raw = drive && drive->IsPowered() ? CurrentRaw(drive->Config().currentMa) : 0;
      m_maxCurrentRaw = std::max(m_maxCurrentRaw, raw);
      reply[10] = static_cast<uint8_t>(raw >> 8);
      reply[11] = static_cast<uint8_t>(raw);
      CopyOut(reply, 16, data, dataLength, transferred);
      return true;
    }
    case 0x24:
      if (cdb[4] == 1) {
        m_maxCurrentRaw = 0;
      } else {
        if (drive && drive->IsPowered()) {
          m_maxCurrentRaw = std::max(m_maxCurrentRaw, CurrentRaw(drive->Config().currentMa));
        }
        reply[0] = static_cast<uint8_t>(m_maxCurrentRaw >> 8);
        reply[1] = static_cast<uint8_t>(m_maxCurrentRaw);
      }
      CopyOut(reply, 16, data, dataLength, transferred);
      return true;
    case 0x30:
      reply[8] = static_cast<uint8_t>(Firmware() >> 8);
      reply[9] = static_cast<uint8_t>(Firmware());
      CopyOut(reply, 16, data, dataLength, transferred);
      return true;
    case 0x60:
      if (!drive || !drive->IsPowered()) return false;
      drive->ReadIcFirmwareName(reply);
      CopyOut(reply, 16, data, dataLength, transferred);
      return true;
    default:
      return false;
  }
}

}  // namespace sim
