// The slot's block-information file: the CEs of its first RDT record on which some plane's bad
// blocks pass half of the plane's blocks. The info-block writer takes them as the CE map of the
// bad-block status.
//
// Record (229,392 bytes, see drive/block_info_record.h): "RDT" at 0; early bad blocks at
// 12 + 256 ce + 16 channel + 4 plane; RDT bad blocks at 16396 + 3328 ce + 208 channel + 52 plane
// (the channel slots the read-out fills); at 229388 the CEs the RDT run used, which are the ones
// judged (all 16 when the field is 0).
#include <cstdio>
#include <memory>

#include "drive/block_info_record.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "platform/file_ops.h"
#include "platform/format.h"

bool CSlotWorker::ReadBlockInfoFile(uint16_t* ceMask) {
  if (ceMask == nullptr || m_nDiePerCE == 0 || m_nPlaneCount == 0) return false;
  std::string path = GetProgramFolder() +
                     Format("\\Configuration\\Temp\\#%u.bin", static_cast<unsigned>(m_nSlotNo));
  std::FILE* f = platform::OpenFile(path, "rb");
  if (f == nullptr) return false;
  auto record = std::make_unique<BlockInfoRecord>();
  bool found = false;
  // Whole records only; the first whose mark is "RDT" is judged.
  while (std::fread(record->bytes, 1, BlockInfoRecord::kSize, f) == BlockInfoRecord::kSize) {
    if (record->bytes[0] == 'R' && record->bytes[1] == 'D' && record->bytes[2] == 'T') {
      found = true;
      break;
    }
  }
  std::fclose(f);
  if (!found) return false;

  // 64 bits: the blocks per CE come from the drive.
  uint64_t limit = uint64_t{m_nBlocksPerCE} * 50 / 100 / m_nDiePerCE / m_nPlaneCount;
  uint16_t used = record->U16(BlockInfoRecord::kCEMapOffset);
  uint16_t mask = 0;
  for (uint32_t ce = 0; ce < 16; ++ce) {
    if (used != 0 && (used & (1u << ce)) == 0) continue;
    for (uint32_t slot = 0; slot < BlockInfoRecord::kSlots; ++slot) {
      for (uint32_t plane = 0; plane < 4; ++plane) {
        uint32_t rdtBad = record->Kind(ce, slot, plane, 0);
        uint32_t early = record->Early(ce, slot, plane);
        if (rdtBad > limit || uint64_t{rdtBad} + early > limit)
          mask |= static_cast<uint16_t>(1u << ce);
      }
    }
  }
  if (mask == 0) return false;
  *ceMask = mask;
  return true;
}
