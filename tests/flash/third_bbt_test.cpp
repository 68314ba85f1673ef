// The 3rd bad-block table written from and read into block-status maps on the simulated drive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/drive/identity_fixture.h"

namespace {

using drivetest::IdentityStation;
using drivetest::StartedWorker;

// (sectors, selector, sector offset) of every 3rd-table command in the trace (vendor read 0x47
// or write 0x48, whose offsets the drive gets in sectors either way).
using Pieces = std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>;
Pieces ThirdBbtPieces(const std::vector<std::string>& trace, bool write) {
  Pieces out;
  for (const std::string& line : trace) {
    std::istringstream in(line);
    std::vector<std::string> t;
    for (std::string word; in >> word;) t.push_back(word);
    for (size_t k = 0; k + 9 < t.size(); ++k) {
      if (t[k] != "A1" || t[k + 3] != (write ? "48" : "47") || t[k + 9] != (write ? "31" : "21"))
        continue;
      auto hex = [&](size_t i) {
        return static_cast<uint32_t>(std::strtoul(t[i].c_str(), nullptr, 16));
      };
      out.emplace_back(hex(k + 4), hex(k + 5), hex(k + 6) | hex(k + 7) << 8);
      break;
    }
  }
  return out;
}

struct Drive {
  explicit Drive(const std::string& keys) : station(keys) {}
  // Reads the drive's table into the worker's map.
  bool Start() {
    if (!station.ok()) return false;
    worker = StartedWorker();
    return worker->ReadBBT(param, nullptr);
  }
  uint8_t* Map() { return worker->m_pBlockStatusMap.get(); }
  IdentityStation station;
  std::unique_ptr<CSlotWorker> worker;
  uint8_t param[64] = {};
};

TEST(ThirdBbt, RecordsPerCeAndTheirPiecesOnTheDrive) {
  struct Case {
    const char* geometry;
    Pieces writes;
    Pieces reads;
  };
  const Case cases[] = {
      {"Dies=1\nPlanes=1\nBlocksPerPlane=1500\n", {{6, 0, 0}}, {{6, 0, 0}}},
      {"Dies=1\nPlanes=1\nBlocksPerPlane=1501\n", {{8, 0, 0}}, {{8, 0, 0}}},
      {"Dies=1\nPlanes=1\nBlocksPerPlane=2001\n", {{8, 0, 0}, {2, 0, 8}}, {{10, 0, 0}}},
      // 65 records: 130 sectors.
      {"Dies=4\nPlanes=2\nBlocksPerPlane=4062\n", {}, {{128, 0, 0}, {2, 0, 128}}},
  };
  for (const Case& c : cases) {
    Drive d(std::string("CE=1\n") + c.geometry);
    ASSERT_TRUE(d.Start()) << c.geometry << d.worker->m_strErrorMsg;
    d.station.m_sim.StartTrace();
    ASSERT_TRUE(d.worker->Write3rdBBT(d.param)) << d.worker->m_strErrorMsg;
    Pieces writes = ThirdBbtPieces(d.station.m_sim.TraceLines(), true);
    if (!c.writes.empty()) {
      EXPECT_EQ(writes, c.writes) << c.geometry;
    }
    std::vector<uint8_t> target(d.worker->m_nBlockStatusMapSize, 0);
    uint32_t rawSize = 0;
    d.station.m_sim.StartTrace();
    ASSERT_TRUE(d.worker->Read3rdBBT(target.data(), d.param, nullptr, &rawSize));
    EXPECT_EQ(ThirdBbtPieces(d.station.m_sim.TraceLines(), false), c.reads) << c.geometry;
    uint32_t records = std::get<0>(c.reads.back()) / 2 + (c.reads.size() - 1) * 64;
    EXPECT_EQ(rawSize, 16 * records * 512);
    EXPECT_EQ(d.worker->m_nRaw3rdBbtSize, rawSize);
  }
}

TEST(ThirdBbt, RecordHoldsMarkEntriesCountAndSum) {
  struct Case {
    const char* keys;
    int sortMark;
    const char* magic;
    uint8_t entry7;
    uint16_t count;
    uint16_t sum;
  };
  const Case cases[] = {
      {"", 0, "ZNBT", 0x40, 0, 0x7F1F},
      {"BadBlocks=0:7\n", 0, "ZNBT", 0x80, 1, 0x7F60},
      {"", 1, "ZNBS", 0x40, 0, 0x7F1F - ('T' - 'S')},
  };
  for (const Case& c : cases) {
    Drive d(std::string("CE=1\nDies=1\nPlanes=1\nBlocksPerPlane=1500\n") + c.keys);
    ASSERT_TRUE(d.Start());
    d.station.Ini(".\\param.ini", "Other", "SortBB_Mark", std::to_string(c.sortMark));
    ASSERT_TRUE(d.worker->Write3rdBBT(d.param)) << d.worker->m_strErrorMsg;
    std::vector<uint8_t> records(3 * 512, 0xEE);
    ASSERT_TRUE(d.worker->Read3rdBBTRaw(records.data(), 3, 0));
    const uint8_t* r = records.data();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r), 4), c.magic);
    for (int e = 0; e < 500; ++e) {
      ASSERT_EQ(r[4 + e], e == 7 ? c.entry7 : 0x40) << e;
    }
    EXPECT_EQ(r[504], 0xDC);
    EXPECT_EQ(r[505], 0x05);
    EXPECT_EQ(r[506] | r[507], 0);
    EXPECT_EQ(r[508] | r[509] << 8, c.count);
    EXPECT_EQ(r[510] | r[511] << 8, c.sum);
  }
}

TEST(ThirdBbt, BlocksBeyondTheCesRecordsAreSkipped) {
  Drive d("CE=1\nDies=1\nPlanes=1\nBlocksPerPlane=1500\nBadBlocks=0:1499\n");
  ASSERT_TRUE(d.Start());
  // A parameter record of twice the rows the system information gives: rows 1,500 and on have
  // no entry in the CE's three records (and no byte in the map).
  uint8_t param[64];
  std::memcpy(param, d.param, 64);
  uint32_t rows = 3000;
  for (int i = 0; i < 4; ++i) param[36 + i] = static_cast<uint8_t>(rows >> (8 * i));
  ASSERT_TRUE(d.worker->Write3rdBBT(param)) << d.worker->m_strErrorMsg;
  std::vector<uint8_t> records(3 * 512);
  ASSERT_TRUE(d.worker->Read3rdBBTRaw(records.data(), 3, 0));
  EXPECT_EQ(records[2 * 512 + 4 + 499], 0x80);  // block 1,499
  EXPECT_EQ(records[2 * 512 + 508], 1);
}

TEST(ThirdBbt, StatusesBecomeEntriesAndComeBackAsEarlyBad) {
  Drive d("CE=1\nDies=1\nPlanes=1\nBlocksPerPlane=1500\n");
  ASSERT_TRUE(d.Start());
  // (status in the map, entry on the drive, status read back)
  const uint8_t kinds[][3] = {{0x40, 0x80, 0x80}, {0x0A, 0x82, 0x82}, {0x01, 0x84, 0x81},
                              {0x04, 0x81, 0x84}, {0x30, 0x80, 0x80}, {0x00, 0x40, 0x00},
                              {0x08, 0x84, 0x81}, {0x8F, 0x87, 0x87}};
  for (size_t b = 0; b < std::size(kinds); ++b) d.Map()[b] = kinds[b][0];
  ASSERT_TRUE(d.worker->Write3rdBBT(d.param));
  std::vector<uint8_t> records(3 * 512);
  ASSERT_TRUE(d.worker->Read3rdBBTRaw(records.data(), 3, 0));
  std::vector<uint8_t> target(d.worker->m_nBlockStatusMapSize, 0);
  ASSERT_TRUE(d.worker->Read3rdBBT(target.data(), d.param, nullptr, nullptr));
  for (size_t b = 0; b < std::size(kinds); ++b) {
    EXPECT_EQ(records[4 + b], kinds[b][1]) << b;
    EXPECT_EQ(target[b], kinds[b][2]) << b;
  }
  EXPECT_EQ(records[508], 7);  // the non-zero statuses
}

TEST(ThirdBbt, EveryCeOfATwoChannelDriveGetsItsOwnBlocksBack) {
  Drive d(
      "CE=4\nChannels=2\nDies=2\nPlanes=2\nBlocksPerPlane=300\n"
      "BadBlocks=0:3,1:600,1:601,2:1199,3:0,3:1000\n");
  ASSERT_TRUE(d.Start());
  // Fail kinds on top of the factory marks, and an RDT bad block.
  uint32_t index = 0;
  ASSERT_TRUE(d.worker->TransformPlaneCore(601, d.param, 1, 1, 1, &index));
  d.Map()[index] |= 0x02;
  ASSERT_TRUE(d.worker->TransformPlaneCore(1000, d.param, 3, 1, 1, &index));
  d.Map()[index] |= 0x01;
  ASSERT_TRUE(d.worker->TransformPlaneCore(17, d.param, 2, 0, 1, &index));
  d.Map()[index] = 0x40;
  std::vector<uint8_t> written(d.Map(), d.Map() + d.worker->m_nBlockStatusMapSize);
  d.station.m_sim.StartTrace();
  ASSERT_TRUE(d.worker->Write3rdBBT(d.param)) << d.worker->m_strErrorMsg;
  Pieces writes = ThirdBbtPieces(d.station.m_sim.TraceLines(), true);
  ASSERT_EQ(writes.size(), 4u);
  for (uint32_t ce = 0; ce < 4; ++ce) EXPECT_EQ(std::get<1>(writes[ce]), ce);

  std::vector<uint8_t> target(written.size(), 0);
  ASSERT_TRUE(d.worker->Read3rdBBT(target.data(), d.param, nullptr, nullptr));
  // Every bad block comes back as early bad with its fail kinds, at its own place.
  for (size_t i = 0; i < written.size(); ++i) {
    uint8_t s = written[i];
    uint8_t back = s == 0 ? 0 : static_cast<uint8_t>(0x80 | (s & 0x07));
    ASSERT_EQ(target[i], back) << i;
  }
  EXPECT_EQ(d.worker->m_nRaw3rdBbtSize, 16u * 3 * 512);
  // The CEs that are not fitted keep their raw records at 0xFF.
  EXPECT_EQ(d.worker->m_pRaw3rdBbt[4 * 3 * 512], 0xFF);
}

TEST(ThirdBbt, FailuresAreReportedWithTheirCodes) {
  struct Case {
    uint8_t command;
    int subCode;
    bool write;
    const char* code;
    const char* lines[2];
  };
  const Case cases[] = {
      {0x21,
       0x47,
       false,
       "F_x50",
       {
           "   Issue Read 3rd BBT Command Failed !!! \r\n[ Fail ]  Error Message : Issue Read 3rd",
           "[ Error End ]",
       }},
      {0x21, 0x47, false, "F_x50", {"   Read 3rd BBT Failed !!! \r\n", ""}},
      {0x31,
       0x48,
       true,
       "F_T32",
       {"[ Fail ]  Error Message : Issue Write 3rd party BBT Command Failed !!! \r\n",
        "   Write 3rd BBT Failed !!! \r\n[ Fail ]  Error Message : Write 3rd BBT Failed !!! "}},
      {0x21, 0x13, true, "I_T08", {"[ Fail ]  Error Message : Issue GetSystemInfo", ""}},
      {0x21, 0x13, false, "I_T08", {"[ Fail ]  Error Message : Issue GetSystemInfo", ""}},
  };
  for (const Case& c : cases) {
    Drive d("CE=1\nDies=1\nPlanes=1\nBlocksPerPlane=1500\n");
    ASSERT_TRUE(d.Start());
    std::vector<uint8_t> target(d.worker->m_nBlockStatusMapSize, 0);
    sim::FaultConfig faults = d.station.Slot().Faults();
    sim::CommandFault fault;
    fault.command = c.command;
    fault.subCode = c.subCode;
    faults.commands.push_back(fault);
    d.station.Slot().SetFaults(faults);
    bool ok = c.write ? d.worker->Write3rdBBT(d.param)
                      : d.worker->Read3rdBBT(target.data(), d.param, nullptr, nullptr);
    EXPECT_FALSE(ok) << c.code;
    EXPECT_EQ(d.worker->m_strErrorCode, c.code);
    for (const char* line : c.lines) EXPECT_TRUE(d.station.ReportHas(line)) << line;
  }
}

TEST(ThirdBbt, GeometryThatCannotBeAddressedFailsBeforeAnyCommand) {
  Drive d("CE=1\nDies=1\nPlanes=1\nBlocksPerPlane=1500\n");
  ASSERT_TRUE(d.Start());
  std::vector<uint8_t> records(512);
  d.station.m_sim.StartTrace();
  // 32,769 records are 65,538 sectors: past the 16-bit sector offset.
  EXPECT_FALSE(d.worker->Read3rdBBTRaw(records.data(), 32769, 0));
  EXPECT_EQ(d.worker->m_strErrorCode, "F_x50");
  EXPECT_FALSE(d.worker->Write3rdBBTRaw(records.data(), 32769, 0));
  EXPECT_EQ(d.worker->m_strErrorCode, "F_x50");
  EXPECT_TRUE(ThirdBbtPieces(d.station.m_sim.TraceLines(), false).empty());
  EXPECT_TRUE(ThirdBbtPieces(d.station.m_sim.TraceLines(), true).empty());

  // A drive that reports no dies cannot place a block.
  sim::DriveConfig config = d.station.OnDrive([](sim::Controller& c) { return c.Config(); });
  config.flash.diesPerCe = 0;
  d.station.Slot().InsertDrive(config);
  std::vector<uint8_t> target(d.worker->m_nBlockStatusMapSize, 0);
  EXPECT_FALSE(d.worker->Read3rdBBT(target.data(), d.param, nullptr, nullptr));
  EXPECT_EQ(d.worker->m_strErrorCode, "I_T08");
  EXPECT_FALSE(d.worker->Write3rdBBT(d.param));
  EXPECT_EQ(d.worker->m_strErrorCode, "I_T08");
  EXPECT_TRUE(ThirdBbtPieces(d.station.m_sim.TraceLines(), false).empty());
}

}  // namespace
