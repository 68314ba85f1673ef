// Builds firmware image files for tests and for the demo station: the header with correct or
// broken fields, program-RAM sections, and the outer forms (scrambled with checksum, framed,
// packaged with flash-ID records).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct ImageSpec {
  std::string version = "A1B2C";  // five characters
  uint16_t icType = 0x0C27;
  std::string dash = "SB";
  bool rdt = false;     // "RDT" at bytes 97-99
  bool endMark = true;  // 0x55 0xAA
  // Program-RAM sections 0 to 6 (length 0: absent). The seed block is added in front.
  std::vector<std::vector<uint8_t>> sections;
  bool pramCode = true;  // false: no program-RAM code at all (P = 0)
  uint32_t sectionBaseAddress = 0x20000000;
  // Normal (flash) code.
  std::vector<uint8_t> normalCode = std::vector<uint8_t>(4096, 0x5A);
  // The firmware revision the code reports once it runs from flash: eight characters written
  // over bytes 512-519 of the normal code (where the simulated drive reads it) when the code is
  // that long; empty writes nothing.
  std::string revision = "SBF10100";
  bool breakPramSum = false;
  bool breakNormalSum = false;
  int32_t sizeSkew = 0;  // added to the stored normal code size
};

// A single image: header followed by the program-RAM code and the normal code.
std::vector<uint8_t> BuildImage(const ImageSpec& spec);

struct PackageEntry {
  std::string type;  // up to four characters
  std::vector<uint8_t> image;
};
struct PackageFlashId {
  std::string type;
  uint8_t flashId[7];
};
// A package of images; lead bytes are prefixed to each stored image.
std::vector<uint8_t> BuildPackage(const std::vector<PackageEntry>& images,
                                  const std::vector<PackageFlashId>& flashIds = {});

// Writes the decimal checksum into bytes 35-47 and scrambles (the STR_Bin_En = 0 form).
std::vector<uint8_t> ScrambleWithChecksum(std::vector<uint8_t> content, bool breakSum = false);
// Adds two framing bytes at each end.
std::vector<uint8_t> Frame(const std::vector<uint8_t>& content, uint8_t inner = 0x01);

// Writes bytes to a host file.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace testsupport
