#include "platform/linux_volumes.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "platform/disk_in_use.h"
#include "platform/sgio_device.h"
#include "platform/win_error.h"

namespace platform {

namespace fs = std::filesystem;

namespace volumes {

namespace {

std::string DevName(const std::string& source) {
  if (source.rfind("/dev/", 0) != 0) return std::string();
  std::error_code ec;
  fs::path real = fs::weakly_canonical(source, ec);  // /dev/mapper/x -> /dev/dm-0
  return (ec ? fs::path(source) : real).filename().string();
}

}  // namespace

std::vector<std::string> UsedDevices(const std::string& mountInfo, const std::string& swaps) {
  std::vector<std::string> used;
  std::istringstream mounts(mountInfo);
  std::string line;
  while (std::getline(mounts, line)) {
    // "... - fstype source options": the source follows the separator and the type.
    size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream tail(line.substr(dash + 3));
    std::string type, source;
    tail >> type >> source;
    std::string name = DevName(source);
    if (!name.empty()) used.push_back(name);
  }
  std::istringstream swapLines(swaps);
  std::getline(swapLines, line);  // header
  while (std::getline(swapLines, line)) {
    std::istringstream fields(line);
    std::string source;
    fields >> source;
    std::string name = DevName(source);
    if (!name.empty()) used.push_back(name);
  }
  return used;
}

}  // namespace volumes

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class VolumeHandle : public DeviceHandle {
 public:
  VolumeHandle(const LinuxVolumeBackend* backend, volumes::Partition partition, std::string devRoot)
      : m_backend(backend), m_partition(std::move(partition)), m_devRoot(std::move(devRoot)) {}
  ~VolumeHandle() override { Close(); }

  bool ScsiPassThrough(ScsiRequest&) override { return Refuse(kErrorNotSupported); }
  bool AtaPassThrough(AtaRequest&) override { return Refuse(kErrorNotSupported); }
  bool GetDeviceNumber(StorageDeviceNumber* out) override {
    *out = StorageDeviceNumber();
    out->deviceNumber = m_partition.driveNumber;
    out->partitionNumber = m_partition.number;
    SetLastError(kErrorSuccess);
    return true;
  }
  bool LockVolume() override {
    if (m_fd >= 0) return true;
    if (!StillUnused()) return Refuse(kErrorAccessDenied);
    m_fd = ::open((m_devRoot + "/" + m_partition.name).c_str(), O_RDWR | O_EXCL | O_CLOEXEC);
    if (m_fd < 0) return Refuse(ErrorFromErrno(errno));
    SetLastError(kErrorSuccess);
    return true;
  }
  bool DismountVolume() override {
    if (m_fd < 0) return Refuse(kErrorAccessDenied);  // only a locked volume is known unmounted
    ::ioctl(m_fd, BLKFLSBUF, 0);
    SetLastError(kErrorSuccess);
    return true;
  }
  bool UnlockVolume() override {
    if (m_fd < 0) return Refuse(kErrorNotLocked);
    Close();
    SetLastError(kErrorSuccess);
    return true;
  }
  bool DeleteDriveLayout() override {
    if (!StillUnused()) return Refuse(kErrorAccessDenied);
    // Exclusive: the kernel refuses while any partition is mounted or held.
    int fd = ::open((m_devRoot + "/" + m_partition.disk).c_str(), O_RDWR | O_EXCL | O_CLOEXEC);
    if (fd < 0) return Refuse(errno == EBUSY ? kErrorAccessDenied : ErrorFromErrno(errno));
    // Looked at again just before the write: a mount may have come since the letter was given.
    if (!diskuse::WhyInUse(m_partition.disk, m_backend->Roots()).empty()) {
      ::close(fd);
      return Refuse(kErrorAccessDenied);
    }
    uint64_t bytes = 0;
    if (::ioctl(fd, BLKGETSIZE64, &bytes) != 0) {
      off_t end = ::lseek(fd, 0, SEEK_END);
      bytes = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    const uint64_t head = 34 * 512, tail = 33 * 512;
    std::vector<char> zeros(head, 0);
    bool ok = ::pwrite(fd, zeros.data(), std::min<uint64_t>(head, bytes), 0) >= 0;
    if (ok && bytes > head + tail) {
      ok = ::pwrite(fd, zeros.data(), tail, static_cast<off_t>(bytes - tail)) >= 0;
    }
    int err = errno;
    if (ok) ok = ::fsync(fd) == 0 || errno == EINVAL;
    if (ok) ::ioctl(fd, BLKRRPART, 0);  // a busy disk keeps its old view until re-read
    ::close(fd);
    if (!ok) return Refuse(ErrorFromErrno(err));
    SetLastError(kErrorSuccess);
    return true;
  }
  bool GetDriveGeometry(DiskGeometry*) override { return Refuse(kErrorNotSupported); }

 private:
  static constexpr uint32_t kErrorNotLocked = 158;  // ERROR_NOT_LOCKED
  bool Refuse(uint32_t error) {
    SetLastError(error);
    return false;
  }
  // The disk may have been mounted since the letter was given.
  bool StillUnused() const {
    for (const volumes::Partition& p : m_backend->Partitions()) {
      if (p.name == m_partition.name) return true;
    }
    return false;
  }
  void Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

  const LinuxVolumeBackend* m_backend;
  volumes::Partition m_partition;
  std::string m_devRoot;
  int m_fd = -1;
};

}  // namespace

LinuxVolumeBackend::LinuxVolumeBackend(std::string sysfsRoot, std::string devRoot,
                                       std::string procRoot)
    : m_sysfsRoot(std::move(sysfsRoot)),
      m_devRoot(std::move(devRoot)),
      m_procRoot(std::move(procRoot)) {}

diskuse::Roots LinuxVolumeBackend::Roots() const {
  diskuse::Roots roots;
  roots.sysfs = m_sysfsRoot;
  roots.dev = m_devRoot;
  roots.proc = m_procRoot;
  return roots;
}

std::vector<volumes::Partition> LinuxVolumeBackend::Partitions() const {
  diskuse::Roots roots = Roots();
  SgioBackend numbers(m_sysfsRoot, m_devRoot, m_procRoot);

  std::map<std::string, std::vector<volumes::Partition>> byDisk;
  std::set<std::string> busyDisks, freeDisks;
  std::error_code ec;
  fs::path classBlock = fs::path(m_sysfsRoot) / "class" / "block";
  for (fs::directory_iterator it(classBlock, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code linkEc;
    fs::path real = fs::canonical(it->path(), linkEc);
    if (linkEc) continue;
    bool isPartition = fs::exists(real / "partition", linkEc);
    std::string disk = isPartition ? real.parent_path().filename().string() : name;
    if (!busyDisks.count(disk) && !freeDisks.count(disk)) {
      (diskuse::WhyInUse(disk, roots).empty() ? freeDisks : busyDisks).insert(disk);
    }
    if (!isPartition) continue;
    volumes::Partition p;
    p.name = name;
    p.disk = disk;
    p.number = static_cast<uint32_t>(std::atoi(ReadText(real / "partition").c_str()));
    byDisk[disk].push_back(p);
  }
  std::vector<volumes::Partition> all;
  for (auto& [disk, parts] : byDisk) {
    if (busyDisks.count(disk)) continue;  // the running system's: never touched
    uint32_t number = 0;
    if (!numbers.DriveNumberOf(m_devRoot + "/" + disk, &number)) continue;
    for (volumes::Partition& p : parts) {
      p.driveNumber = number;
      all.push_back(p);
    }
  }
  std::sort(all.begin(), all.end(), [](const volumes::Partition& a, const volumes::Partition& b) {
    return a.driveNumber != b.driveNumber ? a.driveNumber < b.driveNumber : a.number < b.number;
  });
  char letter = 'D';
  std::vector<volumes::Partition> lettered;
  for (volumes::Partition& p : all) {
    if (letter > 'Z') break;
    p.letter = letter++;
    lettered.push_back(p);
  }
  return lettered;
}

bool LinuxVolumeBackend::Claims(const std::string& path) const {
  if (path.size() != 6 || path.compare(0, 4, "\\\\.\\") != 0 || path[5] != ':') return false;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[4])));
  return (LogicalDrives() >> (letter - 'A')) & 1u;
}

std::unique_ptr<DeviceHandle> LinuxVolumeBackend::Open(const std::string& path, uint32_t* error) {
  char letter =
      path.size() == 6 ? static_cast<char>(std::toupper(static_cast<unsigned char>(path[4]))) : 0;
  for (const volumes::Partition& p : Partitions()) {
    if (p.letter == letter) return std::make_unique<VolumeHandle>(this, p, m_devRoot);
  }
  *error = kErrorFileNotFound;
  return nullptr;
}

uint32_t LinuxVolumeBackend::LogicalDrives() const {
  uint32_t mask = 0;
  for (const volumes::Partition& p : Partitions()) mask |= 1u << (p.letter - 'A');
  return mask;
}

uint32_t LinuxVolumeBackend::DriveType(char letter) const {
  return (LogicalDrives() >> (std::toupper(static_cast<unsigned char>(letter)) - 'A')) & 1u
             ? kDriveFixed
             : kDriveNoRootDir;
}

void RegisterLinuxVolumeBackend() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterDeviceBackend(std::make_shared<LinuxVolumeBackend>()); });
}

}  // namespace platform
