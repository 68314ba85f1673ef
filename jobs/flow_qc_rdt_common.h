// Small pieces the QC, RDT, result-QC and RDT result report flows share: settings reads, the
// elapsed-time text and the chip-enable count of the info page.
#pragma once
#include <cstdint>
#include <string>

namespace qcrdt {

// Integer keys of the three settings files, read when the step runs.
int ParamInt(const char* section, const char* key, int fallback);
int FdbInt(const char* section, const char* key, int fallback);
int StationInt(const char* section, const char* key, int fallback);
// Text keys read into a buffer of bufferSize bytes, trimmed on both sides.
std::string ParamText(const char* section, const char* key, uint32_t bufferSize);
std::string FdbText(const char* section, const char* key, uint32_t bufferSize);
std::string StationText(const char* section, const char* key, uint32_t bufferSize);

// A hexadecimal map text ("%X"); 0 when it holds no hexadecimal digits.
uint16_t ParseHexMap(const std::string& text);

// Leading decimal digits of a text ("120GB" -> 120); 0 when there are none.
uint32_t LeadingNumber(const std::string& text);

// Every 'x' of an error code replaced by letter.
std::string ReplaceStepLetter(std::string code, char letter);

}  // namespace qcrdt
