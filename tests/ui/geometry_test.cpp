// Geometry the layer decides for every back end: combo parts, the restored main window and a
// dialog fitted to a small screen.
#include "ui/geometry.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/support/ui_driver.h"
#include "ui/sheet.h"

namespace {

using ui::ControlKind;
using ui::Rect;

TEST(UiGeometry, ComboEditAtItsOwnHeightAndTheRestAsList) {
  struct Case {
    Rect tmpl;
    int editHeight;
    Rect edit;
    int list;
  };
  const Case cases[] = {
      {{52, 10, 70, 200}, 22, {52, 10, 70, 22}, 178},  // a dialog resource's dropped height
      {{100, 15, 90, 13}, 22, {100, 15, 90, 22}, 60},  // shorter than its edit: a few rows
      {{5, 5, 80, 30}, 30, {5, 5, 80, 30}, 60},
      {{0, 0, 50, 100}, 0, {0, 0, 50, 22}, 78},  // no height from the back end: the default
  };
  for (const Case& c : cases) {
    ui::ComboParts parts = ui::SplitComboRect(c.tmpl, c.editHeight);
    EXPECT_EQ(parts.edit, c.edit);
    EXPECT_EQ(parts.listHeight, c.list);
  }
}

TEST(UiGeometry, NormalPlaceOfAMaximisedWindow) {
  struct Case {
    int width;
    int height;
    Rect area;
    Rect normal;
  };
  const Case cases[] = {
      {0, 0, {0, 0, 1600, 1000}, {288, 116, 1024, 768}},     // no template size
      {800, 600, {0, 0, 1600, 1000}, {400, 200, 800, 600}},  // the template's size
      {0, 0, {0, 0, 1024, 600}, {0, 0, 1024, 600}},          // never beyond the screen
      {0, 0, {0, 27, 1280, 997}, {128, 141, 1024, 768}},     // below a top panel
      {2, 1, {0, 0, 2560, 1440}, {1279, 719, 2, 1}},         // a size given is kept
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::NormalWindowRect(c.width, c.height, c.area), c.normal);
  }
}

TEST(UiGeometry, SheetOpenedMaximisedKeepsItsNormalPlace) {
  testsupport::UiDriver ui;
  ui.Backend().SetWorkArea(Rect{0, 0, 2560, 1440});
  ui::PropertySheet sheet("Station");
  sheet.Create();
  sheet.ShowMaximized(true);
  sheet.Resize(2560, 1400);  // the maximised client area reported by the toolkit
  sheet.OnSysCommand(ui::kScRestore);
  EXPECT_FALSE(sheet.IsMaximized());
  EXPECT_EQ(sheet.NormalRect(), (Rect{768, 336, 1024, 768}));
  sheet.DestroyWindow();

  ui::PropertySheet sized("Station");
  sized.MoveWindow(Rect{0, 0, 1200, 900});
  sized.Create();
  sized.Resize(2, 1);
  EXPECT_EQ(sized.NormalRect(), (Rect{680, 270, 1200, 900}));
  sized.DestroyWindow();
}

constexpr int kLabel = 10;
constexpr int kList = 11;
constexpr int kSmallList = 12;
constexpr int kGroup = 13;

// The shape of the report viewer: a tall list above its buttons, 630 pixels in all.
std::vector<ui::ControlTemplate> TallViewer() {
  return {{kLabel, ControlKind::kStatic, "State :", {10, 10, 90, 20}},
          {kGroup, ControlKind::kGroup, "Counts", {10, 40, 600, 200}},
          {kSmallList, ControlKind::kReportList, "", {20, 60, 285, 170}},
          {kList, ControlKind::kListBox, "", {10, 364, 600, 220}},
          {ui::kIdCancel, ControlKind::kButton, "Cancel", {530, 594, 80, 26}}};
}

TEST(UiGeometry, DialogTallerThanTheScreenShortensItsList) {
  testsupport::UiDriver ui;
  ui.Backend().SetWorkArea(Rect{0, 0, 1024, 600});
  ui::Dialog dlg(TallViewer(), "Result");
  Rect list, small, cancel, label, group;
  ui.OnNextModal([&](ui::Dialog& d) {
    list = d.GetDlgItem(kList)->GetWindowRect();
    small = d.GetDlgItem(kSmallList)->GetWindowRect();
    cancel = d.GetDlgItem(ui::kIdCancel)->GetWindowRect();
    label = d.GetDlgItem(kLabel)->GetWindowRect();
    group = d.GetDlgItem(kGroup)->GetWindowRect();
    d.EndDialog(ui::kIdCancel);
  });
  dlg.DoModal();
  int maxClient = 600 - ui.Backend().DialogFrameHeight();
  EXPECT_LE(cancel.Bottom() + 10, maxClient);
  EXPECT_EQ(list, (Rect{10, 364, 600, 220 - (630 - maxClient)}));
  EXPECT_EQ(cancel.y, list.Bottom() + 10);  // the buttons keep their place under the list
  EXPECT_EQ(small, (Rect{20, 60, 285, 170}));
  EXPECT_EQ(label, (Rect{10, 10, 90, 20}));
  EXPECT_EQ(group, (Rect{10, 40, 600, 200}));

  // On a screen it fits, nothing moves.
  ui.Backend().SetWorkArea(Rect{0, 0, 1600, 1000});
  ui::Dialog fits(TallViewer(), "Result");
  ui.OnNextModal([&](ui::Dialog& d) {
    list = d.GetDlgItem(kList)->GetWindowRect();
    d.EndDialog(ui::kIdCancel);
  });
  fits.DoModal();
  EXPECT_EQ(list, (Rect{10, 364, 600, 220}));
}

// Two maps of one height one above the other (the block map): both lose rows alike, the label
// between them moves up by one cut and what is below both by two.
TEST(UiGeometry, ListsOfOneHeightAreShortenedAlike) {
  constexpr int kMap0 = 20, kMap1 = 21, kLabel1 = 22, kLegend = 23;
  std::vector<ui::ControlTemplate> maps = {
      {kMap0, ControlKind::kGrid, "", {10, 34, 960, 260}},
      {kLabel1, ControlKind::kStatic, "CH1", {10, 302, 60, 20}},
      {kMap1, ControlKind::kGrid, "", {10, 326, 960, 260}},
      {kLegend, ControlKind::kGrid, "", {10, 594, 400, 90}},
      {ui::kIdCancel, ControlKind::kButton, "Close", {890, 650, 80, 26}}};
  testsupport::UiDriver ui;
  ui.Backend().SetWorkArea(Rect{0, 0, 1024, 600});
  ui::Dialog dlg(maps, "BLOCK_MAP");
  std::map<int, Rect> at;
  ui.OnNextModal([&](ui::Dialog& d) {
    for (int id : {kMap0, kMap1, kLabel1, kLegend, int{ui::kIdCancel}}) {
      at[id] = d.GetDlgItem(id)->GetWindowRect();
    }
    d.EndDialog(ui::kIdCancel);
  });
  dlg.DoModal();
  int maxClient = 600 - ui.Backend().DialogFrameHeight();
  int cut = 260 - at[kMap0].height;
  EXPECT_EQ(at[kMap0], (Rect{10, 34, 960, 260 - cut}));
  EXPECT_EQ(at[kMap1], (Rect{10, 326 - cut, 960, 260 - cut}));
  EXPECT_EQ(at[kLabel1].y, 302 - cut);
  EXPECT_EQ(at[kLegend], (Rect{10, 594 - 2 * cut, 400, 90}));
  EXPECT_EQ(at[ui::kIdCancel].y, 650 - 2 * cut);
  EXPECT_LE(at[ui::kIdCancel].Bottom() + 10, maxClient);
  EXPECT_EQ(2 * cut, 694 - maxClient);  // the legend's bottom and margin: the excess, shared
}

}  // namespace
