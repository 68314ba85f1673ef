// The info-block writer: the record it builds from the settings and the device object.
#include "firmware/info_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "drive/block_info_record.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "tests/support/bring_up_station.h"

namespace {

using testsupport::BringUpStation;

constexpr const char* kParam = ".\\param.ini";
constexpr const char* kFdb = ".\\paramFDB.ini";
constexpr const char* kMpt = ".\\Configuration\\System\\RUZeriSetting.ini";

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
std::string Bytes(const uint8_t* p, size_t n) {
  return std::string(reinterpret_cast<const char*>(p), n);
}

std::unique_ptr<CSlotWorker> Writer() {
  auto worker = testsupport::StartedRunWorker();
  worker->m_strDriveSN = "ABCDE";
  worker->m_bICVersion1 = 1;
  return worker;
}

TEST(InfoBlockWriter, IdentityTextsAndFixedMarks) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  station.Ini(kParam, "General Info", "WorkingNo", "WO1234567890ABCDEFGH");
  station.Ini(kParam, "General Info", "ModelName", "ZN MODEL");
  station.Ini(kParam, "Options", "VendorInfo", "ABC");
  platform::FixedDateGuard date(2024, 3, 5, 12, 34);
  auto worker = Writer();
  worker->m_bICFWIsSBRM07 = 1;
  worker->m_wCEMap = 0x000F;
  ASSERT_TRUE(worker->WriteInfoBlock(false, false, nullptr, false)) << worker->m_strErrorMsg;
  const uint8_t* rec = worker->m_pInfoBlock2;
  EXPECT_EQ(Bytes(rec, 6), "Kestro");
  EXPECT_EQ(Bytes(rec + 18, 20), "BADC E" + std::string(14, ' '));
  EXPECT_EQ(Bytes(rec + 38, 10), "NZM DOLE  ");
  EXPECT_EQ(Bytes(rec + 476, 16), "WO1234567890ABCD");
  EXPECT_EQ(Bytes(rec + 140, 4), std::string("\x42\x41\x00\x43", 4));
  EXPECT_EQ(Bytes(rec + 198, 4), std::string("\x20\x20\x08\x74", 4));
  EXPECT_EQ(rec[202], 1);
  EXPECT_EQ(rec[87], 25);
  EXPECT_EQ(rec[465], 2);
  EXPECT_EQ(rec[466], 10);
  EXPECT_EQ(rec[500], 2);
  EXPECT_EQ(rec[470] & 3, 1) << "special flash firmware";
  EXPECT_EQ(Bytes(rec + 506, 3), std::string("\x34\x85\x89", 3)) << "5 March 2024 12:34";
  int programMonth = rec[467] >> 4;
  EXPECT_TRUE(programMonth >= 1 && programMonth <= 12) << "the program file's date";
  EXPECT_EQ(rec[401 + 19] | rec[401 + 20] << 8, 0x000F) << "the drive's CE map in the run info";
  EXPECT_EQ(rec[401 + 44], 16) << "bad-block status map without a block-information file";
  EXPECT_TRUE(station.ReportHas("[ Success ] Modify InfoBlock OK."));

  worker->m_strDriveSN.clear();
  EXPECT_FALSE(worker->WriteInfoBlock(false, false, nullptr, false));
  EXPECT_EQ(worker->m_strErrorCode, "S_x21");
  EXPECT_EQ(worker->m_strErrorMsg, "Serial Number is empty !!!");
}

TEST(InfoBlockWriter, RunInformationFromTheDriveOnlyWithItsMark) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  auto worker = Writer();
  uint8_t block[64] = {'Z', 'N', 'R', 'T'};
  block[50] = 'V';
  ASSERT_TRUE(worker->WriteInfoBlock(false, false, block, true));
  EXPECT_EQ(worker->m_pInfoBlock2[401 + 50], 'V');
  EXPECT_TRUE(station.ReportHas("InfoBlock Get Temperature log 64 bytes"));
  block[0] = 'X';
  ASSERT_TRUE(worker->WriteInfoBlock(false, false, block, true));
  EXPECT_EQ(worker->m_pInfoBlock2[401 + 50], 0);
  EXPECT_TRUE(station.ReportHas("InfoBlock Reset Temperature log 64 bytes"));
}

// The drive's own run information keeps a bad-block status map it set; the erase-check bit is
// the setting's.
TEST(InfoBlockWriter, RunInformationKeysOverTheDrivesRecord) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  platform::SetProgramFolder(station.m_dir.path());
  // The slot's block-information file flags CE 2: 126 RDT bad blocks in plane 1, over half of
  // 1,000 blocks a CE on 2 dies of 2 planes.
  auto file = std::make_unique<BlockInfoRecord>();
  file->Clear();
  std::memcpy(file->bytes, "RDT", 3);
  file->SetU32(23104, 126);
  station.m_dir.Write("Configuration/Temp/#1.bin", Bytes(file->bytes, BlockInfoRecord::kSize));
  struct Case {
    uint16_t driveMap;  // CEBitMapForBBStatus of the drive's record
    uint8_t driveFlags;
    const char* eraseCheck;  // MP_EraseCheckStatus, null: absent
    uint16_t map;
    int eraseBit;
  } cases[] = {
      {0x0003, 0x00, nullptr, 0x0003, 0}, {0x0000, 0x00, nullptr, 0x0004, 0},
      {0xFFFF, 0x00, nullptr, 0x0004, 0}, {0x0003, 0x01, "0", 0x0003, 0},
      {0x0003, 0x01, nullptr, 0x0003, 0}, {0x0003, 0x00, "1", 0x0003, 1},
  };
  for (const Case& c : cases) {
    platform::DeleteFile(kParam);
    if (c.eraseCheck) station.Ini(kParam, "Options", "MP_EraseCheckStatus", c.eraseCheck);
    auto worker = Writer();
    worker->m_nBlocksPerCE = 1000;
    worker->m_nDiePerCE = 2;
    worker->m_nPlaneCount = 2;
    uint8_t block[64] = {'Z', 'N', 'R', 'T'};
    block[12] = c.driveFlags;
    block[44] = static_cast<uint8_t>(c.driveMap);
    block[45] = static_cast<uint8_t>(c.driveMap >> 8);
    ASSERT_TRUE(worker->WriteInfoBlock(false, false, block, true)) << worker->m_strErrorMsg;
    const uint8_t* ri = worker->m_pInfoBlock2 + 401;
    EXPECT_EQ(ri[44] | ri[45] << 8, c.map) << std::hex << c.driveMap;
    EXPECT_EQ(ri[12] & 1, c.eraseBit) << std::hex << c.driveMap << " " << int{c.driveFlags};
  }
  platform::SetProgramFolder("");
}

TEST(InfoBlockWriter, CapacityRules) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  struct Case {
    std::vector<std::array<const char*, 4>> keys;
    uint32_t lba;
    const char* line;
  } cases[] = {
      {{{kParam, "Options", "Use Partial Size", "1"},
        {kFdb, "Flash Info", "Flh_Capacity", "131072"}},
       234441648,
       "Use Partial Size, 128 GB -> 120 GB."},
      {{{kParam, "Options", "SetSSDSize", "240"}}, 468862128, "ssd size=240(GB)"},
      {{{kParam, "Options", "SetSSDSize", "240"},
        {kParam, "Options", "SetSSDSizeLBA", "468000000"}},
       468000000,
       nullptr},
      // A negative sector count is no count: the IDEMA size stays.
      {{{kParam, "Options", "SetSSDSize", "240"}, {kParam, "Options", "SetSSDSizeLBA", "-5"}},
       468862128,
       nullptr},
      {{{kParam, "Options", "SetSSDSize", "240"},
        {kParam, "Options", "SetSSDSizeLBA", "468000000"},
        {kMpt, "General Info", "SSDSizePercent", "0.5"}},
       251658240,
       nullptr},
      {{{kParam, "Options", "SetSSDSize", "240"}, {kParam, "InfoBlock", "Byte_100", "FF"}},
       (468862128u & 0xFFFFFF00u) | 0xFF,
       nullptr},
  };
  for (const Case& c : cases) {
    for (const char* f : {kParam, kFdb, kMpt}) platform::DeleteFile(f);
    for (const auto& k : c.keys) station.Ini(k[0], k[1], k[2], k[3]);
    auto worker = Writer();
    ASSERT_TRUE(worker->WriteInfoBlock(false, false, nullptr, false)) << worker->m_strErrorMsg;
    EXPECT_EQ(U32(worker->m_pInfoBlock2 + 100), c.lba) << c.keys[0][2];
    if (c.line) {
      EXPECT_TRUE(station.ReportHas(c.line)) << c.line;
    }
  }
}

TEST(InfoBlockWriter, SlcCacheSizes) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  station.Ini(kParam, "Options", "SetSSDSize", "240");
  struct Case {
    const char* cache;
    uint32_t entries;
    uint8_t enable;
    bool performance1;
  } cases[] = {{"1/4", 15728640, 1, false}, {"1/3", 20971520, 1, false}, {"10", 2621440, 1, false},
               {"5", 0, 0, false},          {"101", 0, 0, false},        {"Optimize", 0, 0, true},
               {"Default", 0, 0, false}};
  for (const Case& c : cases) {
    station.Ini(kFdb, "Options", "SetCacheSize", c.cache);
    auto worker = Writer();
    ASSERT_TRUE(worker->WriteInfoBlock(false, false, nullptr, false)) << c.cache;
    const uint8_t* rec = worker->m_pInfoBlock2;
    EXPECT_EQ(U32(rec + 136), c.entries) << c.cache;
    EXPECT_EQ(rec[203], c.enable) << c.cache;
    EXPECT_EQ((U32(rec + 401 + 15) >> 24) & 1, c.performance1 ? 1u : 0u) << c.cache;
    if (c.entries == 15728640) {
      EXPECT_TRUE(station.ReportHas("SLC CacheSize= 60 GB"));
    }
  }
}

TEST(InfoBlockWriter, ClockAboveHundredMegahertzNeedsToggleTwo) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  station.Ini(kFdb, "Options", "MPClock", "166");
  station.Ini(kFdb, "Options", "EnableToggle2", "3");
  for (const char* flashClock : {"0", "3"}) {
    station.Ini(kParam, "Options", "FlashClock", flashClock);
    auto worker = Writer();
    EXPECT_FALSE(worker->WriteInfoBlock(false, false, nullptr, false)) << flashClock;
    EXPECT_EQ(worker->m_strErrorCode, "S_xMC");
    EXPECT_EQ(worker->m_strErrorMsg,
              "Flash Clock > 100MHz, Must use Toggle2 to run !!!, set FLH_Interface=1");
  }
  station.Ini(kFdb, "Options", "EnableToggle2", "0");
  auto worker = Writer();
  ASSERT_TRUE(worker->WriteInfoBlock(false, false, nullptr, false));
  EXPECT_EQ(worker->m_pInfoBlock2[107], 3);
  EXPECT_EQ(worker->m_pInfoBlock2[108], 3) << "FlashClock replaces the level";
  EXPECT_TRUE(station.ReportHas("Flh_Clk=6"));
}

TEST(InfoBlockWriter, OutsideFileReplacesTheRecord) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  station.Ini(kParam, "InfoBlock", "InfoB_FileName", ".\\outside.bin");
  auto worker = Writer();
  EXPECT_FALSE(worker->WriteInfoBlock(false, false, nullptr, false));
  EXPECT_EQ(worker->m_strErrorCode, "S_xMA");
  EXPECT_EQ(worker->m_strErrorMsg, "Load Outside InfoBlock File: .\\outside.bin failed!!!");
  station.m_dir.Write("outside.bin", std::string(511, 'x'));
  EXPECT_FALSE(worker->WriteInfoBlock(false, false, nullptr, false));
  EXPECT_EQ(worker->m_strErrorCode, "S_xMB");
  EXPECT_EQ(worker->m_strErrorMsg, "InfoBlock File Size != 512 (511) !!!");
  station.m_dir.Write("outside.bin", std::string(512, 'y'));
  station.Ini(kParam, "InfoBlock", "Byte_100", "FF");
  ASSERT_TRUE(worker->WriteInfoBlock(false, false, nullptr, false));
  EXPECT_EQ(Bytes(worker->m_pInfoBlock2, 512), std::string(512, 'y'));
  EXPECT_TRUE(station.ReportHas("[ Success ] Modify InfoBlock: from OutSide File .\\outside.bin"));
}

TEST(InfoBlockWriter, SerialPhaseHandsOutOnlyAndMarksItsFailures) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  auto worker = testsupport::StartedRunWorker();
  ASSERT_TRUE(worker->WriteInfoBlock(true, false, nullptr, false));
  EXPECT_EQ(worker->m_strDriveSN, "00000000000000000001");
  EXPECT_FALSE(station.ReportHas("Modify InfoBlock OK."));

  station.Ini("C:\\SATA_Setting.ini", "General Info", "SerialNumMask", "ABC####################");
  station.Ini("C:\\SATA_Setting.ini", "General Info", "SerialNumLength", "23");
  auto refused = testsupport::StartedRunWorker();
  EXPECT_FALSE(refused->WriteInfoBlock(true, false, nullptr, false));
  EXPECT_EQ(refused->m_strErrorCode, "S_G22");
  EXPECT_TRUE(station.ReportHas("[ Fail ]  Error Message : Serial Number"));
}

TEST(InfoBlockWriter, SettingKeysReachTheirBytes) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  struct Case {
    std::vector<std::array<const char*, 4>> keys;
    size_t offset;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {{{kParam, "Device Info", "SSD Size", "2.5 Lite"}}, 98, {0x83}},
      {{{kParam, "Device Info", "SSD Size", "2.5\"SATA"}}, 222, {0x33, 0xA4}},
      {{{kParam, "Device Info", "SSD Size", "m.2 2280"}}, 98, {7}},
      {{{kParam, "Device Info", "SSD Size", "M.2 2280"}}, 222, {0x13, 0xA4}},
      {{{kParam, "Device Info", "SSD Size", "CFast"}}, 109, {1}},
      {{{kParam, "Device Info", "SSD Size", "other"}}, 98, {5}},
      {{{kParam, "Options", "Form Factor", "9"}}, 109, {1}},
      {{{kParam, "Options", "Disable_NCQ", "1"}}, 111, {2}},
      {{{kParam, "Options", "Disable_NCQ", "1"}, {kParam, "Options", "Enable_NCQ", "1"}}, 111, {1}},
      {{{kParam, "Options", "Set_UltraDMAMode", "1F7F"}}, 113, {1, 0, 0, 0x7F, 0x1F}},
      {{{kParam, "Options", "PE Cycle", "3000"}}, 120, {0xB8, 0x0B, 0, 0}},
      {{{kParam, "Options", "TimeToDoBG_Copy", "5"}}, 216, {5, 0, 0, 0, 1}},
      {{{kParam, "Smart", "Set_CompanyID", "7"}}, 87, {7}},
      {{{kParam, "Options", "Enable_ODT", "1"}}, 237, {1, 2}},
      {{{kParam, "Options", "Enable_ODT", "1"}, {kParam, "Options", "PadODT", "4"}}, 238, {4}},
      {{{kParam, "Options", "PadDrive-CE", "33"}}, 17, {33}},
      {{{kParam, "Options", "Temperature_Fixed", "1"}}, 109, {2}},
      {{{kParam, "Options", "Temperature_Max", "70"}}, 401 + 24, {255, 70, 0}},
      {{{kParam, "Device Info", "Industrial Specification", "1"}}, 510, {2}},
      {{{kFdb, "Flash Info", "Flash Write Clock", "166"}}, 401 + 15, {0x0B}},
      {{{kFdb, "Flash Info", "Flash Write Clock", "120"}}, 401 + 15, {0x00}},
      {{{kParam, "Options", "SetSSDSize", "240"},
        {kFdb, "Flash Info", "Flash Write Clock", "166"},
        {kFdb, "Options", "Level_1_wClock", "200"},
        {kFdb, "Options", "Level_1_wCap", "120, 240"}},
       401 + 15,
       {0x0C}},
      {{{kMpt, "General Info", "SmartC4ReInit", "1"}, {kParam, "Options", "DisableSmartC4", "1"}},
       401 + 18,
       {0x04}},
      {{{kFdb, "Options", "RUN_BB_Threshold", "3"}, {kFdb, "Options", "RUN_SLC_MarkBadLimit", "8"}},
       401 + 27,
       {0x0C}},
  };
  for (const Case& c : cases) {
    for (const char* f : {kParam, kFdb, kMpt}) platform::DeleteFile(f);
    for (const auto& k : c.keys) station.Ini(k[0], k[1], k[2], k[3]);
    auto worker = Writer();
    ASSERT_TRUE(worker->WriteInfoBlock(false, false, nullptr, false)) << worker->m_strErrorMsg;
    EXPECT_EQ(std::vector<uint8_t>(worker->m_pInfoBlock2 + c.offset,
                                   worker->m_pInfoBlock2 + c.offset + c.bytes.size()),
              c.bytes)
        << c.keys.back()[2] << "=" << c.keys.back()[3];
  }

  for (const char* f : {kParam, kFdb, kMpt}) platform::DeleteFile(f);
  auto worker = Writer();
  std::memcpy(worker->m_abDriveInfoBlock + 18, "KEPT-SERIAL-NUMBER!!", 20);
  ASSERT_TRUE(worker->WriteInfoBlock(false, true, nullptr, false));
  EXPECT_EQ(Bytes(worker->m_pInfoBlock2 + 18, 20), "KEPT-SERIAL-NUMBER!!");
}

}  // namespace
