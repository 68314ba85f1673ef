#include "app/station_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/device_events.h"
#include "app/start_option.h"
#include "app/station_app.h"
#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "jobs/result_journal.h"
#include "platform/paths.h"
#include "platform/sgio_device.h"
#include "platform/station_lock.h"
#include "sim/station.h"
#include "ui/backend.h"
#include "ui/color_edit.h"
#include "ui/headless/headless_backend.h"
#ifdef ZN_HAVE_WX
#include "ui/wx/wx_backend.h"
#endif

namespace {

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

bool ParseMs(const char* text, uint32_t* out) {
  char* end = nullptr;
  unsigned long v = std::strtoul(text, &end, 10);
  if (!*text || *end || v > 0x7FFFFFFFul) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// The drives: the simulated station of the file, or the real ones through SG_IO with udev
// telling of arrivals. Must run before the listing library is first called.
bool SetUpDrives(const StationOptions& options, std::shared_ptr<sim::Station>* station,
                 UdevDiskMonitor* monitor) {
  if (!options.simFile.empty()) {
    std::string error;
    *station = sim::Station::FromFile(options.simFile, &error);
    if (!*station) {
      std::fprintf(stderr, "zn-station: %s: %s\n", options.simFile.c_str(), error.c_str());
      return false;
    }
    sim::Activate(*station);
    WatchSimulatedStation(*station);
    return true;
  }
  platform::RegisterSgioBackend();
  std::string error;
  if (!monitor->Start(&error)) {
    std::fprintf(stderr, "zn-station: %s; drive arrivals are not seen\n", error.c_str());
  }
  return true;
}

// The process's status: with --headless --start that of the run (start_option.h), else 0.
int RunApplication(const StationOptions& options) {
  CRUZeriApp app;
  int status = 0;
  app.SetSheetHook([&options, &app, &status](CMultiPageStationDlg& sheet) {
    if (options.exitAfterMs) sheet.CloseAfter(options.exitAfterMs);
    if (options.start) {
      PressStartWhenOpen(app.m_ZNMPPage, sheet, options.headless, stdout, &status);
    }
  });
  app.InitInstance();
  // Results the journal could not take yet (a full disk) get their last chance.
  if (!resultjournal::Replay() && resultjournal::HeldRecords() > 0) {
    std::fprintf(stderr, "zn-station: %zu drive results are lost: %s cannot be written\n",
                 resultjournal::HeldRecords(),
                 platform::HostPath(resultjournal::JournalPath()).c_str());
  }
  return status;
}

// Runs the station on `backend`: the drives first, then the application; the usage-error status
// when the drives cannot be set up.
int RunOnBackend(ui::Backend* backend, const StationOptions& options,
                 std::shared_ptr<sim::Station>* station, UdevDiskMonitor* monitor) {
  ui::SetBackend(backend);
  int status =
      SetUpDrives(options, station, monitor) ? RunApplication(options) : kStationUsageError;
  ui::DiscardPosted();
  ui::SetBackend(nullptr);
  return status;
}

// A message box before the program runs, for an operator who has no console in view.
void ShowStartupError(const std::string& text, int argc, char** argv) {
#ifdef ZN_HAVE_WX
  std::string error;
  if (!ui::wx::StartToolkit(argc, argv, &error)) return;
  ui::SetBackend(ui::wx::GetWxBackend());
  ui::MessageBox(nullptr, text, "zn-station", ui::kMbOk);
  ui::SetBackend(nullptr);
  ui::wx::StopToolkit();
#else
  (void)text;
  (void)argc;
  (void)argv;
#endif
}

}  // namespace

bool ParseStationOptions(int argc, char** argv, StationOptions* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0) {
      options->help = true;
    } else if (std::strcmp(arg, "--headless") == 0) {
      options->headless = true;
    } else if (std::strcmp(arg, "--start") == 0) {
      options->start = true;
    } else if (std::strcmp(arg, "--sim") == 0) {
      if (i + 1 >= argc) {
        *error = "--sim needs the station file";
        return false;
      }
      options->simFile = argv[++i];
    } else if (std::strcmp(arg, "--exit-after") == 0) {
      if (i + 1 >= argc || !ParseMs(argv[i + 1], &options->exitAfterMs)) {
        *error = "--exit-after needs a number of milliseconds";
        return false;
      }
      ++i;
    } else {
      *error = std::string("unknown option ") + arg + " (see --help)";
      return false;
    }
  }
  return true;
}

int RunStation(const StationOptions& options, int argc, char** argv) {
  if (options.help) {
    std::printf("%s", kStationUsage);
    return 0;
  }
  if (!options.headless && !HasDisplay()) {
    std::fprintf(stderr,
                 "zn-station: no display (DISPLAY and WAYLAND_DISPLAY are unset); "
                 "use --headless to run without a window\n");
    return kStationUsageError;
  }
  // Two programs in one folder would both count into its logs; the second one stops here.
  platform::StationFolderLock folderLock;
  std::string lockError;
  bool busy = false;
  if (!folderLock.Acquire(platform::StationFolder(), &lockError, &busy)) {
    std::fprintf(stderr, "zn-station: %s\n", lockError.c_str());
    if (!options.headless) ShowStartupError(lockError, argc, argv);
    return busy ? kStationFolderBusy : kStationFolderUnusable;
  }
  std::string caption = ReadSheetCaption();
  std::printf("%s\n", caption.c_str());
  std::fflush(stdout);
  ui::SetAppTitle(caption);
  // The status cells read their text size and the slot layout from the tool's settings.
  ui::CColorEdit::SetSettingReader([](const std::string& key, int defaultValue) {
    return driveini::ReadInt(kRUZeriSettingPath, "General Info", key.c_str(), defaultValue);
  });

  std::shared_ptr<sim::Station> station;
  UdevDiskMonitor monitor;
  int status = 0;
  if (options.headless) {
    ui::headless::HeadlessBackend backend;
    backend.SetConsoleMode(true);
    // Without a time to close, nobody is there to close the window: the start-up runs and the
    // sheet ends at once.
    backend.SetTimerClock((options.exitAfterMs || options.start)
                              ? ui::headless::HeadlessBackend::TimerClock::kProgram
                              : ui::headless::HeadlessBackend::TimerClock::kTest);
    status = RunOnBackend(&backend, options, &station, &monitor);
  } else {
#ifdef ZN_HAVE_WX
    std::string error;
    if (!ui::wx::StartToolkit(argc, argv, &error)) {
      std::fprintf(stderr, "zn-station: %s; use --headless to run without a window\n",
                   error.c_str());
      return kStationUsageError;
    }
    status = RunOnBackend(ui::wx::GetWxBackend(), options, &station, &monitor);
    ui::wx::StopToolkit();
#else
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "zn-station: built without the window back end; use --headless\n");
    return kStationUsageError;
#endif
  }
  monitor.Stop();
  if (station) sim::Deactivate();
  return status;
}
