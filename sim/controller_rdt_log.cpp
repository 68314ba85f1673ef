// The controller's the drive's own RDT run and its logs.
#include "sim/controller.h"

namespace sim {

bool Controller::RdtLogCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes,
                            AtaRegisters* out) {
  (void)cmd;
  (void)data;
  (void)bytes;
  (void)out;
  return false;
}

void Controller::RdtLogIdentify(uint8_t out[512]) const { (void)out; }

void Controller::RdtLogSystemInfo(uint8_t out[512]) const { (void)out; }

void Controller::RdtLogPowerOn() {}

}  // namespace sim
