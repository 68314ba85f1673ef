// The settings pages' port-to-drive table: which listed drive stands behind tester ports 1 to 24,
// from the production page's mapping file C:\MP_SSD_NODE\AutoMapping.ini or, without it, from
// MappingType. The listing call and the program-wide mapping-type value belong to the shell,
// which hands them in at start-up; without a listing call the list is read as it stands.
//
// UI thread.
#pragma once
#include <atomic>
#include <cstdint>

namespace portmap {

constexpr int kPortTableEntries = 49;  // index = port 1 to 48; entry 0 stays 0

// Lists the drives into g_RootDevice (the shell's listing library); null: nothing to call.
extern uint32_t (*g_pfnListDrives)();
// The shell's mapping-type value, overwritten when the mapping file is missing; may be null.
extern std::atomic<int32_t>* g_pMappingType;

enum class Match {
  kNodeName,    // "Detect": the saved PortNode equals the drive's node name
  kDevicePath,  // "Detect ID": the saved SymbolicLink equals the drive's device path
};

// Lists the drives and fills table (value: 1-based list position, 0 none).
void BuildPortTable(Match match, uint32_t table[kPortTableEntries]);

}  // namespace portmap
