// The drive's flash-ID page: 64 groups of 8 bytes, one per CE; the first 7 bytes of a group are
// that CE's flash ID, all zero for a CE that is not fitted.
#pragma once
#include <cstdint>
#include <string>

// The number of fitted groups; *first (optional) receives the first fitted group's ID as
// "%02X %02X %02X %02X %02X %02X %02X", or empty.
int CountFlashIdGroups(const uint8_t page[512], std::string* first);
