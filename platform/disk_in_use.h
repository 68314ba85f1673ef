// Whether a disk is used by the running system, so that no station path ever reaches it.
//
// A disk counts as in use when the whole disk or any of its partitions
//   - is mounted: the major:minor of a mountinfo line (the program's own mount namespace, and
//     init's, /proc/1/mountinfo, where that is readable) equals the sysfs "dev" of the disk or a
//     partition, or the mount source names one of them ("/dev/root" is matched by its number);
//   - is used for swap (/proc/swaps, by device number or name);
//   - is held by another block device (sysfs holders: device-mapper, md, LVM, bcache);
//   - is a member of a mounted btrfs file system (/sys/fs/btrfs/*/devices);
//   - holds "/" or "/boot" (their device numbers).
// A file that should tell and cannot be read counts as in use: when in doubt, the disk is not the
// station's.
#pragma once
#include <string>
#include <vector>

namespace platform {
namespace diskuse {

// Where the system is looked at; injectable for tests.
struct Roots {
  std::string sysfs = "/sys";
  std::string dev = "/dev";
  std::string proc = "/proc";
  std::vector<std::string> systemPaths = {"/", "/boot"};
};

// Why block disk `disk` ("sdb") is in use, for a debug line; "" when it is free.
std::string WhyInUse(const std::string& disk, const Roots& roots = Roots());

// The block disk of a device name: itself for a disk ("sdb"), its disk for a partition ("sdb1"
// gives "sdb"), the disk behind a SCSI generic device ("sg1" gives "sdb"). "" when it has none.
std::string DiskOf(const std::string& name, const Roots& roots = Roots());

// The SCSI peripheral device type of a SCSI generic device (0 disk, 5 CD-ROM, 13 enclosure);
// -1 when unknown.
int PeripheralType(const std::string& sgName, const Roots& roots = Roots());

// Why a device a station path would open ("sg1", "sdb", "sdb1") must not be opened: its disk is
// in use, or sysfs cannot tell which disk it is. A SCSI generic device without any block device
// (an enclosure, a disk whose block driver is not loaded) may be opened. "" when it may.
std::string WhyRefused(const std::string& name, const Roots& roots = Roots());

}  // namespace diskuse
}  // namespace platform
