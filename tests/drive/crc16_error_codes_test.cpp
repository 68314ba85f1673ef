#include <gtest/gtest.h>

#include <string>

#include "drive/crc16.h"
#include "drive/error_codes.h"
#include "drive/slot_worker.h"

namespace {

TEST(Crc16, ModbusVariantGivesPublishedCheckValue) {
  CCrc16 crc;
  uint16_t reg = 0;
  crc.Init(reg);
  crc.Compute(reg, "");
  EXPECT_EQ(reg, 0xFFFF);
  crc.Compute(reg, "12345");
  crc.Compute(reg, "6789");  // line by line gives the same as the whole text
  EXPECT_EQ(reg, 0x4B37);
}

TEST(Crc16, GenibusVariantGivesPublishedCheckValue) {
  CCrc16 crc;
  uint16_t reg = 0;
  crc.InitCcitt(reg);
  const std::string text = "123456789";
  crc.UpdateCcitt(reg, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  crc.FinalCcitt(reg);
  EXPECT_EQ(reg, 0xD64E);

  crc.InitCcitt(reg);
  crc.UpdateCcitt(reg, nullptr, 0);
  crc.FinalCcitt(reg);
  EXPECT_EQ(reg, 0x0000);
}

class ErrorCodeMap : public ::testing::Test {
 protected:
  void SetUp() override { InitErrorCodeMap(); }
  void TearDown() override { g_ErrorCodeMap.clear(); }
};

TEST_F(ErrorCodeMap, HoldsAllCodesOnceWithTheirGroupValues) {
  EXPECT_EQ(g_ErrorCodeMap.size(), 350u);
  EXPECT_EQ(g_ErrorCodeMap.at("S_x01"), 0x000u);
  EXPECT_EQ(g_ErrorCodeMap.at("M_T60"), 0x13Bu);
  EXPECT_EQ(g_ErrorCodeMap.at("I_V02"), 0x472u);  // last of 115
  EXPECT_EQ(g_ErrorCodeMap.at("H_x10"), 0xB09u);
  EXPECT_EQ(g_ErrorCodeMap.count("T_X06"), 1u);
  EXPECT_EQ(g_ErrorCodeMap.count("T_x06"), 0u);
  InitErrorCodeMap();  // a second fill starts from an empty map
  EXPECT_EQ(g_ErrorCodeMap.size(), 350u);
}

TEST_F(ErrorCodeMap, NumericFormOfRepresentativeAndExceptionalCodes) {
  struct Case {
    const char* code;
    const char* number;
  } cases[] = {
      {"I_x24", "0x417"}, {"I_I24", "0x417"}, {"F_T10", "0x331"}, {"F_T27", "0x331"},
      {"F_x50", "0x340"}, {"S_x28", "0x01C"}, {"S_x29", "0x01B"}, {"T_01 ", "0x600"},
      {"T_01", "0xFFF"},  {"H_F8", "0xFFF"},  {"UID_C", "UID_C"}, {"PASS", "PASS"},
      {"I", "I"},         {"", ""},           {"A_", "0xFFF"},    {"I_xA9", "0x46E"},
      {"T_X06", "0x605"}, {"Z_x01", "0x800"}, {"R_x08", "0xA07"}, {"D_D01", "0x512"},
      {"P_x19", "0x212"}, {"A_L09", "0x708"}, {"I_E01", "0x400"}, {"I_T51", "0x432"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CSlotWorker::ErrorCodeToNumber(c.code), c.number) << c.code;
  }
}

}  // namespace
