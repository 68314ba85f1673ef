// Station-file keys of the pre-format, info-block record and SMART area, RDT parameter block.
#include "sim/station_file_parts.h"

namespace sim {

bool ParsePreFormatKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                  std::string* error) {
  (void)ini;
  (void)section;
  (void)slot;
  (void)error;
  return true;
}

}  // namespace sim
