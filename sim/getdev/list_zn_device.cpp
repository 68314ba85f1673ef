// The device-listing library: fills a ROOT_Device record with the attached drives.
//
// When the process runs a simulated station (it exports ZnSimListDrives, sim/sim_listing.h)
// the record lists that station's drives, entry slot - 1 for each slot. Otherwise it lists the
// SCSI generic devices of sysfs that are disks (device type 0) the running system does not use
// (platform/disk_in_use.h), in the order of their numbers: node name the device's
// host:channel:target:lun, path "/dev/sgN". Entries without a device read "NULL" in both texts;
// the count covers every entry up to the last one that holds a device.
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "device/root_device.h"
#include "platform/debug_output.h"
#include "platform/disk_in_use.h"
#include "platform/format.h"
#include "sim/sim_listing.h"

namespace {

void PutText(uint8_t* field, const char* text) {
  std::memset(field, 0, kRootDeviceEntryTextSize);
  std::strncpy(reinterpret_cast<char*>(field), text, kRootDeviceEntryTextSize - 1);
}

void SetEntry(ROOT_Device* list, uint32_t index, const char* node, const char* path) {
  if (index >= kRootDeviceMaxEntries) return;
  uint8_t* entry = list->bytes + kRootDeviceEntriesOffset + kRootDeviceEntrySize * index;
  PutText(entry, node);
  PutText(entry + kRootDeviceEntryTextSize, path);
}

void SetCount(ROOT_Device* list, uint32_t count) { std::memcpy(list->bytes + 8, &count, 4); }

void ClearEntries(ROOT_Device* list) {
  for (uint32_t i = 0; i < kRootDeviceMaxEntries; ++i) SetEntry(list, i, "NULL", "NULL");
  SetCount(list, 0);
}

struct Filling {
  ROOT_Device* list;
  uint32_t count;
};

void AddSimDrive(void* context, uint32_t index, const char* node, const char* path) {
  Filling* filling = static_cast<Filling*>(context);
  if (index >= kRootDeviceMaxEntries || !node || !path) return;
  SetEntry(filling->list, index, node, path);
  filling->count = std::max(filling->count, index + 1);
}

// "sgN" names, numerically sorted.
std::vector<std::pair<long, std::string>> ScsiGenericDevices(const std::string& root) {
  std::vector<std::pair<long, std::string>> devices;
  DIR* dir = opendir(root.c_str());
  if (!dir) return devices;
  while (dirent* e = readdir(dir)) {
    const char* name = e->d_name;
    if (std::strncmp(name, "sg", 2) != 0 || name[2] == '\0') continue;
    char* end = nullptr;
    long n = std::strtol(name + 2, &end, 10);
    if (*end != '\0' || n < 0 || n > INT_MAX) continue;
    devices.emplace_back(n, name);
  }
  closedir(dir);
  std::sort(devices.begin(), devices.end());
  return devices;
}

// The host:channel:target:lun the device link points at; the sg name when unreadable.
std::string NodeOf(const std::string& root, const std::string& name) {
  char target[PATH_MAX];
  std::string link = root + "/" + name + "/device";
  ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
  if (n <= 0) return name;
  target[n] = '\0';
  const char* base = std::strrchr(target, '/');
  std::string node = base ? base + 1 : target;
  return node.empty() ? name : node;
}

// Disks only, and none the running system uses: the system disk, CD-ROM drives and enclosures
// are left out, each with a debug line saying why.
void ListFromSystem(const platform::diskuse::Roots& roots, ROOT_Device* list) {
  const std::string root = roots.sysfs + "/class/scsi_generic";
  uint32_t index = 0;
  for (const auto& [number, name] : ScsiGenericDevices(root)) {
    if (index >= kRootDeviceMaxEntries) break;
    int type = platform::diskuse::PeripheralType(name, roots);
    std::string why;
    if (type != 0) {
      why =
          type < 0 ? "device type unknown" : platform::Format("not a disk (device type %d)", type);
    } else {
      why = platform::diskuse::WhyRefused(name, roots);
    }
    if (!why.empty()) {
      platform::OutputDebugStringA(
          platform::Format("ListZnDevice: /dev/%s left out: %s\r\n", name.c_str(), why.c_str())
              .c_str());
      continue;
    }
    std::string path = roots.dev + "/" + name;
    SetEntry(list, index++, NodeOf(root, name).c_str(), path.c_str());
  }
  SetCount(list, index);
}

}  // namespace

// The real listing over other roots than "/sys", "/dev" and "/proc" (for tests).
extern "C" __attribute__((visibility("default"))) void ListZnDeviceFromRoots(const char* sysfs,
                                                                             const char* dev,
                                                                             const char* proc,
                                                                             ROOT_Device* list) {
  if (!list || !sysfs || !dev || !proc) return;
  ClearEntries(list);
  platform::diskuse::Roots roots;
  roots.sysfs = sysfs;
  roots.dev = dev;
  roots.proc = proc;
  ListFromSystem(roots, list);
}

extern "C" __attribute__((visibility("default"))) void ListZnDevice(ROOT_Device* list) {
  if (!list) return;
  ClearEntries(list);
  auto simList = reinterpret_cast<ZnSimListDrivesFn>(dlsym(RTLD_DEFAULT, kZnSimListDrivesSymbol));
  if (simList) {
    Filling filling{list, 0};
    if (simList(&AddSimDrive, &filling) >= 0) {
      SetCount(list, filling.count);
      return;
    }
  }
  ListFromSystem(platform::diskuse::Roots(), list);
}
