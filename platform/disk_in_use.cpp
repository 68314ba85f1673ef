#include "platform/disk_in_use.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace platform {
namespace diskuse {

namespace {

bool ReadAll(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream out;
  out << in.rdbuf();
  *text = out.str();
  return !in.bad();
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Entry names of a folder; false when it cannot be listed (a missing folder gives true and none
// when `missingIsEmpty`).
bool List(const std::string& folder, std::vector<std::string>* names, bool missingIsEmpty) {
  names->clear();
  DIR* dir = opendir(folder.c_str());
  if (!dir) return missingIsEmpty && errno == ENOENT;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  closedir(dir);
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Base(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The disk and its partitions: names and "major:minor" numbers.
struct DiskParts {
  std::set<std::string> names;
  std::set<std::string> numbers;
  std::vector<std::string> folders;  // sysfs folders of the disk and each partition
};

// False when the disk's sysfs cannot be read.
bool Parts(const std::string& disk, const Roots& roots, DiskParts* parts) {
  std::string folder = roots.sysfs + "/class/block/" + disk;
  std::string number;
  if (!ReadAll(folder + "/dev", &number) || Trimmed(number).empty()) return false;
  parts->names.insert(disk);
  parts->numbers.insert(Trimmed(number));
  parts->folders.push_back(folder);
  std::vector<std::string> entries;
  if (!List(folder + "/", &entries, false)) return false;
  for (const std::string& entry : entries) {
    std::string sub = folder + "/" + entry;
    struct stat st;
    if (stat((sub + "/partition").c_str(), &st) != 0) continue;
    if (!ReadAll(sub + "/dev", &number) || Trimmed(number).empty()) return false;
    parts->names.insert(entry);
    parts->numbers.insert(Trimmed(number));
    parts->folders.push_back(sub);
  }
  return true;
}

// The device name a /dev source path names ("/dev/sdb1" gives "sdb1"); "" for others.
std::string DevName(const std::string& source) {
  if (source.rfind("/dev/", 0) != 0) return std::string();
  return Base(source);
}

// A mountinfo text: "id parent major:minor root mountpoint options ... - type source super".
std::string MountedPart(const std::string& text, const DiskParts& parts) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string id, parent, number, root, point;
    if (!(fields >> id >> parent >> number >> root >> point)) continue;
    if (parts.numbers.count(number)) return point;
    size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream tail(line.substr(dash + 3));
    std::string type, source;
    tail >> type >> source;
    if (parts.names.count(DevName(source))) return point;
  }
  return std::string();
}

std::string NumberOf(dev_t device) {
  char text[32];
  std::snprintf(text, sizeof text, "%u:%u", major(device), minor(device));
  return text;
}

}  // namespace

std::string WhyInUse(const std::string& disk, const Roots& roots) {
  if (disk.empty() || disk.find('/') != std::string::npos) return "no disk";
  DiskParts parts;
  if (!Parts(disk, roots, &parts)) return "its sysfs entry cannot be read";

  std::string text;
  if (!ReadAll(roots.proc + "/self/mountinfo", &text)) return "the mount table cannot be read";
  std::string point = MountedPart(text, parts);
  if (!point.empty()) return "mounted on " + point;
  // Init's namespace sees the mounts of the whole system (ours may be a private one).
  if (ReadAll(roots.proc + "/1/mountinfo", &text)) {
    point = MountedPart(text, parts);
    if (!point.empty()) return "mounted on " + point + " for init";
  }

  if (!ReadAll(roots.proc + "/swaps", &text)) return "the swap list cannot be read";
  std::istringstream swaps(text);
  std::string line;
  std::getline(swaps, line);  // header
  while (std::getline(swaps, line)) {
    std::istringstream fields(line);
    std::string source;
    if (!(fields >> source)) continue;
    struct stat st;
    std::string node = source.rfind("/dev/", 0) == 0 ? roots.dev + source.substr(4) : source;
    bool byNumber = stat(node.c_str(), &st) == 0 && S_ISBLK(st.st_mode) &&
                    parts.numbers.count(NumberOf(st.st_rdev));
    if (byNumber || parts.names.count(DevName(source))) return "used for swap";
  }

  std::vector<std::string> names;
  for (const std::string& folder : parts.folders) {
    if (!List(folder + "/holders", &names, true)) return "its holders cannot be read";
    if (!names.empty()) return "held by " + names.front();
  }

  std::vector<std::string> filesystems;
  if (!List(roots.sysfs + "/fs/btrfs", &filesystems, true)) return "btrfs cannot be read";
  for (const std::string& fs : filesystems) {
    std::string devices = roots.sysfs + "/fs/btrfs/" + fs + "/devices";
    if (!IsFolder(devices)) continue;
    if (!List(devices, &names, false)) return "btrfs cannot be read";
    for (const std::string& member : names) {
      if (parts.names.count(member)) return "member of btrfs " + fs;
    }
  }

  for (const std::string& path : roots.systemPaths) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) continue;  // no such folder here
    if (parts.numbers.count(NumberOf(st.st_dev))) return "holds " + path;
  }
  return std::string();
}

std::string DiskOf(const std::string& name, const Roots& roots) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    return std::string();
  }
  std::vector<std::string> entries;
  if (name.rfind("sg", 0) == 0) {
    if (!List(roots.sysfs + "/class/scsi_generic/" + name + "/device/block", &entries, false) ||
        entries.empty()) {
      return std::string();
    }
    return entries.front();
  }
  std::string folder = roots.sysfs + "/class/block/" + name;
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return std::string();
  if (stat((folder + "/partition").c_str(), &st) != 0) return name;
  char real[4096];
  if (!realpath(folder.c_str(), real)) return std::string();
  std::string parent = real;
  parent = parent.substr(0, parent.find_last_of('/'));
  return Base(parent);
}

int PeripheralType(const std::string& sgName, const Roots& roots) {
  std::string text;
  if (!ReadAll(roots.sysfs + "/class/scsi_generic/" + sgName + "/device/type", &text)) return -1;
  text = Trimmed(text);
  if (text.empty() || text.size() > 3 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  return std::stoi(text);
}

std::string WhyRefused(const std::string& name, const Roots& roots) {
  std::string disk = DiskOf(name, roots);
  if (!disk.empty()) return WhyInUse(disk, roots);
  if (name.rfind("sg", 0) != 0) return "its disk cannot be found";
  // No block device behind it (an enclosure, or no disk driver loaded): nothing of the system can
  // be on it. A device sysfs cannot tell about stays refused.
  std::string device = roots.sysfs + "/class/scsi_generic/" + name + "/device";
  struct stat st;
  if (stat(device.c_str(), &st) != 0) return "its sysfs entry cannot be read";
  errno = 0;
  if (stat((device + "/block").c_str(), &st) != 0 && errno == ENOENT) return std::string();
  return "its disk cannot be found";
}

}  // namespace diskuse
}  // namespace platform
