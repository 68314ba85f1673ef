// BlockInfoRecord: the 229,392-byte record of per-plane bad-block counts that the scans and the
// RDT read-out fill, the flows append to "#%d.bin" and the result viewers read back.
//
//   offset   width    contents (integers little-endian)
//   0        4        form mark: "SCA1" scan form, "SCA2" read-back form, "RDT" RDT read-out
//   4        4        u32 maximum bad blocks per plane in force
//   8        4        u32 maximum bad blocks in all (RDT form)
//   12       16,384   u32 [CE 64][slot 16][plane 4] early bad blocks
//   16,396   212,992  u32 [CE 64][slot 16][plane 4][kind 13] bad blocks by kind
//   229,388  2        u16 CE-map field (RDT form)
//   229,390  2        not written by the scans or the read-out
//
// "slot" is the die in the scan forms and the channel in the RDT form.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

struct BlockInfoRecord {
  static constexpr size_t kSize = 229392;
  static constexpr uint32_t kCes = 64;
  static constexpr uint32_t kSlots = 16;
  static constexpr uint32_t kPlanes = 4;
  static constexpr uint32_t kKinds = 13;
  static constexpr size_t kMarkOffset = 0;
  static constexpr size_t kMaxBadPerPlaneOffset = 4;
  static constexpr size_t kMaxBadAllOffset = 8;
  static constexpr size_t kEarlyOffset = 12;
  static constexpr size_t kKindOffset = 16396;
  static constexpr size_t kCEMapOffset = 229388;

  uint8_t bytes[kSize];

  void Clear() { std::memset(bytes, 0, kSize); }

  uint32_t U32(size_t offset) const {
    if (offset + 4 > kSize) return 0;
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
  }
  void SetU32(size_t offset, uint32_t v) {
    if (offset + 4 > kSize) return;
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  uint16_t U16(size_t offset) const {
    if (offset + 2 > kSize) return 0;
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
  }
  void SetU16(size_t offset, uint16_t v) {
    if (offset + 2 > kSize) return;
    bytes[offset] = static_cast<uint8_t>(v);
    bytes[offset + 1] = static_cast<uint8_t>(v >> 8);
  }

  // Byte offsets of the cells; indexes outside the arrays give kSize (reads 0, writes nothing).
  static size_t EarlyCell(uint32_t ce, uint32_t slot, uint32_t plane) {
    if (ce >= kCes || slot >= kSlots || plane >= kPlanes) return kSize;
    return kEarlyOffset + ce * 256 + slot * 16 + plane * 4;
  }
  static size_t KindCell(uint32_t ce, uint32_t slot, uint32_t plane, uint32_t kind) {
    if (ce >= kCes || slot >= kSlots || plane >= kPlanes || kind >= kKinds) return kSize;
    return kKindOffset + ce * 3328 + slot * 208 + plane * 52 + kind * 4;
  }

  uint32_t Early(uint32_t ce, uint32_t slot, uint32_t plane) const {
    return U32(EarlyCell(ce, slot, plane));
  }
  void SetEarly(uint32_t ce, uint32_t slot, uint32_t plane, uint32_t v) {
    SetU32(EarlyCell(ce, slot, plane), v);
  }
  uint32_t Kind(uint32_t ce, uint32_t slot, uint32_t plane, uint32_t kind) const {
    return U32(KindCell(ce, slot, plane, kind));
  }
  void SetKind(uint32_t ce, uint32_t slot, uint32_t plane, uint32_t kind, uint32_t v) {
    SetU32(KindCell(ce, slot, plane, kind), v);
  }
};
static_assert(sizeof(BlockInfoRecord) == BlockInfoRecord::kSize);
