// The debugger-output sink (OutputDebugStringA). Silent unless configured.
#pragma once
#include <string>

namespace platform {

void OutputDebugStringA(const char* text);
// Where debug output goes: "" silent, "-" standard error, else a file appended to.
// The environment variable ZN_DEBUG_OUTPUT sets the initial target.
void SetDebugOutputTarget(const std::string& target);

}  // namespace platform
