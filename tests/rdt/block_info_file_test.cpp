// The block-information file reader: which CEs of the slot's first RDT record pass half of a
// plane's blocks.
#include <gtest/gtest.h>

#include <string>

#include "drive/block_info_record.h"
#include "platform/paths.h"
#include "tests/support/bring_up_station.h"
#include "tests/support/rdt_station.h"

namespace {

using testsupport::BringUpStation;

struct ProgramFolderGuard {
  explicit ProgramFolderGuard(const std::string& folder) { platform::SetProgramFolder(folder); }
  ~ProgramFolderGuard() { platform::SetProgramFolder(""); }
};

std::string Record(const char* mark, uint32_t rdtAt23104, uint32_t earlyAt528, uint16_t ceMap = 0) {
  auto r = std::make_unique<BlockInfoRecord>();
  r->Clear();
  std::memcpy(r->bytes, mark, 3);
  r->SetU32(23104, rdtAt23104);  // CE 2, plane 1
  r->SetU32(528, earlyAt528);
  r->SetU16(BlockInfoRecord::kCEMapOffset, ceMap);
  return std::string(reinterpret_cast<const char*>(r->bytes), BlockInfoRecord::kSize);
}

TEST(BlockInfoFile, FlagsTheCesOverHalfAPlane) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  ProgramFolderGuard program(station.m_dir.path());
  auto worker = testsupport::StartedRunWorker();
  worker->m_nBlocksPerCE = 1000;  // limit 1000 x 50 / 100 / 2 / 2 = 125
  worker->m_nDiePerCE = 2;
  worker->m_nPlaneCount = 2;
  const std::string file = "Configuration/Temp/#1.bin";
  struct Case {
    std::string content;
    bool flagged;
    const char* what;
  } cases[] = {
      {Record("RDT", 100, 26), true, "126 bad blocks"},
      {Record("RDT", 100, 25), false, "exactly the limit"},
      {Record("RDT", 126, 0), true, "RDT bad blocks alone"},
      {Record("SCA", 100, 26) + Record("RDT", 100, 26), true, "the first RDT record"},
      {Record("RDT", 100, 25) + Record("RDT", 100, 26), false, "only the first RDT record"},
      {Record("SCA", 100, 26) + Record("RDT", 100, 26).substr(0, 1000), false, "cut short"},
      {Record("RDT", 100, 26, 0x0003), false, "CE 2 not used by the run"},
      {Record("RDT", 100, 26, 0x0004), true, "CE 2 used by the run"},
  };
  for (const Case& c : cases) {
    station.m_dir.Write(file, c.content);
    uint16_t mask = 0xABCD;
    EXPECT_EQ(worker->ReadBlockInfoFile(&mask), c.flagged) << c.what;
    EXPECT_EQ(mask, c.flagged ? 0x0004 : 0xABCD) << c.what;
  }

  // 0x80001000 x 50 wraps to 204,800 in 32 bits: a limit of 512 instead of 268,435,968.
  worker->m_nBlocksPerCE = 0x80001000;
  station.m_dir.Write(file, Record("RDT", 600, 0));
  uint16_t big = 0;
  EXPECT_FALSE(worker->ReadBlockInfoFile(&big));
  worker->m_nBlocksPerCE = 1000;

  station.m_dir.Write(file, Record("RDT", 100, 26));
  uint16_t mask = 7;
  worker->m_nPlaneCount = 0;
  EXPECT_FALSE(worker->ReadBlockInfoFile(&mask)) << "no planes: nothing to divide by";
  worker->m_nPlaneCount = 2;
  worker->m_nDiePerCE = 0;
  EXPECT_FALSE(worker->ReadBlockInfoFile(&mask));
  worker->m_nDiePerCE = 2;
  auto other = testsupport::StartedRunWorker(2);
  other->m_nBlocksPerCE = 1000;
  other->m_nDiePerCE = 2;
  other->m_nPlaneCount = 2;
  EXPECT_FALSE(other->ReadBlockInfoFile(&mask)) << "slot 2 has no file";
  EXPECT_EQ(mask, 7);
}

// The read-out stores a CE's counts under the channel that logged them; the summary and the
// file reader find them on any channel.
TEST(BlockInfoFile, LaterBadBlocksOnChannelOneOfALowCe) {
  testsupport::RdtStation station(
      "RdtSeconds=60\nRdtDramSeconds=1\nRdtChannels=2\nBadBlocks=1:0:1*513=0x40\n");
  ASSERT_TRUE(station.ok()) << station.error();
  ProgramFolderGuard program(station.m_dir.path());
  ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
  const BlockInfoRecord& record = *station.blockInfo;
  EXPECT_EQ(record.Kind(1, 1, 1, 0), 513u);
  EXPECT_EQ(record.Kind(1, 0, 1, 0), 0u);

  std::string summary = station.worker->WriteBadBlockCounts(3, true, &record, station.info);
  EXPECT_NE(summary.find("*01: 0/ 513 (P: 0)*"), std::string::npos) << summary;
  EXPECT_NE(summary.find("*OB/RB:0/513*P OLB+RB:0*E OLB+RB:513*"), std::string::npos) << summary;

  // 4,096 blocks a CE, 2 dies, 2 planes: half a plane is 512.
  station.m_dir.Write("Configuration/Temp/#1.bin",
                      std::string(reinterpret_cast<const char*>(record.bytes), record.kSize));
  uint16_t mask = 0;
  EXPECT_TRUE(station.worker->ReadBlockInfoFile(&mask));
  EXPECT_EQ(mask, 0x0002);
}

}  // namespace
