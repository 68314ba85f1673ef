// The tester bridge of one slot: the USB-to-SATA bridge of the tester board. It answers
// INQUIRY with the tester's product text, its 528-byte USB page, and its own native blocks
// (0x08 0xF2 <command>): card power, power reset, DEVSLP, card detect and state, supply voltage,
// current measurement, the power-to-ground short test, its firmware version.
//
// Native blocks (bytes after 0x08 0xF2):
//   0x50 sub 0x00  card detect: 14 bytes shaped as an ATA Return descriptor (count = card
//                  present 1 / no card 4, LBA low = 0 when settled, status = the drive's)
//   0x50 sub 0x05  DEVSLP signal (byte 4: 1 assert, 2 release); while it is asserted a drive
//                  with device sleep enabled sleeps and its card state is kCardStateAsleep
//   0x50 sub 0x06  the drive's device-sleep feature (byte 4: 1 enable, 0 disable)
//   0x50 sub 0x18  supply voltage level (byte 4); 16 bytes, bytes 10..12 zero when accepted
//   0x50 sub 0x20  card current: 16 bytes, raw A/D value in bytes 10 (high) and 11 (low)
//   0x50 sub 0x24  highest current since cleared in bytes 0 (high), 1 (low); byte 4 = 1 clears
//   0x50 sub 0x30  16 bytes, tester firmware version in bytes 8 (major) and 9 (minor)
//   0x50 sub 0x60  the drive's 16-byte firmware-name record
//   0x84           card power: byte 3 mode (0 off, 1..3 on), 4 delay, 5 voltage, 6 switch board
//   0x85           power reset of the card (off, then on)
//   0x90           tester reset (byte 3 0x80): DEVSLP released, current maximum cleared
//   0x99           short test: 16 bytes, byte 7 = 1 when 5 V is shorted, byte 8 for 3.3 V
//   0xA0           the 528-byte USB page
// After a power-on the card state can follow the slot's CardStates script (sim/card_states.h).
// A translated native 0x50 block arrives as ATA PASS-THROUGH(12) with protocol 15: command 0
// is card detect, command 0xEF the DEVSLP control with the level in the features register.
#pragma once
#include <cstdint>

#include "sim/card_states.h"
#include "sim/controller.h"
#include "sim/station_config.h"

namespace sim {

constexpr uint32_t kUsbPageSize = 528;
constexpr uint8_t kCardStateAsleep = 0x80;  // no link while the drive sleeps
constexpr uint16_t kTesterVendorId = 0x0D7D;
constexpr uint16_t kTesterProductId = 0x144F;

class Bridge {
 public:
  Bridge(const StationConfig& station, const FaultConfig& faults, uint32_t slot);

  void BuildInquiry(uint8_t out[36]) const;
  void BuildUsbPage(uint8_t out[kUsbPageSize]) const;
  // Card-state reply; drive is null when the slot holds none.
  void BuildCardState(const Controller* drive, uint8_t out[14]);
  // The last BuildCardState stands for a read the card-state script leaves unanswered.
  bool CardStateUnanswered() const { return m_cardStateUnanswered; }

  // Runs a native bridge command (not the ATA forms 0x71 / 0x48). Fills up to dataLength
  // bytes; false when the bridge does not know the command or a field is invalid.
  bool Native(const uint8_t cdb[16], uint8_t* data, uint32_t dataLength, Controller* drive,
              uint32_t* transferred);
  // DEVSLP control from a translated block: level 1 asserts, 0 or 2 release.
  void DevSleepSignal(uint8_t level);

  bool DevSleepAsserted() const { return m_devSleep; }
  uint8_t VoltageLevel() const { return m_voltageLevel; }
  uint32_t PowerCycles() const { return m_powerCycles; }

 private:
  // The firmware version this slot's bridge runs (the station's unless the slot names its own).
  uint16_t Firmware() const;
  uint16_t CurrentRaw(uint32_t milliamperes) const;
  void PowerOn(Controller* drive);

  const StationConfig* m_station;
  const FaultConfig* m_faults;
  uint32_t m_slot;
  bool m_devSleep = false;
  uint8_t m_voltageLevel = 0;
  uint16_t m_maxCurrentRaw = 0;
  uint32_t m_busyLeft = 0;
  CardStatePlayer m_cardStates{&m_faults->cardStates};
  bool m_cardStateUnanswered = false;
  uint32_t m_powerCycles = 0;
};

}  // namespace sim
