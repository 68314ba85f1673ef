// The program's start: options, the back end (window or headless), the drives (simulated
// station or SG_IO with udev notifications) and the application's start-up.
#pragma once
#include <cstdint>
#include <string>

struct StationOptions {
  bool help = false;
  bool headless = false;     // no window: message boxes go to standard error with their default
  bool start = false;        // start a run at once (taken up by the run driver)
  std::string simFile;       // --sim FILE: the simulated station described by FILE
  uint32_t exitAfterMs = 0;  // --exit-after MS: close the main window after MS ms (0: never)
};

constexpr int kStationUsageError = 2;
// Another station program holds the station folder.
constexpr int kStationFolderBusy = 4;
// The station folder cannot be used: read-only, or its lock file cannot be opened.
constexpr int kStationFolderUnusable = 5;
constexpr const char* kStationUsage =
    "usage: zn-station [--sim FILE] [--headless] [--start] [--exit-after MS]\n";

// False with a one-line reason for an unknown option or a missing or bad value.
bool ParseStationOptions(int argc, char** argv, StationOptions* options, std::string* error);

// Runs the station in the working directory (the station folder); the process's exit status.
int RunStation(const StationOptions& options, int argc, char** argv);
