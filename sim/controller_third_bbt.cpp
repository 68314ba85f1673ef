// The controller's the 3rd bad-block table.
#include "sim/controller.h"

namespace sim {

bool Controller::ThirdBbtCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes,
                            AtaRegisters* out) {
  (void)cmd;
  (void)data;
  (void)bytes;
  (void)out;
  return false;
}

void Controller::ThirdBbtIdentify(uint8_t out[512]) const { (void)out; }

void Controller::ThirdBbtSystemInfo(uint8_t out[512]) const { (void)out; }

void Controller::ThirdBbtPowerOn() {}

}  // namespace sim
