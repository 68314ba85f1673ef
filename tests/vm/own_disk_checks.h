// Checks that nothing of the station reaches the machine's own disk: the second disk, whose
// partition the guest mounts here.
#pragma once

#include "tests/vm/guest_report.h"

namespace vmtest {

// partition is the own disk's partition ("/dev/sdb1"), mountPoint an empty folder for it. The
// partition gets a volume handle while unused, is mounted, and must then be out of the listing,
// unopenable as a physical drive and safe from a layout deletion; the drive under test
// (PhysicalDrive0) still opens.
void RunOwnDiskChecks(const char* partition, const char* mountPoint, CheckLog& log);

}  // namespace vmtest
