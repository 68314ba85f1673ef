// station_gallery: the program's window on a simulated station, brought to each view an operator
// checks (the production page after a run, the parameter pages, the Bad Table page with a disk
// chosen, the SN Setting and Test Message dialogs, the window restored from maximised) for the
// screenshot script. For each view it
// writes SHOTS/NAME.want and waits (dispatching) until the script answers with SHOTS/NAME.done.
// With --only production it shows the production page after the run and nothing else.
// Usage: station_gallery --sim FILE --shots DIR [--only production] (in the station folder)
#include <cstdio>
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
#include "sim/station.h"
#include "ui/backend.h"
#include "ui/color_edit.h"
#include "ui/registry.h"
#include "ui/sheet.h"
#include "ui/wx/wx_backend.h"
#include "viewers/bad_table_page.h"

namespace {

namespace fs = std::filesystem;

std::string g_shots;

// Asks the script for a screenshot of the screen as it is now and waits for it.
void Shot(const std::string& name) {
  ui::WaitDispatching([] { return false; }, 700);  // let the last paint land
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
bool ShotOfDialog(ui::Window& page, int id, const std::string& caption, const std::string& name) {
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

void Tour(CRUZeriApp& app, CMultiPageStationDlg& sheet) {
  CPropertyPage_ZNMP& page = app.m_ZNMPPage;
  Shot("production");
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
      // The disk list fills when it drops down; the operator then picks the first disk.
      bad->Notify(CPropertyPage_DBT::kIdPort, ui::Event::kDropDown);
      ui::Control* disk = bad->GetDlgItem(CPropertyPage_DBT::kIdPort);
      if (disk && disk->GetCount() > 0 && disk->UserSelect(0)) {
        bad->Notify(CPropertyPage_DBT::kIdPort, ui::Event::kSelChange);
      } else {
        std::fprintf(stderr, "station_gallery: no disk to choose\n");
        g_status = 1;
      }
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
  // The title bar's restore button: the window goes back to its normal place.
  sheet.OnSysCommand(ui::kScRestore);
  Shot("restored");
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
  ui::SetBackend(nullptr);
  ui::wx::StopToolkit();
  return g_status;
}
