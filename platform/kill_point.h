// Named points in a write of several files where a test or a fault campaign has the program
// killed, as a power cut or "kill -9" would end it, to check what the files look like then.
// ZN_KILL_POINT="<name>" kills the process (SIGKILL) the first time that point is passed,
// "<name>#<n>" the n-th time; unset, the points cost one check.
#pragma once
#include <string>

namespace platform {

void KillPoint(const char* name);

// Replaces ZN_KILL_POINT for this process (an empty text: no point); for tests that run the kill
// in a child process.
void SetKillPoint(const std::string& setting);

}  // namespace platform
