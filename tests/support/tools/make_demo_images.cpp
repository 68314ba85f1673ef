// Writes the demo station's MP and RDT BIN files: make_demo_images <station folder>.
#include <cstdio>
#include <string>

#include "tests/support/demo_images.h"
#include "tests/support/firmware_image_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <station folder>\n", argv[0]);
    return 2;
  }
  std::string folder = std::string(argv[1]) + "/FW/";
  bool ok = testsupport::WriteBytes(folder + "MP_Demo.bin", testsupport::DemoMpBinFile()) &&
            testsupport::WriteBytes(folder + "RDT_Demo.bin", testsupport::DemoRdtBinFile());
  if (!ok) std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
  return ok ? 0 : 1;
}
