// The parameter page's image choices: names, outer layers, headers and the check before saving.
#include "settings/image_check.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/settings/third_page_test.h"

namespace {

using namespace thirdpage;
using testsupport::ImageSpec;

std::vector<uint8_t> Image(const ImageSpec& spec) { return testsupport::BuildImage(spec); }

struct Loading : Station {
  Loading() {
    Open();
    Edit();
  }
  // Writes an MP package of the images at name and loads it with "Load".
  std::string LoadMp(const std::string& name, const std::vector<std::vector<uint8_t>>& images) {
    WriteMpImage(name, images, records);
    ui.AnswerFileDialog(dir.File(name));
    EXPECT_TRUE(ui.Click(page, kIdcLoadMpBin));
    std::vector<std::string> texts = ui.MessageTexts();
    return texts.empty() ? std::string() : texts.back();
  }
};

TEST(ThirdPageImages, FileNameMustStartWithTheProductCode) {
  struct Case {
    const char* name;
    bool passes;
  } cases[] = {
      {"15002c.bin", false}, {"x15002C.bin", false}, {"15002CX.bin", true}, {"15002C.bin", true}};
  for (const Case& c : cases) {
    Loading s;
    std::string shown = s.LoadMp(c.name, {GoodImage()});
    EXPECT_EQ(shown.empty(), c.passes) << c.name << ": " << shown;
    EXPECT_EQ(s.Text(kIdcMpBin).empty(), !c.passes) << c.name;
    EXPECT_EQ(s.C(kIdcSave)->IsWindowEnabled(), c.passes) << c.name;
  }
}

TEST(ThirdPageImages, HeaderChecksOfTheMpLoad) {
  ImageSpec badSum;
  badSum.breakPramSum = true;
  ImageSpec badNormal;
  badNormal.breakNormalSum = true;
  ImageSpec skew;
  skew.sizeSkew = 1;
  ImageSpec noMark;
  noMark.endMark = false;
  struct Case {
    std::vector<std::vector<uint8_t>> images;
    const char* starts;
  } cases[] = {{{Image(badSum)}, "PRAM Code CHKSUM NOT matched"},
               {{Image(badNormal)}, "Normal Code CHKSUM NOT matched"},
               {{Image(skew)}, "Check File Size NOT matched"},
               {{Image(noMark)}, "Invalid Header(Don't matched 55AA) !!!\nPS-"},
               {{GoodImage(), Image(badSum)}, "PRAM Code CHKSUM NOT matched"}};
  for (const Case& c : cases) {
    Loading s;
    // A list built from another image stays when the new one is refused.
    s.records.push_back(testsupport::MakeFlashRecord(0, "K9", {0xec, 1, 2, 3, 4, 5, 6}, 3, 2));
    std::string shown = s.LoadMp("15002C.bin", c.images);
    EXPECT_EQ(shown.rfind(c.starts, 0), 0u) << shown;
    EXPECT_EQ(s.C(kIdcFlash)->GetCount(), 2);
  }
  Loading s;
  s.records.push_back(testsupport::MakeFlashRecord(0, "K9", {0xec, 1, 2, 3, 4, 5, 6}, 3, 2));
  EXPECT_EQ(s.LoadMp("15002C.bin", {GoodImage(), GoodImage()}), "");
  EXPECT_EQ(s.C(kIdcFlash)->GetCount(), 3);
}

TEST(ThirdPageImages, UMarkFollowsTheSecondVersionList) {
  Loading s;
  s.C(kIdcFw1)->SetCurSel(30);
  s.page.Notify(kIdcFw1, ui::Event::kSelChange);
  EXPECT_TRUE(s.page.m_bUMarkRequired);
  ImageSpec b;
  b.version = "B1B2C";
  EXPECT_EQ(s.LoadMp("15002C.bin", {Image(b)}), "Load Bin File NOT UltraMLC FW (B) !!!\n");
}

TEST(ThirdPageImages, CheckBeforeSaving) {
  ImageCheckForm form = MpSaveCheckForm();
  testsupport::TempDir dir;
  auto check = [&](const std::vector<uint8_t>& image) {
    std::vector<uint8_t> bytes =
        testsupport::ScrambleWithChecksum(testsupport::BuildFlashPackage({image}, {}));
    testsupport::WriteBytes(dir.File("x.bin"), bytes);
    std::string message;
    return CheckImageFile(dir.File("x.bin"), form, &message) ? std::string("ok") : message;
  };
  ImageSpec ic;
  ic.icType = 3112;
  EXPECT_EQ(check(Image(ic)), "IC Type on Header NOT 3111 (3112) !!!\n");
  ImageSpec sums;
  sums.breakPramSum = true;
  sums.breakNormalSum = true;
  EXPECT_EQ(check(Image(sums)), "ok");
  std::string message;
  EXPECT_FALSE(CheckImageFile(dir.File("gone.bin"), form, &message));
  EXPECT_EQ(message, "Open MP Binary File Failed !!\nMP BIN File: " + dir.File("gone.bin"));
}

TEST(ThirdPageImages, OuterLayersAreBoundedByThePayload) {
  testsupport::TempDir dir;
  ImageCheckForm form = MpLoadForm();
  auto check = [&](std::vector<uint8_t> content, bool scramble = true) {
    if (scramble) content = testsupport::ScrambleWithChecksum(content);
    testsupport::WriteBytes(dir.File("x.bin"), content);
    std::string message;
    return CheckImageFile(dir.File("x.bin"), form, &message) ? std::string("ok") : message;
  };
  const std::string read =
      "Read MP BIN Code Failed !!!\nMP BIN File: " + dir.File("x.bin") + "\nNot Security CTL";
  std::vector<uint8_t> package = testsupport::BuildFlashPackage({GoodImage()}, {});
  EXPECT_EQ(check(package), "ok");
  EXPECT_EQ(check(testsupport::Frame(testsupport::ScrambleWithChecksum(package)), false), "ok");
  std::vector<uint8_t> lower = package;
  std::memcpy(&lower[8], "KESTRO", 6);
  EXPECT_EQ(check(lower), "ok");
  std::vector<uint8_t> mark = package;
  std::memcpy(&mark[8], "Other!", 6);
  EXPECT_EQ(check(mark), "Read MP BIN Code Failed !!!\n");
  std::vector<uint8_t> manyRecords = package;
  manyRecords[4] = 0xFF;  // R far beyond the payload
  EXPECT_EQ(check(manyRecords), read);
  std::vector<uint8_t> offset = package;
  offset[48 + 12] = 0x7F;  // image 0 far outside
  EXPECT_EQ(check(offset), read);
  std::vector<uint8_t> small = testsupport::BuildFlashPackage({std::vector<uint8_t>(100, 0)}, {});
  EXPECT_EQ(check(small), read);
  EXPECT_EQ(check(package, false).rfind("MP Bin Code Fail", 0), 0u);
  testsupport::WriteBytes(dir.File("empty.bin"), {});
  std::string message;
  EXPECT_FALSE(CheckImageFile(dir.File("empty.bin"), form, &message));
  EXPECT_EQ(message, "File Size of MP BIN Code = 0 !!!\nMP BIN File: " + dir.File("empty.bin"));
}

TEST(ThirdPageImages, BurnInImageMayCarryAPad) {
  testsupport::TempDir dir;
  ImageCheckForm burn = BurnInLoadForm();
  burn.requireRdt = true;
  std::vector<uint8_t> rdt = GoodImage(true);
  rdt.insert(rdt.end(), 512, 0);  // 1024 + P + N bytes
  auto check = [&](const ImageCheckForm& form, const std::vector<uint8_t>& image) {
    testsupport::WriteBytes(dir.File("x.bin"), testsupport::ScrambleWithChecksum(
                                                   testsupport::BuildFlashPackage({image}, {})));
    std::string message;
    return CheckImageFile(dir.File("x.bin"), form, &message) ? std::string("ok") : message;
  };
  EXPECT_EQ(check(burn, rdt), "ok");
  EXPECT_EQ(check(MpLoadForm(), rdt).rfind("Check File Size NOT matched", 0), 0u);
  static const char kNoMark[] = "Invalid BIN Header(\0\0\0) !!!\nMust Mark RDT";
  EXPECT_EQ(check(burn, GoodImage(false)), std::string(kNoMark, sizeof kNoMark - 1));
  EXPECT_TRUE(ImageNameMatches("15002T1.bin", 'T'));
  EXPECT_FALSE(ImageNameMatches("15002C1.bin", 'T'));
}

}  // namespace
