#include "tests/support/flash_package.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

namespace {
void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
}  // namespace

FlashRecordBytes MakeFlashRecord(uint8_t vendor, const std::string& partNo,
                                 const std::array<uint8_t, 7>& id, uint8_t capacityIndex,
                                 uint8_t flashNumber) {
  FlashRecordBytes r{};
  r[1] = vendor;
  r[2] = capacityIndex;
  r[3] = flashNumber;
  std::memcpy(&r[8], id.data(), 7);
  std::memcpy(&r[16], partNo.data(), std::min<size_t>(28, partNo.size()));
  return r;
}

std::vector<uint8_t> BuildFlashPackage(const std::vector<std::vector<uint8_t>>& images,
                                       const std::vector<FlashRecordBytes>& records,
                                       int64_t recordCount) {
  size_t directory = 48 + 64 * records.size();
  std::vector<uint8_t> out(directory + 16 * images.size(), 0);
  PutBe32(&out[0], static_cast<uint32_t>(images.size()));
  PutBe32(&out[4], static_cast<uint32_t>(recordCount < 0 ? records.size() : recordCount));
  std::memcpy(&out[8], "Kestro", 6);
  for (size_t i = 0; i < records.size(); ++i) {
    std::memcpy(&out[48 + 64 * i], records[i].data(), 64);
  }
  for (size_t i = 0; i < images.size(); ++i) {
    size_t offset = out.size();
    out.insert(out.end(), 48, 0xEE);
    out.insert(out.end(), images[i].begin(), images[i].end());
    uint8_t* e = &out[directory + 16 * i];
    PutBe32(e + 8, static_cast<uint32_t>(images[i].size() + 48));
    PutBe32(e + 12, static_cast<uint32_t>(offset));
  }
  return out;
}

}  // namespace testsupport
