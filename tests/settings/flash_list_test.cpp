// The flash list: records from an MP image or FlashInfo.ini, the ID lookup and the selection.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/settings/third_page_test.h"

namespace {

using namespace thirdpage;
using testsupport::MakeFlashRecord;

const std::array<uint8_t, 7> kOther = {0x98, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};

TEST(FlashList, IdLengthFlashNumberAndSecondIds) {
  Station s;
  s.records.push_back(MakeFlashRecord(1, "OTHER", kOther, 3, 2));
  testsupport::FlashRecordBytes two = MakeFlashRecord(8, "TWO", {0x2c, 1, 2, 3, 4, 5, 6}, 3, 8);
  std::memcpy(&two[48], kDefaultId.data(), 7);  // second ID: the default flash with 8 flashes
  s.records.push_back(two);
  s.WriteMpImage("FW/MP/15002C.bin", {GoodImage()}, s.records);
  std::vector<std::string> texts;
  std::string message;
  ASSERT_TRUE(BuildFlashRecords("", false, kDefaultIdText, &texts, &message));
  EXPECT_EQ(texts, (std::vector<std::string>{"Unknown", "Toshiba-TH58-98 3c 98 b3 76 72 08",
                                             "Micron-TWO-2c 01 02 03 04 05 06"}));
  // The record whose own ID matches is skipped for its flash count, even though the second ID
  // of a later record would match it too; that later record answers instead.
  EXPECT_EQ(FindFlashIndex(kDefaultIdText, 4, false, "", ""), 1);
  EXPECT_EQ(FindFlashIndex(kDefaultIdText, 8, false, "", ""), 2);
  EXPECT_EQ(FindFlashIndex(kDefaultIdText, 8, true, "", ""), 0);
  Station::Param("Options", "FlashIDCheckDigital", "1");
  ASSERT_TRUE(BuildFlashRecords("", false, kDefaultIdText, &texts, &message));
  EXPECT_EQ(texts.size(), 4u);  // one byte compared: 98 11 22 ... is listed too
  Station::Param("Options", "FlashIDCheckDigital", "-3");
  ASSERT_TRUE(BuildFlashRecords("", false, kDefaultIdText, &texts, &message));
  EXPECT_EQ(texts.size(), 3u);
}

// The digit count k compares 3 k - 1 characters: from 7 bytes on the whole ID text, so a record
// differing only in its seventh ID byte no longer matches.
TEST(FlashList, CheckDigitsSetTheComparedLength) {
  struct Case {
    const char* digits;  // nullptr: key missing
    std::vector<std::string> listed;
    int found;
  };
  const char* seventhDiffers = "Toshiba-NEAR-98 3c 98 b3 76 72 09";
  const char* exact = "Toshiba-TH58-98 3c 98 b3 76 72 08";
  const char* firstByteOnly = "Toshiba-FAR-98 11 22 33 44 55 66";
  const Case cases[] = {
      {nullptr, {"Unknown", seventhDiffers, exact}, 1},
      {"0", {"Unknown", seventhDiffers, exact}, 1},
      {"1", {"Unknown", seventhDiffers, exact, firstByteOnly}, 1},
      {"6", {"Unknown", seventhDiffers, exact}, 1},
      {"7", {"Unknown", exact}, 2},
      {"8", {"Unknown", exact}, 2},
      {"1000", {"Unknown", exact}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits ? c.digits : "missing");
    Station s;
    s.records.clear();
    s.records.push_back(
        MakeFlashRecord(1, "NEAR", {0x98, 0x3c, 0x98, 0xb3, 0x76, 0x72, 0x09}, 5, 4));
    s.records.push_back(MakeFlashRecord(1, "TH58", kDefaultId, 5, 4));
    s.records.push_back(MakeFlashRecord(1, "FAR", kOther, 5, 4));
    s.WriteMpImage("FW/MP/15002C.bin", {GoodImage()}, s.records);
    if (c.digits) Station::Param("Options", "FlashIDCheckDigital", c.digits);
    std::vector<std::string> texts;
    std::string message;
    ASSERT_TRUE(BuildFlashRecords("", false, kDefaultIdText, &texts, &message));
    EXPECT_EQ(texts, c.listed);
    ASSERT_TRUE(BuildFlashRecords("", true, "", &texts, &message));
    EXPECT_EQ(FindFlashIndex(kDefaultIdText, 0, false, "", ""), c.found);
  }
}

TEST(FlashList, RecordCountIsBoundedByTheImage) {
  Station s;
  s.WriteMpImage("FW/MP/15002C.bin", {}, s.records, 0xFFFFFFFFll);
  std::vector<std::string> texts;
  std::string message;
  ASSERT_TRUE(BuildFlashRecords("", true, "", &texts, &message));
  EXPECT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[1], "Toshiba-TH58-98 3c 98 b3 76 72 08");
  s.dir.Write("FW/MP/15002C.bin", "nothing of an image here, nothing at all.......");
  EXPECT_FALSE(BuildFlashRecords("", true, "", &texts, &message));
  EXPECT_EQ(message, "MP Bin Code Fail");
  EXPECT_EQ(texts, std::vector<std::string>{"Unknown"});
}

TEST(FlashList, FromTheDataBase) {
  Station s;
  Station::Tool("General Info", "UseFlashDBFile", "1");
  s.dir.Write(
      "Configuration/System/FlashInfo.ini",
      "[General Info]\r\nTotalCount=3\r\n"
      "[Flh_1]\r\nFlh_MakeCode=TOSHIBA\r\nFlh_PartNo=TH58\r\nFlh_ID=98 3c 98 b3 76 72 08\r\n"
      "Flh_Number=4\r\nFlh_Capacity=131072\r\nFlh_Type=TLC_16K\r\nFlh_TLCECC=1F\r\n"
      "Flh_TLCTestLoop=-1\r\nFlh_SLCTestLoop=12\r\n"
      "[Flh_2]\r\nFlh_MakeCode=Micron\r\nFlh_PartNo=B27\r\nFlh_ID=2c 44 44 4b a9 00 00\r\n");
  std::vector<std::string> texts;
  std::string message;
  ASSERT_TRUE(BuildFlashRecords("", true, "", &texts, &message));
  EXPECT_EQ(texts, (std::vector<std::string>{"Unknown", "TOSHIBA-TH58-98 3c 98 b3 76 72 08",
                                             "Micron-B27-2c 44 44 4b a9 00 00"}));
  EXPECT_EQ(g_FlashList[1][1], 1);
  EXPECT_EQ(g_FlashList[1][2], 5);
  EXPECT_EQ(g_FlashList[1][55], 0x1F);
  EXPECT_EQ(g_FlashList[1][57], 0);  // a negative loop count is none, not 255 loops
  EXPECT_EQ(g_FlashList[1][58], 12);
}

// A data base claiming more entries than any station holds is read only as far as the flash-ID
// lookup reads it.
TEST(FlashList, DataBaseCountIsBounded) {
  Station s;
  Station::Tool("General Info", "UseFlashDBFile", "1");
  for (const char* total : {"5000", "2147483647"}) {
    s.dir.Write("Configuration/System/FlashInfo.ini",
                std::string("[General Info]\r\nTotalCount=") + total +
                    "\r\n[Flh_4095]\r\nFlh_MakeCode=Micron\r\nFlh_PartNo=LAST\r\n"
                    "[Flh_4096]\r\nFlh_MakeCode=Micron\r\nFlh_PartNo=BEYOND\r\n");
    std::vector<std::string> texts;
    std::string message;
    ASSERT_TRUE(BuildFlashRecords("", true, "", &texts, &message)) << total;
    ASSERT_EQ(texts.size(), 4096u) << total;
    EXPECT_EQ(texts.back(), "Micron-LAST-") << total;
    EXPECT_EQ(g_FlashList.size(), 4096u);
  }
}

TEST(FlashList, SelectionFillsThePage) {
  Station s;
  testsupport::FlashRecordBytes r = MakeFlashRecord(1, "TH58", kDefaultId, 5, 4);
  r[55] = 5;
  r[60] = 3;
  s.records = {r};
  s.WriteMpImage("FW/MP/15002C.bin", {GoodImage()}, s.records);
  s.Open();
  s.C(kIdcFlash)->SetCurSel(1);
  s.page.OnCbnSelchangeFlash();
  EXPECT_EQ(s.C(kIdcEcc)->GetLBText(s.C(kIdcEcc)->GetCurSel()), "5");
  EXPECT_EQ(s.C(kIdcRdtMaxBad)->GetLBText(s.C(kIdcRdtMaxBad)->GetCurSel()), "3");
  EXPECT_EQ(s.Text(kIdcTotalCapacity), "128GB");
  struct Case {
    const char* size;
    const char* shown;
  } cases[] = {
      {"1048575", "1023GB"}, {"1023", "1023MB"}, {"1048576", "1TB"}, {"1081344", "1056GB"}};
  for (const Case& c : cases) {
    Station::Param("Flash Info", "Current_DeviceSize", c.size);
    s.page.OnCbnSelchangeFlash();
    EXPECT_EQ(s.Text(kIdcTotalCapacity), c.shown);
  }
  Station::Param("Flash Info", "Current_DeviceSize", "540672");
  s.page.CheckDlgButton(kIdcSetSsdSize, 1);
  s.page.OnCbnSelchangeFlash();
  EXPECT_EQ(s.Text(kIdcSsdSize), "480");
}

// Manual lists every part of the image and leaves the choice to the engineer.
TEST(FlashList, ManualListsEveryPartAndSelectsNone) {
  Station s;
  s.records.push_back(MakeFlashRecord(1, "OTHER", kOther, 3, 2));
  s.WriteMpImage("FW/MP/15002C.bin", {GoodImage()}, s.records);
  s.Open();
  s.C(kIdcFlash)->SetCurSel(1);
  s.page.OnBnClickedManual();
  ASSERT_EQ(s.C(kIdcFlash)->GetCount(), 3);
  EXPECT_EQ(s.C(kIdcFlash)->GetLBText(2), "Toshiba-OTHER-98 11 22 33 44 55 66");
  EXPECT_EQ(s.C(kIdcFlash)->GetCurSel(), ui::kErr);
  EXPECT_TRUE(s.C(kIdcDetect)->IsWindowEnabled());
  EXPECT_TRUE(s.C(kIdcManual)->IsWindowEnabled());
}

TEST(FlashList, Tables) {
  EXPECT_EQ(MapFlashCapacity(true, 16384), 0u);
  EXPECT_EQ(MapFlashCapacity(true, 12345), 0u);
  EXPECT_EQ(MapFlashCapacity(false, 33), 174080u);
  EXPECT_EQ(MapFlashCapacity(false, 34), 0u);
  EXPECT_EQ(FlashVendorCode("SAMSUNG"), 0);
  EXPECT_EQ(FlashVendorCode("nobody"), 8);
  EXPECT_EQ(FlashTypeCode("slc"), 11);
  EXPECT_EQ(FlashTypeCode("QLC"), 2);
  uint8_t out[3] = {};
  EXPECT_EQ(ParseHexBytes("2c 88 01", out, 3), 3);
  EXPECT_EQ(out[0], 0x2C);
  EXPECT_EQ(out[2], 0x01);
}

}  // namespace
