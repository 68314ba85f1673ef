#include "viewers/port_choice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "device/root_device.h"
#include "drive/ini_access.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "ui/backend.h"

namespace portchoice {
namespace {

constexpr const char* kMappingFile = "C:\\MP_SSD_NODE\\AutoMapping.ini";

std::string Section(int n) { return platform::Format("Port%d", n); }

std::string ReadMapKey(int n, const char* key) {
  return driveini::ReadTrimmed(kMappingFile, Section(n).c_str(), key, "", 260);
}

void WriteMapKey(int n, const char* key, const std::string& value) {
  driveini::WriteText(kMappingFile, Section(n).c_str(), key, value);
}

bool Present(const std::string& path) { return !path.empty() && path != "NULL"; }

}  // namespace

void MapPortsToDrives(int mappingType, uint32_t (&portDrive)[kPortDriveEntries]) {
  std::memset(portDrive, 0, sizeof(portDrive));
  if (std::FILE* f = platform::OpenFile(kMappingFile, "rb")) {
    std::fclose(f);
    std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
    struct Row {
      std::string node, path;
    } rows[kPorts];
    struct Listed {
      std::string node, path;
    };
    std::vector<Listed> listed;
    uint32_t count = std::min<uint32_t>(rootdevice::Count(&g_RootDevice), kRootDeviceMaxEntries);
    for (uint32_t k = 0; k < count; ++k) {
      listed.push_back(
          {rootdevice::NodeName(&g_RootDevice, k), rootdevice::DevicePath(&g_RootDevice, k)});
    }
    for (int n = 0; n < kPorts; ++n) rows[n].node = ReadMapKey(n, "PortNode");
    for (int n = 0; n < kPorts; ++n) {
      if (rows[n].node.empty()) {
        WriteMapKey(n, "SymbolicLink", "");
        WriteMapKey(n, "PortNode", "");
        continue;
      }
      for (uint32_t k = 0; k < listed.size(); ++k) {
        if (!Present(listed[k].path) || listed[k].node != rows[n].node) continue;
        if (k < static_cast<uint32_t>(kPorts)) {
          rows[n].path = listed[k].path;
          WriteMapKey(n, "SymbolicLink", listed[k].path);
        } else {
          ui::MessageBox("devices are over Max Slot number");
        }
        break;
      }
    }
    int mode = mappingType;
    if (mode == 0) {
      for (Row& r : rows) r = Row{};
      int port = 0;
      for (uint32_t k = 0; k < listed.size() && port < kPorts; ++k) {
        if (!Present(listed[k].path)) continue;
        rows[port] = {listed[k].node, listed[k].path};
        portDrive[port + 1] = k + 1;
        ++port;
      }
      for (int n = 0; n < kPorts; ++n) {
        if (!rows[n].node.empty() && !rows[n].path.empty()) {
          WriteMapKey(n, "Symbolic_temp", rows[n].path);
        }
      }
    } else if (mode == 1) {
      // Owners already recorded stay where they are; positions only fill a fresh file, so
      // port n here stays the production page's slot n.
      std::string first = ReadMapKey(0, "PortNode");
      if (first.empty() || first == "NULL") {
        for (Row& r : rows) r = Row{};
        for (int n = 0; n < kPorts; ++n) {
          WriteMapKey(n, "SymbolicLink", "");
          WriteMapKey(n, "PortNode", "");
        }
        for (uint32_t k = 0; k < listed.size(); ++k) {
          if (!Present(listed[k].path)) continue;
          if (k >= static_cast<uint32_t>(kPorts)) break;
          rows[k] = {listed[k].node, listed[k].path};
          WriteMapKey(static_cast<int>(k), "SymbolicLink", listed[k].path);
          WriteMapKey(static_cast<int>(k), "PortNode", listed[k].node);
          portDrive[k + 1] = k + 1;
        }
      }
    } else if (mode == 2) {
      for (uint32_t k = 0; k < listed.size(); ++k) {
        if (!Present(listed[k].path)) continue;
        bool known = false;
        for (const Row& r : rows) known = known || (!r.node.empty() && r.node == listed[k].node);
        if (known) continue;
        for (int n = 0; n < kPorts; ++n) {
          if (rows[n].node.empty() && rows[n].path.empty()) {
            rows[n] = {listed[k].node, listed[k].path};
            WriteMapKey(n, "SymbolicLink", listed[k].path);
            WriteMapKey(n, "PortNode", listed[k].node);
            break;
          }
        }
      }
    }
    for (uint32_t k = 0; k < listed.size(); ++k) {
      if (!Present(listed[k].path)) continue;
      for (int n = 0; n < kPorts; ++n) {
        if (rows[n].path.empty()) continue;
        if (platform::EqualsNoCase(listed[k].node, rows[n].node)) portDrive[n + 1] = k + 1;
      }
    }
  }
}

}  // namespace portchoice
