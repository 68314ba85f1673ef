// Small pieces the QC, RDT, result-QC and RDT result report flows share: settings reads, the
// elapsed-time text and the chip-enable count of the info page.
#pragma once
#include <cstdint>
#include <string>

namespace qcrdt {

// Integer keys of the three settings files, read when the step runs.
int ParamInt(const char* section, const char* key, int fallback);
int FdbInt(const char* section, const char* key, int fallback);
int StationInt(const char* section, const char* key, int fallback);
// Text keys read into a buffer of bufferSize bytes, trimmed on both sides.
std::string ParamText(const char* section, const char* key, uint32_t bufferSize);
std::string FdbText(const char* section, const char* key, uint32_t bufferSize);
std::string StationText(const char* section, const char* key, uint32_t bufferSize);

// Seconds since start (program-clock milliseconds).
double SecondsSince(int64_t start);

// Present flash-ID records of the info page: records 0-7 are channel 0, 8-15 channel 1; a
// record is present when its first seven bytes are not all zero.
struct ChannelCount {
  uint32_t channel0 = 0;
  uint32_t channel1 = 0;
  uint32_t Total() const { return channel0 + channel1; }
  // The layout a drive cannot run: one channel in use with more than one CE, or channel 1
  // holding more CEs than channel 0.
  bool Unsupported() const { return (channel1 == 0 && channel0 > 1) || channel1 > channel0; }
};
ChannelCount CountChannelRecords(const uint8_t* page512);

// A hexadecimal map text ("%X"); 0 when it holds no hexadecimal digits.
uint16_t ParseHexMap(const std::string& text);

// Leading decimal digits of a text ("120GB" -> 120); 0 when there are none.
uint32_t LeadingNumber(const std::string& text);

// Every 'x' of an error code replaced by letter.
std::string ReplaceStepLetter(std::string code, char letter);

}  // namespace qcrdt

namespace platform {
class CriticalSection;
}

namespace qcrdt {

// Holds the run's shared lock for one scope; a job built without one runs unguarded.
class RunLockHold {
 public:
  explicit RunLockHold(platform::CriticalSection* lock);
  ~RunLockHold();
  RunLockHold(const RunLockHold&) = delete;
  RunLockHold& operator=(const RunLockHold&) = delete;

 private:
  platform::CriticalSection* m_lock;
};

}  // namespace qcrdt
