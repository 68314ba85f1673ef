// The name of the parameter file the settings page applied, as the station records it.
#include <string>

#include "drive/ini_access.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"

bool CSlotWorker::GetIniFilePath(std::string* out, bool flag) {
  (void)flag;
  std::string path =
      driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "IniFilePath", "", 260);
  if (out != nullptr) *out = path;
  return !path.empty();
}
