// Station-file keys of the media extents and faults, DRAM, sensor, sleep, security, timing window.
#include "sim/station_file_parts.h"

namespace sim {

bool ParseMediaTestKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                  std::string* error) {
  (void)ini;
  (void)section;
  (void)slot;
  (void)error;
  return true;
}

}  // namespace sim
