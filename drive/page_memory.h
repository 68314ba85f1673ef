// Page-aligned data buffers of the device object, zeroed when they are allocated.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pagememory {

constexpr size_t kPageSize = 4096;

// Zeroed, page-aligned; null when the memory cannot be had.
uint8_t* Allocate(size_t size);
void Release(uint8_t* base);

// Tests: the next count allocations fail.
void FailNextAllocationsForTest(int count);
// Tests: allocations of more than maxBytes fail (0: no limit).
void SetAllocationLimitForTest(size_t maxBytes);

}  // namespace pagememory
