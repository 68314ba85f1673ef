// The controller's media extents and faults, DRAM, sensor, sleep, security, timing window.
#include "sim/controller.h"

namespace sim {

bool Controller::MediaTestCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes,
                            AtaRegisters* out) {
  (void)cmd;
  (void)data;
  (void)bytes;
  (void)out;
  return false;
}

void Controller::MediaTestIdentify(uint8_t out[512]) const { (void)out; }

void Controller::MediaTestSystemInfo(uint8_t out[512]) const { (void)out; }

void Controller::MediaTestPowerOn() {}

}  // namespace sim
