// Start-up: caption, pages of the page mask with their tab captions, the route flag, the
// listing library's load failure and the close confirmation during an auto-run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/main_sheet.h"
#include "app/station_app.h"
#include "platform/code_page.h"
#include "tests/app/app_fixture.h"

namespace {

using apptest::StationFolder;

struct SheetSeen {
  std::string caption;
  std::vector<std::string> tabs;
  std::vector<std::string> sysMenu;  // as shown (UTF-8)
};

// Runs the start-up; the sheet is looked at from inside its modal loop, then closed.
SheetSeen RunStartUp(StationFolder& station) {
  SheetSeen seen;
  station.ui.OnNextModal([&seen](ui::Dialog& dialog) {
    auto& sheet = dynamic_cast<ui::PropertySheet&>(dialog);
    seen.caption = sheet.GetWindowText();
    for (int i = 0; i < sheet.GetPageCount(); ++i) seen.tabs.push_back(sheet.GetTabText(i));
    for (const auto& item : sheet.SysMenu()) {
      seen.sysMenu.push_back(platform::SystemTextToUtf8(item.text));
    }
    sheet.OnSysCommand(ui::kScClose);
  });
  CRUZeriApp app;
  EXPECT_FALSE(app.InitInstance());
  return seen;
}

struct MaskCase {
  const char* setUiPage;  // null: key missing
  std::vector<std::string> tabs;
};

TEST(StartUp, PageMaskChoosesTabsAndTheirCaptions) {
  const std::vector<MaskCase> cases = {
      {nullptr,
       {"Main Function", "Set Param(new)", "Set BinLevel", "LaterBad Result", "Bad Table"}},
      {"7E",
       {"Main Function", "Set Param", "Set Param(new)", "Set BinLevel", "RDT Result",
        "LaterBad Result", "Bad Table"}},
      {"12", {"Main Function", "Set Param", "RDT Result"}},  // bit 0 clear: added all the same
      {"0", {"Main Function"}},
      {"zz", {"Main Function"}},  // not hexadecimal: 0, and bit 0
      {"  ", {"Main Function", "Set Param(new)", "Set BinLevel", "LaterBad Result", "Bad Table"}},
  };
  for (const MaskCase& c : cases) {
    std::string settings = "[General Info]\nTestStation=MP\n";
    if (c.setUiPage) settings += std::string("[OP Setting]\nSetUIPage=") + c.setUiPage + "\n";
    StationFolder station(settings);
    SheetSeen seen = RunStartUp(station);
    EXPECT_EQ(seen.tabs, c.tabs) << (c.setUiPage ? c.setUiPage : "(missing)");
  }
}

TEST(StartUp, PageMaskKeepsLow16BitsAndBitsAboveSixAddNoPage) {
  EXPECT_EQ(PageMaskFromText(""), 0x6Du);
  EXPECT_EQ(PageMaskFromText("7E"), 0x7Fu);
  EXPECT_EQ(PageMaskFromText("1FFFF0"), 0xFFF1u);
  EXPECT_EQ(PageMaskFromText(" 80 "), 0x81u);
  StationFolder station("[OP Setting]\nSetUIPage=80\n");
  EXPECT_EQ(RunStartUp(station).tabs, std::vector<std::string>{"Main Function"});
}

TEST(StartUp, SystemMenuTextsAreCodePage950) {
  StationFolder station("[General Info]\nTestStation=MP\n");
  EXPECT_EQ(RunStartUp(station).sysMenu, (std::vector<std::string>{"最小化", "最大化", "Restore"}));
}

TEST(StartUp, CaptionNamesKindAndBuildVersion) {
  EXPECT_EQ(BuildSheetCaption(0, "V1.0"), "ZN SSD MP Tool V1.0");
  EXPECT_EQ(BuildSheetCaption(1, "V1.0"), "ZN 7408 UIN SSD MP Tool V1.0");
  EXPECT_EQ(BuildSheetCaption(0x101, "V2"), "ZN 7408 UIN SSD MP Tool V2");  // low byte counts
  EXPECT_EQ(BuildSheetCaption(2, ""), "ZN SSD MP Tool ");

  StationFolder uin("[General Info]\nPortType=1\nBuildVersion=V3.21\n");
  EXPECT_EQ(RunStartUp(uin).caption, "ZN 7408 UIN SSD MP Tool V3.21");
  StationFolder plain("[General Info]\nBuildVersion=V1.0\n");
  EXPECT_EQ(RunStartUp(plain).caption, "ZN SSD MP Tool V1.0");
}

TEST(StartUp, RouteFlagFollowsZnU2A) {
  {
    StationFolder station("[General Info]\nZN_U2A=0\n");
    gbU2AMode = 1;
    RunStartUp(station);
    EXPECT_EQ(gbU2AMode, 0);
  }
  {
    StationFolder station("[General Info]\nTestStation=MP\n");
    gbU2AMode = 0;
    RunStartUp(station);
    EXPECT_EQ(gbU2AMode, 1);
  }
}

TEST(StartUp, MissingListingLibraryIsReportedAndStartUpGoesOn) {
  StationFolder station;
  SheetSeen seen = RunStartUp(station);
  EXPECT_FALSE(seen.tabs.empty());
  std::vector<std::string> texts = station.ui.MessageTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "ghDLL_GetDev is NULL");
}

// A settings file that is there but cannot be read is told before the sheet opens (Start then
// refuses to run, see the demo station's unattended starts); a missing one is not.
TEST(StartUp, SettingsFilesThatCannotBeReadAreReported) {
  struct Case {
    const char* file;
    bool fifo;  // else missing
    std::vector<std::string> told;
  } cases[] = {
      {"Configuration/System/RUZeriSetting.ini",
       true,
       {".\\Configuration\\System\\RUZeriSetting.ini cannot be read: it is a FIFO, not a "
        "regular file"}},
      {"param.ini", true, {".\\param.ini cannot be read: it is a FIFO, not a regular file"}},
      {"param.ini", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    StationFolder station;
    station.InstallListingLibrary();
    std::filesystem::remove(station.HostName(c.file));
    if (c.fifo) {
      ASSERT_EQ(mkfifo(station.HostName(c.file).c_str(), 0644), 0);
    }
    SheetSeen seen = RunStartUp(station);
    EXPECT_FALSE(seen.tabs.empty());
    EXPECT_EQ(station.ui.MessageTexts(), c.told);
  }
}

TEST(MainSheet, CloseDuringAutoRunAsksAndCancelKeepsTheSheet) {
  StationFolder station;
  station.InstallListingLibrary();
  std::vector<std::string> boxes;
  bool endedAfterCancel = true;
  uint8_t flagAfterCancel = 0;
  station.ui.OnNextModal([&](ui::Dialog& dialog) {
    auto& sheet = dynamic_cast<ui::PropertySheet&>(dialog);
    g_bAutoRunMode = 1;
    station.ui.AnswerMessageBox(ui::kIdCancel);
    station.ui.Close(sheet);
    endedAfterCancel = sheet.IsEnded();
    flagAfterCancel = g_bAutoRunMode;
    station.ui.AnswerMessageBox(ui::kIdOk);
    station.ui.Close(sheet);
  });
  CRUZeriApp app;
  app.InitInstance();
  EXPECT_FALSE(endedAfterCancel);
  EXPECT_EQ(flagAfterCancel, 1);
  EXPECT_EQ(g_bAutoRunMode, 0);
  auto shown = station.ui.MessageBoxes();
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& box : shown) {
    EXPECT_EQ(box.text, "Are you sure to exit?");
    EXPECT_EQ(box.title, "Confirm");
    EXPECT_EQ(box.type & ui::kMbButtonMask, static_cast<uint32_t>(ui::kMbOkCancel));
  }
}

TEST(MainSheet, CloseWithoutAutoRunClosesAtOnce) {
  StationFolder station;
  station.InstallListingLibrary();
  bool ended = false;
  station.ui.OnNextModal([&](ui::Dialog& dialog) {
    station.ui.Close(dialog);
    ended = dialog.IsEnded();
  });
  CRUZeriApp app;
  app.InitInstance();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(station.ui.MessageBoxes().empty());
}

TEST(MainSheet, ResizeBeforeInitialisationMovesNothing) {
  CMultiPageStationDlg sheet("ZN SSD MP Tool V1.0");
  sheet.OnSize(800, 600);
  EXPECT_EQ(sheet.m_TabRect, ui::Rect{});
  sheet.m_bInitialized = 1;
  sheet.OnSize(800, 600);
  EXPECT_EQ(sheet.m_TabRect, (ui::Rect{7, 7, 779, 577}));
}

}  // namespace
