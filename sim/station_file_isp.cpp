// Station-file keys of the flash programming, erase all, info code, ISP-code erase.
#include "sim/station_file_parts.h"

namespace sim {

bool ParseIspKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                  std::string* error) {
  (void)ini;
  (void)section;
  (void)slot;
  (void)error;
  return true;
}

}  // namespace sim
