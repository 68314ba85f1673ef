// Which page is in front and which drive sits in each slot: written by the production page and
// its mapping, read by the result pages, the bad-table tools and the jobs.
#pragma once
#include <atomic>
#include <cstdint>

// Which page was activated last: 1 the production page, 3 and 4 the result pages. Device
// notifications are handled by the production page only while it is 1.
constexpr int32_t kActivePageProduction = 1;
constexpr int32_t kActivePageRdtResult = 3;
constexpr int32_t kActivePageLaterBadResult = 4;
extern std::atomic<int32_t> g_ActivePage;

// The drive of every slot: the 1-based ROOT_Device index of the slot's drive, 0 when the slot is
// empty. Indexed by slot number 1 to 24; entry 0 holds nothing. Pages that think in ports read
// entry port (port p is slot p), so there is one table for both.
constexpr uint32_t kSlotDeviceEntries = 25;
extern std::atomic<uint32_t> g_SlotDevice[kSlotDeviceEntries];
// The entry of a slot; 0 for a slot outside the table.
uint32_t SlotDeviceOf(uint32_t slot);
