// Station-file keys of the the drive's own RDT run and its logs.
#include "sim/station_file_parts.h"

namespace sim {

bool ParseRdtLogKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                  std::string* error) {
  (void)ini;
  (void)section;
  (void)slot;
  (void)error;
  return true;
}

}  // namespace sim
