// CSataCmd: the tester bridge's native commands.
//
// Native block: 08 F2 | bridge command | per command. 0x50 carries a sub-code in byte 3.
// Sent untranslated on the SCSI route in every mode unless noted.
#include <cstring>

#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "platform/clock.h"

namespace {

constexpr uint32_t kPowerResetTesterPauseMs = 100;

int Num(int transport) { return transport == 0 ? 1 : 0; }

}  // namespace

int CSataCmd::ReadUSBPage(BYTE* buffer, uint32_t len) {
  if (buffer && len) std::memset(buffer, 0, len);
  Native({0xA0});
  return Num(Issue(Pattern::kRN, {1, buffer, len}));
}

int CSataCmd::GetTesterFwVersion(BYTE* buffer) {
  Native({0x50, 0x30, 0xFF, 0, 0, 0, 0, 0, 0, 0x01});
  return Num(Issue(Pattern::kRN, {1, buffer, 16}));
}

int CSataCmd::PowerGroundShort(BYTE* buffer, uint32_t len) {
  Native({0x99, 0, 0, 0, 0, 0, 0, 0, 0, 0x01});
  return Num(Issue(Pattern::kRN, {1, buffer, len}));
}

int CSataCmd::PowerResetTester(BYTE a) {
  Native({0x90, 0x80, 0x00, a});
  int result = Issue(Pattern::kRN, {});
  if (result == 0) platform::Sleep(kPowerResetTesterPauseMs);
  return Num(result);
}

int CSataCmd::PowerResetCard(BYTE a, BYTE b, BYTE c, bool flag) {
  if (gbU2AMode) return 1;
  Native({0x85, a, 0x00, b, c, 0x00, static_cast<BYTE>(flag ? 1 : 0)});
  return Num(Issue(Pattern::kRN, {}));
}

int CSataCmd::SetCardPower(BYTE a, BYTE b, BYTE c, BYTE d) {
  Native({0x84, a, b, c, d, 0x00, 0x01});
  return Num(Issue(Pattern::kRN, {}));
}

int CSataCmd::AdjustCardVoltage(BYTE level) {
  Native({0x50, 0x18, level, 0, 0, 0, 0, 0, 0, 0x01});
  BYTE reply[16] = {};
  if (Issue(Pattern::kRN, {1, reply, sizeof reply}) != 0) return 0;
  return reply[10] == 0 && reply[11] == 0 && reply[12] == 0 ? 1 : 0;
}

int CSataCmd::GetMaxCurrent(BYTE* buffer, uint32_t len) {
  Native({0x50, 0x24, 0, 0, 0, 0, 0, 0, 0, 0x01});
  return Num(Issue(Pattern::kRN, {1, buffer, len}));
}

int CSataCmd::GetCardCurrent(BYTE* buffer, uint32_t len) {
  Native({0x50, 0x20, 0, 0, 0, 0, 0, 0, 0, 0x01});
  return Num(Issue(Pattern::kRN, {1, buffer, len}));
}

int CSataCmd::ClearCurrentBuffer() {
  if (gbU2AMode) return 1;
  Native({0x50, 0x24, 0x01, 0, 0, 0, 0, 0, 0, 0x01});
  BYTE reply[16] = {};
  return Num(Issue(Pattern::kRN, {1, reply, sizeof reply}));
}

int CSataCmd::DevSlpControl(BYTE a) {
  Native({0x50, 0x05, a});
  Transfer t;
  t.ext48 = true;  // how the ATA route carries a native block
  return Num(Issue(Pattern::kR3, t));
}

int CSataCmd::DevSlpIoControl(BYTE a) {
  Native({0x50, 0x05, a});
  if (!gbU2AMode) return Num(Issue(Pattern::kRN, {}));
  BYTE reply[14] = {};
  return Num(Issue(Pattern::kRS, {1, reply, sizeof reply}));
}

int CSataCmd::DevSlpSetFeature(BYTE a) {
  Native({0x50, 0x06, a});
  if (!gbU2AMode) return Num(Issue(Pattern::kRN, {}));
  BYTE reply[14] = {};
  return Num(Issue(Pattern::kRS, {1, reply, sizeof reply}));
}
