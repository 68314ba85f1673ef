// The device object's side of a BIN file: the frame check, the shared unwrapping and the image
// choice; and the demo station's BIN files, which must be what the builder makes and must load.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/bring_up_station.h"
#include "tests/support/demo_images.h"
#include "tests/support/firmware_image_builder.h"

namespace {

using testsupport::BringUpStation;

TEST(BinFile, FrameNeedsMatchingSecondBytes) {
  BringUpStation station("");
  CSlotWorker worker(1, 11, "", false, true);
  std::vector<uint8_t> framed = {'"', 7, 1, 2, 3, 7, 'X'};
  EXPECT_TRUE(worker.CheckFrameMarkers(framed.data(), 7, 7));
  EXPECT_EQ(worker.m_bFrameCode, 7);
  EXPECT_FALSE(worker.CheckFrameMarkers(framed.data(), 7, 6)) << "short read";
  std::vector<uint8_t> odd = {'"', 7, 1, 2, 3, 8, 'X'};
  EXPECT_FALSE(worker.CheckFrameMarkers(odd.data(), 7, 7));

  station.Ini(".\\param.ini", "Device Info", "STR_Bin_En", "1");
  uint32_t size = 7;
  uint32_t read = 7;
  EXPECT_TRUE(worker.UnwrapBinFile(&framed, &size, &read));
  EXPECT_EQ(framed, std::vector<uint8_t>({1, 2, 3}));
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(read, 3u);
  size = read = 7;
  EXPECT_TRUE(worker.UnwrapBinFile(&odd, &size, &read));
  EXPECT_EQ(odd.size(), 7u) << "not framed: used whole";
}

TEST(BinFile, PackageTypeIsCaseSensitiveAndStopsAtZero) {
  BringUpStation station("");
  CSlotWorker worker(1, 11, "", false, true);
  testsupport::ImageSpec spec;
  spec.sections = {std::vector<uint8_t>(512, 1)};
  std::vector<uint8_t> image = testsupport::BuildImage(spec);
  std::vector<uint8_t> package = testsupport::BuildPackage({{"AB", image}});
  EXPECT_TRUE(worker.SelectBinImage(package, "AB"));
  EXPECT_EQ(worker.m_nImageLength, image.size());
  EXPECT_TRUE(worker.SelectBinImage(package, "ab"));
  EXPECT_EQ(worker.m_nImageLength, 0u) << "no entry of that type: empty image";
  EXPECT_FALSE(worker.BINHeaderCheck(worker.m_pDataBufA, worker.m_nImageLength, 0, false));
  EXPECT_EQ(worker.m_strErrorCode, "S_x06");
  // A single image larger than the image buffer is refused, not copied.
  std::vector<uint8_t> huge(CSlotWorker::kDataBufferASize + 1, 0);
  huge[0] = 'P';
  huge[1] = 'S';
  EXPECT_FALSE(worker.SelectBinImage(huge, ""));
}

// The sizes are the header's once the check reaches its size step, whatever follows; a check
// that ends before it leaves the sizes of the last one that got there.
TEST(BinFile, HeaderCheckKeepsTheSizesOfTheLastCheckThatReachedThem) {
  BringUpStation station("");
  CSlotWorker worker(1, 11, "", false, true);
  auto check = [&](void (*edit)(testsupport::ImageSpec&), uint32_t pram, bool mustBeRdt) {
    testsupport::ImageSpec spec;
    spec.sections = {std::vector<uint8_t>(pram, 1)};
    edit(spec);
    std::vector<uint8_t> image = testsupport::BuildImage(spec);
    return worker.BINHeaderCheck(image.data(), static_cast<uint32_t>(image.size()), 0, mustBeRdt);
  };
  const uint32_t normal = 4096;  // the builder's normal code
  EXPECT_TRUE(check([](testsupport::ImageSpec&) {}, 1000, false));
  EXPECT_EQ(worker.m_dwPramCodeSize, 16384u + 1000u);
  EXPECT_EQ(worker.m_dwNormalCodeSize, normal);
  // Failing at the sum (after the size step): this image's sizes.
  EXPECT_FALSE(check([](testsupport::ImageSpec& s) { s.breakPramSum = true; }, 2000, false));
  EXPECT_EQ(worker.m_dwPramCodeSize, 16384u + 2000u);
  // Failing at the size step itself: its sizes too.
  EXPECT_FALSE(check([](testsupport::ImageSpec& s) { s.sizeSkew = 4; }, 3000, false));
  EXPECT_EQ(worker.m_dwPramCodeSize, 16384u + 3000u);
  EXPECT_EQ(worker.m_dwNormalCodeSize, normal + 4);
  // Failing before it (end mark, RDT mark, IC type, dash): the sizes stay.
  const struct {
    void (*edit)(testsupport::ImageSpec&);
    bool mustBeRdt;
  } early[] = {
      {[](testsupport::ImageSpec& s) { s.endMark = false; }, false},
      {[](testsupport::ImageSpec&) {}, true},
      {[](testsupport::ImageSpec& s) { s.icType = 0x0C28; }, false},
      {[](testsupport::ImageSpec& s) { s.dash = "QM"; }, false},
  };
  for (const auto& e : early) {
    EXPECT_FALSE(check(e.edit, 5000, e.mustBeRdt));
    EXPECT_EQ(worker.m_dwPramCodeSize, 16384u + 3000u);
    EXPECT_EQ(worker.m_dwNormalCodeSize, normal + 4);
  }
  std::vector<uint8_t> shortImage(100, 0);
  EXPECT_FALSE(worker.BINHeaderCheck(shortImage.data(), 100, 0, false));
  EXPECT_FALSE(worker.BINHeaderCheck(nullptr, 0, 0, false));
  EXPECT_EQ(worker.m_dwPramCodeSize, 16384u + 3000u);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(DemoImages, RepositoryFilesAreTheBuildersAndLoad) {
  std::string folder = std::string(ZN_SOURCE_DIR) + "/station/FW/";
  EXPECT_EQ(ReadFile(folder + "MP_Demo.bin"), testsupport::DemoMpBinFile())
      << "run make_demo_images <repository>/station";
  EXPECT_EQ(ReadFile(folder + "RDT_Demo.bin"), testsupport::DemoRdtBinFile());

  for (bool rdt : {false, true}) {
    SCOPED_TRACE(rdt ? "RDT" : "MP");
    BringUpStation station("FirmwareState=BOOT\n");
    ASSERT_TRUE(station.ok());
    station.m_dir.Write("FW/.keep", "");
    ASSERT_TRUE(testsupport::WriteBytes(station.m_dir.path() + "/FW/MP_Demo.bin",
                                        testsupport::DemoMpBinFile()));
    ASSERT_TRUE(testsupport::WriteBytes(station.m_dir.path() + "/FW/RDT_Demo.bin",
                                        testsupport::DemoRdtBinFile()));
    station.Ini(".\\param.ini", "Device Info", "ISP_MPBINCode",
                std::string(".\\") + testsupport::kDemoMpBinName);
    station.Ini(".\\param.ini", "Device Info", "ISP_RDTBINCode",
                std::string(".\\") + testsupport::kDemoRdtBinName);
    auto worker = testsupport::StartedRunWorker();
    EXPECT_TRUE(worker->IspToPram(rdt)) << worker->m_strErrorMsg;
  }
}

}  // namespace
