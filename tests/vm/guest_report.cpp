#include "tests/vm/guest_report.h"

#include <cstdio>

#include "platform/format.h"

namespace vmtest {

std::string Hex(const uint8_t* bytes, size_t count) {
  constexpr size_t kShown = 64;
  std::string text;
  for (size_t i = 0; i < count && i < kShown; ++i) {
    if (i) text += ' ';
    text += Format("%02X", bytes[i]);
  }
  if (count > kShown) text += " ...";
  return text;
}

// Fixed format:       0 response code | 2 key | 7 additional length | 12 asc | 13 ascq
// Descriptor format:  0 response code | 1 key | 2 asc | 3 ascq | 7 additional length |
//                     8.. descriptors {code, length, body}
// ATA Status Return:  09 0C | 2 extend | 3 error | 4-5 count | 6-11 lba 7:0, 15:8, 23:16 (each
//                     with its 48-bit partner first) | 12 device | 13 status
SenseFields ParseSense(const uint8_t* sense, size_t count) {
  SenseFields f;
  if (count < 1) return f;
  f.responseCode = sense[0] & 0x7F;
  if (f.responseCode == 0x70 || f.responseCode == 0x71) {
    if (count < 14) return f;
    f.valid = true;
    f.key = sense[2] & 0x0F;
    f.asc = sense[12];
    f.ascq = sense[13];
    return f;
  }
  if (f.responseCode != 0x72 && f.responseCode != 0x73) return f;
  if (count < 8) return f;
  f.valid = true;
  f.descriptor = true;
  f.key = sense[1] & 0x0F;
  f.asc = sense[2];
  f.ascq = sense[3];
  size_t end = 8 + static_cast<size_t>(sense[7]);
  if (end > count) end = count;
  for (size_t at = 8; at + 2 <= end;) {
    const uint8_t code = sense[at];
    const size_t length = 2 + static_cast<size_t>(sense[at + 1]);
    if (at + length > end) break;
    if (code == 0x09 && length >= 14) {
      const uint8_t* d = sense + at;
      f.hasAtaReturn = true;
      f.ataError = d[3];
      f.ataCount = d[5];
      f.ataLba = d[7] | (d[9] << 8) | (d[11] << 16);
      f.ataDevice = d[12];
      f.ataStatus = d[13];
    }
    at += length;
  }
  return f;
}

std::string DescribeSense(const uint8_t* sense, size_t count) {
  if (count == 0) return "none";
  const SenseFields f = ParseSense(sense, count);
  std::string text = Hex(sense, count);
  if (!f.valid) return text + Format(" (response code 0x%02X, not decoded)", f.responseCode);
  text += Format(" (%s 0x%02X, key 0x%02X, asc/ascq %02X/%02X",
                 f.descriptor ? "descriptor" : "fixed", f.responseCode, f.key, f.asc, f.ascq);
  if (f.hasAtaReturn) {
    text += Format(", ATA return: error 0x%02X count 0x%02X lba 0x%06X device 0x%02X status 0x%02X",
                   f.ataError, f.ataCount, f.ataLba, f.ataDevice, f.ataStatus);
  }
  return text + ")";
}

void CheckLog::Pass(const std::string& name, const std::string& detail) {
  ++m_count;
  std::printf("CHECK %s: OK %s\n", name.c_str(), detail.c_str());
  std::fflush(stdout);
}

void CheckLog::Fail(const std::string& name, const std::string& detail) {
  ++m_count;
  ++m_failed;
  std::printf("CHECK %s: FAIL %s\n", name.c_str(), detail.c_str());
  std::fflush(stdout);
}

bool CheckLog::Expect(bool ok, const std::string& name, const std::string& detail) {
  if (ok) {
    Pass(name, detail);
  } else {
    Fail(name, detail);
  }
  return ok;
}

}  // namespace vmtest
