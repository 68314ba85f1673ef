// Checks of the command layer (CSataCmd) over the SG_IO back end against the kernel's SAT
// translator, on the SCSI route and on the ATA route.
#pragma once

#include "tests/vm/guest_report.h"

namespace vmtest {

// path is the sg node of the disk; it becomes the ROOT_Device path of port 1.
void RunSataCmdChecks(const char* path, CheckLog& log);

}  // namespace vmtest
