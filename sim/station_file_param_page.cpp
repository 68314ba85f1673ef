// Station-file keys of the firmware version and date the system information reports and of the
// SMART protect mode.
#include "sim/station_file_parts.h"

namespace sim {

bool ParseParamPageKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                        std::string* error) {
  (void)error;
  DriveConfig& d = slot->drive;
  d.smartProtectMode = static_cast<uint8_t>(ini.GetInt(section, "SmartProtectMode", 0, 0, 255));
  return true;
}

}  // namespace sim
