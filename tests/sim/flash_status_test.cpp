// The simulated flash's status bytes, the table derived from them, the channel layout, the RDT
// record fields, the debug log and the spare-block attribute.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/controller.h"
#include "sim/station_file.h"

namespace {

sim::DriveConfig Drive(const std::string& keys) {
  sim::StationConfig station;
  std::string error;
  EXPECT_TRUE(
      sim::ParseStationText("[Station]\nSlots=1\n[Slot1]\nDrive=1\n" + keys, &station, &error))
      << error;
  return station.slots.empty() ? sim::DriveConfig() : station.slots[0].drive;
}

uint64_t U64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

sim::AtaRegisters Send(sim::Controller& d, uint8_t command, uint16_t features, uint16_t count,
                       uint64_t lba, std::vector<uint8_t>* data) {
  sim::AtaCommand cmd;
  cmd.command = command;
  cmd.features = features;
  cmd.count = count;
  cmd.lba = lba;
  cmd.device = 0xA0;
  cmd.protocol = data ? sim::AtaProtocol::kPioIn : sim::AtaProtocol::kNonData;
  if (data) data->assign(count * 512u, 0);
  return d.Execute(cmd, data ? data->data() : nullptr,
                   data ? static_cast<uint32_t>(data->size()) : 0);
}

void OpenKey(sim::Controller& d) {
  Send(d, 0x8A, 0, 0x5A, 0x7437A5, nullptr);
  ASSERT_TRUE(d.KeyOpen());
}

TEST(FlashStatus, CountsPerPlaneAndExactStatusesReachTheTable) {
  sim::Controller d(
      Drive("CE=2\nDies=2\nPlanes=2\nBlocksPerPlane=64\nBadBlocks=0:1:1*16=0x24,1:5\n"
            "BlockStatus=0:0x15=0x41\n"));
  sim::Flash& f = d.GetFlash();
  uint32_t inPlane = 0;
  for (uint32_t b = 0; b < f.BlocksPerCe(); ++b) {
    uint8_t s = f.Status(0, b);
    if (b == 0x15) continue;
    if (s != 0) {
      EXPECT_EQ(s, 0x24) << b;
      EXPECT_EQ(b / 128, 1u) << b;  // die 1
      EXPECT_EQ(b % 2, 1u) << b;    // plane 1
      ++inPlane;
    }
  }
  EXPECT_EQ(inPlane, 16u);
  EXPECT_EQ(f.Status(1, 5), 0x80);
  EXPECT_TRUE(f.IsEarlyBad(1, 5));
  EXPECT_EQ(f.LaterBadCount(0), 17u);
  EXPECT_EQ(f.MaxBadPerPlane(), 16u);
  std::vector<uint8_t> table = d.GetBbt().Table();
  EXPECT_EQ(table[static_cast<size_t>(d.GetBbt().IndexOf(0, 0x15))], 0x41);
  EXPECT_EQ(table[static_cast<size_t>(d.GetBbt().IndexOf(1, 5))], 0x80);

  for (const char* bad : {"BadBlocks=0:2:0*1\n", "BadBlocks=0:0:0*65\n", "BadBlocks=0:0:0*1=0\n",
                          "BlockStatus=0:512=1\n", "BlockStatus=0:1\n", "RDTInfo=62:01 02 03\n",
                          "UniqueIDKind=C\n"}) {
    sim::StationConfig station;
    std::string error;
    EXPECT_FALSE(sim::ParseStationText(
        std::string("[Station]\nSlots=1\n[Slot1]\nCE=2\nDies=2\nPlanes=2\nBlocksPerPlane=64\n") +
            bad,
        &station, &error))
        << bad;
  }
}

TEST(FlashStatus, ChannelsSetTheLayoutAndThePresentMap) {
  struct Case {
    const char* keys;
    uint8_t byte2;
    std::vector<uint8_t> locations;
    uint64_t present;
  };
  const Case cases[] = {{"Channels=2\n", 2, {0, 8, 1, 9}, 0x303},
                        {"Channels=1\n", 1, {0, 1, 2, 3}, 0xF},
                        {"Cell=MLC\n", 1, {0, 1, 2, 3}, 0xF}};
  for (const Case& c : cases) {
    sim::Controller d(Drive(std::string("CE=4\n") + c.keys));
    uint8_t info[512];
    d.BuildSystemInfo(info);
    EXPECT_EQ(info[2], c.byte2) << c.keys;
    EXPECT_EQ(U64(info + 0x148), c.present) << c.keys;
    auto param = d.GetBbt().Param();
    EXPECT_EQ(std::vector<uint8_t>(param.begin() + 4, param.begin() + 8), c.locations) << c.keys;
  }
}

TEST(FlashStatus, RdtRecordFieldsKeepTheTableChecksumUnlessGiven) {
  sim::Controller plain(Drive("CE=1\nRDTInfo=50:78 78 32 78;27:01\n"));
  auto record = plain.GetBbt().RdtInfo();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[50]), 4), "xx2x");
  EXPECT_EQ(record[27], 0x01);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[0]), 4), "ZNRT");
  std::vector<uint8_t> table = plain.GetBbt().Table();
  EXPECT_EQ(record[21] | record[22] << 8, sim::BbtArea::Checksum(table.data(), table.size()));
  // One CE of one plane: the good blocks (1,024 - 4) stop short of the table's 1,024 bytes.
  sim::Controller small(
      Drive("CE=1\nDies=1\nPlanes=1\nBlocksPerPlane=1024\nBadBlocks=0:1,0:2,0:3,0:4\n"));
  record = small.GetBbt().RdtInfo();
  table = small.GetBbt().Table();
  EXPECT_EQ(record[21] | record[22] << 8, sim::BbtArea::Checksum(table.data(), 1020));

  sim::Controller given(Drive("CE=1\nRDTInfo=21:34 12\n"));
  record = given.GetBbt().RdtInfo();
  EXPECT_EQ(record[21] | record[22] << 8, 0x1234);
  sim::Controller none(Drive("CE=1\nNoRDTInfo=1\n"));
  EXPECT_FALSE(none.GetBbt().HasRdtInfo());
}

TEST(FlashStatus, SystemInformationKindsAndRdtFirmwareDate) {
  struct Case {
    const char* keys;
    size_t offset;
    uint8_t bit;
  };
  for (const Case& c :
       {Case{"UniqueIDKind=A\n", 0xDE, 0x04}, Case{"UniqueIDKind=B\n", 0xE1, 0x80}}) {
    sim::Controller d(Drive(c.keys));
    uint8_t info[512];
    d.BuildSystemInfo(info);
    EXPECT_EQ(info[c.offset] & c.bit, c.bit) << c.keys;
  }
  sim::Controller d(Drive("RdtFwDate=20240131A\n"));
  uint8_t info[512];
  d.BuildSystemInfo(info);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info + 0x160), 9), "20240131A");
  EXPECT_EQ(info[0xDE] & 0x04, 0);
  EXPECT_EQ(info[0xE1] & 0x80, 0);
}

TEST(FlashStatus, DebugLogAndSpareBlockAttribute) {
  sim::Controller d(Drive("SpareBlocks=25\n"));
  std::vector<uint8_t> data;
  EXPECT_EQ(Send(d, 0x21, 0x83, 1, 0, &data).status & 1, 1);  // the key is not open
  OpenKey(d);
  ASSERT_EQ(Send(d, 0x21, 0x83, 3, 0x0200 | 0, &data).status & 1, 0);  // sectors 2-4 of SMART
  EXPECT_EQ(data[0], 2);
  EXPECT_EQ(data[1024], 4);
  EXPECT_EQ(Send(d, 0x21, 0x83, 2, 1023 << 8, &data).status & 1, 1);  // past the log
  EXPECT_EQ(Send(d, 0x21, 0x83, 1, 2, &data).status & 1, 1);          // unknown selector
  ASSERT_EQ(Send(d, 0x21, 0x83, 1, 0, &data).status & 1, 0);
  const uint8_t* spare = data.data() + 2 + 12 * 7;
  EXPECT_EQ(spare[0], 0xE8);
  EXPECT_EQ(spare[5], 25);
  uint8_t sum = 0;
  for (uint8_t b : data) sum = static_cast<uint8_t>(sum + b);
  EXPECT_EQ(sum, 0);

  ASSERT_EQ(Send(d, 0x21, 0x28, 1, 1, &data).status & 1, 0);  // the SMART entry table
  EXPECT_EQ(data[16 * 7], 0xE8);
  EXPECT_EQ(data[16 * 7 + 8] | data[16 * 7 + 9] << 8, 0x0305);
}

TEST(FlashStatus, DebugPageZeroAsTheDrivesAttributeTable) {
  sim::Controller d(Drive("SmartDebugTable=1\nSpareBlocks=25\nTemperature=40\n"));
  OpenKey(d);
  std::vector<uint8_t> data;
  ASSERT_EQ(Send(d, 0x21, 0x83, 1, 0, &data).status & 1, 0);
  // The SMART page's attributes in its order, nine bytes each, then an entry of ID 0.
  const std::vector<std::pair<uint8_t, uint64_t>> expected = {
      {0x01, 0},  {0x05, 0}, {0x09, 1000}, {0x0C, d.PowerCycles()},
      {0xC2, 40}, {0xAA, 0}, {0xF1, 0},    {0xE8, 25}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(data[9 * i], expected[i].first);
    EXPECT_EQ(U64(data.data() + 9 * i + 1), expected[i].second);
  }
  EXPECT_EQ(data[9 * expected.size()], 0);
}

}  // namespace

namespace {

TEST(FlashIdPage, TwoChannelsLayThePageOutByChannel) {
  for (const char* keys : {"CE=4\nChannels=2\n", "CE=4\n"}) {
    sim::Controller d(Drive(keys));
    OpenKey(d);
    std::vector<uint8_t> page;
    Send(d, sim::kVendorRead, 0x15, 1, 0, &page);
    std::vector<int> fitted;
    for (int entry = 0; entry < 64; ++entry) {
      if (page[entry * 8] != 0) fitted.push_back(entry);
    }
    bool two = std::string(keys).find("Channels") != std::string::npos;
    std::vector<int> expected = two ? std::vector<int>{0, 1, 8, 9} : std::vector<int>{0, 1, 2, 3};
    EXPECT_EQ(fitted, expected) << keys;
  }
}

}  // namespace
