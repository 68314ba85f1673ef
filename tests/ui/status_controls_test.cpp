// The hover button and the coloured status edit: what they draw in each state.
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/ui_driver.h"
#include "ui/color_edit.h"
#include "ui/hover_button.h"
#include "ui/icons.h"

namespace {

using ui::ControlKind;
using ui::DrawOp;

constexpr int kIconIn = 501;
constexpr int kIconOut = 502;

std::vector<DrawOp> OpsOf(const ui::DrawList& list, DrawOp::Kind kind) {
  std::vector<DrawOp> out;
  for (const DrawOp& op : list) {
    if (op.kind == kind) out.push_back(op);
  }
  return out;
}

std::vector<std::string> TextsOf(const ui::DrawList& list) {
  std::vector<std::string> out;
  for (const DrawOp& op : OpsOf(list, DrawOp::kText)) out.push_back(op.text);
  return out;
}

void RegisterTestIcons() {
  ui::RegisterIcon(kIconIn, ui::IconImage{16, 16, std::vector<uint32_t>(256, 0xFF0000FF)});
  ui::RegisterIcon(kIconOut, ui::IconImage{16, 16, std::vector<uint32_t>(256, 0xFF00FF00)});
}

class ButtonWindow : public ui::Window {
 public:
  ButtonWindow()
      : ui::Window(
            {{1528, ControlKind::kHoverButton, "00:00:00", {0, 0, 100, 40}, ui::kStyleNone},
             {2, ControlKind::kHoverButton, "", {0, 50, 60, 40}, ui::kStyleNone},
             {3, ControlKind::kHoverButton, "Keep", {0, 100, 80, 30}, ui::kStyleAutoCheck},
             {4, ControlKind::kHoverButton, "OK", {0, 140, 80, 30}, ui::kStyleDefaultButton}}) {}
};

class HoverButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestIcons();
    ASSERT_TRUE(m_window.Create());
    m_timeButton = m_window.GetItem<ui::CHoverButton>(1528);
    ASSERT_NE(m_timeButton, nullptr);
  }
  std::optional<DrawOp> IconOp(int id) {
    auto icons = OpsOf(m_ui.LastPaint(m_window, id), DrawOp::kIcon);
    if (icons.size() != 1) return std::nullopt;
    return icons[0];
  }
  testsupport::UiDriver m_ui;
  ButtonWindow m_window;
  ui::CHoverButton* m_timeButton = nullptr;
};

TEST_F(HoverButtons, AlignmentAboveThreeIsRefused) {
  EXPECT_EQ(m_timeButton->SetAlign(1, true), 0);
  EXPECT_EQ(m_timeButton->SetAlign(4, true), 4);
  EXPECT_EQ(m_timeButton->GetAlign(), 1);
}

TEST_F(HoverButtons, IconIsPlacedByAlignmentBesideTheCaption) {
  ASSERT_EQ(m_timeButton->SetIcon(kIconIn, 0), 0);
  struct Case {
    int align;
    ui::Rect icon;
  };
  // Button 100 x 40, icon 16 x 16, margins 3.
  const Case cases[] = {
      {0, {3, 12, 16, 16}}, {1, {42, 3, 16, 16}}, {2, {81, 12, 16, 16}}, {3, {0, 0, 16, 16}}};
  for (const Case& c : cases) {
    m_timeButton->SetAlign(c.align, true);
    std::optional<DrawOp> icon = IconOp(1528);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->rect, c.icon) << "alignment " << c.align;
  }
  // The caption takes the space the icon leaves.
  m_timeButton->SetAlign(0, true);
  auto texts = OpsOf(m_ui.LastPaint(m_window, 1528), DrawOp::kTextBox);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rect, (ui::Rect{22, 0, 78, 40}));
  EXPECT_EQ(texts[0].text, "00:00:00");
}

TEST_F(HoverButtons, ButtonWithoutCaptionCentresItsIconWhateverTheAlignment) {
  auto* b = m_window.GetItem<ui::CHoverButton>(2);
  b->SetIcon(kIconIn, kIconOut);
  for (int align = 0; align <= 3; ++align) {
    b->SetAlign(align, true);
    ASSERT_TRUE(IconOp(2));
    EXPECT_EQ(IconOp(2)->rect, (ui::Rect{22, 12, 16, 16}));
  }
}

TEST_F(HoverButtons, HoverShowsTheInIconAndLeavingTheOutIcon) {
  m_timeButton->SetIcon(kIconIn, kIconOut);
  EXPECT_EQ(IconOp(1528)->icon, kIconOut);
  m_ui.MouseMove(m_window, 1528, 10, 10);
  EXPECT_TRUE(m_timeButton->IsHover());
  EXPECT_EQ(IconOp(1528)->icon, kIconIn);
  m_ui.MouseMove(m_window, 1528, 150, 10);  // outside
  EXPECT_FALSE(m_timeButton->IsHover());
  m_ui.MouseMove(m_window, 1528, 10, 10);
  m_ui.MouseLeave(m_window, 1528);
  EXPECT_FALSE(m_timeButton->IsHover());
  EXPECT_EQ(IconOp(1528)->icon, kIconOut);
  // A drag that starts elsewhere does not light the button up.
  m_ui.MouseMove(m_window, 1528, 10, 10, true);
  EXPECT_FALSE(m_timeButton->IsHover());
}

TEST_F(HoverButtons, WithoutAnOutIconTheInIconShowsInEveryState) {
  m_timeButton->SetIcon(kIconIn, 0);
  EXPECT_EQ(IconOp(1528)->icon, kIconIn);
  m_ui.MouseMove(m_window, 1528, 10, 10);
  EXPECT_EQ(IconOp(1528)->icon, kIconIn);
  m_timeButton->SetPressed(true);
  EXPECT_EQ(IconOp(1528)->icon, kIconIn);
  EXPECT_EQ(IconOp(1528)->rect, (ui::Rect{4, 13, 16, 16}));  // moved by the pressed offset
}

TEST_F(HoverButtons, UnknownIconIsReportedAndClearsTheIcons) {
  m_timeButton->SetIcon(kIconIn, kIconOut);
  EXPECT_EQ(m_timeButton->SetIcon(kIconIn, 9999), 1);
  EXPECT_FALSE(IconOp(1528));
}

TEST_F(HoverButtons, CheckStyleButtonTogglesOnEachClickAndDrawsPressedWhileSet) {
  auto* b = m_window.GetItem<ui::CHoverButton>(3);
  EXPECT_TRUE(b->IsCheckBoxMode());
  EXPECT_TRUE(m_ui.Click(m_window, 3));
  EXPECT_EQ(b->OnGetCheck(), 1);
  auto paint = m_ui.LastPaint(m_window, 3);
  EXPECT_EQ(OpsOf(paint, DrawOp::kEdgeSunken).size(), 1u);
  // In check-box mode the caption does not move when pressed.
  EXPECT_EQ(OpsOf(paint, DrawOp::kTextBox)[0].rect, (ui::Rect{0, 0, 80, 30}));
  m_ui.Click(m_window, 3);
  EXPECT_EQ(b->OnGetCheck(), 0);
  EXPECT_EQ(OpsOf(m_ui.LastPaint(m_window, 3), DrawOp::kEdgeRaised).size(), 1u);
  b->OnSetCheck(2);
  EXPECT_EQ(b->OnGetCheck(), 1);
  b->OnSetCheck(5);
  EXPECT_EQ(b->OnGetCheck(), 0);
}

TEST_F(HoverButtons, DefaultStyleAnswersTheDefaultDialogCode) {
  EXPECT_EQ(m_window.GetItem<ui::CHoverButton>(4)->OnGetDlgCode(),
            ui::CHoverButton::kDlgcDefPushButton);
  EXPECT_EQ(m_timeButton->OnGetDlgCode(), ui::CHoverButton::kDlgcUndefPushButton);
  // Not flat and the default button: a black frame first.
  auto* def = m_window.GetItem<ui::CHoverButton>(4);
  def->SetFlat(false);
  auto paint = m_ui.LastPaint(m_window, 4);
  ASSERT_FALSE(paint.empty());
  EXPECT_EQ(paint[0].kind, DrawOp::kFrameRect);
  EXPECT_EQ(paint[1].rect, (ui::Rect{1, 1, 78, 28}));
}

TEST_F(HoverButtons, DisabledCaptionIsDrawnTwiceInTheThreeDColours) {
  m_ui.MouseMove(m_window, 1528, 10, 10);
  m_timeButton->EnableWindow(false);
  EXPECT_FALSE(m_timeButton->IsHover());  // disabling clears the hover
  auto texts = OpsOf(m_ui.LastPaint(m_window, 1528), DrawOp::kTextBox);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].rect.x, texts[1].rect.x + 1);
  EXPECT_EQ(texts[0].pen, ui::GetSysColor(ui::kColorBtnHighlight));
  EXPECT_EQ(texts[1].pen, ui::GetSysColor(ui::kColorBtnShadow));
}

TEST_F(HoverButtons, SystemColourChangeResetsTheSixColours) {
  m_timeButton->SetColor(ui::CHoverButton::kBkOut, 0x0000FF);
  EXPECT_EQ(OpsOf(m_ui.LastPaint(m_window, 1528), DrawOp::kFillRect)[0].fill, 0x0000FFu);
  m_timeButton->OnSysColorChange();
  EXPECT_EQ(m_timeButton->GetColor(ui::CHoverButton::kBkOut), ui::GetSysColor(ui::kColorBtnFace));
  EXPECT_EQ(m_timeButton->GetColor(ui::CHoverButton::kFgIn), ui::GetSysColor(ui::kColorBtnText));
}

// ---- colour edit

class CellWindow : public ui::Window {
 public:
  CellWindow()
      : ui::Window({{1215, ControlKind::kColorEdit, "", {0, 0, 120, 60}, ui::kStyleDisabled},
                    {1216, ControlKind::kColorEdit, "", {0, 70, 120, 60}, ui::kStyleNone}}) {}
};

class ColorEdits : public ::testing::Test {
 protected:
  void SetUp() override { SetSettings(20, 9, 24); }
  void TearDown() override { ui::CColorEdit::SetSettingReader(nullptr); }
  void SetSettings(int h, int w, int slots) {
    ui::CColorEdit::SetSettingReader([h, w, slots](const std::string& key, int def) {
      if (key == "ColorEditTextH") return h;
      if (key == "ColorEditTextW") return w;
      if (key == "SlotNumber") return slots;
      return def;
    });
  }
  void Make() {
    ASSERT_TRUE(m_window.Create());
    m_cell = m_window.GetItem<ui::CColorEdit>(1215);
    ASSERT_NE(m_cell, nullptr);
  }
  ui::DrawList Show(const std::string& text) {
    m_cell->SetWindowText(text);
    return m_ui.LastPaint(m_window, 1215);
  }
  testsupport::UiDriver m_ui;
  CellWindow m_window;
  ui::CColorEdit* m_cell = nullptr;
};

TEST_F(ColorEdits, TextIsSplitIntoLinesAtStarsUpToTheFirstEmptyLine) {
  Make();
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"PASS", {"PASS"}}, {"Error*0x012", {"Error", "0x012"}},
      {"A**B", {"A"}},    {"Testing*Step*", {"Testing", "Step"}},
      {"*B", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TextsOf(Show(c.text)), c.lines) << c.text;
  auto ops = OpsOf(Show("Error*0x012"), DrawOp::kText);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].rect.x, 2);
  EXPECT_EQ(ops[0].rect.y, 2);
  EXPECT_EQ(ops[1].rect.y, 2 + 20);
  EXPECT_EQ(ops[1].font.weight, 900);
  EXPECT_EQ(ops[1].font.width, 9);
}

TEST_F(ColorEdits, CompactLayoutShrinksTheFontAndHoldsMoreLines) {
  SetSettings(20, 9, 8);
  Make();
  m_cell->MoveWindow(ui::Rect{0, 0, 120, 400});  // room for every line
  auto ops = OpsOf(Show("a*b*c*d*e*f*g*h*i*j*k*l"), DrawOp::kText);
  ASSERT_EQ(ops.size(), 12u);
  EXPECT_EQ(ops[0].font.height, 15);
  EXPECT_EQ(ops[0].font.width, 6);
  EXPECT_EQ(ops[1].rect.y, 2 + 15);
  EXPECT_EQ(m_cell->TextHeight(), 15);  // the stored size is replaced
}

TEST_F(ColorEdits, WideLayoutKeepsTheSizeAndAtMostNineLines) {
  Make();
  m_cell->MoveWindow(ui::Rect{0, 0, 120, 400});  // room for every line
  auto ops = OpsOf(Show("a*b*c*d*e*f*g*h*i*j*k*l"), DrawOp::kText);
  ASSERT_EQ(ops.size(), 9u);
  EXPECT_EQ(ops[0].font.height, 20);
  EXPECT_EQ(ops[0].font.width, 9);
}

TEST_F(ColorEdits, OnlyLinesThatFitWholeInsideTheOutlineAreDrawn) {
  struct Case {
    int slots;  // 8: lines of 15 pixels, 24: of 20
    int height;
    const char* text;
    size_t lines;
  };
  const Case cases[] = {
      {24, 43, "a*b*c", 2},  // 2 + 2 x 20 ends on the last row inside the outline
      {24, 42, "a*b*c", 1},  // the second line would cover the outline
      {8, 60, "a*b*c*d*e", 3},
      {24, 10, "PASS", 1},   // a text of one line is drawn whole whatever the size
      {24, 10, "a*b", 1},    // and so is the first of several
  };
  for (const Case& c : cases) {
    SetSettings(20, 9, c.slots);
    if (!m_cell) Make();
    m_cell->MoveWindow(ui::Rect{0, 0, 120, c.height});
    auto ops = OpsOf(Show(c.text), DrawOp::kText);
    EXPECT_EQ(ops.size(), c.lines) << c.slots << " slots, " << c.height << " px, " << c.text;
  }
}

TEST_F(ColorEdits, PaintUsesThePaintColoursInAFilledOutlinedBox) {
  Make();
  m_cell->SetColors2(0x000000, 0x00FF00);
  auto paint = Show("PASS");
  ASSERT_GE(paint.size(), 2u);
  EXPECT_EQ(paint[0].kind, DrawOp::kRectangle);
  EXPECT_EQ(paint[0].rect, (ui::Rect{0, 0, 120, 60}));
  EXPECT_EQ(paint[0].fill, 0x00FF00u);
  EXPECT_EQ(paint[0].pen, 0x000000u);
  EXPECT_EQ(paint[1].fill, 0x00FF00u);
  EXPECT_EQ(paint[1].pen, 0x000000u);
  ui::COLORREF brush;
  m_cell->OnCtlColor(nullptr, nullptr, &brush);
  EXPECT_EQ(brush, 0x00FF00u);  // the normal brush follows the paint background
}

TEST_F(ColorEdits, SetColors2AloneDoesNotRepaint) {
  Make();
  Show("Error*0x012");
  int paints = m_ui.Backend().PaintCount(m_cell);
  m_cell->SetColors2(0xFFFFFF, 0x0000FF);
  EXPECT_EQ(m_ui.Backend().PaintCount(m_cell), paints);
  EXPECT_NE(m_ui.LastPaint(m_window, 1215)[0].fill, 0x0000FFu);
  m_cell->Invalidate();
  EXPECT_EQ(m_ui.LastPaint(m_window, 1215)[0].fill, 0x0000FFu);
  // Setting the same text again repaints too.
  m_cell->SetColors2(0xFFFFFF, 0x00FF00);
  EXPECT_EQ(Show("Error*0x012")[0].fill, 0x00FF00u);
}

TEST_F(ColorEdits, CallerTextSizeAppliesOnlyAsTheSettingsAllow) {
  struct Case {
    int iniH, iniW, h, w;
    int expectH, expectW;
  };
  const Case cases[] = {
      {20, 9, 18, 9, 20, 9},    // defaults: a job's size is ignored
      {20, 9, 50, 50, 50, 50},  // the watermark's size always applies
      {0, 9, 18, 9, 18, 9},     // height 0 and a width: the caller's size applies
      {0, 0, 18, 9, 20, 9},     // both 0: stays (construction made them 20 x 9)
  };
  for (const Case& c : cases) {
    SetSettings(c.iniH, c.iniW, 24);
    ui::CColorEdit edit(nullptr, {1, ControlKind::kColorEdit, "", {}, ui::kStyleNone});
    EXPECT_EQ(edit.TextHeight(), c.iniH == 0 ? 20 : c.iniH);
    edit.ReadColorEditTextSize(c.h, c.w);
    EXPECT_EQ(edit.TextHeight(), c.expectH) << c.iniH << "/" << c.iniW << " " << c.h;
    EXPECT_EQ(edit.TextWidth(), c.expectW);
  }
}

TEST_F(ColorEdits, EnabledEditUsesHoverColoursWhileThePointerIsOver) {
  Make();
  auto* edit = m_window.GetItem<ui::CColorEdit>(1216);
  edit->SetNormalColors(0x000000, 0xFFFFFF);
  edit->SetHoverColors(0xFFFFFF, 0xFF0000);
  ui::COLORREF fg, bk;
  edit->OnCtlColor(&fg, &bk, nullptr);
  EXPECT_EQ(bk, 0xFFFFFFu);
  m_ui.MouseMove(m_window, 1216, 5, 5);
  edit->OnCtlColor(&fg, &bk, nullptr);
  EXPECT_EQ(bk, 0xFF0000u);
  EXPECT_EQ(m_ui.LastPaint(m_window, 1216)[0].fill, 0xFF0000u);
  m_ui.MouseLeave(m_window, 1216);
  edit->OnCtlColor(&fg, &bk, nullptr);
  EXPECT_EQ(bk, 0xFFFFFFu);
  edit->SetText1("kept");
  EXPECT_EQ(edit->GetText1(), "kept");
}

}  // namespace
