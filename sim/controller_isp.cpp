// The controller's flash programming, erase all, info code, ISP-code erase.
#include "sim/controller.h"

namespace sim {

bool Controller::IspCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes,
                            AtaRegisters* out) {
  (void)cmd;
  (void)data;
  (void)bytes;
  (void)out;
  return false;
}

void Controller::IspIdentify(uint8_t out[512]) const { (void)out; }

void Controller::IspSystemInfo(uint8_t out[512]) const { (void)out; }

void Controller::IspPowerOn() {}

}  // namespace sim
