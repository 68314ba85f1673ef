// Text the wxWidgets back end shows for the system's 8-bit strings (no display needed).
#include <gtest/gtest.h>

#include "ui/wx/wx_backend.h"

namespace {

TEST(WxText, Utf8StaysAndGbkCaptionsAreConverted) {
  EXPECT_EQ(ui::wx::DisplayText("Main Function"), "Main Function");
  EXPECT_EQ(ui::wx::DisplayText("\xE4\xB8\xAD\xE6\x96\x87"), "\xE4\xB8\xAD\xE6\x96\x87");
  // "中文" in GBK.
  EXPECT_EQ(ui::wx::DisplayText("\xD6\xD0\xCE\xC4"), "\xE4\xB8\xAD\xE6\x96\x87");
  EXPECT_EQ(ui::wx::DisplayText(""), "");
}

}  // namespace
