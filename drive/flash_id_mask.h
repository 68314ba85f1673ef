// The flash-ID mask text that the flash-ID comparisons apply: the text of the production page's
// mask box. The page installs a provider that reads its box; until then (tools, tests) the text
// is FlhIDMask of section Options of paramFDB.ini, default "FF036F000F3200".
#pragma once
#include <cstdint>
#include <functional>
#include <string>

std::string GetMainPageFlashIdMaskText();
// An empty function removes the provider. Callable from any thread.
void SetMainPageFlashIdMaskProvider(std::function<std::string()> provider);

// The flash-ID helpers every ID check shares (drive/identify.cpp).
namespace flashid {

// False for a reply that names no flash: no maker, no device bytes, a floating bus or a
// repeated byte.
bool IsPresent(const uint8_t* id);
// Two packages report another device byte than the one their tables list; puts the listed byte
// in byte 1 and returns true for them.
bool Normalise(uint8_t* id);
// "%02x %02x %02x %02x %02x %02x %02x" of bytes 0-6.
std::string Text(const uint8_t* id);
// The two parts (8 and 6 hexadecimal digits) of two ID texts without blanks under the mask.
bool MaskedEqual(const std::string& expected, const std::string& read, const std::string& mask);

}  // namespace flashid
