// Station-file keys of the drive's own RDT run and its logs.
#include "platform/format.h"
#include "sim/station_file_parts.h"

namespace sim {

bool ParseRdtLogKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                     std::string* error) {
  (void)error;
  DriveConfig& d = slot->drive;
  d.rdtSeconds = ini.GetInt(section, "RdtSeconds", -1, -1, 4000000);
  d.rdtDramSeconds = static_cast<uint32_t>(ini.GetInt(section, "RdtDramSeconds", 0, 0, 4000000));
  d.rdtResult = static_cast<uint8_t>(ini.GetInt(section, "RdtResult", 0, 0, 255));
  d.rdtMarks = static_cast<int>(ini.GetInt(section, "RdtMarks", -1, -1, 255));
  d.rdtChannels = static_cast<uint32_t>(ini.GetInt(section, "RdtChannels", 1, 1, 4));
  d.systemInfoE2 = static_cast<uint8_t>(ini.GetInt(section, "SystemInfoE2", 0, 0, 255));
  return true;
}

}  // namespace sim
