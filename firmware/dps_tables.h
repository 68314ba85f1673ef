// The three DPS tables a drive with a DPS flash gets after its pre-format: device data of the
// drive's firmware, 2,048 bytes each, compiled in from firmware/dps/<name>.bin.
#pragma once
#include <cstddef>

constexpr size_t kDpsTableSize = 2048;
extern const unsigned char kDPS_Data_TLC_128G[kDpsTableSize];
extern const unsigned char kDPS_Data_TLC_64G[kDpsTableSize];
extern const unsigned char kDPS_Data_MLC_128G[kDpsTableSize];
