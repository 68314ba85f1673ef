#include "drive/sn_store_path.h"

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "platform/format.h"

std::string SnStoreDefaultPath() {
  char driveLetter = g_CurrentFolder.empty() ? 'C' : g_CurrentFolder[0];
  return Format("%c:\\%s", driveLetter, "SATA_Setting.ini");
}

std::string SnStorePath() {
  if (driveini::ReadInt(kRUZeriSettingPath, "General Info", "UseLocalSN", 0) == 0) {
    return SnStoreDefaultPath();
  }
  return kRUZeriSettingPath;
}
