// Station-file keys of the the 3rd bad-block table.
#include "sim/station_file_parts.h"

namespace sim {

bool ParseThirdBbtKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                  std::string* error) {
  (void)ini;
  (void)section;
  (void)slot;
  (void)error;
  return true;
}

}  // namespace sim
