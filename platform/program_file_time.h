// When the running program's file was made: its birth time where the file system keeps one,
// else its last modification, as local time.
#pragma once
#include "platform/clock.h"

namespace platform {

// False when the program file cannot be examined (out is left alone).
bool GetProgramFileTime(SystemTime* out);

}  // namespace platform
