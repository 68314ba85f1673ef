#include "drive/sn_store_path.h"

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/profile.h"

std::string SnStoreDefaultPath() {
  char driveLetter = g_CurrentFolder.empty() ? 'C' : g_CurrentFolder[0];
  std::string store = Format("%c:\\%s", driveLetter, "SATA_Setting.ini");
  platform::ShareAcrossPrograms(store);
  return store;
}

std::string SnStorePath() {
  if (driveini::ReadInt(kRUZeriSettingPath, "General Info", "UseLocalSN", 0) == 0) {
    return SnStoreDefaultPath();
  }
  platform::ShareAcrossPrograms(kRUZeriSettingPath);
  return kRUZeriSettingPath;
}

std::string SnStoreFault(const std::string& store) {
  std::string why = platform::ProfileUnreadableReason(store.c_str());
  if (!why.empty()) return store + " cannot be read: " + why;
  platform::FileStamp stamp;
  if (platform::StampOfHostPath(platform::HostPath(store), &stamp) && stamp.links > 1) {
    return Format(
        "%s cannot be used: it has %llu hard links, which a save would split into separate "
        "stores (share the store through a symbolic link)",
        store.c_str(), static_cast<unsigned long long>(stamp.links));
  }
  return "";
}

bool SnStoreLastSnFromCounter(const std::string& store, const char* fallback) {
  platform::ProfileFileLock lock(store, platform::LockScope::kProcesses);
  if (!lock.held()) return false;
  std::string serial = driveini::ReadTrimmed(store, "General Info", "SerialNum", fallback, 256);
  return driveini::WriteText(store, "Global_Setting", "Last SN", serial);
}
