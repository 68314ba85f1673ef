// How the device-listing library reaches the simulated station of the process it is loaded
// into: the program exports ZnSimListDrives (C linkage), which the library looks up with
// dlsym(RTLD_DEFAULT, ...). It calls sink once per listing entry that holds a drive, entry
// index = slot - 1, and returns the number of entries the station spans (slots), or -1 when no
// simulated station is active.
#pragma once
#include <cstdint>

extern "C" {
typedef void (*ZnSimDriveSink)(void* context, uint32_t index, const char* node, const char* path);
typedef int (*ZnSimListDrivesFn)(ZnSimDriveSink sink, void* context);
}

constexpr const char* kZnSimListDrivesSymbol = "ZnSimListDrives";
