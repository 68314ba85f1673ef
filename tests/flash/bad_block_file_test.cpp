// The bad-block list file: its lines, wrapping, round trip and what loading refuses to mark.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/drive/identity_fixture.h"
#include "tests/support/ui_driver.h"

namespace {

using drivetest::IdentityStation;
using drivetest::StartedWorker;

// A parameter record of `ces` CEs side by side in a row, `dies` dies, `planes` planes and
// `rows` rows per plane; its table length is rounded up to whole sectors.
std::vector<uint8_t> Param(uint32_t ces, uint32_t dies, uint32_t planes, uint32_t rows) {
  std::vector<uint8_t> p(64, 0);
  std::memcpy(p.data(), "DBTP", 4);
  for (uint32_t c = 0; c < 32; ++c) p[4 + c] = c < ces ? static_cast<uint8_t>(c) : '?';
  for (int i = 0; i < 4; ++i) p[36 + i] = static_cast<uint8_t>(rows >> (8 * i));
  p[40] = static_cast<uint8_t>(ces);
  p[42] = 1;
  p[43] = static_cast<uint8_t>(ces);
  p[44] = static_cast<uint8_t>(dies);
  p[45] = static_cast<uint8_t>(planes);
  uint32_t sectors = (ces * dies * planes * rows + 511) / 512;
  p[46] = static_cast<uint8_t>(sectors);
  p[47] = static_cast<uint8_t>(sectors >> 8);
  p[48] = static_cast<uint8_t>(rows);
  p[49] = static_cast<uint8_t>(rows >> 8);
  return p;
}

// Gives the worker an empty map for the record and the geometry it describes.
void EmptyMap(CSlotWorker& w, const std::vector<uint8_t>& param, uint32_t dies) {
  uint32_t bytes = w.GetBufferSize(param.data());
  w.m_pBlockStatusMap.reset(new uint8_t[bytes]());
  w.m_nBlockStatusMapSize = bytes;
  w.m_nDiePerCE = dies;
  w.m_nCENumberMode = 1;
  w.m_wCEMap = 0;
}

// Sets the status of block `block` of CE `ce`, die `die`.
void Mark(CSlotWorker& w, const std::vector<uint8_t>& param, uint8_t ce, uint8_t die,
          uint32_t block, uint8_t status) {
  uint32_t index = 0;
  // Block numbers of a die start at rows per die x die x planes.
  uint32_t number = param[48] * die * param[45] + block;
  ASSERT_TRUE(w.TransformPlaneCore(number, param.data(), ce, die, 1, &index)) << block;
  w.m_pBlockStatusMap[index] = status;
}

class BadBlockFile : public ::testing::Test {
 protected:
  BadBlockFile() : station("CE=1\nDies=1\nPlanes=1\n") {}
  void SetUp() override {
    ASSERT_TRUE(station.ok()) << station.error();
    worker = StartedWorker();
  }
  std::string Saved() const { return station.m_dir.Read("BBT.txt"); }

  IdentityStation station;
  std::unique_ptr<CSlotWorker> worker;
};

TEST_F(BadBlockFile, ListAndRecordLinesWrapAtTheirWidths) {
  std::vector<uint8_t> param = Param(1, 1, 1, 64);
  EmptyMap(*worker, param, 1);
  for (uint32_t b = 1; b <= 12; ++b) Mark(*worker, param, 0, 0, b, 0x80);
  for (uint32_t b = 1; b <= 11; ++b) Mark(*worker, param, 0, 0, 0x20 + b, 0x40);
  uint8_t rdt[64];
  for (int i = 0; i < 64; ++i) rdt[i] = static_cast<uint8_t>(i);
  ASSERT_TRUE(worker->SaveBadBlockFile(".\\BBT.txt", 1, param.data(), rdt));
  std::string text = Saved();

  const std::string indent23(23, ' ');
  EXPECT_NE(text.find("[Early Bad]\r\n CE_00/Die_00 = 0001, 0002, 0003, 0004, 0005, 0006, 0007, "
                      "0008, 0009, 000a, 000b, 0\r\n" +
                      indent23 + "00c;\r\n" + indent23 + " // Count = 12\r\n"),
            std::string::npos)
      << text;
  // Eleven blocks fit one line.
  EXPECT_NE(text.find("[RDT Bad]\r\n CE_00/Die_00 = 0021, 0022, 0023, 0024, 0025, 0026, 0027, "
                      "0028, 0029, 002a, 002b; // Count = 11\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("[Later Bad]\r\n CE_00/Die_00 = ; // Count = 0\r\n"), std::string::npos);

  size_t at = text.find("[RDT Info]\r\n");
  ASSERT_NE(at, std::string::npos);
  std::vector<std::string> lines;
  for (size_t pos = at + 12; lines.size() < 5;) {
    size_t end = text.find("\r\n", pos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  const std::string indent14(14, ' ');
  EXPECT_EQ(lines[0].size(), 62u);
  EXPECT_EQ(lines[0].substr(lines[0].size() - 7), "10 11 1");
  EXPECT_EQ(lines[1].substr(0, 18), indent14 + "2 13");
  EXPECT_EQ(lines[2].substr(0, 18), indent14 + "2 23");
  EXPECT_EQ(lines[3].substr(0, 18), indent14 + "2 33");
  EXPECT_EQ(lines[3].substr(lines[3].size() - 3), "3F;");
  EXPECT_EQ(lines[4], indent14);
  EXPECT_EQ(text.substr(text.size() - 9), "// Done\r\n");
  // 14 sections, each with one list line here.
  EXPECT_EQ(text.rfind("[RDT Bad | Erase Fail]\r\n CE_00/Die_00 = ; // Count = 0\r\n[RDT Info]"),
            text.find("[RDT Bad | Erase Fail]"));
}

TEST_F(BadBlockFile, SaveThenLoadGivesBackEverySectionAndBothRecords) {
  std::vector<uint8_t> param = Param(2, 2, 2, 40);
  EmptyMap(*worker, param, 2);
  // (status written, status loaded): every class a status belongs to comes back; later bad
  // comes back as both bits, raid bad of an RDT bad block has no section.
  const std::pair<uint8_t, uint8_t> kinds[] = {{0x80, 0x80}, {0x81, 0x81}, {0x8A, 0x8A},
                                               {0x20, 0x30}, {0x34, 0x34}, {0x40, 0x40},
                                               {0x42, 0x42}, {0x48, 0x40}, {0x00, 0x00}};
  std::vector<uint8_t> expected(worker->m_nBlockStatusMapSize, 0);
  uint32_t n = 0;
  for (uint8_t ce = 0; ce < 2; ++ce) {
    for (uint8_t die = 0; die < 2; ++die) {
      // 40 blocks a die, so the early-bad lists wrap over several lines.
      for (uint32_t b = 0; b < 80; b += 2, ++n) {
        const auto& [written, loaded] = kinds[n % 9];
        Mark(*worker, param, ce, die, b + (n & 1), written);
        uint32_t index = 0;
        worker->TransformPlaneCore(param[48] * die * 2 + b + (n & 1), param.data(), ce, die, 1,
                                   &index);
        expected[index] = loaded;
      }
    }
  }
  // A block early bad with a read fail stands in both sections.
  Mark(*worker, param, 1, 1, 79, 0x81);
  uint32_t index = 0;
  worker->TransformPlaneCore(40 * 2 + 79, param.data(), 1, 1, 1, &index);
  expected[index] = 0x81;
  uint8_t rdt[64] = {'Z', 'N', 'R', 'T', 0x12};
  rdt[63] = 0xFE;
  ASSERT_TRUE(worker->SaveBadBlockFile(".\\BBT.txt", 2, param.data(), rdt));
  std::string text = Saved();
  size_t earlyRead = text.find("[Early Bad | Read Fail]");
  size_t earlyProgram = text.find("[Early Bad | Program Fail]");
  ASSERT_NE(earlyProgram, std::string::npos);
  std::string earlyList = text.substr(0, earlyRead);
  std::string earlyReadList = text.substr(earlyRead, earlyProgram - earlyRead);
  EXPECT_NE(earlyList.find("009f;", earlyList.find(" CE_01/Die_01")), std::string::npos)
      << earlyList;
  EXPECT_NE(earlyReadList.find("009f;", earlyReadList.find(" CE_01/Die_01")), std::string::npos)
      << earlyReadList;

  std::vector<uint8_t> target(expected.size(), 0);
  ASSERT_TRUE(worker->LoadBadBlockFile(".\\BBT.txt", target.data(),
                                       static_cast<uint32_t>(target.size()), param.data()));
  EXPECT_EQ(target, expected);
  uint8_t rdtBack[64] = {};
  uint8_t paramBack[64] = {};
  EXPECT_TRUE(worker->LoadRDTInfoFromFile(".\\BBT.txt", rdtBack));
  EXPECT_TRUE(worker->LoadBBTParamFromFile(".\\BBT.txt", paramBack));
  EXPECT_EQ(std::memcmp(rdtBack, rdt, 64), 0);
  EXPECT_EQ(std::memcmp(paramBack, param.data(), 64), 0);
}

TEST_F(BadBlockFile, LoadingMarksOnlyCesAndBlocksThatExist) {
  std::vector<uint8_t> param = Param(2, 1, 1, 64);
  EmptyMap(*worker, param, 1);
  station.m_dir.Write("list.txt",
                      "[Early Bad]\r\n"
                      " CE_257/Die_00 = 0001; // Count = 1\r\n"  // not CE 1
                      " CE_32/Die_00 = 0002; // Count = 1\r\n"
                      " CE_01/Die_256 = 0003; // Count = 1\r\n"
                      " CE_01/Die_00 = 0004, 003f; // Count = 2\r\n"
                      "[Later Bad]\r\n"
                      " CE_00/Die_00 =    ; // Count = 0\r\n"
                      "[RDT Info]\r\n"
                      " CE_00/Die_00 = 0005; // Count = 1\r\n"  // outside the 14 sections
                      "// Done\r\n");
  // The target holds only the first 64 bytes of the table: row 32 of CE 1 and beyond is not
  // there, so block 0x3f (row 63) stays unmarked.
  std::vector<uint8_t> target(64 + 16, 0xEE);
  std::fill(target.begin(), target.begin() + 64, 0);
  ASSERT_TRUE(worker->LoadBadBlockFile(".\\list.txt", target.data(), 64, param.data()));
  std::vector<uint8_t> expected(64, 0);
  expected[4 * 2 + 1] = 0x80;  // row 4, CE 1
  EXPECT_EQ(std::vector<uint8_t>(target.begin(), target.begin() + 64), expected);
  EXPECT_EQ(std::vector<uint8_t>(target.begin() + 64, target.end()),
            std::vector<uint8_t>(16, 0xEE));

  // No file: nothing changes, and the records keep what they held.
  EXPECT_TRUE(worker->LoadBadBlockFile(".\\none.txt", target.data(), 64, param.data()));
  uint8_t record[64];
  std::memset(record, 0x5A, 64);
  EXPECT_TRUE(worker->LoadRDTInfoFromFile(".\\list.txt", record));
  EXPECT_TRUE(worker->LoadBBTParamFromFile(".\\none.txt", record));
  EXPECT_EQ(record[0], 0x5A);
  EXPECT_EQ(record[63], 0x5A);
}

// An entry runs from its "CE_" line to the first line holding ';' (also when the ';' opens a
// continuation); one without ';' marks nothing, whether its section or the file ends first, and
// leaves the entries before it alone. A record is taken up to its ';', and not at all without one.
TEST_F(BadBlockFile, EntriesAndRecordsEndAtTheirFirstSemicolonAndOneWithoutNoneMarksNothing) {
  std::vector<uint8_t> param = Param(2, 1, 1, 64);
  EmptyMap(*worker, param, 1);
  const std::string i23(23, ' ');
  const std::string i14(14, ' ');
  station.m_dir.Write("list.txt",
                      "[Early Bad]\r\n"
                      " CE_00/Die_00 = 0001; // Count = 1\r\n"
                      " CE_00/Die_00 = 0002, 00\r\n" +
                          i23 + "03, 0004\r\n" + i23 + "; // Count = 3\r\n" +
                          " CE_01/Die_00 = 0005, 0006; // Count = 2\r\n"
                          " CE_00/Die_00 = 0007,\r\n" +
                          i23 + "0008\r\n" +
                          "[RDT Bad]\r\n"
                          " CE_01/Die_00 = 0009; // Count = 1\r\n"
                          " CE_01/Die_00 = 000a, 000b\r\n" +
                          i23 + "000c, 000d\r\n" + i23 + "000e\r\n");
  std::vector<uint8_t> target(worker->GetBufferSize(param.data()), 0);
  ASSERT_TRUE(worker->LoadBadBlockFile(".\\list.txt", target.data(),
                                       static_cast<uint32_t>(target.size()), param.data()));
  std::vector<uint8_t> expected(target.size(), 0);
  for (uint32_t block : {1, 2, 3, 4}) expected[block * 2] = 0x80;  // row `block`, CE 0
  expected[5 * 2 + 1] = 0x80;
  expected[6 * 2 + 1] = 0x80;
  expected[9 * 2 + 1] = 0x40;
  EXPECT_EQ(target, expected);

  station.m_dir.Write("records.txt", "[BBT Parameter]\r\n RAW = 0A 0B 0\r\n" + i14 +
                                         "C;\r\n[RDT Info]\r\n RAW = 01 02\r\n" + i14 + "03\r\n");
  uint8_t record[64];
  std::memset(record, 0x5A, sizeof(record));
  EXPECT_TRUE(worker->LoadRDTInfoFromFile(".\\records.txt", record));
  EXPECT_EQ(std::vector<uint8_t>(record, record + 64), std::vector<uint8_t>(64, 0x5A));
  EXPECT_TRUE(worker->LoadBBTParamFromFile(".\\records.txt", record));
  std::vector<uint8_t> taken(64, 0);
  taken[0] = 0x0A;
  taken[1] = 0x0B;
  taken[2] = 0x0C;
  EXPECT_EQ(std::vector<uint8_t>(record, record + 64), taken);
}

// A drive claiming 255 CEs of 255 dies gets lines for what the scan holds, 64 CEs of 16 dies,
// and a list file names no die beyond them either.
TEST_F(BadBlockFile, ListsStopAtTheGeometryTheScanHolds) {
  std::vector<uint8_t> param = Param(1, 1, 1, 64);
  EmptyMap(*worker, param, 255);
  uint8_t rdt[64] = {};
  ASSERT_TRUE(worker->SaveBadBlockFile(".\\BBT.txt", 255, param.data(), rdt));
  std::string text = Saved();
  std::string early = text.substr(0, text.find("[Early Bad | Read Fail]"));
  size_t lines = 0;
  for (size_t at = early.find(" CE_"); at != std::string::npos; at = early.find(" CE_", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 64u * 16u);
  EXPECT_NE(early.find(" CE_63/Die_15 = ; // Count = 0\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Die_16"), std::string::npos);
  EXPECT_EQ(text.find("CE_64"), std::string::npos);

  // Seventeen dies in a row: die 16 has positions, block 0x403 of it at index 3 x 34 + 32 + 1.
  std::vector<uint8_t> wide = Param(2, 17, 1, 64);
  station.m_dir.Write("list.txt",
                      "[Early Bad]\r\n"
                      " CE_01/Die_15 = 03c3; // Count = 1\r\n"
                      " CE_01/Die_16 = 0403; // Count = 1\r\n");
  std::vector<uint8_t> target(worker->GetBufferSize(wide.data()), 0);
  ASSERT_TRUE(worker->LoadBadBlockFile(".\\list.txt", target.data(),
                                       static_cast<uint32_t>(target.size()), wide.data()));
  std::vector<uint8_t> expected(target.size(), 0);
  expected[3 * 34 + 30 + 1] = 0x80;  // die 15
  EXPECT_EQ(target, expected);
}

// A record of more rows than 16-bit block numbers name: the rows beyond would repeat numbers
// (row 65541 would be block 0005 again) and make every list line walk them all.
TEST_F(BadBlockFile, RowsBeyondSixteenBitBlockNumbersAreNeitherListedNorMarked) {
  std::vector<uint8_t> param = Param(1, 1, 1, 70000);
  EmptyMap(*worker, param, 1);
  ASSERT_GT(worker->m_nBlockStatusMapSize, 65541u);
  worker->m_pBlockStatusMap[65541] = 0x80;
  worker->m_pBlockStatusMap[7] = 0x80;
  uint8_t rdt[64] = {};
  ASSERT_TRUE(worker->SaveBadBlockFile(".\\BBT.txt", 1, param.data(), rdt));
  EXPECT_NE(Saved().find("[Early Bad]\r\n CE_00/Die_00 = 0007; // Count = 1\r\n"),
            std::string::npos)
      << Saved().substr(0, 200);

  station.m_dir.Write("list.txt", "[Early Bad]\r\n CE_00/Die_00 = 0005; // Count = 1\r\n");
  std::vector<uint8_t> target(worker->m_nBlockStatusMapSize, 0);
  ASSERT_TRUE(worker->LoadBadBlockFile(".\\list.txt", target.data(),
                                       static_cast<uint32_t>(target.size()), param.data()));
  std::vector<uint8_t> expected(target.size(), 0);
  expected[5] = 0x80;
  EXPECT_EQ(target, expected);
}

TEST_F(BadBlockFile, FailedSaveKeepsTheOldListAndSaysWhy) {
  testsupport::UiDriver ui;
  std::vector<uint8_t> param = Param(1, 1, 1, 64);
  EmptyMap(*worker, param, 1);
  uint8_t rdt[64] = {};
  station.m_dir.Write("BBT.txt", "old list\r\n");
  ASSERT_EQ(chmod(station.m_dir.File("BBT.txt").c_str(), 0444), 0);
  EXPECT_FALSE(worker->SaveBadBlockFile(".\\BBT.txt", 1, param.data(), rdt));
  EXPECT_EQ(worker->m_strErrorCode, "A_x08");
  EXPECT_EQ(worker->m_strErrorMsg, "Open save file Failed.5");
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Open save file Failed.5"});
  EXPECT_EQ(Saved(), "old list\r\n");
  EXPECT_FALSE(station.ReportHas("[ Fail ]"));
}

}  // namespace
