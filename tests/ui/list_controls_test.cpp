// Lists, combos, edits, report lists and grids: the rules pages rely on.
#include <gtest/gtest.h>

#include "tests/support/ui_driver.h"
#include "ui/window.h"

namespace {

using ui::ControlKind;
using ui::kErr;

class ListWindow : public ui::Window {
 public:
  ListWindow()
      : ui::Window({
            {10, ControlKind::kCombo, "", {0, 0, 100, 20}, ui::kStyleNone},
            {11, ControlKind::kDropList, "", {0, 30, 100, 20}, ui::kStyleNone},
            {12, ControlKind::kListBox, "", {0, 60, 100, 80}, ui::kStyleSorted},
            {13, ControlKind::kEdit, "", {0, 150, 100, 20}, ui::kStyleDigits},
            {14, ControlKind::kEdit, "fixed", {0, 180, 100, 20}, ui::kStyleReadOnly},
            {15, ControlKind::kGrid, "", {0, 210, 400, 300}, ui::kStyleNone},
            {16, ControlKind::kEdit, "", {0, 520, 100, 20}, ui::kStylePassword},
        }) {}
};

class ListControls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_window.Create());
    m_combo = m_window.GetDlgItem(10);
    for (const char* s : {"INI_files\\A.ini", "ini_files\\b.ini", "Other", "INI_files\\C.ini"}) {
      m_combo->AddString(s);
    }
  }
  testsupport::UiDriver m_ui;
  ListWindow m_window;
  ui::Control* m_combo = nullptr;
};

TEST_F(ListControls, PrefixSearchStartsAfterStartAndWrapsWithoutCase) {
  struct Case {
    int start;
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {-1, "ini_FILES\\", 0},                    // whole list from entry 0
      {0, "ini_files\\", 1},                     // after entry 0
      {1, "INI_files\\", 3},                     // skips "Other"
      {3, "INI_files\\", 0},                     // wraps round to the first
      {2, "other", 2},                           // wraps all the way to the start entry itself
      {-1, "missing", kErr},  {99, "Other", 2},  // an index past the end searches the whole list
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m_combo->FindString(c.start, c.text), c.expected) << c.start << " " << c.text;
  }
}

TEST_F(ListControls, ExactSearchNeedsTheWholeTextWithoutCase) {
  EXPECT_EQ(m_combo->FindStringExact(-1, "OTHER"), 2);
  EXPECT_EQ(m_combo->FindStringExact(-1, "Oth"), kErr);
  EXPECT_EQ(m_combo->FindStringExact(2, "other"), 2);  // wraps back to the start entry
}

TEST_F(ListControls, SelectStringKeepsTheSelectionWhenNothingMatches) {
  EXPECT_EQ(m_combo->SelectString(-1, "other"), 2);
  EXPECT_EQ(m_combo->GetWindowText(), "Other");
  EXPECT_EQ(m_combo->SelectString(-1, "zzz"), kErr);
  EXPECT_EQ(m_combo->GetCurSel(), 2);
  EXPECT_EQ(m_combo->SetCurSel(7), kErr);
  EXPECT_EQ(m_combo->GetCurSel(), kErr);
  EXPECT_EQ(m_combo->GetWindowText(), "");
}

TEST_F(ListControls, SortedListInsertsInOrderAndDeletionMovesTheSelection) {
  ui::Control* list = m_window.GetDlgItem(12);
  for (const char* s : {"pear", "Apple", "fig", "banana"}) list->AddString(s);
  std::vector<std::string> texts;
  for (int i = 0; i < list->GetCount(); ++i) texts.push_back(list->GetLBText(i));
  EXPECT_EQ(texts, (std::vector<std::string>{"Apple", "banana", "fig", "pear"}));
  list->SetCurSel(2);  // fig
  EXPECT_EQ(list->DeleteString(0), 3);
  EXPECT_EQ(list->GetCurSel(), 1);
  list->DeleteString(1);
  EXPECT_EQ(list->GetCurSel(), kErr);
  list->SetHorizontalExtent(640);
  EXPECT_EQ(list->GetHorizontalExtent(), 640);
}

TEST_F(ListControls, DropListShowsItsSelectionAndCannotBeTyped) {
  ui::Control* drop = m_window.GetDlgItem(11);
  drop->AddString("Default");
  drop->AddString("M2");
  EXPECT_TRUE(m_ui.Pick(m_window, 11, "M2"));
  EXPECT_EQ(drop->GetWindowText(), "M2");
  EXPECT_FALSE(m_ui.Type(m_window, 11, "x"));
  drop->ResetContent();
  EXPECT_EQ(drop->GetWindowText(), "");
  EXPECT_EQ(drop->GetCurSel(), kErr);
}

TEST_F(ListControls, TypingFollowsTheEditRules) {
  ui::Control* digits = m_window.GetDlgItem(13);
  digits->SetLimitText(4);
  EXPECT_FALSE(m_ui.Type(m_window, 13, "12a"));
  EXPECT_TRUE(m_ui.Type(m_window, 13, "123456"));
  EXPECT_EQ(digits->GetWindowText(), "1234");
  digits->SetWindowText("not limited");  // a program's own text is not checked
  EXPECT_EQ(digits->GetWindowText(), "not limited");

  EXPECT_FALSE(m_ui.Type(m_window, 14, "new"));
  EXPECT_EQ(m_window.GetDlgItemText(14), "fixed");

  EXPECT_TRUE(m_ui.Type(m_window, 16, "secret"));
  EXPECT_EQ(m_window.GetDlgItemText(16), "secret");

  m_combo->SetCurSel(1);
  EXPECT_TRUE(m_ui.Type(m_window, 10, "typed"));
  EXPECT_EQ(m_combo->GetCurSel(), kErr);
  EXPECT_EQ(m_combo->GetWindowText(), "typed");
}

TEST_F(ListControls, GridHoldsManyColumnsWithPerCellColours) {
  ui::Control* grid = m_window.GetDlgItem(15);
  for (int c = 0; c < 137; ++c) grid->InsertColumn(c, c == 0 ? "" : "x", c == 0 ? 0 : 20);
  for (int r = 0; r < 300; ++r) grid->InsertItem(r, "row");
  EXPECT_EQ(grid->GetColumnCount(), 137);
  EXPECT_EQ(grid->GetItemCount(), 300);
  EXPECT_TRUE(grid->SetItemText(299, 136, "0_Early Bad"));
  EXPECT_TRUE(grid->SetCellColors(299, 136, 0xFFFFFF, 0x000000));
  EXPECT_FALSE(grid->SetItemText(300, 0, "no such row"));
  EXPECT_FALSE(grid->SetItemText(0, 137, "no such column"));
  ui::Cell cell;
  ASSERT_TRUE(grid->GetCell(299, 136, &cell));
  EXPECT_EQ(cell.text, "0_Early Bad");
  EXPECT_TRUE(cell.hasBkColor);
  EXPECT_EQ(cell.bkColor, 0x000000u);
  ASSERT_TRUE(grid->GetCell(5, 3, &cell));
  EXPECT_FALSE(cell.hasBkColor);
  // A row inserted ahead moves the others down.
  grid->InsertItem(0, "first");
  EXPECT_EQ(grid->GetItemText(300, 136), "0_Early Bad");
  grid->Scroll(380, 0);
  grid->Scroll(-1000, 0);
  EXPECT_EQ(grid->GetScrollX(), 0);
}

// A source that makes each cell from its place and counts the questions.
struct PlaceCells : ui::CellSource {
  void GetCell(int row, int column, ui::Cell* out) const override {
    ++asked;
    out->text = std::to_string(row) + "," + std::to_string(column);
    if (column == 1) {
      out->bkColor = 0x0000cc;
      out->hasBkColor = true;
    }
  }
  mutable int asked = 0;
};

TEST_F(ListControls, VirtualRowsAskTheSourceAndStoreNoCells) {
  ui::Control* grid = m_window.GetDlgItem(15);
  for (int c = 0; c < 3; ++c) grid->InsertColumn(c, "x", 20);
  grid->InsertItem(0, "stored");
  PlaceCells source;
  grid->SetCellSource(&source, 2000000);
  EXPECT_TRUE(grid->IsVirtual());
  EXPECT_EQ(grid->GetItemCount(), 2000000);
  EXPECT_EQ(source.asked, 0);  // nothing is made ahead
  EXPECT_EQ(grid->GetItemText(0, 0), "0,0");
  EXPECT_EQ(grid->GetItemText(1999999, 2), "1999999,2");
  ui::Cell cell;
  ASSERT_TRUE(grid->GetCell(7, 1, &cell));
  EXPECT_EQ(cell.bkColor, 0x0000ccu);
  EXPECT_FALSE(grid->GetCell(2000000, 0, &cell));
  EXPECT_FALSE(grid->GetCell(0, 3, &cell));
  EXPECT_EQ(grid->GetItemText(0, 3), "");
  EXPECT_EQ(source.asked, 3);
  // No cell is kept by the control: setters and inserts fail.
  EXPECT_FALSE(grid->SetItemText(0, 0, "kept"));
  EXPECT_FALSE(grid->SetCellBkColor(0, 0, 0));
  EXPECT_EQ(grid->InsertItem(0, "kept"), kErr);
  EXPECT_EQ(grid->GetItemText(0, 0), "0,0");
  EXPECT_TRUE(grid->UserSelect(1999999));
  EXPECT_EQ(grid->GetSelectedRow(), 1999999);
  grid->SetCellSource(nullptr, 5);
  EXPECT_FALSE(grid->IsVirtual());
  EXPECT_EQ(grid->GetItemCount(), 0);  // the stored rows went with the source
}

TEST_F(ListControls, ShowDropDownReachesTheBackEndForCombosOnly) {
  m_combo->ShowDropDown(true);
  m_window.GetDlgItem(11)->ShowDropDown(false);
  m_window.GetDlgItem(15)->ShowDropDown(true);  // a grid has no list to drop
  EXPECT_EQ(m_ui.Backend().DropDowns(),
            (std::vector<std::pair<int, bool>>{{10, true}, {11, false}}));
}

}  // namespace
