// The combo boxes of the program's templates, drawn at their edit height, leave the controls
// around them free: the chosen disk and the serial fields stay in view.
#include <gtest/gtest.h>

#include "settings/sn_setting_dlg.h"
#include "ui/geometry.h"
#include "viewers/bad_table_page.h"

namespace {

bool IsCombo(const ui::ControlTemplate& t) {
  return t.kind == ui::ControlKind::kCombo || t.kind == ui::ControlKind::kDropList;
}

// Where the control is drawn.
ui::Rect Drawn(const ui::ControlTemplate& t) {
  return IsCombo(t) ? ui::SplitComboRect(t.rect, ui::kComboEditHeightDefault).edit : t.rect;
}

bool Overlap(const ui::Rect& a, const ui::Rect& b) {
  return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

TEST(WindowGeometry, CombosAtTheirEditHeightCoverNoOtherControl) {
  struct Window {
    const char* name;
    std::vector<ui::ControlTemplate> tmpl;
  };
  const Window windows[] = {{"SN Setting", CSNSettingDlg::DialogTemplate()},
                            {"Bad Table", CPropertyPage_DBT::DialogTemplate()}};
  for (const Window& w : windows) {
    int combos = 0;
    int coveredByTemplate = 0;
    for (const ui::ControlTemplate& combo : w.tmpl) {
      if (!IsCombo(combo)) continue;
      ++combos;
      ui::Rect edit = Drawn(combo);
      EXPECT_EQ(edit.y, combo.rect.y);
      for (const ui::ControlTemplate& other : w.tmpl) {
        if (other.id == combo.id || other.kind == ui::ControlKind::kGroup) continue;
        EXPECT_FALSE(Overlap(edit, Drawn(other)))
            << w.name << ": " << combo.id << " on " << other.id;
        if (Overlap(combo.rect, other.rect)) ++coveredByTemplate;
      }
    }
    EXPECT_GT(combos, 0) << w.name;
    // Drawn at the template's full height they would hide their neighbours.
    EXPECT_GT(coveredByTemplate, 0) << w.name;
  }
}

}  // namespace
