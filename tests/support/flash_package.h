// Builds MP image packages that carry whole 64-byte flash records and the maker mark, as the
// settings editors read them (see settings/flash_list.h for the record layout).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using FlashRecordBytes = std::array<uint8_t, 64>;

// A record: vendor code, part number, ID (7 bytes), capacity index and flash count.
FlashRecordBytes MakeFlashRecord(uint8_t vendor, const std::string& partNo,
                                 const std::array<uint8_t, 7>& id, uint8_t capacityIndex,
                                 uint8_t flashNumber);

// A package: "Kestro" at bytes 8-13, the records from 48, then one directory entry per image.
// recordCount replaces the stored record count when not negative (the records written stay).
std::vector<uint8_t> BuildFlashPackage(const std::vector<std::vector<uint8_t>>& images,
                                       const std::vector<FlashRecordBytes>& records,
                                       int64_t recordCount = -1);

}  // namespace testsupport
