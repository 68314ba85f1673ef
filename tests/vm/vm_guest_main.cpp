// The program the test machine runs: checks of the disk behind the kernel's SAT translator, first
// with bare SG_IO, then through the project's command layer. Exit status 0 when all passed.
#include <cstdio>

#include "tests/vm/guest_report.h"
#include "tests/vm/peer_checks.h"
#include "tests/vm/sata_cmd_checks.h"

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "/dev/sg0";
  vmtest::CheckLog log;
  // Without a usable disk the command layer's checks would only repeat the same failure.
  if (vmtest::RunPeerChecks(path, log)) {
    vmtest::RunSataCmdChecks(path, log);
  }
  std::printf("SUMMARY: %d checks, %d failed\n", log.Count(), log.Failed());
  return log.Failed() == 0 && log.Count() > 0 ? 0 : 1;
}
