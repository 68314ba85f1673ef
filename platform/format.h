// printf-style formatting into std::string. Strings are 8-bit bytes; nothing is converted.
#pragma once
#include <cstdarg>
#include <string>
#include <vector>

namespace platform {

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* fmt, va_list args);

// ASCII letter case and blanks, as the ID and setting texts need them.
std::string ToLower(std::string text);
std::string ToUpper(std::string text);
// The text without its ' ' characters.
std::string WithoutBlanks(const std::string& text);
// The items of a settings list separated by blanks, commas or tabs (empty items dropped).
std::vector<std::string> ListTokens(const std::string& text);
// The same items, each read as atoi reads it.
std::vector<int> NumberList(const std::string& text);

}  // namespace platform

using platform::Format;
