// Text fields of drive pages: ATA strings (two characters a 16-bit word, the byte at the odd
// offset first) and the trimming the steps apply to them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace atatext {

// chars characters of an ATA string starting at byte offset (chars is even); the text ends at
// its first NUL, as a C string taken from the field would.
inline std::string AtaString(const uint8_t* data, size_t offset, size_t chars) {
  std::string text;
  text.reserve(chars);
  for (size_t i = 0; i + 1 < chars; i += 2) {
    text.push_back(static_cast<char>(data[offset + i + 1]));
    text.push_back(static_cast<char>(data[offset + i]));
  }
  size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Leading white space and NUL padding removed.
inline std::string TrimLeft(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return text.substr(i);
}

inline std::string TrimRight(const std::string& text) {
  size_t n = text.size();
  while (n > 0 && IsBlank(text[n - 1])) --n;
  return text.substr(0, n);
}

inline std::string Trim(const std::string& text) { return TrimRight(TrimLeft(text)); }

// Case-insensitive comparison of the first n characters; false when either is shorter.
inline bool PrefixEqualsNoCase(const std::string& a, const std::string& b, size_t n) {
  if (a.size() < n || b.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

inline bool EqualsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && PrefixEqualsNoCase(a, b, a.size());
}

inline uint32_t GetU16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
inline uint32_t GetU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace atatext
