// The controller's pre-format, info-block record and SMART area, RDT parameter block.
#include "sim/controller.h"

namespace sim {

bool Controller::PreFormatCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes,
                            AtaRegisters* out) {
  (void)cmd;
  (void)data;
  (void)bytes;
  (void)out;
  return false;
}

void Controller::PreFormatIdentify(uint8_t out[512]) const { (void)out; }

void Controller::PreFormatSystemInfo(uint8_t out[512]) const { (void)out; }

void Controller::PreFormatPowerOn() {}

}  // namespace sim
