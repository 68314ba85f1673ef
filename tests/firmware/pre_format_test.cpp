// The pre-format against the simulated drive: the MP block with its SMART set-up, the result
// record, the DPS table, and the RDT form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "firmware/dps_tables.h"
#include "platform/format.h"
#include "tests/support/bring_up_station.h"

namespace {

using testsupport::BringUpStation;

constexpr const char* kParam = ".\\param.ini";
constexpr const char* kMpt = ".\\Configuration\\System\\RUZeriSetting.ini";

std::string Hex(const uint8_t* p, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += Format(i ? " %02X" : "%02X", p[i]);
  return s;
}

std::vector<uint8_t> DriveBlock(BringUpStation& station, uint32_t block) {
  std::vector<uint8_t> out(sim::InfoBlocks::Size(block));
  station.OnDrive([&](sim::Controller& d) {
    return d.GetInfo().Read(block, out.data(), static_cast<uint32_t>(out.size()));
  });
  return out;
}

std::unique_ptr<CSlotWorker> Recorded() {
  auto worker = testsupport::StartedRunWorker();
  for (uint32_t i = 0; i < 512; ++i) worker->m_pInfoBlock2[i] = static_cast<uint8_t>(i * 7);
  return worker;
}

TEST(PreFormat, MpFormLeavesTheRecordAndTheSmartAreaOnTheDrive) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok()) << station.error();
  station.Ini(kMpt, "General Info", "SmartIDArray", "C2,01 09");
  auto worker = Recorded();
  ASSERT_TRUE(worker->PreFormat(true, nullptr, 10, false, false, 0)) << worker->m_strErrorMsg;
  const uint8_t* block = worker->m_pWorkBuf2;
  EXPECT_EQ(Hex(block + 512, 10), "01 32 0B 00 00 00 00 00 00 01");
  EXPECT_EQ(Hex(block + 528, 10), "09 00 12 00 00 00 00 00 00 06");
  EXPECT_EQ(Hex(block + 544, 10), "C2 00 23 00 00 03 00 03 00 08");
  EXPECT_EQ(std::vector<uint8_t>(block + 560, block + 1024), std::vector<uint8_t>(464, 0));
  std::vector<uint8_t> record = DriveBlock(station, 0), smart = DriveBlock(station, 1);
  EXPECT_EQ(0, std::memcmp(record.data(), worker->m_pInfoBlock2, 512));
  EXPECT_EQ(0, std::memcmp(smart.data(), block + 512, 512));
  EXPECT_TRUE(station.ReportHas("   Smart ID Array: C2,01 09 \r\n"));
  EXPECT_TRUE(station.ReportHas("     - PreFormat ResultCode:255"));
  EXPECT_TRUE(station.ReportHas("[ Success ] PreFormat-WriteInfo process OK.- Total take "));
  EXPECT_FALSE(station.ReportHas("Write DPS Table"));
}

TEST(PreFormat, SmartSetEdits) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  struct Case {
    const char* ids;
    std::vector<std::pair<const char*, const char*>> options;
    std::vector<std::pair<int, uint8_t>> slots;  // slot, ID byte
  } cases[] = {
      {"", {}, {{0, 0x01}, {14, 0xC2}, {19, 0xF2}, {20, 0x00}}},
      {"0", {{"EnableSmartB7", "1"}, {"DisableSmartB7", "1"}}, {{19, 0xF2}, {20, 0xB7}}},
      {"", {{"DisableSmartC2", "1"}}, {{14, 0x00}, {15, 0xC4}}},
      {"01 03 02", {}, {{0, 0x01}, {1, 0x02}, {2, 0x03}}},
      {"F6 F5 01", {{"SwapF5F6", "1"}}, {{1, 0xF6}, {2, 0xF5}}},
      {"F5 01", {{"SwapF5F6", "1"}}, {{1, 0xF5}}},
      {"99 01", {}, {{0, 0x01}, {1, 0x00}}},
  };
  for (const Case& c : cases) {
    for (const char* key : {"EnableSmartB7", "DisableSmartB7", "DisableSmartC2", "SwapF5F6"})
      station.Ini(kParam, "Options", key, "0");
    station.Ini(kMpt, "General Info", "SmartIDArray", c.ids);
    for (const auto& o : c.options) station.Ini(kParam, "Options", o.first, o.second);
    auto worker = Recorded();
    ASSERT_TRUE(worker->BuildPreFormatBlock()) << c.ids;
    for (const auto& s : c.slots) {
      EXPECT_EQ(worker->m_pWorkBuf2[512 + 16 * s.first], s.second) << c.ids << " slot " << s.first;
    }
  }
  // A swap keeps the other 15 bytes of both slots.
  station.Ini(kMpt, "General Info", "SmartIDArray", "F6 F5 01");
  station.Ini(kParam, "Options", "SwapF5F6", "1");
  auto worker = Recorded();
  ASSERT_TRUE(worker->BuildPreFormatBlock());
  EXPECT_EQ(worker->m_pWorkBuf2[512 + 16 * 1 + 8], 0x13) << "F5's byte 8 stays in its slot";

  struct Override {
    const char* value;
    uint8_t byte;
  };
  const Override overrides[] = {
      {"AA", 0xAA}, {"123", 0x12}, {"7", 0x07}, {"f0f", 0xF0}, {"1G", 0x01}};
  for (const Override& o : overrides) {
    station.Ini(kParam, "Smart_Array", "Byte_0", o.value);
    ASSERT_TRUE(worker->BuildPreFormatBlock());
    EXPECT_EQ(worker->m_pWorkBuf2[512], o.byte) << o.value;
  }
  station.Ini(kParam, "Smart_Array", "Smart_FileName", ".\\smart.bin");
  station.m_dir.Write("smart.bin", std::string(511, 'x'));
  EXPECT_FALSE(worker->BuildPreFormatBlock());
  EXPECT_EQ(worker->m_strErrorCode, "S_xMB");
  EXPECT_EQ(worker->m_strErrorMsg, "Smart Array File Size != 512 (511) !!!");
  station.m_dir.Write("smart.bin", std::string(512, 's'));
  ASSERT_TRUE(worker->BuildPreFormatBlock());
  EXPECT_EQ(worker->m_pWorkBuf2[1023], 's');
  EXPECT_TRUE(station.ReportHas("Modify Smart Array: from OutSide File .\\smart.bin"));
}

TEST(PreFormat, FailingResultNamesTheAddressesAndCes) {
  BringUpStation station(
      "PreFormatResult=12\nPreFormatFailCE=0,3\nPreFormatFieldSizes=2/1/11/8\n"
      "PreFormatFailAddr=0x00392C11\n");
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = Recorded();
  EXPECT_FALSE(worker->PreFormat(true, nullptr, 10, false, false, 0));
  EXPECT_EQ(worker->m_strErrorCode, "F_H07");
  EXPECT_EQ(worker->m_strErrorMsg, "Issue PreFormat-WriteInfoBlock Command Failed !!!");
  EXPECT_TRUE(
      station.ReportHas("     - PreFormat fail addr: index=0, CE=3, Die=1, Block=300, Page=17"));
  EXPECT_FALSE(station.ReportHas("index=1"));
  EXPECT_EQ(worker->m_strFailDetail, "Err Code: 12*Fail CE: 0, 3, ");
  EXPECT_EQ(worker->m_bFailDetail, 1);
  EXPECT_EQ(worker->m_bPreFormat, 12);
  EXPECT_NE(DriveBlock(station, 0)[100], worker->m_pInfoBlock2[100]) << "nothing was written";
}

TEST(PreFormat, RefusedResultReadCountsAsFailure) {
  BringUpStation station("FailCommand=21:07\n");
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = Recorded();
  EXPECT_FALSE(worker->PreFormat(false, nullptr, 5, false, false, 0));
  EXPECT_EQ(worker->m_strErrorCode, "F_H07");
  EXPECT_EQ(worker->m_strErrorMsg, "Issue PreFormat RDT Command Failed !!!");
  EXPECT_EQ(
      station.ReportCount("     - PreFormat fail addr: index=0, CE=0, Die=0, Block=0, Page=0"), 1u);
  EXPECT_EQ(
      station.ReportCount("     - PreFormat fail addr: index=1, CE=0, Die=0, Block=0, Page=0"), 1u);
  EXPECT_EQ(worker->m_strFailDetail, "Err Code: 0*Fail CE: ");
  EXPECT_EQ(worker->m_bPreFormat, 0) << "the RDT form keeps no result code";
}

TEST(PreFormat, DpsTableAfterAPass) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  struct Case {
    uint8_t tlc, mlc;
    uint32_t die;
    const unsigned char* table;
    const char* name;
    size_t zeroFrom;
  } cases[] = {{1, 0, 4, kDPS_Data_TLC_128G, "DPS_Data_TLC_128G", 1416},
               {1, 0, 3, kDPS_Data_TLC_64G, "DPS_Data_TLC_64G", 1382},
               {0, 1, 4, kDPS_Data_MLC_128G, "DPS_Data_MLC_128G", 741},
               {0, 1, 3, nullptr, nullptr, 0}};
  for (const Case& c : cases) {
    station.OnDrive([](sim::Controller& d) {
      std::vector<uint8_t> zero(2048, 0);
      return d.GetInfo().Write(3, zero.data(), 2048);
    });
    auto worker = Recorded();
    worker->m_bDPSTable = 1;
    worker->m_bTLCFlash = c.tlc;
    worker->m_bMLCFlash = c.mlc;
    worker->m_nDieSizeCode = c.die;
    ASSERT_TRUE(worker->PreFormat(true, nullptr, 10, false, false, 0)) << worker->m_strErrorMsg;
    std::vector<uint8_t> stored = DriveBlock(station, 3);
    if (c.table == nullptr) {
      EXPECT_EQ(stored, std::vector<uint8_t>(2048, 0));
      EXPECT_FALSE(station.ReportHas("Write DPS Table"));
      continue;
    }
    EXPECT_EQ(stored, std::vector<uint8_t>(c.table, c.table + 2048)) << c.name;
    EXPECT_NE(c.table[c.zeroFrom - 1], 0) << c.name;
    EXPECT_EQ(std::vector<uint8_t>(c.table + c.zeroFrom, c.table + 2048),
              std::vector<uint8_t>(2048 - c.zeroFrom, 0));
    EXPECT_TRUE(station.ReportHas(Format("Write DPS Table: %s done.", c.name))) << c.name;
  }
  station.Ini(kParam, "Options", "skip_write_DPSTable", "1");
  auto worker = Recorded();
  worker->m_bDPSTable = 1;
  worker->m_bTLCFlash = 1;
  worker->m_nDieSizeCode = 4;
  ASSERT_TRUE(worker->PreFormat(true, nullptr, 10, false, false, 0));
  EXPECT_FALSE(station.ReportHas("Write DPS Table"));
}

TEST(PreFormat, RdtFormSendsTheParameterBlockOrNothing) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  auto worker = Recorded();
  worker->m_strDriveSN = "SN01";
  ASSERT_TRUE(worker->PreFormat(false, nullptr, 5, true, false, 0x000F)) << worker->m_strErrorMsg;
  std::vector<uint8_t> kept =
      station.OnDrive([](sim::Controller& d) { return d.PreFormatRdtBlock(); });
  ASSERT_EQ(kept.size(), 512u);
  EXPECT_EQ(0, std::memcmp(kept.data(), "RDT", 3));
  EXPECT_EQ(kept[29], 1) << "the RDT option";
  EXPECT_EQ(kept[416], 0x0F);
  EXPECT_TRUE(station.ReportHas("[ Success ] PreFormat process OK.- Total take "));

  station.Ini(".\\paramFDB.ini", "RDT", "Cycle", "31");
  uint32_t before = station.OnDrive([](sim::Controller& d) { return d.PreFormatCount(); });
  EXPECT_FALSE(worker->PreFormat(false, nullptr, 5, false, false, 0));
  EXPECT_EQ(worker->m_strErrorCode, "S_x32");
  EXPECT_TRUE(station.ReportHas("RDT Loop(SLC+xLC) must be <= 30 Loops !!"));
  EXPECT_EQ(station.OnDrive([](sim::Controller& d) { return d.PreFormatCount(); }), before)
      << "a setting error sends nothing";
}

TEST(PreFormat, AccessKeyRefusedBeforeTheCommand) {
  BringUpStation station("FailCommand=8A*20\n");
  ASSERT_TRUE(station.ok());
  auto worker = Recorded();
  EXPECT_FALSE(worker->PreFormat(true, nullptr, 10, false, false, 0));
  EXPECT_EQ(worker->m_strErrorCode.substr(0, 3), "I_H");
  EXPECT_EQ(worker->m_strErrorMsg, "Issue AP_Key Failed before PreFormat !!!");
  EXPECT_EQ(station.OnDrive([](sim::Controller& d) { return d.PreFormatCount(); }), 0u);
}

}  // namespace
