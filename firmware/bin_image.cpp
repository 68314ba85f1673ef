#include "firmware/bin_image.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/format.h"

namespace firmware {

namespace {

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint32_t Be16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Four type characters up to the first zero byte.
std::string TypeText(const uint8_t* p) {
  size_t n = 0;
  while (n < 4 && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace

uint32_t BinByteSum16(const uint8_t* data, uint32_t length) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < length; ++i) sum = (sum + data[i]) & 0xFFFF;
  return sum;
}

bool IsFramed(const uint8_t* data, size_t length) {
  return length >= 4 && data[0] == kFrameStartMarker && data[length - 1] == kFrameEndMarker &&
         data[1] == data[length - 2];
}

void Scramble(uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(data[i] ^ 0xFF ^ (i & 0xFF));
}

bool ChecksumMatches(const uint8_t* data, size_t length) {
  if (length < kChecksumOffset + kChecksumLength) return false;
  // Two plain loops around the checksum text, so that the compiler can vectorise them.
  uint32_t sum = 0;
  for (size_t i = 0; i < kChecksumOffset; ++i) sum += data[i];
  for (size_t i = kChecksumOffset + kChecksumLength; i < length; ++i) sum += data[i];
  char text[kChecksumLength + 1];
  std::memcpy(text, data + kChecksumOffset, kChecksumLength);
  text[kChecksumLength] = '\0';
  // Leading blanks, an optional sign, then digits up to the first other character.
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  uint64_t value = 0;
  while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<uint64_t>(*p++ - '0');
  uint32_t stored = static_cast<uint32_t>(negative ? (0 - value) : value);
  return stored == sum;
}

bool FindPackageImage(const uint8_t* data, size_t length, const std::string& wantedType,
                      PackageImage* out) {
  *out = PackageImage();
  if (length < kPackageDirectoryOffset) return false;
  uint64_t imageCount = Be32(data);
  uint64_t flashIdCount = Be32(data + 4);
  uint64_t entries = kPackageDirectoryOffset + kPackageFlashIdEntrySize * flashIdCount;
  if (entries + kPackageImageEntrySize * imageCount > length) return false;
  for (uint64_t i = 0; i < imageCount; ++i) {
    const uint8_t* e = data + entries + kPackageImageEntrySize * i;
    if (TypeText(e) != wantedType) continue;
    uint64_t storedLength = Be32(e + 8);
    uint64_t storedOffset = Be32(e + 12);
    if (storedLength < kPackageImageLeadBytes || storedOffset + storedLength > length) return false;
    out->found = true;
    out->offset = static_cast<size_t>(storedOffset + kPackageImageLeadBytes);
    out->length = static_cast<size_t>(storedLength - kPackageImageLeadBytes);
    return true;
  }
  return true;
}

std::string FindPackageTypeForFlashId(const uint8_t* data, size_t length,
                                      const std::string& flashIdText) {
  if (length < kPackageDirectoryOffset) return std::string();
  uint64_t flashIdCount = Be32(data + 4);
  if (kPackageDirectoryOffset + kPackageFlashIdEntrySize * flashIdCount > length) {
    return std::string();
  }
  for (uint64_t i = 0; i < flashIdCount; ++i) {
    const uint8_t* e = data + kPackageDirectoryOffset + kPackageFlashIdEntrySize * i;
    const uint8_t* id = e + 8;
    std::string text = Format("%02x %02x %02x %02x %02x %02x %02x", id[0], id[1], id[2], id[3],
                              id[4], id[5], id[6]);
    if (strcasecmp(text.c_str(), flashIdText.c_str()) == 0) return TypeText(e + 4);
  }
  return std::string();
}

BinHeaderInfo ReadBinHeader(const uint8_t* image) {
  BinHeaderInfo info;
  info.pramCodeSize = Be32(image + 7);
  info.normalCodeSize = Be32(image + 14);
  const char version[5] = {static_cast<char>(image[4]), static_cast<char>(image[5]),
                           static_cast<char>(image[6]), static_cast<char>(image[20]),
                           static_cast<char>(image[28])};
  info.firmwareVersion.assign(version, 5);
  return info;
}

bool CheckBinHeader(const uint8_t* image, uint32_t imageLength, uint32_t sumMode, bool mustBeRdt,
                    BinHeaderInfo* sizes, std::string* message) {
  if (imageLength < kBinHeaderSize) {
    // Too short to hold a header: refuse as a size mismatch without reading past the end.
    *message = Format("Check File Size NOT matched: %ld != %ld+%ld !!!\n",
                      static_cast<long>(static_cast<int32_t>(imageLength - 512)), 0L, 0L);
    return false;
  }
  if (image[510] != 0x55 || image[511] != 0xAA) {
    *message = "BINHeaderCheck: Invalid Header(Don't have 55AA) !!!";
    return false;
  }
  if (mustBeRdt && !(image[97] == 'R' && image[98] == 'D' && image[99] == 'T')) {
    *message = "BINHeaderCheck: NOT RDT FW.(Byte-97~99) !!!";
    return false;
  }
  uint32_t icType = Be16(image + 2);
  if (icType != kBinIcType) {
    *message = Format("BINHeaderCheck: IC Type on Header NOT correct -(%d) !!!",
                      static_cast<int>(icType));
    return false;
  }
  if (std::toupper(image[21]) != 'S' || std::toupper(image[22]) != 'B') {
    std::string found(reinterpret_cast<const char*>(image + 21), 2);
    *message = Format("BINHeaderCheck: IC dash ver. on Header NOT %s -(%s) !!!", "SB",
                      found.c_str());
    return false;
  }
  BinHeaderInfo info = ReadBinHeader(image);
  if (sizes) *sizes = info;
  uint32_t body = imageLength - 512;
  if (body != info.pramCodeSize + info.normalCodeSize ||
      // Each size must fit on its own too, or the sums below would read past the image.
      info.pramCodeSize > body || info.normalCodeSize > body) {
    *message = Format("Check File Size NOT matched: %ld != %ld+%ld !!!\n",
                      static_cast<long>(body), static_cast<long>(info.pramCodeSize),
                      static_cast<long>(info.normalCodeSize));
    return false;
  }
  if (sumMode == kSumPramCode) {
    uint32_t stored = Be16(image + 11);
    uint32_t computed = BinByteSum16(image + 512, info.pramCodeSize);
    if (stored != computed) {
      *message = Format("BINHeaderCheck: PRAM Code CHKSUM NOT matched (%04x-%04x) !!!", stored,
                        computed);
      return false;
    }
  } else if (sumMode == kSumNormalCode) {
    uint32_t stored = Be16(image + 18);
    uint32_t computed = BinByteSum16(image + 512 + info.pramCodeSize, info.normalCodeSize);
    if (stored != computed) {
      *message = Format("BINHeaderCheck: Normal Code CHKSUM NOT matched (%04x-%04x) !!!", stored,
                        computed);
      return false;
    }
  }
  return true;
}

bool ReadSectionTable(const uint8_t* image, size_t imageLength, PramSection out[kSectionCount]) {
  if (imageLength < kSectionDataOffset) return false;
  for (size_t i = 0; i < kSectionCount; ++i) {
    const uint8_t* e = image + kBinHeaderSize + 8 * i;
    out[i].address = Le32(e);
    out[i].length = Le32(e + 4);
  }
  return true;
}

}  // namespace firmware
