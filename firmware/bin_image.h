// Firmware image files (MP BIN, RDT BIN): outer forms, package directory and the 512-byte header.
//
// Outer forms, peeled in this order:
//   framed     '"' b ... b 'X'           two framing bytes at each end, dropped
//   scrambled  stored = plain ^ 0xFF ^ (i & 0xFF), with a decimal checksum in bytes 35-47
//   package    anything not starting with "PS": a directory of images and flash-ID records
//
// Package layout (big-endian):
//   0-3    image entry count          4-7  flash-ID entry count
//   48...  flash-ID entries, 64 bytes: 4-7 image type, 8-14 flash ID
//   then   image entries, 16 bytes:    0-3 type, 8-11 stored length, 12-15 stored offset
//   an image is the (length - 48) bytes at (offset + 48)
//
// BinFileHeader (big-endian):
//   0-1 mark "PS"   2-3 IC type 0x0C27   4,5,6,20,28 firmware version characters
//   7-10 program-RAM size P   11-12 its byte sum   14-17 normal code size N   18-19 its sum
//   21-22 IC dash version "SB"   97-99 "RDT" on RDT firmware   503-509 BCD build time
//   510-511 0x55 0xAA
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace firmware {

constexpr size_t kBinHeaderSize = 512;
constexpr uint16_t kBinIcType = 0x0C27;
constexpr uint8_t kFrameStartMarker = '"';
constexpr uint8_t kFrameEndMarker = 'X';
constexpr size_t kChecksumOffset = 35;
constexpr size_t kChecksumLength = 13;
constexpr size_t kPackageDirectoryOffset = 48;
constexpr size_t kPackageFlashIdEntrySize = 64;
constexpr size_t kPackageImageEntrySize = 16;
constexpr size_t kPackageImageLeadBytes = 48;
// Program-RAM layout: a 16 KiB seed block starting with 7 section entries, then the sections.
constexpr size_t kSeedBlockSize = 16384;
constexpr size_t kSectionCount = 7;
constexpr size_t kSectionDataOffset = kBinHeaderSize + kSeedBlockSize;  // 0x4200

// Byte sum reduced modulo 0x10000 after each addition.
uint32_t BinByteSum16(const uint8_t* data, uint32_t length);

// True when the file is framed: first byte '"', last 'X', second equals second-last.
bool IsFramed(const uint8_t* data, size_t length);

// Applies (or removes, the same operation) the scrambling in place.
void Scramble(uint8_t* data, size_t length);

// The decimal checksum of unscrambled content: the sum of every byte but 35-47 compared with the
// decimal number in bytes 35-47. False when the content is too short to hold it.
bool ChecksumMatches(const uint8_t* data, size_t length);

// One image from a package. Every count, offset and length is bounded against the content; a
// directory that does not fit yields false. found is false (image empty) when no entry has the
// wanted type, compared over the entry's four characters up to the first zero byte.
struct PackageImage {
  bool found = false;
  size_t offset = 0;
  size_t length = 0;
};
bool FindPackageImage(const uint8_t* data, size_t length, const std::string& wantedType,
                      PackageImage* out);

// The image type of the package's flash-ID entry whose flash ID, as "%02x %02x ..." (7 bytes),
// equals flashIdText ignoring case; empty when none matches or the directory does not fit.
std::string FindPackageTypeForFlashId(const uint8_t* data, size_t length,
                                      const std::string& flashIdText);

// Header fields.
struct BinHeaderInfo {
  uint32_t pramCodeSize = 0;
  uint32_t normalCodeSize = 0;
  std::string firmwareVersion;  // bytes 4, 5, 6, 20, 28
};
BinHeaderInfo ReadBinHeader(const uint8_t* image);

// Sum modes of the header check.
constexpr uint32_t kSumPramCode = 0;
constexpr uint32_t kSumNormalCode = 1;

// The header check. Returns true when the image passes; otherwise false with the message the
// operator sees. sizes is filled once the size step is reached, even when a later step fails.
// An image shorter than its header fails the size step.
bool CheckBinHeader(const uint8_t* image, uint32_t imageLength, uint32_t sumMode, bool mustBeRdt,
                    BinHeaderInfo* sizes, std::string* message);

// Section table entry of the program-RAM code.
struct PramSection {
  uint32_t address = 0;
  uint32_t length = 0;
};
// Reads the 7 section entries; false when the image cannot hold the seed block.
bool ReadSectionTable(const uint8_t* image, size_t imageLength, PramSection out[kSectionCount]);

}  // namespace firmware
