// Info block 0 as a drive that already went through stations holds it: the maker mark "Kestro"
// at byte 0, the copy of the RDT information record (the temperature log, "ZNRT" first) from
// byte 401 and the good-card mark in byte 511 (0x01 MP, 0x02 QC, 0x04 burn-in, 0x10 PC burn-in,
// 0x20 upload, 0x80 NTFS).
#pragma once
#include <cstdint>

#include "sim/bbt_area.h"
#include "sim/info.h"

namespace sim {

void WriteMarkedInfoBlock(InfoBlocks& info, const BbtArea& bbt, uint8_t goodMark);

}  // namespace sim
