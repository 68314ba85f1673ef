// The bad-block limit per plane that the scan, its judgement, the ScanBB flow, the RDT read-out
// and the result bins share (defined in flash/bad_block_scan.cpp).
#pragma once
#include <cstdint>

namespace flashscan {
// blocks per CE x percent / 100 / dies / planes (unsigned, in this order, 64-bit product) minus
// offset, floor 0; 0 when dies or planes is 0.
uint32_t PlaneLimit(uint32_t blocksPerCE, uint32_t percent, uint32_t dies, uint32_t planes,
                    uint32_t offset);
// MaxBBOffset of param.ini, read unsigned as every limit takes it: a stored negative value
// leaves no room at all.
uint32_t MaxBBOffset();
}  // namespace flashscan
