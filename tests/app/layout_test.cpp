// Slot cells in rows of eight for the configured slot count, the page's captions and the
// watermark font.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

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

bool Overlap(const ui::Rect& a, const ui::Rect& b) {
  return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

bool Inside(const ui::Rect& inner, const ui::Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.Right() <= outer.Right() &&
         inner.Bottom() <= outer.Bottom();
}

// Screens the station runs on, and the page a maximised window gives there (the tab strip and
// a title bar taken off).
struct Screen {
  int width;
  int height;
  int PageWidth() const { return width - 10; }
  int PageHeight() const { return height - 70; }
};

TEST(PageLayout, NoControlCoversAnotherAtAnyScreenAndSlotCount) {
  // Shown only for some stations; they must have their own place all the same.
  const std::set<int> sometimesShown = {znmp::kIdInfoList, znmp::kIdBoardCaption, znmp::kIdBoard,
                                        znmp::kIdFlashNo, znmp::kIdCopy};
  for (Screen screen : {Screen{1024, 600}, Screen{1366, 768}, Screen{1600, 1000}}) {
    for (int slots : {8, 16, 24}) {
      StationFolder station("[General Info]\nTestStation=MP\nWatermark=DEMO\nSlotNumber=" +
                            std::to_string(slots) + "\n");
      PageOnSheet on(screen.PageWidth(), screen.PageHeight());
      std::string where = std::to_string(screen.width) + "x" + std::to_string(screen.height) +
                          ", " + std::to_string(slots) + " slots";
      std::vector<ui::Control*> groups;
      std::vector<ui::Control*> others;
      for (ui::Control* c : on.page.Controls()) {
        if (!c->IsWindowVisible() && !sometimesShown.count(c->GetDlgCtrlID())) continue;
        (c->Kind() == ui::ControlKind::kGroup ? groups : others).push_back(c);
      }
      for (size_t i = 0; i < others.size(); ++i) {
        ui::Rect a = others[i]->GetWindowRect();
        for (size_t j = i + 1; j < others.size(); ++j) {
          EXPECT_FALSE(Overlap(a, others[j]->GetWindowRect()))
              << where << ": " << others[i]->GetDlgCtrlID() << " and "
              << others[j]->GetDlgCtrlID();
        }
        // A frame holds a control whole or not at all.
        for (ui::Control* g : groups) {
          ui::Rect frame = g->GetWindowRect();
          EXPECT_TRUE(!Overlap(a, frame) || Inside(a, frame))
              << where << ": " << others[i]->GetDlgCtrlID() << " across frame "
              << g->GetDlgCtrlID();
        }
      }
      // Every cell shows two lines of its text between its button and its progress bar, and
      // of a long text every line that fits whole and no other.
      ui::CColorEdit::SetSettingReader([slots](const std::string& key, int defaultValue) {
        return key == "SlotNumber" ? slots : defaultValue;
      });
      std::string longText = "1";
      for (int i = 2; i <= 30; ++i) longText += "*" + std::to_string(i);
      for (int slot = 1; slot <= slots; ++slot) {
        auto* edit = on.page.SlotStatusEdit(slot);
        int line = ui::CColorEdit::PaintedLineHeight(edit->TextHeight(), slots);
        int height = edit->GetWindowRect().height;
        EXPECT_GE(height, 2 * line + 4) << where << ", slot " << slot;
        edit->SetWindowText(longText);
        ui::DrawList ops;
        edit->Paint(&ops);
        int lines = 0;
        for (const ui::DrawOp& op : ops) {
          if (op.kind != ui::DrawOp::kText) continue;
          ++lines;
          EXPECT_LE(op.rect.y + op.rect.height, height - 1) << where << ", slot " << slot;
        }
        int fitting = std::min((height - 3) / line, slots == 24 ? 9 : 30);
        EXPECT_EQ(lines, fitting) << where << ", slot " << slot;
        // On the large screen the watermark leaves the cells the room its text does not need.
        if (screen.height == 1000 && slots > 8) {
          EXPECT_GE(lines, slots == 16 ? 13 : 7) << where << ", slot " << slot;
        }
      }
      ui::CColorEdit::SetSettingReader(nullptr);
      // A whole serial number and model name.
      EXPECT_GE(on.page.GetDlgItem(znmp::kIdSerialNumber)->GetWindowRect().width, 140) << where;
      EXPECT_GE(on.page.GetDlgItem(znmp::kIdModelName)->GetWindowRect().width, 140) << where;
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
