// Where the bring-up in QC mode leaves the drive's serial number for its slot: the production
// run's per-slot scanned serial-number table, which lives with the run's globals above the drive
// core. The owner of that table installs the sink; until then (tools, tests) nothing is stored.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Stores serialNumber for slot (from 1). Callable from any thread.
void StoreSlotScannedSN(uint32_t slot, const std::string& serialNumber);
// An empty function removes the sink.
void SetSlotScannedSNSink(std::function<void(uint32_t, const std::string&)> sink);
