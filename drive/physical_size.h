// The physical size in MiB that the drive reports, rounded to the size it is sold as: whole GB
// above 820 MiB (rounding up only past 80 % of a GB), else the power of two from 8 to 1024
// within 20 %, else unchanged.
#pragma once
#include <cstdint>

inline uint32_t SnapPhysicalSize(uint32_t size) {
  if (size > 820) {
    uint32_t q = size / 1024;
    uint32_t r = size % 1024;
    if (r * 10 > 8192) ++q;  // r > 819.2
    return q * 1024;
  }
  for (uint32_t p = 8; p <= 1024; p *= 2) {
    // 0.8 p < size < 1.2 p, in tenths.
    if (size * 10 > p * 8 && size * 10 < p * 12) return p;
  }
  return size;
}
