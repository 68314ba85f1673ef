// The text of a private-profile (INI) file: parsing for lookups, and line edits for writes.
//
// Line forms (blanks are spaces and tabs; a line ends at "\r\n", "\n" or "\r"; bytes are 8-bit text
// and never converted; a UTF-8 byte-order mark before the first line is skipped):
//   [name]        a section header; the name is trimmed, text after ']' is ignored
//   key=value     a key line inside a section; key and value are trimmed, the value keeps quotes
//   ; text        a comment
// A line starting with '[' without ']', a key line with an empty key, a line without '=' and
// key lines before the first header are ignored by lookups and kept by edits. Section and key
// names match without regard to ASCII letter case. Sections of the same name count as one
// section in file order; the first key line of a name wins.
//
// Edits keep every line they do not touch byte for byte, with its own line ending; lines they
// add use the file's line ending (that of its first line; "\r\n" for a file without one). A last
// line without a line ending gets the file's one before anything is added after it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

struct NoCaseHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const;
};
struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

struct ProfileEntry {
  std::string key;    // as written, trimmed
  std::string value;  // as written, trimmed, quotes kept
};

struct ProfileSection {
  std::string name;                   // spelling of its first header
  std::vector<ProfileEntry> entries;  // every key line, in file order
  std::unordered_map<std::string, size_t, NoCaseHash, NoCaseEqual> firstEntry;
  // Every content line in file order: a key line by its entry index, another line (no '=') by
  // kOtherLine + its index in `others` (trimmed text).
  static constexpr size_t kOtherLine = size_t{1} << 63;
  std::vector<size_t> lines;
  std::vector<std::string> others;
  // The content lines as GetPrivateProfileSection gives them: "key=value", others as written.
  std::vector<std::string> LineTexts() const;

  const ProfileEntry* Find(std::string_view key) const;
  // Key names without repeats, in order of first appearance.
  std::vector<std::string_view> KeyNames() const;
};

struct ProfileData {
  std::vector<ProfileSection> sections;  // in order of first appearance
  std::unordered_map<std::string, size_t, NoCaseHash, NoCaseEqual> sectionIndex;

  const ProfileSection* Find(std::string_view section) const;
  const ProfileEntry* Find(std::string_view section, std::string_view key) const;
};

ProfileData ParseProfile(std::string_view text);

// Why a file's bytes are no profile text, for files that must hold settings: empty when they are.
// Not profile text: nothing but blanks and line breaks ("it is empty"), a control byte other
// than a blank or line break (binary data), a line opening a section without closing it, content
// without any section, or a last line without a line ending that stops before its value (a file
// cut short). Reads of such a file still answer as for any text; this tells a damaged file from
// one that is meant to give the defaults.
std::string ProfileTextFault(std::string_view text);

// The value as a reader gets it: a value in matching single or double quotes loses them.
std::string_view UnquoteProfileValue(std::string_view value);
// Leading blanks, an optional sign, then "0x" and hexadecimal digits or decimal digits; no
// digits give 0. The result wraps modulo 2^32.
uint32_t ParseProfileInt(std::string_view text);

std::string_view TrimBlanks(std::string_view text);

// What the writers accept (names trimmed first): a section name without ']' or a line break; a
// key that is not empty, holds no '=' or line break and starts with neither '[' nor ';'; a
// record key ("[...]...") of at least two bytes without '=' or a line break. A value is written
// up to its first line break.
bool ValidProfileSection(std::string_view name);
bool ValidProfileKey(std::string_view key);
bool ValidProfileRecordKey(std::string_view key);
std::string_view UpToLineBreak(std::string_view text);

// Record lines ("[...]...=value", as WritePrivateProfileRecordA adds them; lookups read them as
// headers) in the parts of `section` whose key and value equal these (trimmed): how many the
// text holds. A section's parts end at the next header that is not a record line.
size_t CountProfileRecords(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value);

// Edits; each returns false when the text stays as it was (nothing to change).
// Sets `key` of `section` to `value`: replaces the first key line of that name, else adds one
// after the last non-blank, non-comment line of the section's first part, else adds the section
// at the end of the file.
bool SetProfileValue(std::string* text, std::string_view section, std::string_view key,
                     std::string_view value);
// Removes every key line of that name from the section.
bool DeleteProfileKey(std::string* text, std::string_view section, std::string_view key);
// Removes every part of the section: headers and all their lines.
bool DeleteProfileSection(std::string* text, std::string_view section);
// Replaces the key lines and other content lines of the section with `lines` (written as given),
// at the place of its first content line; blank and comment lines stay. Further parts of the
// section are removed. A missing section is added at the end of the file.
bool ReplaceProfileSection(std::string* text, std::string_view section,
                           const std::vector<std::string>& lines);

}  // namespace platform
