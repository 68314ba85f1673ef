// The firmware version and date in the system information.
//
//   348-351  version, characters in swapped pairs: "1A2B" is stored as 'A' '1' 'B' '2'
//   352-360  date, nine characters ("Oct052026")
#include "sim/controller.h"

namespace sim {

void Controller::ParamPageSystemInfo(uint8_t out[512]) const {
  const std::string& version = m_config.sysInfoFwVersion;
  for (size_t i = 0; i < version.size() && i < 4; ++i) {
    out[348 + (i ^ 1)] = static_cast<uint8_t>(version[i]);
  }
  const std::string& date = m_config.sysInfoFwDate;
  for (size_t i = 0; i < date.size() && i < 9; ++i) out[352 + i] = static_cast<uint8_t>(date[i]);
}

}  // namespace sim
