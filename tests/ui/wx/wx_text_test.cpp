// Text the wxWidgets back end shows for the system's 8-bit strings (no display needed).
#include <gtest/gtest.h>

#include "ui/wx/wx_backend.h"

namespace {

TEST(WxText, Utf8StaysAndSystemTextsAreCodePage950) {
  EXPECT_EQ(ui::wx::DisplayText("Main Function"), "Main Function");
  EXPECT_EQ(ui::wx::DisplayText("\xE4\xB8\xAD\xE6\x96\x87"), "\xE4\xB8\xAD\xE6\x96\x87");
  EXPECT_EQ(ui::wx::DisplayText("T(\xA2\x58"
                                "C)"),
            "T(\xC2\xB0"
            "C)");
  EXPECT_EQ(ui::wx::DisplayText("Pass\xA1\xF5"), "Pass\xE2\x86\x93");
  EXPECT_EQ(ui::wx::DisplayText("\xB3\xCC\xA4\x70\xA4\xC6"),
            "\xE6\x9C\x80\xE5\xB0\x8F\xE5\x8C\x96");
  EXPECT_EQ(ui::wx::DisplayText(""), "");
}

}  // namespace
