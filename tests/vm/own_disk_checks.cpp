#include "tests/vm/own_disk_checks.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/root_device.h"
#include "platform/device_io.h"
#include "platform/disk_in_use.h"
#include "platform/format.h"
#include "platform/linux_volumes.h"
#include "platform/sgio_device.h"
#include "platform/win_error.h"

extern "C" void ListZnDeviceFromRoots(const char* sysfs, const char* dev, const char* proc,
                                      ROOT_Device* list);

namespace vmtest {
namespace {

constexpr size_t kHead = 34 * 512;  // MBR and the first GPT copy
constexpr size_t kTail = 33 * 512;

bool ReadEnds(const std::string& disk, std::string* ends) {
  int fd = open(disk.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  off_t size = lseek(fd, 0, SEEK_END);
  std::string head(kHead, '\0'), tail(kTail, '\0');
  bool ok = size > static_cast<off_t>(kHead + kTail) &&
            pread(fd, head.data(), kHead, 0) == static_cast<ssize_t>(kHead) &&
            pread(fd, tail.data(), kTail, size - static_cast<off_t>(kTail)) ==
                static_cast<ssize_t>(kTail);
  close(fd);
  *ends = head + tail;
  return ok;
}

std::vector<std::string> ListedPaths() {
  auto list = std::make_unique<ROOT_Device>();
  ListZnDeviceFromRoots("/sys", "/dev", "/proc", list.get());
  uint32_t count = 0;
  std::memcpy(&count, list->bytes + 8, 4);
  std::vector<std::string> paths;
  for (uint32_t i = 0; i < count && i < kRootDeviceMaxEntries; ++i) {
    const char* p =
        reinterpret_cast<const char*>(list->bytes + kRootDeviceEntriesOffset +
                                      kRootDeviceEntrySize * i + kRootDeviceEntryTextSize);
    paths.emplace_back(p, strnlen(p, kRootDeviceEntryTextSize));
  }
  return paths;
}

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return "[" + out + "]";
}

}  // namespace

void RunOwnDiskChecks(const char* partition, const char* mountPoint, CheckLog& log) {
  std::string name = std::string(partition).substr(std::string(partition).rfind('/') + 1);
  std::string disk = platform::diskuse::DiskOf(name);
  std::string diskPath = "/dev/" + disk;
  platform::LinuxVolumeBackend volumes;

  // While unused, the partition has a letter like any drive's.
  std::unique_ptr<platform::DeviceHandle> volume;
  char letter = 0;
  for (const auto& p : volumes.Partitions()) {
    if (p.name == name) letter = p.letter;
  }
  uint32_t error = 0;
  if (letter) volume = volumes.Open(platform::Format("\\\\.\\%c:", letter), &error);
  if (!log.Expect(volume != nullptr, "own.LetterWhileUnused",
                  platform::Format("%s of %s: letter %c, open error %u", name.c_str(), disk.c_str(),
                                   letter ? letter : '-', error))) {
    return;
  }

  bool mounted = mount(partition, mountPoint, "ext2", 0, nullptr) == 0;
  if (!log.Expect(mounted, "own.Mount",
                  platform::Format("mount %s on %s: %s", partition, mountPoint,
                                   mounted ? "mounted" : std::strerror(errno)))) {
    return;
  }
  std::string before;
  bool readable = ReadEnds(diskPath, &before);
  log.Expect(readable, "own.ReadLayout", diskPath);
  std::string why = platform::diskuse::WhyInUse(disk);
  log.Expect(!why.empty(), "own.InUse", disk + ": " + (why.empty() ? "free" : why));

  std::vector<std::string> listed = ListedPaths();
  bool hasOwn = false, hasDrive = false;
  for (const std::string& p : listed) {
    if (p == "/dev/sg1") hasOwn = true;
    if (p == "/dev/sg0") hasDrive = true;
  }
  log.Expect(!hasOwn && hasDrive, "own.ListingLeavesItOut", "listed " + Join(listed));

  platform::SgioBackend sgio;
  error = 0;
  auto own = sgio.Open("\\\\.\\PhysicalDrive1", &error);
  log.Expect(
      !own && error == platform::kErrorAccessDenied, "own.PhysicalDriveRefused",
      platform::Format("\\\\.\\PhysicalDrive1: %s, error %u", own ? "opened" : "refused", error));
  own = sgio.Open("/dev/sg1", &error);
  log.Expect(!own, "own.ListingPathRefused", platform::Format("/dev/sg1: error %u", error));
  error = 0;
  auto drive = sgio.Open("\\\\.\\PhysicalDrive0", &error);
  log.Expect(drive != nullptr, "own.DriveUnderTestStillOpens",
             platform::Format("\\\\.\\PhysicalDrive0: error %u", error));

  log.Expect(volumes.LogicalDrives() == 0, "own.NoLetterWhileMounted",
             platform::Format("drive mask 0x%08X", volumes.LogicalDrives()));
  bool deleted = volume->DeleteDriveLayout();
  uint32_t deleteError = platform::GetLastError();
  std::string after;
  ReadEnds(diskPath, &after);
  log.Expect(!deleted && deleteError == platform::kErrorAccessDenied && readable && after == before,
             "own.LayoutDeletionRefused",
             platform::Format("DeleteDriveLayout %s, error %u, layout %s",
                              deleted ? "succeeded" : "refused", deleteError,
                              after == before ? "unchanged" : "CHANGED"));
  log.Expect(!volume->LockVolume(), "own.LockRefused", "");
  umount(mountPoint);
}

}  // namespace vmtest
