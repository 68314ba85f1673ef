// Working state of one bad-block scan, shared by the counting (bad_block_scan.cpp) and the
// judgement (bad_block_judgement.cpp). About 230 KB; lives for one call.
#pragma once
#include <cstdint>
#include <string>

#include "drive/block_info_record.h"
#include "drive/slot_worker.h"
#include "flash/bad_block_scan_globals.h"
#include "flash/plane_limit.h"

namespace flashscan {
// Number of loop CE c in the report: the (c + 1)-th set bit of the present map; c itself when
// the map is empty or CEs are numbered by position; the previous number when the map runs out.
uint32_t PhysicalCE(uint32_t c, uint64_t presentMap, bool byPosition, uint32_t previous);
}  // namespace flashscan

struct CSlotWorker::BadBlockScanState {
  static constexpr uint32_t kCes = 64;
  static constexpr uint32_t kDies = 16;
  static constexpr uint32_t kPlanes = 4;
  static constexpr uint32_t kKinds = 13;
  static constexpr uint8_t kUnjudged = 0xFF;
  static constexpr uint8_t kOverSpec = 0x7D;

  uint32_t counts[kCes][kDies][kPlanes];  // early bad, or the report mode's counts
  uint32_t kinds[kCes][kDies][kPlanes][kKinds];
  uint8_t verdict[kCes];
  bool scanForm = true;
  bool autoCapacity = false;
  bool autoCapToDefault = false;
  bool dynamicCE = false;
  uint32_t maxBBOffset = 0;
  uint32_t maxBadPerPlane = 0;
  uint32_t ceLoopBound = 0;
  bool overSpec = false;
  bool overLater = false;
  int64_t startClock = 0;
  BlockInfoRecord* blockInfo = nullptr;
};
