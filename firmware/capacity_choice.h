// The drive's user capacity in GB and the bad-block allowance that goes with a capacity, chosen
// from the flash geometry and the settings. The device object's GetCapacity and
// SelectAutoCapacity are these two with its CE count and physical size; the notes go to its
// slot report.
//
// Settings, read on every call: paramFDB.ini "Flash Info" Flh_SingleCE_Capacity (size of one
// CE), RUZeriSetting.ini "General Info" Capacity (a number, "default" or "MaxSize"), paramFDB.ini
// "Options" AutoCapacity_SizeArray (allowed sizes) and AutoCapacity_MaxBadPercent_<n>CE (the
// maximum bad-block percentage per size for n CEs). The largest size always pairs with the
// smallest percentage, whatever order the settings list them in.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace capacity {

// Receives a note for the slot report.
using NoteWriter = std::function<void(const std::string& note)>;

// The standard sizes in GB, largest first.
const std::vector<uint32_t>& StandardSizes();

// Splits at blanks and commas and converts each token as a base-10 integer (up to its first
// non-digit; an unreadable token gives 0).
std::vector<uint32_t> ParseSizeList(const std::string& text);
// The same, each value cut to its low 8 bits.
std::vector<uint8_t> ParsePercentList(const std::string& text);

// The capacity in GB of the first (largest) allowed size that fits the physical size and the
// Capacity limit and has a non-zero percentage; 0 when none does. A physicalSize that differs
// from the settings' product is noted, not used.
uint32_t GetCapacity(uint32_t ceCount, uint32_t physicalSize, const NoteWriter& note);

// The percentage of the first (largest) size not above capacityGB, or of the smallest paired
// size when capacityGB is below them all; 0 when the lists are empty.
uint8_t SelectAutoCapacity(uint32_t ceCount, uint32_t capacityGB, const NoteWriter& note);

}  // namespace capacity
