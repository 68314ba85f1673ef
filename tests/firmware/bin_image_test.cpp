#include "firmware/bin_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/format.h"
#include "tests/support/firmware_image_builder.h"

namespace {

using firmware::BinHeaderInfo;
using firmware::CheckBinHeader;
using testsupport::BuildImage;
using testsupport::ImageSpec;

std::string Check(const std::vector<uint8_t>& image, uint32_t sumMode, bool rdt,
                  BinHeaderInfo* info = nullptr) {
  std::string message;
  BinHeaderInfo local;
  bool ok = CheckBinHeader(image.data(), static_cast<uint32_t>(image.size()), sumMode, rdt,
                           info ? info : &local, &message);
  return ok ? "pass" : message;
}

TEST(BinHeaderCheck, ValidImagePassesWithEitherCaseDash) {
  ImageSpec spec;
  spec.dash = "sb";
  spec.sections = {std::vector<uint8_t>(1000, 1)};
  auto image = BuildImage(spec);
  BinHeaderInfo info;
  EXPECT_EQ(Check(image, firmware::kSumPramCode, false, &info), "pass");
  EXPECT_EQ(Check(image, firmware::kSumNormalCode, false), "pass");
  EXPECT_EQ(info.pramCodeSize, 16384u + 1000u);
  EXPECT_EQ(info.normalCodeSize, 4096u);
  EXPECT_EQ(info.firmwareVersion, "A1B2C");
}

TEST(BinHeaderCheck, RefusalsInOrder) {
  struct Case {
    const char* name;
    void (*edit)(ImageSpec&);
    uint32_t sumMode;
    bool rdt;
    std::string message;
  };
  const Case cases[] = {
      {"no end mark", [](ImageSpec& s) { s.endMark = false; }, 0, false,
       "BINHeaderCheck: Invalid Header(Don't have 55AA) !!!"},
      {"not rdt", [](ImageSpec&) {}, 0, true, "BINHeaderCheck: NOT RDT FW.(Byte-97~99) !!!"},
      {"ic type", [](ImageSpec& s) { s.icType = 0x0C28; }, 0, false,
       "BINHeaderCheck: IC Type on Header NOT correct -(3112) !!!"},
      {"dash", [](ImageSpec& s) { s.dash = "QM"; }, 0, false,
       "BINHeaderCheck: IC dash ver. on Header NOT SB -(QM) !!!"},
      {"size", [](ImageSpec& s) { s.sizeSkew = 4; }, 0, false,
       "Check File Size NOT matched: 20480 != 16384+4100 !!!\n"},
      {"pram sum", [](ImageSpec& s) { s.breakPramSum = true; }, 0, false, ""},
      {"normal sum", [](ImageSpec& s) { s.breakNormalSum = true; }, 1, false, ""},
  };
  for (const Case& c : cases) {
    ImageSpec spec;
    c.edit(spec);
    std::string got = Check(BuildImage(spec), c.sumMode, c.rdt);
    if (c.message.empty()) {
      EXPECT_NE(got.find("CHKSUM NOT matched"), std::string::npos) << c.name << ": " << got;
    } else {
      EXPECT_EQ(got, c.message) << c.name;
    }
  }
  // A broken sum is not tested by the other mode, nor by mode 4.
  ImageSpec spec;
  spec.breakPramSum = true;
  EXPECT_EQ(Check(BuildImage(spec), firmware::kSumNormalCode, false), "pass");
  EXPECT_EQ(Check(BuildImage(spec), 4, false), "pass");
  spec.rdt = true;
  EXPECT_EQ(Check(BuildImage(spec), 4, true), "pass");
}

TEST(BinHeaderCheck, SumMessageShowsStoredThenComputed) {
  ImageSpec spec;
  spec.normalCode = std::vector<uint8_t>(257, 0xFF);
  spec.breakNormalSum = true;
  auto image = BuildImage(spec);
  uint32_t computed = firmware::BinByteSum16(image.data() + 512 + 16384, 257);
  EXPECT_EQ(Check(image, 1, false),
            Format("BINHeaderCheck: Normal Code CHKSUM NOT matched (%04x-%04x) !!!",
                   computed ^ 1u, computed));
}

TEST(BinHeaderCheck, SizesThatWrapOrOverrunAreRefused) {
  // P + N wraps around to the body size: must not read past the image.
  ImageSpec spec;
  auto image = BuildImage(spec);
  uint32_t body = static_cast<uint32_t>(image.size() - 512);
  uint32_t p = 0xFFFFF000u;
  uint32_t n = body - p;  // wraps
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  put(7, p);
  put(14, n);
  EXPECT_NE(Check(image, 0, false).find("Check File Size NOT matched"), std::string::npos);
  // Shorter than a header.
  std::vector<uint8_t> tiny(100, 0);
  EXPECT_NE(Check(tiny, 0, false).find("Check File Size NOT matched"), std::string::npos);
}

TEST(BinByteSum, WrapsModulo65536) {
  std::vector<uint8_t> bytes(257, 0xFF);  // 65,535
  bytes.push_back(6);                     // 65,541
  EXPECT_EQ(firmware::BinByteSum16(bytes.data(), static_cast<uint32_t>(bytes.size())), 5u);
  EXPECT_EQ(firmware::BinByteSum16(bytes.data(), 0), 0u);
}

TEST(BinOuterForms, FramingNeedsMatchingInnerBytes) {
  std::vector<uint8_t> content = {'P', 'S', 1, 2, 3};
  auto framed = testsupport::Frame(content, 0x07);
  EXPECT_TRUE(firmware::IsFramed(framed.data(), framed.size()));
  framed[framed.size() - 2] = 0x08;
  EXPECT_FALSE(firmware::IsFramed(framed.data(), framed.size()));
}

TEST(BinOuterForms, ScrambleRoundTripAndChecksum) {
  auto image = BuildImage(ImageSpec());
  auto stored = testsupport::ScrambleWithChecksum(image);
  EXPECT_NE(stored, image);
  firmware::Scramble(stored.data(), stored.size());
  EXPECT_TRUE(firmware::ChecksumMatches(stored.data(), stored.size()));
  // Outside bytes 35-47 the content is the image again.
  EXPECT_TRUE(std::equal(image.begin() + 48, image.end(), stored.begin() + 48));

  auto broken = testsupport::ScrambleWithChecksum(image, true);
  firmware::Scramble(broken.data(), broken.size());
  EXPECT_FALSE(firmware::ChecksumMatches(broken.data(), broken.size()));
  // A plain file unscrambled anyway fails the checksum.
  auto plain = image;
  firmware::Scramble(plain.data(), plain.size());
  EXPECT_FALSE(firmware::ChecksumMatches(plain.data(), plain.size()));
}

TEST(BinPackage, SelectsTypeCaseSensitivelyAndBoundsTheDirectory) {
  std::vector<uint8_t> mp = BuildImage(ImageSpec());
  ImageSpec rdtSpec;
  rdtSpec.rdt = true;
  std::vector<uint8_t> rdt = BuildImage(rdtSpec);
  testsupport::PackageFlashId id{"T2", {0x98, 0xDE, 0x95, 0x32, 0x7A, 0x55, 0x0A}};
  auto package = testsupport::BuildPackage({{"AB", mp}, {"T2", rdt}}, {id});

  firmware::PackageImage found;
  ASSERT_TRUE(firmware::FindPackageImage(package.data(), package.size(), "T2", &found));
  ASSERT_TRUE(found.found);
  EXPECT_EQ(std::vector<uint8_t>(package.begin() + found.offset,
                                 package.begin() + found.offset + found.length),
            rdt);
  ASSERT_TRUE(firmware::FindPackageImage(package.data(), package.size(), "AB", &found));
  EXPECT_TRUE(found.found);
  EXPECT_EQ(found.length, mp.size());
  ASSERT_TRUE(firmware::FindPackageImage(package.data(), package.size(), "ab", &found));
  EXPECT_FALSE(found.found);
  EXPECT_EQ(firmware::FindPackageTypeForFlashId(package.data(), package.size(),
                                                "98 DE 95 32 7A 55 0A"),
            "T2");

  // An entry whose stored offset points past the end is refused.
  auto bad = package;
  size_t entry = 48 + 64;  // first image entry
  bad[entry + 12] = 0x7F;
  EXPECT_FALSE(firmware::FindPackageImage(bad.data(), bad.size(), "AB", &found));
  // A count that claims more entries than the file holds is refused.
  auto huge = package;
  huge[0] = 0x10;
  EXPECT_FALSE(firmware::FindPackageImage(huge.data(), huge.size(), "AB", &found));
  EXPECT_FALSE(found.found);
}

}  // namespace
