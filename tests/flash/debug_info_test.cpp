// Debug information reads, the unique-ID read and the first-blocks check on simulated drives.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/bring_up_station.h"

namespace {

using testsupport::BringUpStation;

uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Vendor reads of one sub-code since StartTrace: (sectors, first sector).
std::vector<std::pair<int, int>> VendorReads(BringUpStation& station, int subCode) {
  std::vector<std::pair<int, int>> reads;
  for (const std::string& line : station.m_sim.TraceLines()) {
    std::istringstream in(line);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    // "slot01 SCSI IN n A1 proto flags features count low mid high ..."
    if (f.size() > 11 && f[2] == "IN" && f[4] == "A1" && std::stoi(f[7], nullptr, 16) == subCode) {
      reads.emplace_back(std::stoi(f[8], nullptr, 16),
                         std::stoi(f[10], nullptr, 16) | std::stoi(f[11], nullptr, 16) << 8);
    }
  }
  return reads;
}

TEST(DebugInfo, ReadsGoInPiecesOf128Sectors) {
  struct Case {
    uint32_t sectors;
    std::vector<std::pair<int, int>> reads;
  };
  const Case cases[] = {{1, {{1, 0}}}, {200, {{128, 0}, {72, 128}}}, {256, {{128, 0}, {128, 128}}}};
  for (const Case& c : cases) {
    BringUpStation station("");
    ASSERT_TRUE(station.ok()) << station.error();
    auto worker = testsupport::StartedRunWorker();
    std::vector<uint8_t> out(c.sectors * 512, 0xEE);
    station.StartTrace();
    ASSERT_TRUE(worker->ReadDebugInfo(out.data(), c.sectors, 1)) << worker->m_strErrorMsg;
    EXPECT_EQ(VendorReads(station, 0x83), c.reads) << c.sectors;
    // Sector n of the log lands at sector n of the output.
    for (uint32_t n = 1; n < c.sectors; ++n) ASSERT_EQ(U32(&out[n * 512]), n) << n;
  }
}

TEST(DebugInfo, SelectorPicksSmartDataOrInfoBlockAndFailureIsReported) {
  BringUpStation station("GoodMark=0x01\n");
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = testsupport::StartedRunWorker();
  uint8_t smart[512] = {};
  uint8_t info[512] = {};
  ASSERT_TRUE(worker->ReadDebugInfo(smart, 1, 0));
  ASSERT_TRUE(worker->ReadDebugInfo(info, 1, 1));
  EXPECT_EQ(smart[2], 0x01);  // first SMART attribute
  EXPECT_EQ(std::string(reinterpret_cast<char*>(info), 6), "Kestro");

  BringUpStation failing("FailCommand=21:83\n");
  ASSERT_TRUE(failing.ok());
  auto other = testsupport::StartedRunWorker();
  EXPECT_FALSE(other->ReadDebugInfo(smart, 1, 0));
  EXPECT_EQ(other->m_strErrorCode, "F_x50");
  EXPECT_EQ(CSlotWorker::ErrorCodeToNumber("F_x50"), "0x340");
  EXPECT_EQ(failing.ReportCount("   Issue Read Debug Infomation Command Failed !!! \r\n"), 1u);
  EXPECT_TRUE(failing.ReportHas("[ Fail ]"));
}

TEST(UniqueId, ReadOnlyOnFlashKindsThatHaveOne) {
  struct Case {
    const char* keys;
    bool sent;
    bool ok;
  };
  const Case cases[] = {{"", false, true},
                        {"UniqueIDKind=A\n", true, true},
                        {"UniqueIDKind=B\n", true, true},
                        {"UniqueIDKind=B\nFailCommand=21:16\n", true, false}};
  for (const Case& c : cases) {
    BringUpStation station(c.keys);
    ASSERT_TRUE(station.ok()) << station.error();
    auto worker = testsupport::StartedRunWorker();
    ASSERT_TRUE(worker->GetSystemInfo());
    station.StartTrace();
    EXPECT_EQ(worker->ReadUniqueID(1, 0x0102, 0), c.ok) << c.keys;
    auto reads = VendorReads(station, 0x16);
    EXPECT_EQ(reads.size(), c.sent ? 1u : 0u) << c.keys;
    if (!c.ok) {
      EXPECT_EQ(worker->m_strErrorCode, "I_J16");
      EXPECT_EQ(worker->m_strErrorMsg, "Issue ReadUniqueID Command Failed !!!");
      EXPECT_TRUE(station.ReportHas("[ Fail ]"));
    }
  }
}

TEST(FirstBlocks, BlockZeroOfTheFirstFlashCe) {
  struct Case {
    const char* badBlock;
    const char* chCeMap;
    bool pass;
  };
  const Case cases[] = {{"1:0", "2", false},
                        {"0:0", "2", true},
                        {"0:0", "", false},
                        {"1:0", "", true},
                        {"0:1", "", true}};
  for (const Case& c : cases) {
    BringUpStation station(std::string("CE=2\nDies=1\nPlanes=2\nBlocksPerPlane=256\nBadBlocks=") +
                           c.badBlock + "\n");
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\param.ini", "Options", "CHCEMap", c.chCeMap);
    auto worker = testsupport::StartedRunWorker();
    ASSERT_TRUE(worker->GetSystemInfo());
    worker->m_bRDTFail = 1;
    worker->m_strRDTFailMark = "old";
    bool written = false;
    EXPECT_EQ(worker->CheckFirstBlocksBad(nullptr, &written), c.pass) << c.badBlock << c.chCeMap;
    EXPECT_TRUE(station.ReportHas("Read BBT checksum:"));
    if (c.pass) {
      EXPECT_FALSE(worker->m_bRDTFail);
      EXPECT_EQ(worker->m_strRDTFailMark, "");
    } else {
      EXPECT_TRUE(written);
      EXPECT_EQ(worker->m_strErrorCode, "F_T34");
      EXPECT_EQ(worker->m_strErrorMsg, "CE0 Blk 0 is bad!!");
      EXPECT_TRUE(worker->m_bRDTFail);
      EXPECT_EQ(worker->m_strRDTFailMark, "CE0 Blk 0");
    }
  }
}

TEST(FirstBlocks, NoTableOnTheDrive) {
  BringUpStation station("CE=1\n");
  ASSERT_TRUE(station.ok());
  station.OnDrive([](sim::Controller& d) {
    d.GetBbt().RemoveParam();
    return 0;
  });
  auto worker = testsupport::StartedRunWorker();
  ASSERT_TRUE(worker->GetSystemInfo());
  EXPECT_FALSE(worker->CheckFirstBlocksBad(nullptr));
  EXPECT_EQ(worker->m_strErrorMsg, "Bad blocks map is not exist!!!");
  EXPECT_EQ(worker->m_strErrorCode, "F_T34");
}

}  // namespace
