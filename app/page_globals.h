// Process-wide state that the production page owns: it writes these, the other pages, the
// device-arrival thread and the jobs read them.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "jobs/page_slot_state.h"

// 1 while a production run is under way (Start to the end of its last pass).
extern std::atomic<int32_t> g_bRunning;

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
