// Escape and Enter in dialogs: Escape as Cancel, Enter on the default button.
#include <gtest/gtest.h>

#include "tests/support/ui_driver.h"
#include "ui/sheet.h"

namespace {

using ui::ControlKind;

constexpr int kName = 10;
constexpr int kNotes = 11;
constexpr int kApply = 12;

class KeyDialog : public ui::Dialog {
 public:
  explicit KeyDialog(std::vector<ui::ControlTemplate> tmpl) : ui::Dialog(std::move(tmpl), "Keys") {}
  int applied = 0;
  int cancels = 0;
  void OnCancel() override {
    ++cancels;
    ui::Dialog::OnCancel();
  }

 protected:
  bool HandleEvent(int id, ui::Event event) override {
    if (id == kApply && event == ui::Event::kClicked) {
      ++applied;
      return true;
    }
    return ui::Dialog::HandleEvent(id, event);
  }
};

std::vector<ui::ControlTemplate> OkCancel(uint32_t okStyle, uint32_t applyStyle) {
  return {{kName, ControlKind::kEdit, "", {10, 10, 100, 20}, ui::kStyleNone},
          {kNotes, ControlKind::kEdit, "", {10, 40, 100, 60}, ui::kStyleMultiline},
          {kApply, ControlKind::kButton, "Apply", {10, 110, 50, 24}, applyStyle},
          {ui::kIdOk, ControlKind::kButton, "OK", {70, 110, 50, 24}, okStyle},
          {ui::kIdCancel, ControlKind::kButton, "Cancel", {130, 110, 50, 24}, ui::kStyleNone}};
}

struct KeyCase {
  const char* name;
  std::vector<ui::ControlTemplate> tmpl;
  int focus;  // 0: none
  int key;
  bool disableCancel;
  int result;   // -1: still open
  int applied;  // clicks of Apply
};

TEST(DialogKeys, EscapeCancelsAndEnterPressesTheDefaultButton) {
  const KeyCase cases[] = {
      {"Escape clicks Cancel", OkCancel(ui::kStyleDefaultButton, 0), kName, ui::kKeyEscape, false,
       ui::kIdCancel, 0},
      {"Enter clicks the default OK", OkCancel(ui::kStyleDefaultButton, 0), kName, ui::kKeyReturn,
       false, ui::kIdOk, 0},
      {"Enter clicks another default button", OkCancel(0, ui::kStyleDefaultButton), kName,
       ui::kKeyReturn, false, -1, 1},
      {"Enter clicks the focused button", OkCancel(ui::kStyleDefaultButton, 0), kApply,
       ui::kKeyReturn, false, -1, 1},
      {"Enter in a multi-line edit stays there", OkCancel(ui::kStyleDefaultButton, 0), kNotes,
       ui::kKeyReturn, false, -1, 0},
      {"a disabled Cancel takes no Escape", OkCancel(ui::kStyleDefaultButton, 0), kName,
       ui::kKeyEscape, true, -1, 0},
      {"Escape without buttons cancels", {}, 0, ui::kKeyEscape, false, ui::kIdCancel, 0},
      {"Enter without buttons is OK", {}, 0, ui::kKeyReturn, false, ui::kIdOk, 0},
  };
  for (const KeyCase& c : cases) {
    testsupport::UiDriver ui;
    KeyDialog dlg(c.tmpl);
    bool taken = false;
    bool open = false;
    ui.OnNextModal([&](ui::Dialog& d) {
      if (c.disableCancel) d.GetDlgItem(ui::kIdCancel)->EnableWindow(false);
      if (c.focus) ui.Focus(d, c.focus);
      taken = ui.PressKey(d, c.key);
      ui.ReleaseKey(d, c.key);
      open = !d.IsEnded();
      if (open) d.EndDialog(-1);
    });
    int result = dlg.DoModal();
    EXPECT_EQ(open ? -1 : result, c.result) << c.name;
    EXPECT_EQ(dlg.applied, c.applied) << c.name;
    EXPECT_EQ(taken, c.focus != kNotes) << c.name;
    if (c.result == ui::kIdCancel) {
      EXPECT_EQ(dlg.cancels, 1) << c.name;
    }
  }
}

TEST(DialogKeys, ModifiedKeysAndTheMainWindowAreLeftAlone) {
  testsupport::UiDriver ui;
  KeyDialog dlg(OkCancel(ui::kStyleDefaultButton, 0));
  ui.OnNextModal([&](ui::Dialog& d) {
    EXPECT_FALSE(ui.PressKey(d, ui::kKeyReturn, ui::kModCtrl));
    EXPECT_FALSE(ui.PressKey(d, ui::kKeyF5));
    EXPECT_FALSE(d.IsEnded());
    d.EndDialog(ui::kIdOk);
  });
  EXPECT_EQ(dlg.DoModal(), ui::kIdOk);

  ui::PropertySheet sheet("Station");
  sheet.Create();
  EXPECT_FALSE(ui.PressKey(sheet, ui::kKeyEscape));
  EXPECT_FALSE(ui.PressKey(sheet, ui::kKeyReturn));
  EXPECT_FALSE(sheet.IsEnded());
  sheet.DestroyWindow();
}

}  // namespace
