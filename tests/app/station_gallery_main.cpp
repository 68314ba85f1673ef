// station_gallery: the program's window on a simulated station, brought to each view an operator
// checks (the production page after a run, the parameter pages, the Bad Table page with a disk
// chosen, the SN Setting and Test Message dialogs, the window restored from maximised) for the
// screenshot script. For each view it
// writes SHOTS/NAME.want and waits (dispatching) until the script answers with SHOTS/NAME.done.
// With --only production it shows the production page after the run and nothing else.
// Usage: station_gallery --sim FILE --shots DIR [--only production] (in the station folder)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/device_events.h"
#include "app/station_app.h"
#include "app/znmp_ids.h"
#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "platform/file_ops.h"
#include "platform/host_identity.h"
#include "sim/station.h"
#include "tests/app/station_gallery_input.h"
#include "ui/backend.h"
#include "ui/color_edit.h"
#include "ui/registry.h"
#include "ui/sheet.h"
#include "ui/wx/wx_backend.h"
#include "ui/wx/wx_internal.h"
#include "viewers/bad_table_page.h"
#include "viewers/block_map_dlg.h"
#include "viewers/result_pages.h"
#include "viewers/test_message_dlg.h"

namespace {

namespace fs = std::filesystem;

std::string g_shots;

// Asks the script for a screenshot of the screen as it is now and waits for it.
void Shot(const std::string& name, uint32_t settleMs = 700) {
  ui::WaitDispatching([] { return false; }, settleMs);  // let the last paint land
  fs::path want = fs::path(g_shots) / (name + ".want");
  fs::path done = fs::path(g_shots) / (name + ".done");
  std::ofstream(want).put('\n');
  if (!ui::WaitDispatching([&] { return fs::exists(done); }, 60000)) {
    std::fprintf(stderr, "station_gallery: no screenshot of %s\n", name.c_str());
  }
}

int PageIndex(ui::PropertySheet& sheet, const std::string& caption) {
  for (int i = 0; i < sheet.GetPageCount(); ++i) {
    if (sheet.GetTabText(i) == caption) return i;
  }
  return -1;
}

// The modal dialog of that caption on screen now, or null.
ui::Dialog* OpenDialog(const std::string& caption) {
  for (ui::Window* w : ui::LiveWindows()) {
    auto* d = dynamic_cast<ui::Dialog*>(w);
    if (d && !dynamic_cast<ui::PropertySheet*>(w) && d->IsCreated() &&
        d->GetWindowText().rfind(caption, 0) == 0) {
      return d;
    }
  }
  return nullptr;
}

// Calls back on each tick of its timer, from the toolkit's own loop (a modal dialog's included).
class Ticker : public ui::Window {
 public:
  explicit Ticker(std::function<void()> tick) : m_tick(std::move(tick)) {}
  void OnTimer(uint32_t) override { m_tick(); }

 private:
  std::function<void()> m_tick;
};

// Opens a dialog with a click on the page; while its modal loop runs, asks for the shot and then
// closes it with Escape as the operator would. False when it did not open or did not close.
bool ShotOfDialog(ui::Window& page, int id, const std::string& caption, const std::string& name,
                  const std::function<void(ui::Dialog&)>& shown = {}) {
  fs::path want = fs::path(g_shots) / (name + ".want");
  fs::path done = fs::path(g_shots) / (name + ".done");
  bool seen = false;
  bool closed = false;
  int ticks = 0;
  Ticker ticker([&] {
    ui::Dialog* d = OpenDialog(caption);
    if (!d || closed) return;
    if (!seen) {
      if (++ticks < 10) return;  // let it be drawn
      seen = true;
      if (shown) shown(*d);
      std::ofstream(want).put('\n');
      return;
    }
    if (!fs::exists(done)) return;
    d->KeyEvent(ui::kKeyEscape, ui::kModNone, true);
    closed = d->IsEnded();
  });
  ticker.Create();
  ticker.SetTimer(1, 100);
  page.Notify(id, ui::Event::kClicked);
  ticker.DestroyWindow();
  return seen && closed;
}

int g_status = 0;

// ---- operator input: lists opened by a click, the result pages, the block map, a file
// chooser and a scrolled page, through the toolkit as a user's mouse and keyboard drive it.

void Fail(const std::string& what) {
  std::fprintf(stderr, "station_gallery: %s\n", what.c_str());
  g_status = 1;
}

// One click on the arrow of the page's empty combo (or Alt+Down in it) opens it filled; Down and
// Return pick an entry when pick is set, Escape closes it otherwise. Shot of the open list when
// named.
enum class Open { kClick, kAltDown };
void OpenEmptyList(ui::PropertyPage& page, int id, Open how, const std::string& shot, bool pick) {
  ui::Control* combo = page.GetDlgItem(id);
  if (!combo) return Fail("no list on " + page.Caption());
  if (how == Open::kClick) {
    if (!gallery::ClickComboArrow(combo)) return Fail("no list shown on " + page.Caption());
  } else {
    if (!gallery::Focus(combo)) return Fail("no focus in the list of " + page.Caption());
    gallery::PressKey("Alt+Down");
  }
  if (!gallery::WaitFor([combo] { return gallery::ListShown(combo) && combo->GetCount() > 0; })) {
    Fail(std::string(how == Open::kClick ? "one click" : "one Alt+Down") +
         " did not open the filled list of " + page.Caption());
  }
  if (!shot.empty()) Shot(shot);
  if (!pick) {
    gallery::PressKey("Escape");
    if (!gallery::WaitFor([combo] { return !gallery::ListShown(combo); })) {
      Fail("Escape did not close the list of " + page.Caption());
    }
    return;
  }
  gallery::PressKey("Down");
  gallery::PressKey("Return");
  // The pick lands in the control and its field once the list has closed.
  bool picked = gallery::WaitFor([combo] {
    int chosen = combo->GetCurSel();
    return !gallery::ListShown(combo) && chosen >= 0 &&
           gallery::FieldText(combo) == combo->GetLBText(chosen);
  });
  int chosen = combo->GetCurSel();
  if (chosen < 0) return Fail("no entry chosen on " + page.Caption());
  if (!picked) {
    Fail("the field of " + page.Caption() + " shows \"" + gallery::FieldText(combo) +
         "\", not the chosen \"" + combo->GetLBText(chosen) + "\"");
  }
}

// A scan report of slot's drive in the later-bad page's folder, with bad blocks on both channels.
void WriteLaterBadReport(int slot) {
  std::string prefix = SafePathComponent(
      driveini::ReadTrimmed(".\\PC_MAC_Address.txt", "PC Info", "MAC_Address", "", 19));
  std::string folder =
      ".\\_" + SafePathComponent(platform::ComputerName()) + "\\QC\\D_Reports\\";
  MakeDirectoryPath(folder.c_str());
  std::string path = folder + prefix + "_" + std::to_string(slot) + "_Report.txt";
  std::FILE* f = platform::OpenFile(path, "wb");
  if (!f) return Fail("cannot write " + path);
  std::fputs(
      "Get Max Bad block number Percent= 3\r\nPlane Number = 2;\r\nDie Per Flash= 2;\r\n"
      "Max Block Per CE= 2048;\r\nCENo_0/Die_0->x\r\nCENo_1/Die_0->x\r\nCENo_8/Die_0->x\r\n"
      "     Channel:0,CE:0,Die:0,Plane:0;    Early Bad Block_1 (0x0001)RDT_Bad\r\n"
      "     Channel:0,CE:1,Die:0,Plane:1;    Early Bad Block_37 (0x0025)Erase Bad-RDT\r\n"
      "     Channel:0,CE:0,Die:0,Plane:0;    Later Bad Block_33 (0x0021)Raid Read Bad\r\n"
      "     Channel:1,CE:8,Die:0,Plane:0;    Early Bad Block_2 (0x0002)RDT_Bad\r\n"
      "     Channel:1,CE:8,Die:0,Plane:0;    Later Bad Block_18 (0x0012)Program Bad-Run\r\n",
      f);
  std::fclose(f);
}

// The result pages: the RDT page's port list opened by one click, the later-bad page's by
// Alt+Down; the RDT page's block map (its slot has no report) asks for one in a file chooser,
// cancelled; the later-bad page's, for the port picked, shows both channels' maps, and its
// Browse the CE map of that drive.
void ResultPagesTour(CMultiPageStationDlg& sheet) {
  int rdt = PageIndex(sheet, "RDT Result");
  int laterBad = PageIndex(sheet, "LaterBad Result");
  if (rdt < 0 || laterBad < 0 || !sheet.SetActivePage(rdt)) return Fail("no result pages");
  gallery::Settle(500);
  ui::PropertyPage& rdtPage = *sheet.GetPage(rdt);
  OpenEmptyList(rdtPage, CResultPage::kIdPort, Open::kClick, "RDT-Result-ports", false);
  bool chooser = false, closed = false;
  Ticker ticker([&] {
    std::string title;
    if (!chooser && gallery::ToolkitDialogShown(&title)) {
      chooser = true;
      if (title != "Open") Fail("the file chooser is titled \"" + title + "\"");
      Shot("File-Dialog");
      gallery::CancelToolkitDialog();
      return;
    }
    ui::Dialog* map = OpenDialog("BLOCK_MAP");
    if (map && !closed) {
      map->KeyEvent(ui::kKeyEscape, ui::kModNone, true);
      closed = map->IsEnded();
    }
  });
  ticker.Create();
  ticker.SetTimer(1, 100);
  rdtPage.Notify(CResultPage::kIdBlockMap, ui::Event::kClicked);
  ticker.DestroyWindow();
  if (!chooser || !closed) Fail("the RDT page's block map did not ask for its report and close");

  if (!sheet.SetActivePage(laterBad)) return Fail("no LaterBad Result page");
  gallery::Settle(500);
  ui::PropertyPage& laterBadPage = *sheet.GetPage(laterBad);
  OpenEmptyList(laterBadPage, CResultPage::kIdPort, Open::kAltDown, "", true);
  ui::Control* port = laterBadPage.GetDlgItem(CResultPage::kIdPort);
  WriteLaterBadReport(std::atoi(port->GetLBText(port->GetCurSel()).c_str()));
  // A bad block's label is wider than its cell: its start shows ("0_E" of "0_Early Bad").
  auto cells = [](ui::Dialog& map) {
    if (!gallery::CellTextFromLeft(map.GetDlgItem(CBlockMapDlg::kIdMapCh0), 0, 3) ||
        !gallery::CellTextFromLeft(map.GetDlgItem(CBlockMapDlg::kIdMapCh1), 0, 4)) {
      Fail("the block map's labelled cells do not show the start of their text");
    }
  };
  if (!ShotOfDialog(laterBadPage, CResultPage::kIdBlockMap, "BLOCK_MAP", "Block-Map", cells)) {
    Fail("the block map did not open and close");
  }
  // Browse reads the drive before its dialog shows, under the busy pointer; the pointer is back
  // once the dialog is up.
  auto pointerBack = [](ui::Dialog&) {
    if (gallery::PointerBusy()) Fail("the busy pointer stays over the CE Map");
  };
  if (!ShotOfDialog(laterBadPage, CResultPage::kIdBrowse, "CE Map", "CE-Map", pointerBack)) {
    Fail("the CE Map did not open and close");
  }
}

// Where Start is drawn in its tab, against where the page's scroll bar says the page is.
std::string StartShown(ui::PropertyPage& page) {
  ui::Control* start = page.GetDlgItem(znmp::kIdStart);
  return "Start drawn " + std::to_string(gallery::ShownBelowTabTop(page, start)) +
         " px below the tab's top, the page scrolled " +
         std::to_string(gallery::ScrolledDown(page)) + " px of " +
         std::to_string(gallery::ScrollRange(page));
}

// The page is drawn where its scroll bar says it is, within the bar's range.
void CheckScrollBarMatches(ui::PropertyPage& page, const std::string& when) {
  ui::Control* start = page.GetDlgItem(znmp::kIdStart);
  bool matches = gallery::WaitFor(
      [&] {
        int down = gallery::ScrolledDown(page);
        return down <= gallery::ScrollRange(page) &&
               gallery::ShownBelowTabTop(page, start) == start->GetWindowRect().y - down;
      },
      5000);
  if (!matches) Fail(when + ": " + StartShown(page));
}

// The window made smaller than the pages' layout: ten wheel clicks scroll the production page.
// Grown to the screen it shows the whole layout from the top, without a scroll bar; grown a
// little or shrunk again, it still scrolls and is drawn where its bar is.
void ScrolledPageTour(CMultiPageStationDlg& sheet) {
  sheet.SetActivePage(0);
  ui::PropertyPage& page = *sheet.GetPage(0);
  // A window manager may still be moving the window back from maximised and undo the size:
  // the size is given again until it holds while the wheel turns.
  auto scrollSmall = [&](const std::string& when) {
    int width = 0, height = 0;
    bool sized = false, scrolled = false;
    for (int attempt = 0; attempt < 5 && !scrolled; ++attempt) {
      sized = gallery::SizeSheet(sheet, 700, 420);
      gallery::WheelDown(page, 10);
      scrolled = gallery::ScrolledDown(page) > 0;
    }
    gallery::TabSize(page, &width, &height);
    if (!sized) Fail(when + ": the window did not take 700 x 420");
    if (!scrolled) {
      Fail(when + ": the wheel did not scroll the page in its tab of " + std::to_string(width) +
           " x " + std::to_string(height));
    }
    CheckScrollBarMatches(page, when);
  };
  scrollSmall("scrolled in a small window");
  Shot("scrolled");

  sheet.OnSysCommand(ui::kScMaximize);
  int width = 0, height = 0;
  bool grown = gallery::WaitFor([&] {
    gallery::TabSize(page, &width, &height);
    return width > 900 && height > 520;
  });
  if (!grown) {
    Fail("the maximised window's tab is " + std::to_string(width) + " x " + std::to_string(height));
  }
  ui::Control* start = page.GetDlgItem(znmp::kIdStart);
  bool fromTop = gallery::WaitFor(
      [&] {
        return gallery::ScrollRange(page) == 0 && gallery::ScrolledDown(page) == 0 &&
               gallery::ShownBelowTabTop(page, start) == start->GetWindowRect().y;
      },
      5000);
  if (!fromTop) {
    Fail("grown to the screen, the page is not shown from its top: " + StartShown(page));
  }
  Shot("scrolled-grown");

  sheet.OnSysCommand(ui::kScRestore);
  if (!gallery::Restored(sheet)) Fail("the window was not restored");
  scrollSmall("scrolled again");
  if (!gallery::SizeSheet(sheet, 780, 470)) Fail("the window did not take 780 x 470");
  CheckScrollBarMatches(page, "grown a little");
  if (!gallery::SizeSheet(sheet, 700, 420)) Fail("the window did not take 700 x 420 again");
  CheckScrollBarMatches(page, "shrunk again");
}

// Enter on the production page presses no button: with the focus on a blank part of the page
// and in the read-only "FT1 Mode" edit.
void EnterOnPageTour(CPropertyPage_ZNMP& page) {
  struct Case {
    const char* where;
    std::function<bool()> focus;
  };
  const Case cases[] = {
      {"a blank part of the production page", [&] { return gallery::ClickBlank(page); }},
      {"the FT1 Mode edit", [&] { return gallery::ClickOn(page.GetDlgItem(znmp::kIdFt1Mode)); }},
  };
  for (const Case& c : cases) {
    if (!c.focus()) {
      Fail(std::string("no focus on ") + c.where);
      continue;
    }
    int before = gallery::ButtonsPressed();
    if (!gallery::PressKeyHandled("Return")) Fail(std::string("Enter on ") + c.where + " was lost");
    if (gallery::ButtonsPressed() != before) {
      Fail(std::string("Enter on ") + c.where + " pressed a button");
    }
  }
}

// Test Message's "Open File" and "Open Folder" on slot 1's report: the desktop's opener (the
// script's recording stand-in) gets the host paths.
void OpenReportTour(CPropertyPage_ZNMP& page) {
  bool opened = false;
  Ticker ticker([&] {
    ui::Dialog* d = OpenDialog("Result");
    if (!d || opened) return;
    opened = true;
    d->Notify(CTestMessageDlg::kIdOpenFile, ui::Event::kClicked);
    d->Notify(CTestMessageDlg::kIdOpenFolder, ui::Event::kClicked);
    d->KeyEvent(ui::kKeyEscape, ui::kModNone, true);
  });
  ticker.Create();
  ticker.SetTimer(1, 100);
  page.Notify(znmp::kIdCellFirst, ui::Event::kClicked);
  ticker.DestroyWindow();
  if (!opened) Fail("Test Message did not open for Open File");
}

// ---- end of operator input

// The "Custom Mode" caption blinks: a shot while it is enabled, one while it is disabled, and its
// place on the screen (SHOTS/Custom-Mode.rect: width height x y) for the script to compare.
void CustomModeShots(CPropertyPage_ZNMP& page) {
  ui::Control* caption = page.GetDlgItem(znmp::kIdCustomMode);
  wxWindow* widget = caption ? ui::wx::WidgetOf(caption) : nullptr;
  if (!widget || !widget->IsShownOnScreen()) return Fail("the Custom Mode caption is not shown");
  wxRect r = widget->GetScreenRect();
  std::ofstream(fs::path(g_shots) / "Custom-Mode.rect")
      << r.width << ' ' << r.height << ' ' << r.x << ' ' << r.y << '\n';
  for (bool enabled : {true, false}) {
    // Just after the caption turned, so that the shot lands well inside its second.
    ui::WaitDispatching([&] { return caption->IsWindowEnabled() != enabled; }, 3000);
    ui::WaitDispatching([&] { return caption->IsWindowEnabled() == enabled; }, 3000);
    Shot(enabled ? "Custom-Mode-on" : "Custom-Mode-off", 150);
  }
}

void Tour(CRUZeriApp& app, CMultiPageStationDlg& sheet) {
  CPropertyPage_ZNMP& page = app.m_ZNMPPage;
  Shot("production");
  CustomModeShots(page);
  EnterOnPageTour(page);
  for (const char* caption : {"Set Param", "Set Param(new)", "Bad Table"}) {
    int index = PageIndex(sheet, caption);
    if (index < 0 || !sheet.SetActivePage(index)) {
      std::fprintf(stderr, "station_gallery: no page %s\n", caption);
      g_status = 1;
      continue;
    }
    std::string name = caption;
    for (char& c : name) c = (c == ' ' || c == '(' || c == ')') ? '-' : c;
    while (!name.empty() && name.back() == '-') name.pop_back();
    if (auto* bad = dynamic_cast<CPropertyPage_DBT*>(sheet.GetPage(index))) {
      // The disk list fills when it drops down; the operator picks a disk.
      gallery::Settle(500);
      OpenEmptyList(*bad, CPropertyPage_DBT::kIdPort, Open::kClick, "", true);
    }
    Shot(name);
  }
  sheet.SetActivePage(0);
  if (!ShotOfDialog(page, znmp::kIdSnSetting, "SN Setting", "SN-Setting")) {
    std::fprintf(stderr, "station_gallery: SN Setting did not open and close\n");
    g_status = 1;
  }
  if (!ShotOfDialog(page, znmp::kIdCellFirst, "Result", "Test-Message")) {
    std::fprintf(stderr, "station_gallery: Test Message did not open and close\n");
    g_status = 1;
  }
  OpenReportTour(page);
  ResultPagesTour(sheet);
  sheet.SetActivePage(0);
  // The title bar's restore button: the window goes back to its normal place.
  sheet.OnSysCommand(ui::kScRestore);
  if (!gallery::Restored(sheet)) Fail("the window did not come back from maximised");
  Shot("restored");
  ScrolledPageTour(sheet);
  sheet.EndDialog(ui::kIdOk);
}

// The production page alone, scrolled to its cells where the page is taller than its tab.
void ProductionOnly(CRUZeriApp& app, CMultiPageStationDlg& sheet) {
  CPropertyPage_ZNMP& page = app.m_ZNMPPage;
  if (ui::Control* cells = page.GetDlgItem(znmp::kIdFrameCells)) {
    page.ScrollIntoView(cells->GetWindowRect());
  }
  Shot("production");
  sheet.EndDialog(ui::kIdOk);
}

}  // namespace

int main(int argc, char** argv) {
  std::string simFile;
  bool productionOnly = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--sim") == 0) simFile = argv[i + 1];
    if (std::strcmp(argv[i], "--shots") == 0) g_shots = argv[i + 1];
    if (std::strcmp(argv[i], "--only") == 0)
      productionOnly = std::strcmp(argv[i + 1], "production") == 0;
  }
  if (simFile.empty() || g_shots.empty()) {
    std::fprintf(stderr, "usage: station_gallery --sim FILE --shots DIR\n");
    return 2;
  }
  std::string error;
  if (!ui::wx::StartToolkit(argc, argv, &error)) {
    std::fprintf(stderr, "station_gallery: %s\n", error.c_str());
    return 3;
  }
  ui::SetBackend(ui::wx::GetWxBackend());
  gallery::WatchToolkitDialogs();
  std::shared_ptr<sim::Station> station = sim::Station::FromFile(simFile, &error);
  if (!station) {
    std::fprintf(stderr, "station_gallery: %s: %s\n", simFile.c_str(), error.c_str());
    return 2;
  }
  sim::Activate(station);
  WatchSimulatedStation(station);
  // The status cells read their text size and the slot count as the program's do.
  ui::CColorEdit::SetSettingReader([](const std::string& key, int defaultValue) {
    return driveini::ReadInt(kRUZeriSettingPath, "General Info", key.c_str(), defaultValue);
  });
  {
    CRUZeriApp app;
    app.SetSheetHook([&app, productionOnly](CMultiPageStationDlg& sheet) {
      ui::Post([&app, &sheet, productionOnly] {
        // The window comes up as on a start (the window manager's set-up included) first.
        gallery::Settle(1500);
        // Scan and Start as the operator presses them; the run has ended when Start returns.
        CPropertyPage_ZNMP& page = app.m_ZNMPPage;
        page.Notify(znmp::kIdScan, ui::Event::kClicked);
        page.JoinPageThreads();
        ui::RunPosted();
        page.Notify(znmp::kIdStart, ui::Event::kClicked);
        if (productionOnly) {
          ProductionOnly(app, sheet);
          return;
        }
        Tour(app, sheet);
      });
    });
    app.InitInstance();
  }
  ui::DiscardPosted();
  gallery::StopWatching();
  ui::SetBackend(nullptr);
  ui::wx::StopToolkit();
  return g_status;
}
