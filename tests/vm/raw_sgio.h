// A bare SG_IO call on an open sg node, beside the project's device layer on purpose: the peer
// checks use it to tell a fault of the test machine from a fault of our back end.
#pragma once
#include <cstdint>
#include <string>

namespace vmtest {

enum class RawDirection { kNone, kIn, kOut };

struct RawResult {
  int error = 0;  // errno of a failed ioctl, else 0
  uint8_t status = 0;
  uint16_t hostStatus = 0;
  uint16_t driverStatus = 0;
  uint8_t sense[32] = {};
  uint8_t senseLength = 0;
  int resid = 0;
  uint32_t durationMs = 0;
};

// False when the ioctl itself failed (result.error set).
bool RawSgio(int fd, const uint8_t* cdb, uint8_t cdbLength, RawDirection direction, void* data,
             uint32_t length, RawResult* result);
// "status 0x02 host 0x0000 driver 0x0008 sense ..." for a check line.
std::string DescribeRaw(const RawResult& result);

}  // namespace vmtest
