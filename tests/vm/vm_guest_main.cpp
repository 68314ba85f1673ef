// The program the test machine runs: checks of the disk behind the kernel's SAT translator, first
// with bare SG_IO, then through the project's command layer; then that the machine's own disk
// (its partition mounted here) is kept out of reach. Exit status 0 when all passed.
// Arguments: the drive's sg node, the own disk's partition and a folder to mount it on.
#include <time.h>

#include <cstdio>

#include "tests/vm/guest_report.h"
#include "tests/vm/own_disk_checks.h"
#include "tests/vm/peer_checks.h"
#include "tests/vm/sata_cmd_checks.h"

namespace {

double Seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Prints how long the group of checks since *since took, for the step times in the host's log.
void Took(const char* group, double* since) {
  const double at = Seconds();
  std::printf("guest: %s in %.1f s\n", group, at - *since);
  std::fflush(stdout);
  *since = at;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "/dev/sg0";
  vmtest::CheckLog log;
  double since = Seconds();
  // Without a usable disk the command layer's checks would only repeat the same failure.
  if (vmtest::RunPeerChecks(path, log)) {
    Took("SG_IO checks", &since);
    vmtest::RunSataCmdChecks(path, log);
    Took("command layer checks", &since);
  }
  if (argc > 3) {
    vmtest::RunOwnDiskChecks(argv[2], argv[3], log);
    Took("own disk checks", &since);
  }
  std::printf("SUMMARY: %d checks, %d failed\n", log.Count(), log.Failed());
  return log.Failed() == 0 && log.Count() > 0 ? 0 : 1;
}
