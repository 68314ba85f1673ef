// Escape closes the production page's dialogs as their Cancel does, Enter presses OK.
#include <gtest/gtest.h>

#include "tests/app/page_fixture.h"

namespace {

using apptest::PageOnSheet;
using apptest::StationFolder;

struct Case {
  const char* caption;
  int button;  // the page's button that opens the dialog
  int key;
  int result;
};

TEST(PageDialogKeys, EscapeAndEnterCloseThePageDialogs) {
  const Case cases[] = {
      {"Error Code List", znmp::kIdErrorList, ui::kKeyEscape, ui::kIdCancel},
      {"SN Setting", znmp::kIdSnSetting, ui::kKeyEscape, ui::kIdCancel},
      {"SN Setting", znmp::kIdSnSetting, ui::kKeyReturn, ui::kIdOk},
  };
  for (const Case& c : cases) {
    StationFolder station;
    PageOnSheet on;
    bool ended = false;
    int result = 0;
    std::string shown;
    station.ui.OnNextModal([&](ui::Dialog& d) {
      shown = d.GetWindowText();
      station.ui.PressKey(d, c.key);
      ended = d.IsEnded();
      result = d.Result();
      if (!ended) d.EndDialog(ui::kIdCancel);
    });
    ASSERT_TRUE(station.ui.Click(on.page, c.button)) << c.caption;
    EXPECT_EQ(shown, c.caption);
    EXPECT_TRUE(ended) << c.caption << " " << c.key;
    EXPECT_EQ(result, c.result) << c.caption << " " << c.key;
  }
}

}  // namespace
