#include "platform/sgio_device.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <tuple>

#include "platform/debug_output.h"
#include "platform/disk_in_use.h"
#include "platform/win_error.h"

namespace platform {
namespace sgio {

namespace fs = std::filesystem;

namespace {

// Parses "h:c:t:l".
bool ParseAddress(const std::string& text, SgDevice* d) {
  int h, c, t, l;
  char tail;
  if (std::sscanf(text.c_str(), "%d:%d:%d:%d%c", &h, &c, &t, &l, &tail) != 4) return false;
  d->host = h, d->channel = c, d->target = t, d->lun = l;
  return true;
}

// The SCSI address a sysfs "device" link points to.
bool AddressOfDeviceLink(const fs::path& link, SgDevice* d) {
  std::error_code ec;
  fs::path target = fs::read_symlink(link, ec);
  if (ec) target = fs::canonical(link, ec);
  if (ec) return false;
  return ParseAddress(target.filename().string(), d);
}

constexpr uint8_t kSenseDescriptorAtaReturn = 0x09;

}  // namespace

std::vector<SgDevice> ListSgDevices(const std::string& sysfsRoot) {
  std::vector<SgDevice> devices;
  std::error_code ec;
  fs::path dir = fs::path(sysfsRoot) / "class" / "scsi_generic";
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    SgDevice d;
    d.name = it->path().filename().string();
    if (d.name.rfind("sg", 0) != 0) continue;
    if (!AddressOfDeviceLink(it->path() / "device", &d)) continue;
    devices.push_back(d);
  }
  std::sort(devices.begin(), devices.end(), [](const SgDevice& a, const SgDevice& b) {
    return std::tie(a.host, a.channel, a.target, a.lun) <
           std::tie(b.host, b.channel, b.target, b.lun);
  });
  return devices;
}

bool ParsePhysicalDrive(const std::string& path, uint32_t* number) {
  static const char kPrefix[] = "\\\\.\\physicaldrive";
  const size_t n = sizeof kPrefix - 1;
  if (path.size() <= n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(path[i])) != kPrefix[i]) return false;
  }
  uint64_t value = 0;
  for (size_t i = n; i < path.size(); ++i) {
    if (path[i] < '0' || path[i] > '9') return false;
    value = value * 10 + static_cast<uint64_t>(path[i] - '0');
    if (value > 0xFFFFFFFFu) return false;
  }
  *number = static_cast<uint32_t>(value);
  return true;
}

void BuildAtaPassThrough16(const AtaRequest& r, uint8_t cdb[16]) {
  std::memset(cdb, 0, 16);
  const bool in = (r.ataFlags & kAtaFlagsDataIn) != 0;
  const bool out = !in && (r.ataFlags & kAtaFlagsDataOut) != 0;
  const bool dma = (r.ataFlags & kAtaFlagsUseDma) != 0;
  const bool ext = (r.ataFlags & kAtaFlags48BitCommand) != 0;
  uint8_t protocol = 3;  // non-data
  if (in || out) protocol = dma ? 6 : in ? 4 : 5;
  cdb[0] = 0x85;
  cdb[1] = static_cast<uint8_t>(protocol << 1 | (ext ? 1 : 0));
  if (in || out) {
    // Transfer length in the count field, in 512-byte blocks.
    cdb[2] = static_cast<uint8_t>((in ? 0x08 : 0x00) | 0x04 | 0x02);
  } else {
    cdb[2] = 0x20;  // CK_COND: return the registers
  }
  const uint8_t* cur = r.current.reg;
  const uint8_t* prev = r.previous.reg;
  if (ext) {
    cdb[3] = prev[0];
    cdb[5] = prev[1];
    cdb[7] = prev[2];
    cdb[9] = prev[3];
    cdb[11] = prev[4];
  }
  cdb[4] = cur[0];
  cdb[6] = cur[1];
  cdb[8] = cur[2];
  cdb[10] = cur[3];
  cdb[12] = cur[4];
  // 48-bit commands address by LBA: the device field's LBA bit must be set, or a disk may take
  // the address as cylinder, head and sector.
  cdb[13] = ext ? static_cast<uint8_t>(cur[5] | 0x40) : cur[5];
  cdb[14] = cur[6];
}

bool DecodeAtaReturn(const uint8_t* sense, size_t length, AtaTaskFile* current,
                     AtaTaskFile* previous) {
  if (!sense || length < 8) return false;
  const uint8_t code = sense[0] & 0x7F;
  *current = AtaTaskFile();
  *previous = AtaTaskFile();
  if (code == 0x72 || code == 0x73) {
    // Descriptors follow the 8-byte header; byte 7 gives their total length.
    size_t end = std::min(length, size_t{8} + sense[7]);
    size_t at = 8;
    while (at + 2 <= end) {
      const uint8_t type = sense[at];
      const size_t size = size_t{2} + sense[at + 1];
      if (at + size > end) break;
      if (type == kSenseDescriptorAtaReturn && size >= 14) {
        // 2 extend | 3 error | 4-5 count 15:8, 7:0 | 6-7 LBA low 15:8, 7:0 | 8-9 LBA mid |
        // 10-11 LBA high | 12 device | 13 status
        const uint8_t* d = sense + at;
        current->reg[0] = d[3];
        current->reg[1] = d[5];
        current->reg[2] = d[7];
        current->reg[3] = d[9];
        current->reg[4] = d[11];
        current->reg[5] = d[12];
        current->reg[6] = d[13];
        if (d[2] & 0x01) {
          previous->reg[1] = d[4];
          previous->reg[2] = d[6];
          previous->reg[3] = d[8];
          previous->reg[4] = d[10];
        }
        return true;
      }
      at += size;
    }
    return false;
  }
  if (code == 0x70 || code == 0x71) {
    // SAT layout: 3 error | 4 status | 5 device | 6 count 7:0 (the INFORMATION field) |
    // 8 extend 7, count upper 6, LBA upper 5 | 9-11 LBA low, mid, high.
    // Some kernels (libata of Linux 6.1) leave INFORMATION zero and put error, status, device and
    // count in bytes 8-11 (COMMAND-SPECIFIC INFORMATION) instead, without the LBA.
    // Registers are present with additional sense 00/1D, or with a failed command whose status
    // shows ERR or DF.
    if (length < 14) return false;
    const bool ataInfo = sense[12] == 0x00 && sense[13] == 0x1D;
    const bool failed = (sense[2] & 0x0F) != 0;
    auto plausible = [](uint8_t status) { return (status & 0x80) == 0 && (status & 0x71) != 0; };
    auto errorShown = [](uint8_t status) { return (status & 0x21) != 0; };
    const bool infoZero = sense[3] == 0 && sense[4] == 0 && sense[5] == 0 && sense[6] == 0;
    const bool kernelLayout = infoZero && plausible(sense[9]);
    if (kernelLayout && (ataInfo || (failed && errorShown(sense[9])))) {
      current->reg[0] = sense[8];
      current->reg[1] = sense[11];
      current->reg[5] = sense[10];
      current->reg[6] = sense[9];
      return true;
    }
    if (!ataInfo && !(failed && plausible(sense[4]) && errorShown(sense[4]))) return false;
    current->reg[0] = sense[3];
    current->reg[1] = sense[6];
    current->reg[2] = sense[9];
    current->reg[3] = sense[10];
    current->reg[4] = sense[11];
    current->reg[5] = sense[5];
    current->reg[6] = sense[4];
    return true;
  }
  return false;
}

uint32_t ErrorFromSgResult(uint16_t hostStatus, uint16_t driverStatus) {
  switch (hostStatus) {
    case 0x00:
      break;    // DID_OK
    case 0x01:  // DID_NO_CONNECT
    case 0x04:  // DID_BAD_TARGET
    case 0x0F:  // DID_TRANSPORT_FAILFAST
      return kErrorDeviceNotConnected;
    case 0x03:  // DID_TIME_OUT
    case 0x05:  // DID_ABORT
      return kErrorSemTimeout;
    case 0x02:  // DID_BUS_BUSY
    case 0x08:  // DID_RESET
    case 0x0B:  // DID_SOFT_ERROR
    case 0x0C:  // DID_IMM_RETRY
    case 0x0D:  // DID_REQUEUE
    case 0x0E:  // DID_TRANSPORT_DISRUPTED
      return kErrorGenFailure;
    case 0x06:  // DID_PARITY
      return kErrorCrc;
    default:
      return kErrorIoDevice;
  }
  switch (driverStatus & 0x0F) {
    case 0x00:  // DRIVER_OK
    case 0x08:  // DRIVER_SENSE: the sense belongs to the device's answer
      return kErrorSuccess;
    case 0x01:  // DRIVER_BUSY
    case 0x02:  // DRIVER_SOFT
      return kErrorGenFailure;
    case 0x05:  // DRIVER_INVALID
      return kErrorInvalidParameter;
    case 0x06:  // DRIVER_TIMEOUT
      return kErrorSemTimeout;
    default:
      return kErrorIoDevice;
  }
}

uint32_t CompleteAtaRequest(uint8_t scsiStatus, const uint8_t* sense, size_t senseLength,
                            AtaRequest* request) {
  AtaTaskFile current, previous;
  if (DecodeAtaReturn(sense, senseLength, &current, &previous)) {
    request->current = current;
    if (request->ataFlags & kAtaFlags48BitCommand) request->previous = previous;
    return kErrorSuccess;
  }
  switch (scsiStatus) {
    case 0x00:  // GOOD: a data command that did not ask for its registers; no error, ready
      request->current.reg[0] = 0x00;
      request->current.reg[6] = 0x50;
      return kErrorSuccess;
    case 0x02:  // CHECK CONDITION without ATA registers (e.g. ABORTED COMMAND): aborted
      request->current.reg[0] = 0x04;
      request->current.reg[6] = 0x51;
      return kErrorSuccess;
    case 0x08:  // BUSY
    case 0x28:  // TASK SET FULL
      return kErrorGenFailure;
    default:
      return kErrorIoDevice;
  }
}

}  // namespace sgio

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kDefaultTimeoutSeconds = 30;

uint32_t TimeoutMs(uint32_t seconds) {
  // Real devices keep real time: the program clock's speed does not apply here.
  if (seconds == 0) seconds = kDefaultTimeoutSeconds;
  uint64_t ms = uint64_t{seconds} * 1000;
  return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<uint32_t>(ms);
}

bool ReadNumber(const fs::path& file, uint64_t* value) {
  std::ifstream in(file);
  unsigned long long v = 0;
  if (!(in >> v)) return false;
  *value = v;
  return true;
}

class SgHandle : public DeviceHandle {
 public:
  SgHandle(int fd, std::string hostPath, bool hasNumber, uint32_t number, std::string sysfsRoot)
      : m_fd(fd),
        m_hostPath(std::move(hostPath)),
        m_hasNumber(hasNumber),
        m_number(number),
        m_sysfsRoot(std::move(sysfsRoot)) {}
  ~SgHandle() override { ::close(m_fd); }

  bool ScsiPassThrough(ScsiRequest& r) override {
    if (r.cdbLength == 0 || r.cdbLength > 16 || (r.dataLength && !r.data)) {
      SetLastError(kErrorInvalidParameter);
      return false;
    }
    uint8_t sense[32] = {};
    sg_io_hdr_t h;
    std::memset(&h, 0, sizeof h);
    h.interface_id = 'S';
    uint8_t cdb[16];
    std::memcpy(cdb, r.cdb, sizeof cdb);
    // An extended ATA PASS-THROUGH(16) goes with the LBA bit of its device field set, as 48-bit
    // commands require; everything else goes as it is.
    if (cdb[0] == 0x85 && r.cdbLength == 16 && (cdb[1] & 0x01)) cdb[13] |= 0x40;
    h.cmd_len = r.cdbLength;
    h.cmdp = cdb;
    h.dxfer_len = r.dataLength;
    h.dxferp = r.dataLength ? r.data : nullptr;
    h.dxfer_direction = r.dataLength == 0                    ? SG_DXFER_NONE
                        : r.direction == DataDirection::kOut ? SG_DXFER_TO_DEV
                                                             : SG_DXFER_FROM_DEV;
    h.mx_sb_len = std::min<uint8_t>(r.senseInfoLength, sizeof sense);
    h.sbp = sense;
    h.timeout = TimeoutMs(r.timeoutSeconds);
    if (::ioctl(m_fd, SG_IO, &h) < 0) {
      // ENOTTY: the node does not speak SG_IO at all, which no retry mends.
      SetLastError(errno == ENOTTY ? kErrorNotSupported : ErrorFromErrno(errno));
      return false;
    }
    r.scsiStatus = h.status;
    r.senseLength = std::min<uint8_t>(h.sb_len_wr, h.mx_sb_len);
    std::memcpy(r.sense, sense, r.senseLength);
    r.dataTransferred = h.resid > 0 && static_cast<uint32_t>(h.resid) <= r.dataLength
                            ? r.dataLength - h.resid
                            : r.dataLength;
    uint32_t error = sgio::ErrorFromSgResult(h.host_status, h.driver_status);
    if (error != kErrorSuccess) {
      SetLastError(error);
      return false;
    }
    return true;
  }

  bool AtaPassThrough(AtaRequest& r) override {
    if (r.dataLength && !r.data) {
      SetLastError(kErrorInvalidParameter);
      return false;
    }
    ScsiRequest s;
    sgio::BuildAtaPassThrough16(r, s.cdb);
    s.cdbLength = 16;
    s.data = r.data;
    s.dataLength = r.dataLength;
    s.direction = (r.ataFlags & kAtaFlagsDataOut) && !(r.ataFlags & kAtaFlagsDataIn)
                      ? DataDirection::kOut
                      : DataDirection::kIn;
    s.timeoutSeconds = r.timeoutSeconds;
    s.senseInfoLength = sizeof s.sense;
    if (!ScsiPassThrough(s)) return false;
    uint32_t error = sgio::CompleteAtaRequest(s.scsiStatus, s.sense, s.senseLength, &r);
    if (error != kErrorSuccess) {
      SetLastError(error);
      return false;
    }
    return true;
  }

  bool GetDeviceNumber(StorageDeviceNumber* out) override {
    if (!m_hasNumber) {
      SetLastError(kErrorNotSupported);
      return false;
    }
    *out = StorageDeviceNumber();
    out->deviceNumber = m_number;
    return true;
  }

  // Volumes of real disks are served by a later layer.
  bool LockVolume() override { return NotSupported(); }
  bool DismountVolume() override { return NotSupported(); }
  bool UnlockVolume() override { return NotSupported(); }
  bool DeleteDriveLayout() override { return NotSupported(); }

  bool GetDriveGeometry(DiskGeometry* out) override {
    uint64_t bytes = 0;
    uint32_t sectorSize = 512;
    if (::ioctl(m_fd, BLKGETSIZE64, &bytes) == 0) {
      int ssz = 0;
      if (::ioctl(m_fd, BLKSSZGET, &ssz) == 0 && ssz > 0) sectorSize = static_cast<uint32_t>(ssz);
    } else if (!SizeFromSysfs(&bytes, &sectorSize)) {
      SetLastError(kErrorNotSupported);
      return false;
    }
    *out = DiskGeometry();
    out->bytesPerSector = sectorSize;
    out->tracksPerCylinder = 255;
    out->sectorsPerTrack = 63;
    out->diskSize = bytes;
    out->cylinders = static_cast<int64_t>(bytes / (uint64_t{255} * 63 * sectorSize));
    return true;
  }

 private:
  static bool NotSupported() {
    SetLastError(kErrorNotSupported);
    return false;
  }

  // An sg node has no size of its own: take its disk's from sysfs (size in 512-byte units).
  bool SizeFromSysfs(uint64_t* bytes, uint32_t* sectorSize) const {
    std::string name = fs::path(m_hostPath).filename().string();
    std::error_code ec;
    fs::path blockDir =
        fs::path(m_sysfsRoot) / "class" / "scsi_generic" / name / "device" / "block";
    for (fs::directory_iterator it(blockDir, ec), end; !ec && it != end; it.increment(ec)) {
      uint64_t sectors = 0, lbs = 0;
      if (!ReadNumber(it->path() / "size", &sectors)) continue;
      if (ReadNumber(it->path() / "queue" / "logical_block_size", &lbs) && lbs > 0 &&
          lbs <= 0xFFFF) {
        *sectorSize = static_cast<uint32_t>(lbs);
      }
      *bytes = sectors * 512;
      return true;
    }
    return false;
  }

  int m_fd;
  std::string m_hostPath;
  bool m_hasNumber;
  uint32_t m_number;
  std::string m_sysfsRoot;
};

}  // namespace

SgioBackend::SgioBackend(std::string sysfsRoot, std::string devRoot, std::string procRoot)
    : m_sysfsRoot(std::move(sysfsRoot)),
      m_devRoot(std::move(devRoot)),
      m_procRoot(std::move(procRoot)) {}

bool SgioBackend::Claims(const std::string& path) const {
  uint32_t number;
  if (sgio::ParsePhysicalDrive(path, &number)) return true;
  return path.rfind(m_devRoot + "/", 0) == 0;
}

std::string SgioBackend::HostPath(const std::string& path) const {
  uint32_t number;
  if (!sgio::ParsePhysicalDrive(path, &number)) return path;
  auto devices = sgio::ListSgDevices(m_sysfsRoot);
  if (number >= devices.size()) return std::string();
  return m_devRoot + "/" + devices[number].name;
}

bool SgioBackend::DriveNumberOf(const std::string& hostPath, uint32_t* number) const {
  std::string name = fs::path(hostPath).filename().string();
  sgio::SgDevice self;
  fs::path root(m_sysfsRoot);
  if (!sgio::AddressOfDeviceLink(root / "class" / "scsi_generic" / name / "device", &self) &&
      !sgio::AddressOfDeviceLink(root / "class" / "block" / name / "device", &self)) {
    return false;
  }
  auto devices = sgio::ListSgDevices(m_sysfsRoot);
  for (size_t i = 0; i < devices.size(); ++i) {
    const auto& d = devices[i];
    if (d.host == self.host && d.channel == self.channel && d.target == self.target &&
        d.lun == self.lun) {
      *number = static_cast<uint32_t>(i);
      return true;
    }
  }
  return false;
}

std::unique_ptr<DeviceHandle> SgioBackend::Open(const std::string& path, uint32_t* error) {
  std::string host = HostPath(path);
  if (host.empty()) {
    *error = kErrorFileNotFound;
    return nullptr;
  }
  struct stat node;
  if (::stat(host.c_str(), &node) != 0) {
    *error = ErrorFromErrno(errno);
    return nullptr;
  }
  diskuse::Roots roots;
  roots.sysfs = m_sysfsRoot;
  roots.dev = m_devRoot;
  roots.proc = m_procRoot;
  // The device itself, not a link's name ("/dev/disk/by-id/..." names the disk it points to).
  std::error_code ec;
  fs::path real = fs::canonical(host, ec);
  std::string why = diskuse::WhyRefused((ec ? fs::path(host) : real).filename().string(), roots);
  if (!why.empty()) {
    OutputDebugStringA(("SG_IO: " + path + " not opened: " + why + "\r\n").c_str());
    *error = kErrorAccessDenied;
    return nullptr;
  }
  int fd = ::open(host.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = ErrorFromErrno(errno);
    return nullptr;
  }
  uint32_t number = 0;
  bool hasNumber = sgio::ParsePhysicalDrive(path, &number) || DriveNumberOf(host, &number);
  return std::make_unique<SgHandle>(fd, host, hasNumber, number, m_sysfsRoot);
}

void RegisterSgioBackend() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterDeviceBackend(std::make_shared<SgioBackend>()); });
}

}  // namespace platform
