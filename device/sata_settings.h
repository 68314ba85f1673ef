// Settings the command layer reads at every call that needs them.
#pragma once
#include <cstdint>
#include <string>

namespace satasettings {

// ScsiTimeOut (default 30) and ScsiTimeOutMax (default 360) of section "General Info" of
// ".\param.ini", in seconds. A value of 0 or below falls back to the default.
uint32_t ReadScsiTimeOut();
uint32_t ReadScsiTimeOutMax();

// Assign_Tester of section "Options" of ".\TesterSetting.ini" (at most 2 characters), untrimmed.
std::string ReadAssignTester();

// The drive's six-byte access key: count, LBA low, LBA mid, LBA high, device, command.
// A station setting, so the key is not fixed in the code; the default is the drive's key.
struct AccessKey {
  uint8_t count, lbaLow, lbaMid, lbaHigh, device, command;
};
AccessKey DefaultAccessKey();
AccessKey GetAccessKey();
void SetAccessKey(const AccessKey& key);

}  // namespace satasettings
