// Sheets, pages, dialogs, the message map, data exchange and the services that answer from the
// driver's queues.
#include <gtest/gtest.h>

#include <thread>

#include "platform/paths.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_driver.h"
#include "ui/backend.h"
#include "ui/sheet.h"

namespace {

using ui::ControlKind;

constexpr int kCellFirst = 100;
constexpr int kCellLast = 131;
constexpr int kStart = 200;
constexpr int kCount = 201;
constexpr int kAuto = 202;
constexpr int kSpaceCommand = 32771;

std::vector<ui::ControlTemplate> CounterTemplate() {
  std::vector<ui::ControlTemplate> t = {
      {kStart, ControlKind::kButton, "Start ", {10, 10, 80, 25}, ui::kStyleNone},
      {kCount, ControlKind::kEdit, "", {10, 40, 80, 20}, ui::kStyleNone},
      {kAuto, ControlKind::kCheckBox, "Auto Run", {10, 70, 80, 20}, ui::kStyleNone},
  };
  for (int id = kCellFirst; id <= kCellLast; ++id) {
    t.push_back({id, ControlKind::kButton, "", {0, 100, 30, 30}, ui::kStyleNone});
  }
  return t;
}

class CounterPage : public ui::PropertyPage {
 public:
  CounterPage() : ui::PropertyPage("Main Function", CounterTemplate()) {}
  bool OnInitDialog() override {
    ++m_inits;
    SetAccelerators({{ui::kKeySpace, ui::kModNone, kSpaceCommand}});
    UpdateData(false);
    return true;
  }
  bool OnSetActive() override {
    ++m_activations;
    return true;
  }
  bool OnKillActive() override { return !m_busy; }

  int m_inits = 0;
  int m_activations = 0;
  bool m_busy = false;
  int m_starts = 0;
  int m_lastCell = 0;
  int m_count = 7;
  int m_auto = 1;

 protected:
  void DoDataExchange(ui::DataExchange* dx) override {
    ui::DdxText(dx, kCount, m_count);
    ui::DdxCheck(dx, kAuto, m_auto);
  }
  bool HandleEvent(int id, ui::Event event) override {
    return kMap.Dispatch(this, id, event) || PropertyPage::HandleEvent(id, event);
  }

 private:
  void OnStart() { ++m_starts; }
  void OnCell(int id) { m_lastCell = id; }
  static const ui::MessageMap<CounterPage> kMap;
};

const ui::MessageMap<CounterPage> CounterPage::kMap = {
    ui::MessageMap<CounterPage>::On(kStart, ui::Event::kClicked, &CounterPage::OnStart),
    ui::MessageMap<CounterPage>::On(kSpaceCommand, ui::Event::kClicked, &CounterPage::OnStart),
    ui::MessageMap<CounterPage>::OnRange(kCellFirst, kCellLast, ui::Event::kClicked,
                                         &CounterPage::OnCell),
};

class PlainPage : public ui::PropertyPage {
 public:
  PlainPage() : ui::PropertyPage("Bad Table") {}
  bool OnSetActive() override {
    ++m_activations;
    return true;
  }
  int m_activations = 0;
};

// A sheet that asks before closing while a flag is set.
class ConfirmSheet : public ui::PropertySheet {
 public:
  ConfirmSheet() : ui::PropertySheet("ZN SSD MP Tool V1.0") {}
  void OnSysCommand(int command) override {
    if (command == ui::kScClose && m_autoRun) {
      if (ui::MessageBox(this, "Are you sure to exit?", "Confirm",
                         ui::kMbOkCancel | ui::kMbIconQuestion) != ui::kIdOk) {
        return;
      }
      m_autoRun = false;
    }
    ui::PropertySheet::OnSysCommand(command);
  }
  bool m_autoRun = false;
};

class Sheets : public ::testing::Test {
 protected:
  void SetUp() override {
    m_sheet.AddPage(&m_main);
    m_sheet.AddPage(&m_other);
    ASSERT_TRUE(m_sheet.Create());
  }
  testsupport::UiDriver m_ui;
  CounterPage m_main;
  PlainPage m_other;
  ConfirmSheet m_sheet;
};

TEST_F(Sheets, FirstPageIsInitialisedOnceAndActivatedOnEveryVisit) {
  EXPECT_EQ(m_sheet.GetActiveIndex(), 0);
  EXPECT_EQ(m_main.m_inits, 1);
  EXPECT_FALSE(m_other.IsCreated());  // a page is built when first shown
  EXPECT_TRUE(m_ui.ClickTab(m_sheet, 1));
  EXPECT_TRUE(m_ui.ClickTab(m_sheet, 0));
  EXPECT_EQ(m_main.m_inits, 1);
  EXPECT_EQ(m_main.m_activations, 2);
  EXPECT_EQ(m_other.m_activations, 1);
  EXPECT_EQ(m_sheet.GetTabText(1), "Bad Table");
}

TEST_F(Sheets, PageVetoKeepsItsTab) {
  m_main.m_busy = true;
  EXPECT_FALSE(m_ui.ClickTab(m_sheet, 1));
  EXPECT_EQ(m_sheet.GetActiveIndex(), 0);
  EXPECT_EQ(m_other.m_activations, 0);
  m_main.m_busy = false;
  EXPECT_TRUE(m_ui.ClickTab(m_sheet, 1));
  EXPECT_EQ(m_sheet.GetActivePage(), &m_other);
}

TEST_F(Sheets, CloseRequestCanBeRefusedByItsHandler) {
  m_sheet.m_autoRun = true;
  m_ui.AnswerMessageBox(ui::kIdCancel);
  m_ui.Close(m_sheet);
  EXPECT_FALSE(m_sheet.IsEnded());
  EXPECT_TRUE(m_sheet.m_autoRun);
  m_ui.AnswerMessageBox(ui::kIdOk);
  m_ui.Close(m_sheet);
  EXPECT_TRUE(m_sheet.IsEnded());
  EXPECT_FALSE(m_sheet.m_autoRun);
  auto boxes = m_ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Confirm");
  EXPECT_EQ(boxes[0].text, "Are you sure to exit?");
  EXPECT_EQ(boxes[0].type & ui::kMbButtonMask, ui::kMbOkCancel);
  EXPECT_EQ(boxes[0].type & ui::kMbIconMask, ui::kMbIconQuestion);
}

TEST_F(Sheets, ClosingWithoutTheFlagAsksNothing) {
  m_ui.Close(m_sheet);
  EXPECT_TRUE(m_sheet.IsEnded());
  EXPECT_TRUE(m_ui.MessageBoxes().empty());
}

TEST_F(Sheets, SystemCommandsMaximiseAndRestore) {
  m_sheet.AppendSysMenu(ui::kScRestore, "Restore");
  ASSERT_EQ(m_sheet.SysMenu().size(), 1u);
  m_sheet.OnSysCommand(ui::kScMaximize);
  EXPECT_TRUE(m_sheet.IsMaximized());
  m_sheet.OnSysCommand(ui::kScRestore);
  EXPECT_FALSE(m_sheet.IsMaximized());
}

TEST_F(Sheets, MessageMapDispatchesIdsRangesAndAccelerators) {
  EXPECT_TRUE(m_ui.Click(m_main, kStart));
  EXPECT_TRUE(m_ui.Click(m_main, 117));
  EXPECT_EQ(m_main.m_lastCell, 117);
  EXPECT_TRUE(m_ui.PressKey(m_main, ui::kKeySpace));
  EXPECT_FALSE(m_ui.PressKey(m_main, ui::kKeySpace, ui::kModCtrl));
  EXPECT_EQ(m_main.m_starts, 2);
  m_main.GetDlgItem(kStart)->EnableWindow(false);
  EXPECT_FALSE(m_ui.Click(m_main, kStart));
  m_main.GetDlgItem(kStart)->EnableWindow(true);
  m_main.GetDlgItem(kStart)->ShowWindow(false);
  EXPECT_FALSE(m_ui.Click(m_main, kStart));
  EXPECT_EQ(m_main.m_starts, 2);
}

TEST_F(Sheets, DataExchangeMovesMembersBothWaysAndRejectsNonNumbers) {
  EXPECT_EQ(m_main.GetDlgItemText(kCount), "7");
  EXPECT_TRUE(m_main.IsDlgButtonChecked(kAuto));
  m_ui.Type(m_main, kCount, "42");
  m_ui.Click(m_main, kAuto);
  EXPECT_TRUE(m_main.UpdateData(true));
  EXPECT_EQ(m_main.m_count, 42);
  EXPECT_EQ(m_main.m_auto, 0);
  m_ui.Type(m_main, kCount, "4x");
  EXPECT_FALSE(m_main.UpdateData(true));
  EXPECT_EQ(m_main.m_count, 42);
}

// ---- services

class NameDialog : public ui::Dialog {
 public:
  NameDialog()
      : ui::Dialog(
            {{50, ControlKind::kEdit, "", {10, 10, 100, 20}, ui::kStyleNone},
             {ui::kIdOk, ControlKind::kButton, "OK", {10, 40, 50, 25}, ui::kStyleNone},
             {ui::kIdCancel, ControlKind::kButton, "Cancel", {70, 40, 50, 25}, ui::kStyleNone}},
            "Password") {}
  std::string m_name;

 protected:
  void DoDataExchange(ui::DataExchange* dx) override { ui::DdxText(dx, 50, m_name); }
};

TEST(UiServices, MessageBoxesTakeQueuedAnswersThenDefaults) {
  testsupport::UiDriver ui;
  ui.AnswerMessageBox(ui::kIdNo);
  EXPECT_EQ(ui::MessageBox(nullptr, "Overwrite?", "Save", ui::kMbYesNo), ui::kIdNo);
  EXPECT_EQ(ui::MessageBox(nullptr, "Overwrite?", "Save", ui::kMbYesNo), ui::kIdYes);
  EXPECT_EQ(ui::MessageBox(nullptr, "Sure?", "Q", ui::kMbOkCancel | ui::kMbDefButton2),
            ui::kIdCancel);
  ui::SetAppTitle("ZN SSD MP Tool V1.0");
  EXPECT_EQ(ui::MessageBox("Cannot find Param File!!"), ui::kIdOk);
  // A box without a caption takes the application's, from any thread.
  EXPECT_EQ(ui::MessageBox(nullptr, "Exit without saving?", "", ui::kMbOkCancel), ui::kIdOk);
  std::thread job([] { ui::MessageBox(nullptr, "Write BBT failed", "", ui::kMbOk); });
  ui::WaitDispatching([&] { return ui.MessageBoxes().size() == 6u; }, 10000);
  job.join();
  auto boxes = ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 6u);
  EXPECT_TRUE(boxes[0].queued);
  EXPECT_FALSE(boxes[1].queued);
  EXPECT_EQ(boxes[0].title, "Save");
  EXPECT_EQ(boxes[3].title, "ZN SSD MP Tool V1.0");
  EXPECT_EQ(ui.MessageTexts()[3], "Cannot find Param File!!");
  EXPECT_EQ(boxes[4].title, "ZN SSD MP Tool V1.0");
  EXPECT_EQ(boxes[5].title, "ZN SSD MP Tool V1.0");
}

TEST(UiServices, FileDialogsAppendTheDefaultExtensionAndCanBeCancelled) {
  testsupport::UiDriver ui;
  ui::FileDialogRequest save;
  save.open = false;
  save.defaultExt = "ini";
  save.filter = "INI (*.ini)|*.ini|All (*.*)|*.*||";
  save.flags = ui::kOfnOverwritePrompt;
  std::string path;
  ui.AnswerFileDialog("/tmp/x.d/param");
  ASSERT_TRUE(ui::FileDialog(nullptr, save, &path));
  EXPECT_EQ(path, "/tmp/x.d/param.ini");
  ui.AnswerFileDialog("report.txt");
  ASSERT_TRUE(ui::FileDialog(nullptr, save, &path));
  EXPECT_EQ(path, "report.txt");
  ui.CancelFileDialog();
  EXPECT_FALSE(ui::FileDialog(nullptr, save, &path));
  EXPECT_FALSE(ui::FileDialog(nullptr, save, &path));  // nothing queued: cancelled
  auto shown = ui.Backend().FileDialogs();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].flags, ui::kOfnOverwritePrompt);
  // Without a title, the captions of the platform's common dialogs; a title given is kept.
  EXPECT_EQ(shown[0].title, "Save As");
  ui::FileDialogRequest open;
  ui::FileDialog(nullptr, open, &path);
  open.title = "Select Param File";
  ui::FileDialog(nullptr, open, &path);
  shown = ui.Backend().FileDialogs();
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[4].title, "Open");
  EXPECT_EQ(shown[5].title, "Select Param File");
  auto filter = ui::ParseFileFilter(shown[0].filter);
  ASSERT_EQ(filter.size(), 2u);
  EXPECT_EQ(filter[1].second, "*.*");
  EXPECT_EQ(ui::ParseFileFilter("(*.txt)|*.txt||").size(), 1u);
}

TEST(UiServices, FolderMenuAndShellOpenAreAnsweredOrRecorded) {
  testsupport::UiDriver ui;
  std::string folder;
  ui.AnswerFolder("/data/logs");
  EXPECT_TRUE(ui::BrowseFolder(nullptr, "", &folder));
  EXPECT_EQ(folder, "/data/logs");
  EXPECT_FALSE(ui::BrowseFolder(nullptr, "", &folder));

  ui::Window w;
  ASSERT_TRUE(w.Create());
  ui::Menu menu;
  menu.Append(40001, "Flash ID");
  menu.AppendSeparator();
  menu.Append(40002, "Clear");
  ui.AnswerMenu(40002);
  EXPECT_EQ(w.TrackPopupMenu(menu, 5, 5), 40002);
  EXPECT_EQ(w.TrackPopupMenu(menu, 5, 5), 0);
  ASSERT_EQ(ui.Backend().Menus().size(), 2u);

}

TEST(UiServices, ShellOpenGetsTheHostPathAndTellsWhenNothingCouldOpenIt) {
  testsupport::TempDir dir;
  platform::StationFolderGuard station(dir.path());
  testsupport::UiDriver ui;
  ui::SetAppTitle("ZN SSD MP Tool V1.0");
  EXPECT_TRUE(ui::ShellOpen(".\\_VM\\MP\\D_Reports\\02FC00000001_1_Report.txt"));
  EXPECT_TRUE(ui::ShellOpen("C:\\MP_SSD_NODE\\", "explore"));
  EXPECT_TRUE(ui.MessageBoxes().empty());
  ui.Backend().FailShellOpens("no program to open it is installed");
  EXPECT_FALSE(ui::ShellOpen("/srv/report.txt"));
  auto opens = ui.Backend().ShellOpens();
  ASSERT_EQ(opens.size(), 3u);
  EXPECT_EQ(opens[0].path, dir.path() + "/_VM/MP/D_Reports/02FC00000001_1_Report.txt");
  EXPECT_EQ(opens[0].verb, "open");
  EXPECT_EQ(opens[1].path, platform::DriveFolder('C') + "/MP_SSD_NODE/");
  EXPECT_EQ(opens[1].verb, "explore");
  EXPECT_EQ(opens[2].path, "/srv/report.txt");
  auto boxes = ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "no program to open it is installed");
  EXPECT_EQ(boxes[0].title, "ZN SSD MP Tool V1.0");
}

TEST(UiServices, ModalDialogRunsItsQueuedActionAndReturnsItsResult) {
  testsupport::UiDriver ui;
  NameDialog dlg;
  ui.OnNextModal([&](ui::Dialog& d) {
    ui.Type(d, 50, "engineer");
    ui.Click(d, ui::kIdOk);
  });
  EXPECT_EQ(dlg.DoModal(), ui::kIdOk);
  EXPECT_EQ(dlg.m_name, "engineer");
  EXPECT_FALSE(dlg.IsCreated());
  // Nobody there: the dialog is cancelled rather than waiting for ever.
  EXPECT_EQ(dlg.DoModal(), ui::kIdCancel);
  EXPECT_EQ(ui.Backend().ModalDialogs(), (std::vector<std::string>{"Password", "Password"}));
}

TEST(UiServices, KillFocusReachesThePreviousControl) {
  testsupport::UiDriver ui;
  struct FocusWindow : ui::Window {
    FocusWindow()
        : ui::Window({{1, ControlKind::kCombo, "", {}, ui::kStyleNone},
                      {2, ControlKind::kEdit, "", {}, ui::kStyleNone}}) {}
    std::vector<std::pair<int, ui::Event>> seen;
    bool HandleEvent(int id, ui::Event e) override {
      seen.emplace_back(id, e);
      return true;
    }
  } w;
  ASSERT_TRUE(w.Create());
  ui.Focus(w, 1);
  ui.Focus(w, 2);
  ASSERT_EQ(w.seen.size(), 3u);
  EXPECT_EQ(w.seen[1], std::make_pair(1, ui::Event::kKillFocus));
  EXPECT_EQ(w.seen[2], std::make_pair(2, ui::Event::kSetFocus));
}

}  // namespace

namespace {

TEST(UiServices, ConsoleModeWritesEveryMessageBoxToStandardError) {
  testsupport::UiDriver ui;
  ui.Backend().SetConsoleMode(true);
  testing::internal::CaptureStderr();
  int answer = ui::MessageBox(nullptr, "Are you sure to exit?", "Confirm",
                              ui::kMbOkCancel | ui::kMbIconQuestion);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, ui::kIdOk);
  EXPECT_EQ(err, "message box \"Confirm\": Are you sure to exit? [OK]\n");
}

}  // namespace

namespace {

TEST(UiWindows, PagesAndControlsCanBeAddedAfterCreation) {
  testsupport::UiDriver ui;
  ui::PropertySheet sheet("Sheet");
  ASSERT_TRUE(sheet.Create());
  EXPECT_EQ(sheet.GetActiveIndex(), -1);
  ui::PropertyPage page("Later");
  sheet.AddPage(&page);
  EXPECT_EQ(sheet.GetActivePage(), &page);  // the first page added is shown
  EXPECT_TRUE(page.IsCreated());

  ui::Control* extra =
      page.CreateControl({77, ControlKind::kStatic, "Custom Mode", {5, 5, 80, 20}, ui::kStyleNone});
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(page.GetDlgItem(77), extra);
  EXPECT_EQ(page.CreateControl({77, ControlKind::kEdit, "", {}, ui::kStyleNone}), nullptr);
  extra->SetTextColor(0x0000FF);
  ui::COLORREF color = 0;
  EXPECT_TRUE(extra->GetTextColor(&color));
  EXPECT_EQ(color, 0x0000FFu);

  struct SizedPage : ui::PropertyPage {
    SizedPage() : ui::PropertyPage("Sized") {}
    void OnSize(int w, int h) override { sizes.emplace_back(w, h); }
    std::vector<std::pair<int, int>> sizes;
  } sized;
  sheet.AddPage(&sized);
  ASSERT_TRUE(ui.ClickTab(sheet, 1));
  sized.Resize(1200, 900);
  EXPECT_EQ(sized.GetClientRect(), (ui::Rect{0, 0, 1200, 900}));
  ASSERT_EQ(sized.sizes.size(), 1u);
}

}  // namespace
