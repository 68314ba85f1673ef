// The program the test machine runs: checks of the disk behind the kernel's SAT translator, first
// with bare SG_IO, then through the project's command layer; then that the machine's own disk
// (its partition mounted here) is kept out of reach. Exit status 0 when all passed.
// Arguments: the drive's sg node, the own disk's partition and a folder to mount it on.
#include <cstdio>

#include "tests/vm/guest_report.h"
#include "tests/vm/own_disk_checks.h"
#include "tests/vm/peer_checks.h"
#include "tests/vm/sata_cmd_checks.h"

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "/dev/sg0";
  vmtest::CheckLog log;
  // Without a usable disk the command layer's checks would only repeat the same failure.
  if (vmtest::RunPeerChecks(path, log)) {
    vmtest::RunSataCmdChecks(path, log);
  }
  if (argc > 3) vmtest::RunOwnDiskChecks(argv[2], argv[3], log);
  std::printf("SUMMARY: %d checks, %d failed\n", log.Count(), log.Failed());
  return log.Failed() == 0 && log.Count() > 0 ? 0 : 1;
}
