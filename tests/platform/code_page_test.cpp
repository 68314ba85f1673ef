// The system's 8-bit texts (code page 950) and the Simplified Chinese captions (code page 936)
// as Unicode.
#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace {

struct Text {
  const char* bytes;
  const char* utf8;
};

TEST(CodePage, SystemTextsReadAsCodePage950) {
  const Text cases[] = {
      {"T(\xA2\x58"
       "C):",
       "T(\xC2\xB0"
       "C):"},                               // degree sign of the RDT summary
      {"Pass\xA1\xF5", "Pass\xE2\x86\x93"},  // downward arrow of a pass cell
      {"Pass\xA1\xF5-Bin2*", "Pass\xE2\x86\x93-Bin2*"},
      {"\xB3\xCC\xA4\x70\xA4\xC6", "\xE6\x9C\x80\xE5\xB0\x8F\xE5\x8C\x96"},  // minimise
      {"\xB3\xCC\xA4\x6A\xA4\xC6", "\xE6\x9C\x80\xE5\xA4\xA7\xE5\x8C\x96"},  // maximise
      {"\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"Main Function", "Main Function"},
      {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},  // UTF-8 stays
      {"", ""},
      {"A\xFF", "A\xC3\xBF"},  // in neither: one character a byte
  };
  for (const Text& c : cases) {
    EXPECT_EQ(platform::SystemTextToUtf8(c.bytes), c.utf8) << c.bytes;
  }
  std::string out;
  EXPECT_FALSE(platform::CodePageToUtf8(platform::kCodePageBig5, "A\xA2", &out));  // cut pair
}

TEST(CodePage, OnlyTheSimplifiedCaptionFileIsCodePage936) {
  const std::string gbk = "\xD6\xD0\xCE\xC4";  // the same two characters in code page 936
  const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87";
  EXPECT_EQ(platform::CaptionFileText(".\\Configuration\\System\\CHS.ini", gbk), utf8);
  EXPECT_EQ(platform::CaptionFileText(".\\Configuration\\System\\chs.INI", gbk), utf8);
  EXPECT_EQ(platform::CaptionFileText(".\\Configuration\\System\\CHS.ini", utf8), utf8);
  EXPECT_EQ(platform::CaptionFileText(".\\Configuration\\System\\CHT.ini", gbk), gbk);
  EXPECT_EQ(platform::CaptionFileText(".\\Configuration\\System\\ENG.ini", "Save"), "Save");
  // Read as code page 950 these bytes are two other characters.
  EXPECT_NE(platform::SystemTextToUtf8(gbk), utf8);
}

TEST(CodePage, ConsoleTextIsUtf8ForAUtf8OrUnsetLocale) {
  // The tests run in a UTF-8, C or unset locale.
  EXPECT_EQ(platform::ConsoleText("T(\xA2\x58"
                                  "C)"),
            "T(\xC2\xB0"
            "C)");
  EXPECT_EQ(platform::ConsoleText("Slot 1: Pass\xA1\xF5"), "Slot 1: Pass\xE2\x86\x93");
}

}  // namespace
