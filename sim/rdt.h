// What the drive's own reliability test (RDT firmware) leaves behind: its four logs, their
// lengths as the system information reports them, its firmware date and loop counts, and the
// start and end marks of IDENTIFY byte 282.
//
// Logs and their length units (system-information offsets):
//   bad-block log     316  16 KB units       vendor read 0x50
//   temperature/time  320  8-byte records    vendor read 0x51
//   SDR (DRAM test)   324  8-byte records    vendor read 0x52
//   special test log  368  16 KB units       vendor read 0x54
// A read names its first sector (LBA mid, high) and count; a range past the reported length is
// refused. Bytes a log does not hold read as zero.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sim/flash.h"
#include "sim/station_config.h"

namespace sim {

enum class RdtLog : uint8_t { kBadBlock, kTemperature, kSdr, kSpecial };

// IDENTIFY byte 282: the run started and ended.
constexpr uint8_t kRdtStartMark = 0x20;
constexpr uint8_t kRdtEndMark = 0x10;

class RdtLogs {
 public:
  // A drive that never ran its RDT firmware: empty logs, no marks.
  RdtLogs() = default;
  // What a run of the drive's configuration leaves (nothing when it names no run).
  RdtLogs(const DriveConfig& config, const Flash& flash);

  // Replaces a log's bytes and reports a length that just holds them.
  void SetLog(RdtLog log, std::vector<uint8_t> bytes);
  const std::vector<uint8_t>& Bytes(RdtLog log) const { return m_logs[Index(log)]; }
  // The length as the system information reports it, in the log's units.
  void SetLength(RdtLog log, uint32_t units) { m_lengths[Index(log)] = units; }
  uint32_t Length(RdtLog log) const { return m_lengths[Index(log)]; }
  uint64_t Sectors(RdtLog log) const;
  void SetMarks(uint8_t marks) { m_marks = marks; }
  uint8_t Marks() const { return m_marks; }
  void SetDate(const std::string& nine) { m_date = nine; }
  const std::string& Date() const { return m_date; }
  void SetLoops(uint8_t loops, uint8_t fastPageLoops) {
    m_loops = loops;
    m_fastPageLoops = fastPageLoops;
  }

  // Sectors [first, first + count) of a log into out; false past the reported length.
  bool Read(RdtLog log, uint32_t first, uint32_t count, uint8_t* out);
  // (first sector, count) of every read of a log, in order.
  const std::vector<std::pair<uint32_t, uint32_t>>& Pieces(RdtLog log) const {
    return m_pieces[Index(log)];
  }
  // Offsets 316-324, 352-360, 365, 366 and 368 of the system information.
  void FillSystemInfo(uint8_t page[512]) const;

  static uint32_t UnitBytes(RdtLog log);

 private:
  void LeaveRun(const DriveConfig& config, const Flash& flash);
  static size_t Index(RdtLog log) { return static_cast<size_t>(log); }

  std::array<std::vector<uint8_t>, 4> m_logs;
  std::array<uint32_t, 4> m_lengths = {};
  std::array<std::vector<std::pair<uint32_t, uint32_t>>, 4> m_pieces;
  uint8_t m_marks = 0;
  std::string m_date = "         ";
  uint8_t m_loops = 1;
  uint8_t m_fastPageLoops = 0;
};

}  // namespace sim
