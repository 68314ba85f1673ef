#include "tests/support/demo_images.h"

#include "tests/support/firmware_image_builder.h"

namespace testsupport {

namespace {

std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    v[i] = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

// Two sections loaded before the jump, an I-code section and the normal code: the seed and
// eight sectors of body, small, so that the files in the repository stay small.
ImageSpec DemoSpec(bool rdt) {
  ImageSpec spec;
  spec.version = rdt ? "R1001" : "B1001";
  spec.rdt = rdt;
  spec.sections = {Pattern(16384, rdt ? 11 : 1), Pattern(4096, rdt ? 12 : 2), {}, {}, {}, {},
                   Pattern(2048, rdt ? 13 : 3)};
  spec.normalCode = Pattern(20480, rdt ? 14 : 4);
  spec.revision = rdt ? "RDTR1001" : "SBFB1001";
  return spec;
}

}  // namespace

std::vector<uint8_t> DemoMpBinFile() {
  return Frame(ScrambleWithChecksum(BuildImage(DemoSpec(false))));
}

std::vector<uint8_t> DemoRdtBinFile() {
  return Frame(ScrambleWithChecksum(BuildImage(DemoSpec(true))));
}

}  // namespace testsupport
