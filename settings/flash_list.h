// The flash list: known flash parts as 64-byte records, from the flash table of an MP image or
// from the data base FlashInfo.ini, and the flash-ID lookup over it.
//
// Flash record (64 bytes, the same in an MP image's flash table and in memory):
//   0 type code   1 vendor code   2 capacity index   3 flash number   4-7 MP bin type
//   8-14 flash ID   16-43 part number   44-47 RDT bin type   48-54 second ID (48 = 0: none)
//   55 TLC ECC   56 SLC ECC   57 TLC loop   58 SLC loop   59 max bad %   60 RDT max bad %
//
// UI thread only: the list is program-wide, position 0 always the all-zero "Unknown" record.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace settings {

using FlashRecord = std::array<uint8_t, 64>;

extern std::vector<FlashRecord> g_FlashList;

std::string FlashTypeName(uint32_t code);
uint8_t FlashTypeCode(const std::string& name);
std::string FlashVendorName(uint32_t code);
uint8_t FlashVendorCode(const std::string& name);
// toIndex: capacity in MB to its index (0 when not in the table); else index to MB (0 above 33).
uint32_t MapFlashCapacity(bool toIndex, uint32_t value);
// The "Set SSD Size" size in GB of a device capacity in MB; 0 when the table has none.
uint32_t SsdSizeOfCapacity(uint32_t capacityMb);
// The "SSD Total Capacity(Physical)" text of a capacity in MB at or above 1 TB: "%uTB" when whole
// terabytes, else "%uGB" when whole gigabytes, else "%uMB", so that reading the text back gives
// the capacity itself. Empty below 1 TB (each caller has its own form there).
std::string LargeCapacityText(uint32_t capacityMb);
// Up to count hexadecimal values, value i from character 3 i.
int ParseHexBytes(const std::string& text, uint8_t* out, int count);
bool IsWrappedBinImage(const uint8_t* bytes, uint64_t readCount, uint64_t fileSize);

std::string FlashIdText(const uint8_t* id);
std::string RecordPartNumber(const FlashRecord& record);
// The number of ID characters compared: 17, or 3 k - 1 for a FlashIDCheckDigital k above 0.
size_t FlashIdCompareLength();

// Rebuilds g_FlashList; texts receives the combo texts ("Unknown" first). message is set (and
// the result false) on "Read MP Bin File Error!!!" or "MP Bin Code Fail"; the list then holds
// what was built until then (at least "Unknown"). A data-base TotalCount above 4096 is taken as
// 4096 (sections "Flh_1" to "Flh_4095"), as the flash-ID lookup takes it, without a message.
bool BuildFlashRecords(const std::string& binPath, bool listAll, const std::string& flashId,
                       std::vector<std::string>* texts, std::string* message);

// The first list position matching, 0 when none (position 0 never counts).
int FindFlashIndex(const std::string& flashId, unsigned flashNumber, bool skipSecondId,
                   const std::string& mpBinType, const std::string& rdtBinType);

}  // namespace settings
