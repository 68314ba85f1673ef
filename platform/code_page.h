// The system's 8-bit texts as Unicode: they are bytes of the system code page (950, Traditional
// Chinese); the Simplified Chinese caption file is in code page 936. Text that is valid UTF-8
// already stays as it is. Nothing here changes what files hold.
#pragma once
#include <string>

namespace platform {

constexpr int kCodePageBig5 = 950;
constexpr int kCodePageGbk = 936;

bool IsValidUtf8(const std::string& bytes);
// UTF-8 of bytes in the code page (950 or 936); false when a byte sequence is not in it.
bool CodePageToUtf8(int codePage, const std::string& bytes, std::string* utf8);
// UTF-8 of a system text: UTF-8 stays, else code page 950; bytes that are neither are read one
// character each (Latin-1) so nothing is lost from view.
std::string SystemTextToUtf8(const std::string& bytes, int codePage = kCodePageBig5);
// A caption read from a caption file: those of CHS.ini are turned into UTF-8 from code page 936,
// the others are kept as they are (the UI reads them as system texts).
std::string CaptionFileText(const std::string& path, const std::string& bytes);
// A system text for a terminal: in the character set of the environment's locale (UTF-8 when
// that is UTF-8, plain ASCII or unset), with '?' for what that set cannot show.
std::string ConsoleText(const std::string& bytes);

}  // namespace platform
