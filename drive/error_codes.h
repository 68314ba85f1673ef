// The error-code table: code strings such as "I_x24" and their numeric form ("0x417").
//
// A code's value is its group number x 256 plus its place in the group; a few entries keep the
// values the operators' lists have always shown (see error_codes.cpp).
#pragma once
#include <cstdint>
#include <map>
#include <string>

// Filled once by the production page's initialisation, emptied by its destructor; only read while
// jobs run, so it takes no lock.
extern std::map<std::string, uint32_t> g_ErrorCodeMap;

// Empties g_ErrorCodeMap and inserts the 350 codes with their values.
void InitErrorCodeMap();

// Numeric form of a code as printed in cells, logs and reports: "0x%03X" of its value, of the
// value of the code with its step letter replaced by 'x', else 0xFFF. A code whose second
// character is not '_' is returned unchanged. Same as CSlotWorker::ErrorCodeToNumber.
std::string ErrorCodeNumberText(const std::string& code);
