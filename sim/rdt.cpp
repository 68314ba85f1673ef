#include "sim/rdt.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

void PutU16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void Append(std::vector<uint8_t>* log, const uint8_t* bytes, size_t n) {
  log->insert(log->end(), bytes, bytes + n);
}

// Temperature/time record: cycle, -, step | type, code, u32 time.
void TemperatureRecord(std::vector<uint8_t>* log, uint8_t cycle, uint8_t type, uint8_t code,
                       uint32_t time) {
  uint8_t r[8] = {cycle, 0, type, code, 0, 0, 0, 0};
  PutU32(r + 4, time);
  Append(log, r, 8);
}

bool Fitted(const Flash& flash, uint32_t ce) {
  uint8_t id[8];
  flash.ReadId(ce, id);
  for (uint8_t b : id) {
    if (b != 0) return true;
  }
  return false;
}

// The temperature/time log of a run of `seconds`: sensor readings, time records up to the whole
// run, the RDT info record and the end mark.
std::vector<uint8_t> TemperatureLog(const DriveConfig& config, const Flash& flash,
                                    uint32_t seconds) {
  std::vector<uint8_t> log;
  TemperatureRecord(&log, 0, 0, 0, 0);
  uint32_t cycles = std::clamp<uint32_t>(seconds / 600, 1, 100);
  uint64_t total = uint64_t{seconds} * 1000;
  for (uint32_t c = 1; c <= cycles; ++c) {
    TemperatureRecord(&log, static_cast<uint8_t>(c), 1, 6, 0);  // sensor 1: 20
    TemperatureRecord(&log, static_cast<uint8_t>(c), 2, 7, 0);  // sensor 2: 30
    TemperatureRecord(&log, static_cast<uint8_t>(c), 0x1F, 0,
                      static_cast<uint32_t>(total * c / cycles));
  }
  uint8_t info[64] = {};
  std::memcpy(info, "ZNRT", 4);
  info[4] = config.rdtResult;
  uint32_t laterBad = 0;
  uint32_t ceMap = 0;
  for (uint32_t ce = 0; ce < flash.Config().ces; ++ce) {
    laterBad += flash.LaterBadCount(ce);
    if (ce < 16 && Fitted(flash, ce)) ceMap |= 1u << ce;
  }
  PutU32(info + 8, laterBad << 8);
  PutU16(info + 19, ceMap);
  PutU16(info + 42, 1);
  info[47] = 20;
  info[48] = 30;
  info[49] = 25;
  for (size_t i = 0; i < 4 && i + 4 < config.rdtFirmware.size(); ++i) {
    info[50 + i] = static_cast<uint8_t>(config.rdtFirmware[i + 4]);
  }
  info[56] = 1;
  info[57] = 1;
  PutU32(info + 60, seconds + config.rdtDramSeconds);
  Append(&log, info, sizeof(info));
  static const uint8_t kEnd[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  Append(&log, kEnd, 8);
  return log;
}

// The bad-block log: a record for every bad block of the flash (factory bad ones as such, later
// ones as erase failures) naming its CE and the CE's channel, the end of the records, and the
// ECC section at the next page boundary.
std::vector<uint8_t> BadBlockLog(const Flash& flash, uint32_t channels) {
  const FlashConfig& f = flash.Config();
  std::vector<uint8_t> log;
  for (uint32_t ce = 0; ce < f.ces && ce < 32; ++ce) {
    for (uint32_t block = 0; block < flash.BlocksPerCe() && block < 0x10000; ++block) {
      if (!flash.IsBad(ce, block)) continue;
      uint8_t r[32] = {};
      r[0] = flash.IsEarlyBad(ce, block) ? 1 : 2;
      r[1] = static_cast<uint8_t>(ce);
      r[2] = static_cast<uint8_t>(ce % std::max<uint32_t>(channels, 1));
      r[3] = 1;  // total loops
      PutU16(r + 4, block);
      r[10] = r[0] == 2 ? 0x01 : 0x00;  // stage: erase
      r[31] = static_cast<uint8_t>(block % std::max<uint32_t>(f.planes, 1));
      Append(&log, r, 32);
    }
  }
  size_t end = log.size();
  static const uint8_t kEnd[32] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  Append(&log, kEnd, 32);
  size_t page = std::max<uint32_t>(f.pageSize, 512);
  size_t boundary = (end + 31 + page - 1) / page * page;
  log.resize(boundary, 0);
  static const uint8_t kEcc[8] = {0xCC, 0x33, 0xCC, 0x33, 0x33, 0xCC, 0x33, 0xCC};
  Append(&log, kEcc, 8);
  return log;
}

// DRAM test records adding up to the DRAM seconds, then the end record.
std::vector<uint8_t> SdrLog(uint32_t seconds) {
  std::vector<uint8_t> log;
  uint64_t remaining = uint64_t{seconds} * 1000;
  uint32_t records =
      static_cast<uint32_t>(std::clamp<uint64_t>((remaining + 29999) / 30000, 1, 1000));
  uint64_t each = remaining / records;
  for (uint32_t i = 0; i < records; ++i) {
    uint64_t time = i + 1 == records ? remaining : each;
    remaining -= time;
    uint8_t r[8] = {0, static_cast<uint8_t>(i + 1), 0x10, 6, 0, 0, 0, 0};
    PutU32(r + 4, static_cast<uint32_t>(time));
    Append(&log, r, 8);
  }
  static const uint8_t kEnd[8] = {0xFF};
  Append(&log, kEnd, 8);
  return log;
}

}  // namespace

RdtLogs::RdtLogs(const DriveConfig& config, const Flash& flash) {
  if (config.rdtSeconds >= 0) LeaveRun(config, flash);
  if (config.rdtMarks >= 0) m_marks = static_cast<uint8_t>(config.rdtMarks);
}

void RdtLogs::LeaveRun(const DriveConfig& config, const Flash& flash) {
  uint32_t seconds = static_cast<uint32_t>(config.rdtSeconds);
  SetLog(RdtLog::kTemperature, TemperatureLog(config, flash, seconds));
  SetLog(RdtLog::kBadBlock, BadBlockLog(flash, config.rdtChannels));
  if (config.rdtDramSeconds > 0) SetLog(RdtLog::kSdr, SdrLog(config.rdtDramSeconds));
  std::vector<uint8_t> special(16);
  static const uint8_t kEnd[16] = {0xEE, 0xEE, 0xEE, 0xEE, 0,    0,    0,    0,
                                   0xEE, 0xEE, 0xEE, 0xEE, 0x11, 0x11, 0x11, 0x11};
  std::memcpy(special.data(), kEnd, 16);
  SetLog(RdtLog::kSpecial, special);
  m_marks = kRdtStartMark | kRdtEndMark;
  m_date = "Dec012026";
}

uint32_t RdtLogs::UnitBytes(RdtLog log) {
  return log == RdtLog::kBadBlock || log == RdtLog::kSpecial ? 16384 : 8;
}

void RdtLogs::SetLog(RdtLog log, std::vector<uint8_t> bytes) {
  uint32_t unit = UnitBytes(log);
  m_lengths[Index(log)] = static_cast<uint32_t>((bytes.size() + unit - 1) / unit);
  m_logs[Index(log)] = std::move(bytes);
}

uint64_t RdtLogs::Sectors(RdtLog log) const {
  return (uint64_t{Length(log)} * UnitBytes(log) + 511) / 512;
}

bool RdtLogs::Read(RdtLog log, uint32_t first, uint32_t count, uint8_t* out) {
  m_pieces[Index(log)].emplace_back(first, count);
  if (uint64_t{first} + count > Sectors(log)) return false;
  const std::vector<uint8_t>& bytes = m_logs[Index(log)];
  uint64_t from = uint64_t{first} * 512;
  uint64_t length = uint64_t{count} * 512;
  std::memset(out, 0, static_cast<size_t>(length));
  if (from < bytes.size()) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(length, bytes.size() - from));
    std::memcpy(out, bytes.data() + from, n);
  }
  return true;
}

void RdtLogs::FillSystemInfo(uint8_t page[512]) const {
  PutU32(page + 316, Length(RdtLog::kBadBlock));
  PutU32(page + 320, Length(RdtLog::kTemperature));
  PutU32(page + 324, Length(RdtLog::kSdr));
  PutU32(page + 368, Length(RdtLog::kSpecial));
  // A drive with no RDT date of its own keeps the date the flash part gives.
  bool own = m_date.find_first_not_of(" ") != std::string::npos;
  for (size_t i = 0; own && i < 9; ++i) {
    page[352 + i] = static_cast<uint8_t>(i < m_date.size() ? m_date[i] : ' ');
  }
  page[365] = m_loops;
  page[366] = m_fastPageLoops;
}

}  // namespace sim
