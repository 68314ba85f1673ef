#include "sim/ini_text.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace sim {

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool ParseNumber(const std::string& raw, int64_t* out) {
  std::string text = Trim(raw);
  if (text.empty() || text.size() > 24) return false;
  int base = 10;
  size_t start = 0;
  bool negative = false;
  if (text[0] == '-') {
    negative = true;
    start = 1;
  }
  if (text.size() > start + 2 && text[start] == '0' &&
      (text[start + 1] == 'x' || text[start + 1] == 'X')) {
    base = 16;
    start += 2;
  }
  if (start >= text.size()) return false;
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str() + start, &end, base);
  if (errno != 0 || end == nullptr || *end != '\0' || end == text.c_str() + start) return false;
  *out = negative ? -value : value;
  return true;
}

IniText::IniText(const std::string& text) {
  std::string section;
  size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // a UTF-8 mark
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string line = Trim(text.substr(pos, eol - pos));
    pos = eol + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      section =
          Lower(Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
      m_sections[section];
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    m_sections[section][Lower(Trim(line.substr(0, eq)))] = Trim(line.substr(eq + 1));
  }
}

bool IniText::HasSection(const std::string& section) const {
  return m_sections.count(Lower(section)) != 0;
}

std::string IniText::Get(const std::string& section, const std::string& key,
                         const std::string& fallback) const {
  auto s = m_sections.find(Lower(section));
  if (s == m_sections.end()) return fallback;
  auto k = s->second.find(Lower(key));
  return k == s->second.end() ? fallback : k->second;
}

int64_t IniText::GetInt(const std::string& section, const std::string& key, int64_t fallback,
                        int64_t minimum, int64_t maximum) const {
  int64_t value;
  if (!ParseNumber(Get(section, key), &value)) value = fallback;
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
  return value;
}

}  // namespace sim
