// Station-file keys of the later parts of the drive model, one parser each
// (sim/station_file_<part>.cpp). Each reads its keys of slot section `section` into the slot and
// returns false with *error set when a value is unusable.
#pragma once
#include <string>

#include "sim/ini_text.h"
#include "sim/station_config.h"

namespace sim {

// flash programming, erase all, info code, ISP-code erase
bool ParseIspKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                  std::string* error);
// pre-format, info-block record and SMART area, RDT parameter block
bool ParsePreFormatKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                  std::string* error);
// block status bytes, channels, RDT record fields, debug and unique-ID reads
bool ParseScanKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                  std::string* error);
// media extents and faults, DRAM, sensor, sleep, security, timing window
bool ParseMediaTestKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                  std::string* error);
// the drive's own RDT run and its logs
bool ParseRdtLogKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                  std::string* error);
// the 3rd bad-block table
bool ParseThirdBbtKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                  std::string* error);

// firmware version and date of the system information, SMART protect mode
bool ParseParamPageKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                        std::string* error);

}  // namespace sim
