// printf-style formatting into std::string. Strings are 8-bit bytes; nothing is converted.
#pragma once
#include <cstdarg>
#include <string>

namespace platform {

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* fmt, va_list args);

}  // namespace platform

using platform::Format;
