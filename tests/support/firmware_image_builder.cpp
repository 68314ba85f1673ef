#include "tests/support/firmware_image_builder.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace testsupport {

namespace {

constexpr size_t kRevisionOffset = 512;

void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
void PutBe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Sum16(const uint8_t* p, size_t n) {
  uint32_t s = 0;
  for (size_t i = 0; i < n; ++i) s = (s + p[i]) & 0xFFFF;
  return s;
}

}  // namespace

std::vector<uint8_t> BuildImage(const ImageSpec& spec) {
  // Program-RAM code: seed block (section table first) followed by the sections.
  std::vector<uint8_t> pram(16384, 0);
  for (size_t i = 0; i < 16384; ++i) pram[i] = static_cast<uint8_t>(i * 7 + 3);
  uint32_t address = spec.sectionBaseAddress;
  for (size_t i = 0; i < 7; ++i) {
    uint32_t len = i < spec.sections.size() ? static_cast<uint32_t>(spec.sections[i].size()) : 0;
    PutLe32(&pram[8 * i], len ? address : 0);
    PutLe32(&pram[8 * i + 4], len);
    address += len;
  }
  for (size_t i = 0; i < spec.sections.size() && i < 7; ++i) {
    pram.insert(pram.end(), spec.sections[i].begin(), spec.sections[i].end());
  }
  if (!spec.pramCode) pram.clear();
  std::vector<uint8_t> normal = spec.normalCode;
  if (!spec.revision.empty() && normal.size() >= kRevisionOffset + 8) {
    std::string revision = (spec.revision + "        ").substr(0, 8);
    std::memcpy(&normal[kRevisionOffset], revision.data(), 8);
  }
  std::vector<uint8_t> image(512, 0);
  image[0] = 'P';
  image[1] = 'S';
  PutBe16(&image[2], spec.icType);
  std::string v = spec.version + "     ";
  image[4] = static_cast<uint8_t>(v[0]);
  image[5] = static_cast<uint8_t>(v[1]);
  image[6] = static_cast<uint8_t>(v[2]);
  image[20] = static_cast<uint8_t>(v[3]);
  image[28] = static_cast<uint8_t>(v[4]);
  PutBe32(&image[7], static_cast<uint32_t>(pram.size()));
  PutBe16(&image[11], Sum16(pram.data(), pram.size()) ^ (spec.breakPramSum ? 1u : 0u));
  PutBe32(&image[14], static_cast<uint32_t>(static_cast<int64_t>(normal.size()) + spec.sizeSkew));
  PutBe16(&image[18], Sum16(normal.data(), normal.size()) ^ (spec.breakNormalSum ? 1u : 0u));
  std::string dash = spec.dash + "  ";
  image[21] = static_cast<uint8_t>(dash[0]);
  image[22] = static_cast<uint8_t>(dash[1]);
  if (spec.rdt) std::memcpy(&image[97], "RDT", 3);
  const uint8_t buildTime[7] = {0x20, 0x26, 0x12, 0x01, 0x10, 0x30, 0x00};
  std::memcpy(&image[503], buildTime, 7);
  if (spec.endMark) {
    image[510] = 0x55;
    image[511] = 0xAA;
  }
  image.insert(image.end(), pram.begin(), pram.end());
  image.insert(image.end(), normal.begin(), normal.end());
  return image;
}

std::vector<uint8_t> BuildPackage(const std::vector<PackageEntry>& images,
                                  const std::vector<PackageFlashId>& flashIds) {
  size_t directory = 48 + 64 * flashIds.size() + 16 * images.size();
  std::vector<uint8_t> out(directory, 0);
  PutBe32(&out[0], static_cast<uint32_t>(images.size()));
  PutBe32(&out[4], static_cast<uint32_t>(flashIds.size()));
  for (size_t i = 0; i < flashIds.size(); ++i) {
    uint8_t* e = &out[48 + 64 * i];
    std::memcpy(e + 4, flashIds[i].type.data(), std::min<size_t>(4, flashIds[i].type.size()));
    std::memcpy(e + 8, flashIds[i].flashId, 7);
  }
  for (size_t i = 0; i < images.size(); ++i) {
    size_t offset = out.size();
    out.insert(out.end(), 48, 0xEE);  // lead bytes, dropped by the loader
    out.insert(out.end(), images[i].image.begin(), images[i].image.end());
    uint8_t* e = &out[48 + 64 * flashIds.size() + 16 * i];
    std::memcpy(e, images[i].type.data(), std::min<size_t>(4, images[i].type.size()));
    PutBe32(e + 8, static_cast<uint32_t>(images[i].image.size() + 48));
    PutBe32(e + 12, static_cast<uint32_t>(offset));
  }
  return out;
}

std::vector<uint8_t> ScrambleWithChecksum(std::vector<uint8_t> content, bool breakSum) {
  if (content.size() < 48) content.resize(48, 0);
  uint32_t sum = 0;
  for (size_t i = 0; i < content.size(); ++i) {
    if (i >= 35 && i < 48) continue;
    sum += content[i];
  }
  if (breakSum) ++sum;
  char text[14];
  std::snprintf(text, sizeof text, "%13u", sum);
  std::memcpy(&content[35], text, 13);
  for (size_t i = 0; i < content.size(); ++i) {
    content[i] = static_cast<uint8_t>(content[i] ^ 0xFF ^ (i & 0xFF));
  }
  return content;
}

std::vector<uint8_t> Frame(const std::vector<uint8_t>& content, uint8_t inner) {
  std::vector<uint8_t> out;
  out.reserve(content.size() + 4);
  out.push_back('"');
  out.push_back(inner);
  out.insert(out.end(), content.begin(), content.end());
  out.push_back(inner);
  out.push_back('X');
  return out;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace testsupport
