// Small helpers of the simulator's tests: CDBs built by hand, as a host would send them.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/device_io.h"
#include "platform/format.h"
#include "platform/win_error.h"

namespace simtest {

inline std::string PhysicalDrive(uint32_t n) { return Format("\\\\.\\PhysicalDrive%u", n); }

struct Reply {
  bool ioOk = false;  // the I/O control succeeded
  uint32_t lastError = 0;
  platform::ScsiRequest request;
  std::vector<uint8_t> data;
};

inline Reply Send(const std::string& path, const std::vector<uint8_t>& cdb,
                  platform::DataDirection dir, uint32_t length,
                  const std::vector<uint8_t>& out = {}) {
  Reply r;
  auto handle = platform::OpenDevice(path);
  if (!handle) {
    r.lastError = platform::GetLastError();
    return r;
  }
  std::copy(cdb.begin(), cdb.begin() + std::min<size_t>(cdb.size(), 16), r.request.cdb);
  r.request.cdbLength = 16;
  r.request.direction = length ? dir : platform::DataDirection::kUnspecified;
  r.data.assign(length, 0);
  if (!out.empty()) std::memcpy(r.data.data(), out.data(), std::min<size_t>(out.size(), length));
  r.request.data = length ? r.data.data() : nullptr;
  r.request.dataLength = length;
  r.ioOk = handle->ScsiPassThrough(r.request);
  if (!r.ioOk) r.lastError = platform::GetLastError();
  return r;
}

// The six key bytes (count, LBA low, mid, high, device, command) as ATA PASS-THROUGH(12).
inline Reply SendKey(const std::string& path) {
  return Send(path, {0xA1, 0x06, 0x00, 0x00, 0x5A, 0xA5, 0x37, 0x74, 0xA0, 0x8A},
              platform::DataDirection::kUnspecified, 0);
}

inline std::string AtaString(const uint8_t* identify, int firstWord, int words) {
  std::string s;
  for (int w = 0; w < words; ++w) {
    s += static_cast<char>(identify[(firstWord + w) * 2 + 1]);
    s += static_cast<char>(identify[(firstWord + w) * 2]);
  }
  return s;
}

inline uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace simtest
