// Slot cells in rows of eight for the configured slot count, the page's captions and the
// watermark font.
#include <gtest/gtest.h>

#include <set>

#include "tests/app/page_fixture.h"

namespace {

using apptest::PageOnSheet;
using apptest::StationFolder;

struct Arrangement {
  int slots;
  int rows;
};

TEST(PageLayout, CellsOfTheConfiguredSlotsInRowsOfEight) {
  for (Arrangement a : {Arrangement{8, 1}, Arrangement{16, 2}, Arrangement{24, 3}}) {
    StationFolder station("[General Info]\nTestStation=MP\nSlotNumber=" + std::to_string(a.slots) +
                          "\n");
    PageOnSheet on;
    CPropertyPage_ZNMP& page = on.page;
    ASSERT_EQ(page.m_nSlotCount, a.slots);
    std::set<int> rowTops;
    ui::Rect previous;
    for (int slot = 1; slot <= CPropertyPage_ZNMP::kCells; ++slot) {
      ui::Control* cell = page.SlotCell(slot);
      ui::Control* edit = page.SlotStatusEdit(slot);
      ui::Control* bar = page.SlotProgress(slot);
      ASSERT_TRUE(cell && edit && bar);
      bool shown = slot <= a.slots;
      EXPECT_EQ(cell->IsWindowVisible(), shown) << a.slots << " slots, slot " << slot;
      EXPECT_EQ(edit->IsWindowVisible(), shown);
      EXPECT_EQ(bar->IsWindowVisible(), shown);
      if (!shown) continue;
      ui::Rect r = cell->GetWindowRect();
      EXPECT_EQ(cell->GetWindowText(), std::to_string(slot));
      rowTops.insert(r.y);
      if (slot % 8 != 1) {  // left to right within a row
        EXPECT_EQ(r.y, previous.y);
        EXPECT_GE(r.x, previous.Right());
      } else if (slot > 1) {  // a new row below the last
        EXPECT_GE(r.y, previous.Bottom());
      }
      // The status edit and progress bar sit in the cell, under its button.
      EXPECT_GE(edit->GetWindowRect().y, r.Bottom());
      EXPECT_GE(bar->GetWindowRect().y, edit->GetWindowRect().Bottom());
      EXPECT_EQ(edit->GetWindowRect().x, r.x);
      EXPECT_LE(r.Right(), 1024);
      EXPECT_LE(bar->GetWindowRect().Bottom(), 680);
      previous = r;
    }
    EXPECT_EQ(static_cast<int>(rowTops.size()), a.rows) << a.slots << " slots";
  }
}

TEST(PageLayout, TwentyFourSlotsUseTheGridWidthFormula) {
  StationFolder station("[General Info]\nSlotNumber=24\n");
  PageOnSheet on(1200, 800);
  on.page.ArrangeSlotCells(24, 100, 50, 840, 300);
  ui::Rect first = on.page.SlotCell(1)->GetWindowRect();
  EXPECT_EQ(first.x, 110);
  EXPECT_EQ(first.y, 52);
  EXPECT_EQ(first.width, (840 - 40) / 8);
  EXPECT_EQ(first.height, 30);
  // More than 24 slots places no cell at all.
  on.page.ArrangeSlotCells(32, 100, 50, 840, 300);
  for (int slot = 1; slot <= 32; ++slot) EXPECT_FALSE(on.page.SlotCell(slot)->IsWindowVisible());
}

TEST(PageLayout, OneAndTwoRowCellsUseTheGridHeight) {
  // A pass text is 19 lines of at most 15 pixels in the cells of 8 and 16 slots.
  constexpr int kPassTextHeight = 19 * 15 + 4;
  for (int slots : {8, 16}) {
    StationFolder station("[General Info]\nSlotNumber=" + std::to_string(slots) + "\n");
    PageOnSheet on(1600, 1000);
    int rows = slots / 8;
    on.page.ArrangeSlotCells(slots, 5, 346, 1590, rows * 380);
    for (int slot = 1; slot <= slots; ++slot) {
      ui::Rect edit = on.page.SlotStatusEdit(slot)->GetWindowRect();
      EXPECT_GE(edit.height, kPassTextHeight) << slots << " slots, slot " << slot;
      EXPECT_LE(on.page.SlotProgress(slot)->GetWindowRect().Bottom(), 346 + rows * 380);
    }
  }
}

TEST(PageLayout, UnknownSlotNumberBecomesEightAndIsWrittenBack) {
  StationFolder station("[General Info]\nSlotNumber=12\n");
  PageOnSheet on;
  EXPECT_EQ(on.page.m_nSlotCount, 8);
  EXPECT_EQ(on.page.GetDlgItem(znmp::kIdSlotCount)->GetCurSel(), 0);
  EXPECT_NE(station.Read("Configuration/System/RUZeriSetting.ini").find("SlotNumber=8"),
            std::string::npos);
}

TEST(PageLayout, WatermarkFontShrinksWithItsText) {
  struct Case {
    const char* text;
    int height;
  };
  for (Case c : {Case{"", 80}, Case{"AB", 80}, Case{"ABC", 60}, Case{"ABCD", 60}, Case{"ABCDE", 40},
                 Case{"  A  ", 80}}) {
    StationFolder station(std::string("[General Info]\nWatermark=") + c.text + "\n");
    PageOnSheet on;
    EXPECT_EQ(on.page.m_WatermarkFont.height, c.height) << '"' << c.text << '"';
    EXPECT_EQ(on.page.m_WatermarkFont.weight, 700);
    EXPECT_EQ(on.page.m_WatermarkFont.face, "Arial");
  }
}

TEST(PageLayout, ControllerCaptionAndCellTexts) {
  StationFolder station;
  PageOnSheet on;
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdSetupInfo), "  Controller : ZN7408");
  EXPECT_EQ(on.page.m_SmallFont, (ui::Font{"Arial", 14, 0, 400}));
  CPropertyPage_ZNMP fresh;
  for (int i = 0; i < CPropertyPage_ZNMP::kCells; ++i) {
    EXPECT_EQ(fresh.m_strCellText[i], std::to_string(i + 1));
  }
}

}  // namespace
