// The MP and RDT BIN files of the demo station (station/FW/), made by the image builder. The
// files in the repository are what these functions return; a test keeps them in step, and
// tests/support/tools/make_demo_images.cpp writes them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Stored forms (scrambled with their checksum and framed), as the station's STR_Bin_En=0 reads.
std::vector<uint8_t> DemoMpBinFile();
std::vector<uint8_t> DemoRdtBinFile();

// Paths below the station folder, as param.ini names them.
constexpr const char* kDemoMpBinName = "FW\\MP_Demo.bin";
constexpr const char* kDemoRdtBinName = "FW\\RDT_Demo.bin";

}  // namespace testsupport
