// The controller's block status bytes, channels, RDT record fields, debug and unique-ID reads.
#include "sim/controller.h"

namespace sim {

bool Controller::ScanCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes,
                            AtaRegisters* out) {
  (void)cmd;
  (void)data;
  (void)bytes;
  (void)out;
  return false;
}

void Controller::ScanIdentify(uint8_t out[512]) const { (void)out; }

void Controller::ScanSystemInfo(uint8_t out[512]) const { (void)out; }

void Controller::ScanPowerOn() {}

}  // namespace sim
