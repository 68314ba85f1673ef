#include "drive/settings_port_map.h"

#include <mutex>
#include <string>

#include "device/root_device.h"
#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace portmap {

uint32_t (*g_pfnListDrives)() = nullptr;
std::atomic<int32_t>* g_pMappingType = nullptr;

namespace {
constexpr const char* kMappingFile = "C:\\MP_SSD_NODE\\AutoMapping.ini";
constexpr int kSavedPorts = 24;

bool Listed(const std::string& path) { return !path.empty() && path != "NULL"; }
}  // namespace

void BuildPortTable(Match match, uint32_t table[kPortTableEntries]) {
  std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
  rootdevice::SetRequestFlag(&g_RootDevice);
  if (g_pfnListDrives) g_pfnListDrives();
  for (int i = 0; i < kPortTableEntries; ++i) table[i] = 0;
  const uint32_t count = rootdevice::Count(&g_RootDevice);

  bool haveFile = false;
  if (std::FILE* f = platform::OpenFile(kMappingFile, "rb")) {
    std::fclose(f);
    haveFile = true;
  }
  if (haveFile) {
    std::string link[kSavedPorts + 1];
    std::string node[kSavedPorts + 1];
    for (int n = 0; n < kSavedPorts; ++n) {
      std::string section = platform::Format("Port%d", n);
      link[n + 1] = driveini::ReadTrimmed(kMappingFile, section.c_str(), "SymbolicLink", "", 260);
      if (!link[n + 1].empty()) {
        node[n + 1] = driveini::ReadTrimmed(kMappingFile, section.c_str(), "PortNode", "", 260);
      }
    }
    for (uint32_t d = 0; d < count; ++d) {
      std::string path = rootdevice::DevicePath(&g_RootDevice, d);
      if (!Listed(path)) continue;
      std::string drive = match == Match::kNodeName ? rootdevice::NodeName(&g_RootDevice, d) : path;
      for (int p = 1; p <= kSavedPorts; ++p) {
        if (link[p].empty()) continue;
        const std::string& saved = match == Match::kNodeName ? node[p] : link[p];
        if (platform::EqualsNoCase(saved, drive)) table[p] = d + 1;
      }
    }
    return;
  }
  int type = driveini::ReadInt(kRUZeriSettingPath, "General Info", "MappingType", 1);
  if (g_pMappingType) g_pMappingType->store(type);
  uint32_t next = 1;
  for (uint32_t d = 0; d < count; ++d) {
    std::string path = rootdevice::DevicePath(&g_RootDevice, d);
    if (!Listed(path)) continue;
    if (type == 0 || (type == 2 && match == Match::kDevicePath)) {
      if (type == 2) {
        int number = -1;
        if (!GetDeviceNumberOfPath(path.c_str(), &number) || number == -1) continue;
      }
      if (next < kPortTableEntries) table[next++] = d + 1;
    } else if (d + 1 < kPortTableEntries) {
      table[d + 1] = d + 1;
    }
  }
}

}  // namespace portmap
