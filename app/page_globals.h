// Process-wide state that the production page owns: it writes these, the other pages, the
// device-arrival thread and the jobs read them.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

// 1 while a production run is under way (Start to the end of its last pass).
extern std::atomic<int32_t> g_bRunning;

// Which page was activated last: 1 the production page, 3 and 4 the result pages. Device
// notifications are handled by the production page only while it is 1.
constexpr int32_t kActivePageProduction = 1;
extern std::atomic<int32_t> g_ActivePage;

// The drive of every slot: the 1-based ROOT_Device index of the slot's drive, 0 when the slot is
// empty. Indexed by slot number 1 to 24; entry 0 holds nothing. Pages that think in ports read
// entry port (port p is slot p), so there is one table for both.
constexpr uint32_t kSlotDeviceEntries = 25;
extern std::atomic<uint32_t> g_SlotDevice[kSlotDeviceEntries];
// The entry of a slot; 0 for a slot outside the table.
uint32_t SlotDeviceOf(uint32_t slot);

// Mapping settings, read once by the page's initialisation and changed by their check boxes.
extern std::atomic<int32_t> g_nMappingType;  // 1 by hub, 2 by drive number, 0 neither
extern std::atomic<uint8_t> g_bMappingLock;

// Index of the parameter file last applied in the page's file list.
extern std::atomic<int32_t> g_nIniFileSel;

// The station PC's identity and the product's model name, as the page last read them. Written
// on the UI thread only (page refresh); read them there or copy them before starting a run.
extern std::string g_strMacAddress;
extern std::string g_strComputerName;
extern std::string g_strModelName;
