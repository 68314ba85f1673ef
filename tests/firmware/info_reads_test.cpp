// Info block 0 with the SMART data, the SMART entry block and the unique-ID table, read from the
// simulated drive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drive/slot_worker.h"
#include "tests/support/bring_up_station.h"

namespace {

using testsupport::BringUpStation;

TEST(InfoReads, SecondSystemInfoCopiesBlockZeroAndReadsSmart) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = testsupport::StartedRunWorker();
  uint8_t smart[512] = {};
  std::memset(worker->m_pInfoBlock, 0xEE, 512);
  ASSERT_TRUE(worker->ReadSecondSystemInfo(smart));
  EXPECT_EQ(worker->m_pInfoBlock[0], 0);  // the drive's block 0, not what was there
  EXPECT_EQ(smart[2], 0x01);              // first attribute of SMART READ DATA
  EXPECT_EQ(smart[2 + 12 * 2], 0x09);

  uint8_t entries[512] = {};
  ASSERT_TRUE(worker->ReadSmartEntry(entries));
  EXPECT_EQ(entries[0], 0x01);
  EXPECT_EQ(entries[1], 0x32);
  EXPECT_EQ(entries[16], 0x05);
  EXPECT_EQ(entries[17], 0x32);
  // The table and the attributes come in the same order.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(entries[16 * i], smart[2 + 12 * i]) << i;
}

TEST(InfoReads, FailedReadsNameTheirCommand) {
  struct Case {
    const char* fault;
    bool smartEntry;
    const char* message;
  };
  const Case cases[] = {
      {"FailCommand=21:28\n", false, "Issue DirectReadInfoBlock Command Failed"},
      {"FailCommand=B0\n", false, "Issue SMART_READ_DATA Command Failed"},
      {"FailCommand=21:28\n", true, "Issue DirectReadInfoBlock Smart Entry Command Failed"},
  };
  for (const Case& c : cases) {
    BringUpStation station(c.fault);
    ASSERT_TRUE(station.ok()) << station.error();
    auto worker = testsupport::StartedRunWorker();
    uint8_t buffer[512] = {};
    bool ok = c.smartEntry ? worker->ReadSmartEntry(buffer) : worker->ReadSecondSystemInfo(buffer);
    EXPECT_FALSE(ok) << c.fault;
    EXPECT_EQ(worker->m_strErrorMsg, c.message);
    EXPECT_TRUE(station.ReportHas(c.message)) << c.fault;
  }
}

TEST(InfoReads, UniqueIdTableReadsEveryPopulatedFlash) {
  {
    BringUpStation station("");
    ASSERT_TRUE(station.ok());
    auto worker = testsupport::StartedRunWorker();
    EXPECT_TRUE(worker->ReadUniqueIDTable());
    EXPECT_EQ(worker->m_FlashIDTable[0], 0x98);
    EXPECT_FALSE(station.ReportHas("ReadUniqueID"));
  }
  {
    // One failed unique-ID read fails the table, the other flashes are still read.
    BringUpStation station("FailCommand=21:16*1\n");
    ASSERT_TRUE(station.ok());
    auto worker = testsupport::StartedRunWorker();
    worker->m_bUniqueIDKindA = 1;  // a flash kind with unique IDs
    EXPECT_FALSE(worker->ReadUniqueIDTable());
    EXPECT_EQ(station.ReportCount("Issue ReadUniqueID Command Failed !!!"), 1u);
  }
}

}  // namespace
