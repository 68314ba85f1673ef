// zn-station: the station program. It runs in the station folder (the working directory).
// The window comes from the wxWidgets back end; --headless runs without one, writing every
// message box to standard error and answering it with its default button.
#include <cstdio>
#include <string>

#include "app/station_run.h"

int main(int argc, char** argv) {
  StationOptions options;
  std::string error;
  if (!ParseStationOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "zn-station: %s\n", error.c_str());
    return kStationUsageError;
  }
  return RunStation(options, argc, argv);
}
