// Console report of the guest program: one line a check, and the sense decoding the lines use.
//
// The host reads this output from the machine's console when the test fails, so every failing
// line carries what is needed to diagnose it: the command, the CDB and the sense bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vmtest {

// "A1 08 0E ..." (at most 64 bytes shown).
std::string Hex(const uint8_t* bytes, size_t count);

// Sense data in either format, decoded from what the device returned (length bounded by count).
struct SenseFields {
  bool valid = false;       // response code 0x70-0x73 and long enough for key/asc/ascq
  bool descriptor = false;  // 0x72/0x73
  uint8_t responseCode = 0;
  uint8_t key = 0;
  uint8_t asc = 0;
  uint8_t ascq = 0;
  // ATA Status Return descriptor (code 0x09), descriptor format only.
  bool hasAtaReturn = false;
  uint8_t ataError = 0;
  uint8_t ataStatus = 0;
  uint8_t ataDevice = 0;
  uint8_t ataCount = 0;
  uint32_t ataLba = 0;  // bits 23:0
};
SenseFields ParseSense(const uint8_t* sense, size_t count);
// "70 00 0B ... (fixed, key 0x0B, asc/ascq 00/00)"; "none" when count is 0.
std::string DescribeSense(const uint8_t* sense, size_t count);

// Collects the verdicts: "CHECK <name>: OK <detail>" or "CHECK <name>: FAIL <detail>".
class CheckLog {
 public:
  void Pass(const std::string& name, const std::string& detail);
  void Fail(const std::string& name, const std::string& detail);
  // Pass or Fail by ok.
  bool Expect(bool ok, const std::string& name, const std::string& detail);
  int Count() const { return m_count; }
  int Failed() const { return m_failed; }

 private:
  int m_count = 0;
  int m_failed = 0;
};

}  // namespace vmtest
