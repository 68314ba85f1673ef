// The drives of the ports as the bad-table page and the result pages offer them: the device list
// mapped to ports 1 to 24 through the mapping file, by the production page's mapping mode.
#pragma once
#include <cstdint>

namespace portchoice {

constexpr int kPorts = 24;
constexpr int kPortDriveEntries = 49;

// Fills portDrive (index = port) with the 1-based place of each port's drive in the ROOT_Device
// list, 0 for none, and brings the mapping file's port sections up to date. Without the mapping
// file every entry stays 0. Call on the UI thread; takes the list's lock.
void MapPortsToDrives(int mappingType, uint32_t (&portDrive)[kPortDriveEntries]);

}  // namespace portchoice
