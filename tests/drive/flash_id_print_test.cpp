// The flash-ID table print, the buffer file and the report copy with joined CE/die lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "tests/drive/identity_fixture.h"

namespace drivetest {
namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

TEST(FlashIdTablePrint, WritesAllSixtyFourCes) {
  IdentityStation station("");
  ASSERT_TRUE(station.m_sim.ok());
  auto worker = StartedWorker();
  std::string before = station.Report();
  for (int i = 0; i < 8; ++i) worker->m_FlashIDTable[8 + i] = static_cast<uint8_t>(0xA0 + i);
  worker->PrintScanAllFlashIDTable();
  std::string added = station.Report().substr(before.size());
  EXPECT_EQ(Count(added, "\r\n"), 66u);
  EXPECT_EQ(added.find("   Print ScanAllFlashID Table as following: \r\n"), 6u);
  EXPECT_NE(added.find("        CE_0: 00_00_00_00_00_00_00_00 \r\n"), std::string::npos);
  EXPECT_NE(added.find("        CE_1: a0_a1_a2_a3_a4_a5_a6_a7 \r\n"), std::string::npos);
  EXPECT_NE(added.find("        CE_63: 00_00_00_00_00_00_00_00 \r\n"), std::string::npos);
}

TEST(SaveBufferToFile, ReplacesTheFileAndFailsWhereItCannotWrite) {
  IdentityStation station("");
  ASSERT_TRUE(station.m_sim.ok());
  auto worker = StartedWorker();
  station.m_dir.Write("Saved.bin", "old contents that are longer");
  const uint8_t data[] = {'n', 'e', 'w', 0};
  ASSERT_TRUE(worker->SaveBufferToFile(".\\Saved.bin", data, 4));
  EXPECT_EQ(station.m_dir.Read("Saved.bin"), std::string("new\0", 4));

  EXPECT_FALSE(worker->SaveBufferToFile(".\\NoSuchFolder\\x.bin", data, 4));
  EXPECT_EQ(worker->m_strErrorCode, "A_x08");
  EXPECT_EQ(worker->m_strErrorMsg, "Open saving file-.\\NoSuchFolder\\x.bin Failed");
}

// A file that opens but cannot take the bytes is no saved record.
TEST(SaveBufferToFile, FailedWriteIsAFailure) {
  IdentityStation station("");
  ASSERT_TRUE(station.m_sim.ok());
  if (!platform::FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  auto worker = StartedWorker();
  std::vector<uint8_t> data(4096, 0x5A);
  EXPECT_FALSE(worker->SaveBufferToFile("/dev/full", data.data(), 4096));
  EXPECT_EQ(worker->m_strErrorCode, "A_x08");
}

TEST(CopyReportJoinCEDie, JoinsRunsOfCeDieLines) {
  IdentityStation station("");
  ASSERT_TRUE(station.m_sim.ok());
  auto worker = StartedWorker();
  station.m_dir.Write("src.txt",
                      "Head line  \r\n"
                      "   CENo_0/Die_0: 3\r\n"
                      "   CENo_0/Die_1: 4\t\r\n"
                      "   CENo_1/Die_0: 5\r\n"
                      "middle\r\n"
                      "  CENo_2/Die_0: 6\r\n"
                      "CENo_3 only\r\n");
  worker->CopyReportJoinCEDie(".\\src.txt", ".\\dst.txt");
  EXPECT_EQ(station.m_dir.Read("dst.txt"),
            "Head line\r\n"
            "   CENo_0/Die_0: 3 CENo_0/Die_1: 4 CENo_1/Die_0: 5\r\n"
            "middle\r\n"
            "  CENo_2/Die_0: 6\r\n"
            "CENo_3 only");

  station.m_dir.Write("keep.txt", "untouched");
  worker->CopyReportJoinCEDie(".\\missing.txt", ".\\keep.txt");
  EXPECT_EQ(station.m_dir.Read("keep.txt"), "untouched");
}

}  // namespace
}  // namespace drivetest
