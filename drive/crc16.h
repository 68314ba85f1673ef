// Two 16-bit CRCs over a register the caller owns:
//  - Init/Compute: reflected polynomial 0x8005, start 0xFFFF, no final inversion (the file
//    checksum over text lines; check value over "123456789" 0x4B37).
//  - InitCcitt/UpdateCcitt/FinalCcitt: polynomial 0x1021 MSB first, start 0xFFFF, final
//    inversion (the bad-block table checksum; check value 0xD64E).
// The object holds no state.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class CCrc16 {
 public:
  void Init(uint16_t& crc) const;
  void Compute(uint16_t& crc, const std::string& text) const;
  void InitCcitt(uint16_t& crc) const;
  void UpdateCcitt(uint16_t& crc, const uint8_t* data, size_t length) const;
  void FinalCcitt(uint16_t& crc) const;
};
