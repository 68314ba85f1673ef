#include "platform/profile_text.h"

#include <cstring>

#include "platform/format.h"
#include "platform/paths.h"

namespace platform {

namespace {

char FoldLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

enum class LineKind { kBlank, kComment, kSection, kKey, kOther };

struct Line {
  size_t begin = 0;  // first byte of the line
  size_t end = 0;    // end of its content (before the line ending)
  size_t next = 0;   // first byte of the next line
  LineKind kind = LineKind::kBlank;
  std::string_view name;   // section name or key, trimmed
  std::string_view value;  // value of a key line, trimmed
};

void Classify(std::string_view content, Line* line) {
  std::string_view t = TrimBlanks(content);
  if (t.empty()) {
    line->kind = LineKind::kBlank;
  } else if (t[0] == ';') {
    line->kind = LineKind::kComment;
  } else if (t[0] == '[') {
    size_t close = t.find(']');
    if (close == std::string_view::npos) {
      line->kind = LineKind::kOther;  // not a header: a broken line
    } else {
      line->kind = LineKind::kSection;
      line->name = TrimBlanks(t.substr(1, close - 1));
    }
  } else {
    size_t eq = t.find('=');
    std::string_view key =
        eq == std::string_view::npos ? std::string_view() : TrimBlanks(t.substr(0, eq));
    if (key.empty()) {
      line->kind = LineKind::kOther;
    } else {
      line->kind = LineKind::kKey;
      line->name = key;
      line->value = TrimBlanks(t.substr(eq + 1));
    }
  }
}

std::vector<Line> ScanLines(std::string_view text) {
  std::vector<Line> lines;
  size_t pos = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  size_t first = pos;
  size_t nl = text.find('\n', pos);
  while (pos < text.size()) {
    Line line;
    line.begin = pos == first ? 0 : pos;  // a skipped mark stays part of the first line
    // CR LF, LF alone and CR alone each end a line. Searched byte by byte with memchr (the
    // next LF is kept, so that a file of CR alone is not searched to its end for every line).
    if (nl != std::string_view::npos && nl < pos) nl = text.find('\n', pos);
    size_t limit = nl == std::string_view::npos ? text.size() : nl;
    const void* cr = std::memchr(text.data() + pos, '\r', limit - pos);
    size_t brk = cr ? static_cast<size_t>(static_cast<const char*>(cr) - text.data()) : nl;
    if (brk == std::string_view::npos) {
      line.end = line.next = text.size();
    } else {
      line.end = brk;
      line.next =
          (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ? brk + 2 : brk + 1;
    }
    Classify(text.substr(pos, line.end - pos), &line);
    lines.push_back(line);
    pos = line.next;
  }
  return lines;
}

std::string LineEnding(std::string_view text) {
  size_t brk = text.find_first_of("\r\n");
  if (brk == std::string_view::npos) return "\r\n";
  if (text[brk] == '\n') return "\n";
  return brk + 1 < text.size() && text[brk + 1] == '\n' ? "\r\n" : "\r";
}

// Index ranges [first, last) of the lines of each part of `section`, header included.
std::vector<std::pair<size_t, size_t>> SectionParts(const std::vector<Line>& lines,
                                                    std::string_view section) {
  std::vector<std::pair<size_t, size_t>> parts;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != LineKind::kSection || !EqualsNoCase(lines[i].name, section)) continue;
    size_t j = i + 1;
    while (j < lines.size() && lines[j].kind != LineKind::kSection) ++j;
    parts.emplace_back(i, j);
    i = j - 1;
  }
  return parts;
}

bool IsContent(LineKind kind) { return kind == LineKind::kKey || kind == LineKind::kOther; }

// Rebuilds the text without the lines marked in `drop`, inserting `insert` before line `at`
// (lines.size() = the end).
std::string Rebuild(std::string_view text, const std::vector<Line>& lines,
                    const std::vector<bool>& drop, size_t at, const std::string& insert) {
  std::string out;
  out.reserve(text.size() + insert.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == at) out += insert;
    if (!drop[i]) out.append(text.substr(lines[i].begin, lines[i].next - lines[i].begin));
  }
  if (at >= lines.size()) out += insert;
  return out;
}

// Text to insert after line `after` (or at the end): the added lines, preceded by a line
// ending when the line before them has none.
std::string Insertion(std::string_view text, const std::vector<Line>& lines, size_t before,
                      const std::string& added, const std::string& eol) {
  if (before > 0 && lines[before - 1].end == lines[before - 1].next &&
      lines[before - 1].next == text.size()) {
    return eol + added;
  }
  return added;
}

}  // namespace

size_t NoCaseHash::operator()(std::string_view text) const {
  size_t h = 1469598103934665603ull;
  for (char c : text) {
    h ^= static_cast<unsigned char>(FoldLower(c));
    h *= 1099511628211ull;
  }
  return h;
}

bool NoCaseEqual::operator()(std::string_view a, std::string_view b) const {
  return EqualsNoCase(a, b);
}

const ProfileEntry* ProfileSection::Find(std::string_view key) const {
  auto it = firstEntry.find(key);
  return it == firstEntry.end() ? nullptr : &entries[it->second];
}

std::vector<std::string_view> ProfileSection::KeyNames() const {
  std::vector<std::string_view> names;
  for (size_t i = 0; i < entries.size(); ++i) {
    auto it = firstEntry.find(std::string_view(entries[i].key));
    if (it != firstEntry.end() && it->second == i) names.push_back(entries[i].key);
  }
  return names;
}

std::vector<std::string> ProfileSection::LineTexts() const {
  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (size_t line : lines) {
    if (line & kOtherLine) {
      texts.push_back(others[line & ~kOtherLine]);
    } else {
      texts.push_back(entries[line].key + "=" + entries[line].value);
    }
  }
  return texts;
}

const ProfileSection* ProfileData::Find(std::string_view section) const {
  auto it = sectionIndex.find(section);
  return it == sectionIndex.end() ? nullptr : &sections[it->second];
}

const ProfileEntry* ProfileData::Find(std::string_view section, std::string_view key) const {
  const ProfileSection* s = Find(section);
  return s ? s->Find(key) : nullptr;
}

std::string_view TrimBlanks(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

ProfileData ParseProfile(std::string_view text) {
  ProfileData data;
  ProfileSection* current = nullptr;
  for (const Line& line : ScanLines(text)) {
    if (line.kind == LineKind::kSection) {
      auto it = data.sectionIndex.find(line.name);
      if (it == data.sectionIndex.end()) {
        data.sections.emplace_back();
        data.sections.back().name = std::string(line.name);
        it = data.sectionIndex.emplace(data.sections.back().name, data.sections.size() - 1).first;
      }
      current = &data.sections[it->second];
    } else if (line.kind == LineKind::kKey && current) {
      current->entries.push_back({std::string(line.name), std::string(line.value)});
      current->firstEntry.emplace(current->entries.back().key, current->entries.size() - 1);
      current->lines.push_back(current->entries.size() - 1);
    } else if (line.kind == LineKind::kOther && current) {
      current->lines.push_back(ProfileSection::kOtherLine | current->others.size());
      current->others.emplace_back(TrimBlanks(text.substr(line.begin, line.end - line.begin)));
    }
  }
  return data;
}

std::string ProfileTextFault(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') {
      return Format("it holds binary data (byte 0x%02X at offset %zu), not text", c, i);
    }
  }
  size_t bom = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  std::vector<Line> lines = ScanLines(text);
  bool content = false;
  bool section = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.kind == LineKind::kBlank) continue;
    content = true;
    if (line.kind == LineKind::kSection) section = true;
    size_t begin = line.begin == 0 ? bom : line.begin;
    std::string_view t = TrimBlanks(text.substr(begin, line.end - begin));
    if (line.kind == LineKind::kOther && t[0] == '[') {
      return Format("the section header on line %zu is never closed", i + 1);
    }
  }
  if (!content) return "it is empty";
  if (!section) return "it holds no section";
  const Line& last = lines.back();
  if (last.end == text.size() &&
      (last.kind == LineKind::kOther || (last.kind == LineKind::kKey && last.value.empty()))) {
    return Format("it is cut short in line %zu", lines.size());
  }
  return "";
}

bool ValidProfileSection(std::string_view name) {
  return name.find_first_of("]\r\n") == std::string_view::npos;
}

bool ValidProfileKey(std::string_view key) {
  return !key.empty() && key.find_first_of("=\r\n") == std::string_view::npos && key[0] != '[' &&
         key[0] != ';';
}

bool ValidProfileRecordKey(std::string_view key) {
  return key.size() >= 2 && key[0] == '[' && key.find_first_of("=\r\n") == std::string_view::npos;
}

std::string_view UpToLineBreak(std::string_view text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

std::string_view UnquoteProfileValue(std::string_view value) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

uint32_t ParseProfileInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t value = 0;
  auto hexDigit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      hexDigit(text[i + 2]) >= 0) {
    for (i += 2; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
      value = value * 16u + static_cast<uint32_t>(hexDigit(text[i]));
    }
  } else {
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    }
  }
  return negative ? 0u - value : value;
}

size_t CountProfileRecords(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value) {
  size_t count = 0;
  bool inSection = false;
  for (const Line& line : ScanLines(text)) {
    if (line.kind != LineKind::kSection) continue;
    size_t begin = line.begin == 0 && text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : line.begin;
    std::string_view t = TrimBlanks(text.substr(begin, line.end - begin));
    size_t close = t.find(']');
    size_t eq = t.find('=', close);
    if (eq == std::string_view::npos) {
      inSection = EqualsNoCase(line.name, section);
      continue;
    }
    if (inSection && TrimBlanks(t.substr(0, eq)) == TrimBlanks(key) &&
        TrimBlanks(t.substr(eq + 1)) == TrimBlanks(value)) {
      ++count;
    }
  }
  return count;
}

bool SetProfileValue(std::string* text, std::string_view section, std::string_view key,
                     std::string_view value) {
  std::vector<Line> lines = ScanLines(*text);
  std::string eol = LineEnding(*text);
  auto parts = SectionParts(lines, section);
  for (auto [first, last] : parts) {
    for (size_t i = first + 1; i < last; ++i) {
      const Line& line = lines[i];
      if (line.kind != LineKind::kKey || !EqualsNoCase(line.name, key)) continue;
      std::string replaced = std::string(line.name) + "=" + std::string(value);
      if (std::string_view(*text).substr(line.begin, line.end - line.begin) == replaced) {
        return false;
      }
      text->replace(line.begin, line.end - line.begin, replaced);
      return true;
    }
  }
  std::string keyLine = std::string(key) + "=" + std::string(value) + eol;
  std::vector<bool> drop(lines.size(), false);
  if (parts.empty()) {
    std::string added = "[" + std::string(section) + "]" + eol + keyLine;
    *text = Rebuild(*text, lines, drop, lines.size(),
                    Insertion(*text, lines, lines.size(), added, eol));
    return true;
  }
  auto [first, last] = parts.front();
  size_t after = first;
  for (size_t i = first + 1; i < last; ++i) {
    if (IsContent(lines[i].kind)) after = i;
  }
  *text = Rebuild(*text, lines, drop, after + 1, Insertion(*text, lines, after + 1, keyLine, eol));
  return true;
}

bool DeleteProfileKey(std::string* text, std::string_view section, std::string_view key) {
  std::vector<Line> lines = ScanLines(*text);
  std::vector<bool> drop(lines.size(), false);
  bool any = false;
  for (auto [first, last] : SectionParts(lines, section)) {
    for (size_t i = first + 1; i < last; ++i) {
      if (lines[i].kind == LineKind::kKey && EqualsNoCase(lines[i].name, key)) {
        drop[i] = true;
        any = true;
      }
    }
  }
  if (any) *text = Rebuild(*text, lines, drop, lines.size(), "");
  return any;
}

bool DeleteProfileSection(std::string* text, std::string_view section) {
  std::vector<Line> lines = ScanLines(*text);
  std::vector<bool> drop(lines.size(), false);
  auto parts = SectionParts(lines, section);
  for (auto [first, last] : parts) {
    for (size_t i = first; i < last; ++i) drop[i] = true;
  }
  if (!parts.empty()) *text = Rebuild(*text, lines, drop, lines.size(), "");
  return !parts.empty();
}

bool ReplaceProfileSection(std::string* text, std::string_view section,
                           const std::vector<std::string>& newLines) {
  std::vector<Line> lines = ScanLines(*text);
  std::string eol = LineEnding(*text);
  std::string added;
  for (const std::string& line : newLines) added += line + eol;
  std::vector<bool> drop(lines.size(), false);
  auto parts = SectionParts(lines, section);
  if (parts.empty()) {
    added = "[" + std::string(section) + "]" + eol + added;
    *text = Rebuild(*text, lines, drop, lines.size(),
                    Insertion(*text, lines, lines.size(), added, eol));
    return true;
  }
  auto [first, last] = parts.front();
  size_t at = 0;
  for (size_t i = first + 1; i < last; ++i) {
    if (IsContent(lines[i].kind)) {
      drop[i] = true;
      if (!at) at = i;
    }
  }
  if (!at) at = first + 1;
  for (size_t p = 1; p < parts.size(); ++p) {
    for (size_t i = parts[p].first; i < parts[p].second; ++i) drop[i] = true;
  }
  std::string before = std::string(*text);
  *text = Rebuild(*text, lines, drop, at, Insertion(*text, lines, at, added, eol));
  return *text != before;
}

}  // namespace platform
