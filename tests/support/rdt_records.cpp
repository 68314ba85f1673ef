#include "tests/support/rdt_records.h"

#include <cstring>

namespace testsupport {

namespace {

void PutU16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

Bytes TemperatureRecord(uint8_t cycle, uint8_t type, uint8_t step, uint8_t code, uint32_t time) {
  Bytes r(8, 0);
  r[0] = cycle;
  r[2] = static_cast<uint8_t>(step << 4 | (type & 0x0F));
  r[3] = code;
  PutU32(r.data() + 4, time);
  return r;
}

Bytes TemperatureEnd() { return {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}; }

Bytes RdtInfo::Encode() const {
  Bytes r(64, 0);
  std::memcpy(r.data(), "ZNRT", 4);
  r[4] = result;
  PutU32(r.data() + 8, badBlockNumber);
  PutU16(r.data() + 12, flags);
  r[14] = loopModes;
  PutU32(r.data() + 15, options);
  PutU16(r.data() + 19, ceMap);
  r[23] = testModes;
  PutU16(r.data() + 42, unitNumber);
  r[56] = slcLoops;
  r[57] = xlcLoops;
  PutU32(r.data() + 60, totalSeconds);
  return r;
}

Bytes BadBlockRecord::Encode() const {
  Bytes r(32, 0);
  r[0] = type;
  r[1] = ce;
  r[2] = channel;
  r[3] = totalLoop;
  PutU16(r.data() + 4, block);
  PutU16(r.data() + 6, page);
  r[8] = runLoop;
  r[9] = runCycle;
  r[10] = stepStage;
  PutU16(r.data() + 11, bits);
  r[13] = static_cast<uint8_t>(stamp);
  r[14] = static_cast<uint8_t>(stamp >> 8);
  r[15] = static_cast<uint8_t>(stamp >> 16);
  r[30] = slc;
  r[31] = plane;
  return r;
}

Bytes BadBlockLog(const std::vector<BadBlockRecord>& records, uint32_t pageBytes,
                  const std::vector<EccEntry>& ecc) {
  Bytes log;
  for (const BadBlockRecord& r : records) {
    Bytes b = r.Encode();
    log.insert(log.end(), b.begin(), b.end());
  }
  size_t end = log.size();
  Bytes mark(32, 0);
  const uint8_t kEnd[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  std::memcpy(mark.data(), kEnd, 8);
  log.insert(log.end(), mark.begin(), mark.end());
  if (pageBytes == 0) return log;
  log.resize((end + 31 + pageBytes - 1) / pageBytes * pageBytes, 0);
  log.insert(log.end(), {0xCC, 0x33, 0xCC, 0x33});
  for (const EccEntry& e : ecc) {
    log.insert(log.end(),
               {e.ce, e.bits, static_cast<uint8_t>(e.block), static_cast<uint8_t>(e.block >> 8)});
  }
  log.insert(log.end(), {0x33, 0xCC, 0x33, 0xCC});
  return log;
}

Bytes SpecialRecord::Encode() const {
  Bytes r(32, 0);
  r[0] = type;
  r[1] = ce;
  r[2] = channel;
  r[3] = plane;
  PutU16(r.data() + 4, block);
  PutU16(r.data() + 6, page);
  r[8] = static_cast<uint8_t>(temperature);
  r[9] = retry;
  r[10] = btlMode;
  PutU16(r.data() + 11, bits);
  r[13] = kind;
  PutU32(r.data() + 14, programUs);
  PutU16(r.data() + 18, cycle);
  return r;
}

Bytes SpecialEnd() {
  Bytes r(32, 0);
  const uint8_t kEnd[16] = {0xEE, 0xEE, 0xEE, 0xEE, 0,    0,    0,    0,
                            0xEE, 0xEE, 0xEE, 0xEE, 0x11, 0x11, 0x11, 0x11};
  std::memcpy(r.data(), kEnd, 16);
  return r;
}

Bytes SdrRecord(uint8_t result, uint8_t cycle, uint8_t step, uint8_t code, uint32_t time) {
  Bytes r(8, 0);
  r[0] = result;
  r[1] = cycle;
  r[2] = static_cast<uint8_t>(step << 4);
  r[3] = code;
  PutU32(r.data() + 4, time);
  return r;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace testsupport
