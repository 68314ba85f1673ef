// The built-in flash-type table: for each supported flash type the RDT and MP firmware bin types
// of each settings variant.
//
// Rows of three strings:
//   group header  ("FT_" + flash type name, "0", "0")
//   variant row   (variant digit "0".."9", RDT bin type, MP bin type); "0" is the default row
// A group is its header and the variant rows up to the next header. The fourth character of
// every bin type is the plane digit the drive reports ("83.2" and "8312" both end in 2).
#pragma once
#include <cstddef>
#include <string>

namespace firmware {

struct FlashTypeRow {
  const char* key;
  const char* rdtBinType;
  const char* mpBinType;
};

constexpr size_t kFlashTypeRowCount = 127;
extern const FlashTypeRow FlashTypeTable[kFlashTypeRowCount];

// A row whose first string holds "FT_".
bool IsFlashTypeHeader(const FlashTypeRow& row);

// The name the group search looks in: IniFilePath trimmed, after its last backslash (the whole
// text when it has none). A path ending in a backslash gives an empty name.
std::string FlashTypeSearchName(const std::string& iniFilePath);

// Index of the first header whose name (without "FT_") is not empty and occurs in name;
// kFlashTypeRowCount when none does. Table order decides between names that contain one
// another (FT_BiCS4Q comes before FT_BiCS).
size_t FindFlashTypeGroup(const std::string& name);

// Index one past the last variant row of the group whose header is at headerIndex.
size_t FlashTypeGroupEnd(size_t headerIndex);

// The plane digit a bin type ends in: its fourth character read as a number (0 when it is no
// digit); -1 when the type is shorter than four characters.
int PlaneDigitOfBinType(const std::string& binType);

}  // namespace firmware
