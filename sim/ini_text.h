// A small reader of INI text for the station file: sections, keys and values, looked up without
// regard to case. Lines starting with ';' or '#' are comments; blanks around names and values are
// trimmed. A key repeated in a section keeps its last value.
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace sim {

class IniText {
 public:
  explicit IniText(const std::string& text);

  bool HasSection(const std::string& section) const;
  // The value, or fallback when the key is missing.
  std::string Get(const std::string& section, const std::string& key,
                  const std::string& fallback = std::string()) const;
  // Decimal, or hexadecimal with "0x"; fallback when missing or not a number. Values outside
  // [minimum, maximum] are clamped.
  int64_t GetInt(const std::string& section, const std::string& key, int64_t fallback,
                 int64_t minimum, int64_t maximum) const;

 private:
  std::map<std::string, std::map<std::string, std::string>> m_sections;
};

// Parses a whole decimal or "0x" hexadecimal number; false when text is not one.
bool ParseNumber(const std::string& text, int64_t* out);
// Trims blanks, tabs and line ends on both sides.
std::string Trim(const std::string& text);
std::string Lower(std::string text);

}  // namespace sim
