// Records of the logs a drive's RDT firmware keeps, built byte by byte as the drive lays them
// out (the station the read-out runs against: tests/support/rdt_station.h).
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// Temperature/time log: 8-byte records, AA 55 x4 ends the log.
Bytes TemperatureRecord(uint8_t cycle, uint8_t type, uint8_t step, uint8_t code, uint32_t time = 0);
Bytes TemperatureEnd();

// RDT info record ("ZNRT", 64 bytes).
struct RdtInfo {
  uint8_t result = 0;
  uint32_t badBlockNumber = 0;  // u32 at 8
  uint16_t flags = 0;
  uint8_t loopModes = 0;  // byte 14
  uint32_t options = 0;
  uint16_t ceMap = 0;
  uint8_t testModes = 0;  // byte 23
  uint16_t unitNumber = 0;
  uint8_t slcLoops = 0;  // 56
  uint8_t xlcLoops = 0;  // 57
  uint32_t totalSeconds = 0;
  Bytes Encode() const;
};

// Bad-block log record (32 bytes); AA 55 x4 ends the records.
struct BadBlockRecord {
  uint8_t type = 0;
  uint8_t ce = 0;
  uint8_t channel = 0;
  uint8_t totalLoop = 0;
  uint16_t block = 0;
  uint16_t page = 0;
  uint8_t runLoop = 0;
  uint8_t runCycle = 0;
  uint8_t stepStage = 0;
  uint16_t bits = 0;
  uint32_t stamp = 0;
  uint8_t slc = 0;
  uint8_t plane = 0;
  Bytes Encode() const;
};
// ECC-section entry: CE, maximum error bits, block.
struct EccEntry {
  uint8_t ce;
  uint8_t bits;
  uint16_t block;
};
// Records, the end of the records and, with pageBytes, the ECC section at the next page
// boundary (CC 33 CC 33, the entries, 33 CC 33 CC).
Bytes BadBlockLog(const std::vector<BadBlockRecord>& records, uint32_t pageBytes = 0,
                  const std::vector<EccEntry>& ecc = {});

// Special test log record (32 bytes); the end record closes the log.
struct SpecialRecord {
  uint8_t type = 0;
  uint8_t ce = 0;
  uint8_t channel = 0;
  uint8_t plane = 0;
  uint16_t block = 0;
  uint16_t page = 0;
  int8_t temperature = 0;
  uint8_t retry = 0;
  uint8_t btlMode = 0;
  uint16_t bits = 0;
  uint8_t kind = 0x1B;
  uint32_t programUs = 0;
  uint16_t cycle = 0;
  Bytes Encode() const;
};
Bytes SpecialEnd();

// SDR log record (8 bytes); result 0xFF ends the log.
Bytes SdrRecord(uint8_t result, uint8_t cycle, uint8_t step, uint8_t code, uint32_t time);

Bytes Join(std::initializer_list<Bytes> parts);

}  // namespace testsupport
