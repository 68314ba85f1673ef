// The parameter page's part of the system information: the firmware version (FwVersion=) and
// date (RdtFwDate=) are the firmware and flash parts'; nothing of its own.
#include "sim/controller.h"

namespace sim {

void Controller::ParamPageSystemInfo(uint8_t out[512]) const { (void)out; }

}  // namespace sim
