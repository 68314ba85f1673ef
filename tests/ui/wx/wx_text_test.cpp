// Text the wxWidgets back end shows for the system's 8-bit strings (no display needed).
#include <gtest/gtest.h>

#include "ui/control.h"
#include "ui/window.h"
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

// A blinking caption (enabled and disabled in turn) shows its red only while enabled.
TEST(WxText, ADisabledStaticTextIsDrawnGreyedWhateverItsColour) {
  const struct {
    ui::ControlKind kind;
    bool enabled;
    bool ownColor;
  } cases[] = {{ui::ControlKind::kStatic, true, true},
               {ui::ControlKind::kStatic, false, false},
               {ui::ControlKind::kEdit, false, true},
               {ui::ControlKind::kButton, false, true}};
  for (const auto& c : cases) {
    ui::Window window({{1809, c.kind, "Custom Mode", {0, 0, 120, 18}, ui::kStyleNone}});
    ASSERT_TRUE(window.Create());
    ui::Control* control = window.GetDlgItem(1809);
    control->SetTextColor(ui::Rgb(255, 0, 0));
    control->EnableWindow(c.enabled);
    EXPECT_EQ(ui::wx::ShowsOwnTextColor(*control), c.ownColor)
        << static_cast<int>(c.kind) << " enabled " << c.enabled;
  }
}

}  // namespace
