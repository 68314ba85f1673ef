// Station-file keys of the the 3rd bad-block table.
#include "sim/station_file_parts.h"

namespace sim {

bool ParseThirdBbtKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                       std::string* error) {
  (void)error;
  slot->drive.noThirdBbt = ini.GetInt(section, "NoThirdBBT", 0, 0, 1) != 0;
  return true;
}

}  // namespace sim
