// The bad-block summary of the result line, from a block-information record and from the drive's
// table on the simulated drive.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drive/block_info_record.h"
#include "sim/bbt_area.h"
#include "tests/drive/identity_fixture.h"

namespace {

using drivetest::IdentityStation;
using drivetest::StartedWorker;

const char* const kRuZeri = ".\\Configuration\\System\\RUZeriSetting.ini";

// The record and information of the summary example: CE 0 early 1 and 2 in planes 0 and 1, its
// plane-0 group RDT 2, erase 1, program 1, read 0; CE 9 early 4 at offset 2,336.
std::unique_ptr<BlockInfoRecord> ExampleRecord() {
  auto r = std::make_unique<BlockInfoRecord>();
  r->Clear();
  r->SetEarly(0, 0, 0, 1);
  r->SetEarly(0, 0, 1, 2);
  r->SetKind(0, 0, 0, 0, 2);
  r->SetKind(0, 0, 0, 1, 1);
  r->SetKind(0, 0, 0, 2, 1);
  r->SetU32(2336, 4);
  return r;
}

std::vector<uint8_t> ExampleInfo() {
  std::vector<uint8_t> info(64, 0);
  info[49] = 45;
  info[50] = 'R';
  info[51] = '1';
  info[52] = '2';
  info[53] = '3';
  info[56] = 5;
  info[57] = 3;
  info[58] = 4;
  info[59] = 8;
  uint32_t seconds = 3725;
  for (int i = 0; i < 4; ++i) info[60 + i] = static_cast<uint8_t>(seconds >> (8 * i));
  return info;
}

const std::string kDegrees =
    "T(\xA2\x58"
    "C):";

class BadBlockSummary : public ::testing::Test {
 protected:
  BadBlockSummary() : station("CE=1\nDies=1\nPlanes=1\nBlocksPerPlane=1024\nCell=MLC\n") {}
  void SetUp() override {
    ASSERT_TRUE(station.ok()) << station.error();
    worker = StartedWorker();
  }
  IdentityStation station;
  std::unique_ptr<CSlotWorker> worker;
};

TEST_F(BadBlockSummary, FromARecord) {
  auto record = ExampleRecord();
  std::vector<uint8_t> info = ExampleInfo();
  EXPECT_EQ(worker->WriteBadBlockCounts(10, true, record.get(), info.data()),
            "OB/RB:7/2*P OLB+RB:1*E OLB+RB:1*R OLB+RB:0*" + kDegrees +
                "45*FW:123*ECC(T/S):8/4*Loop(T/S):3/5*Time:01:02:05");
  std::string perCe = worker->WriteBadBlockCounts(11, true, record.get(), info.data());
  EXPECT_EQ(perCe.rfind("00: 3/ 2 (P: 1)*01: 0/ 0 (P: 0)*", 0), 0u) << perCe;
  EXPECT_NE(perCe.find("*09: 4/ 0 (P: 0)*10: 0/ 0 (P: 0)*"), std::string::npos) << perCe;
  EXPECT_NE(perCe.find("15: 0/ 0 (P: 0)*OB/RB:7/2*"), std::string::npos) << perCe;

  station.Ini(kRuZeri, "General Info", "ShowAllBBCount", "1");
  perCe = worker->WriteBadBlockCounts(11, true, record.get(), info.data());
  EXPECT_EQ(perCe.rfind("00: 5/ 3/ 2*", 0), 0u) << perCe;
  EXPECT_NE(perCe.find("*AllB/OB/RB:9/7/2*P OLB+RB:1*"), std::string::npos) << perCe;

  // Loop counts shown doubled keep their low 8 bits; the firmware text ends at a zero byte.
  info[23] = 0x80;
  info[57] = 200;
  info[52] = 0;
  std::string shown = worker->WriteBadBlockCounts(8, true, record.get(), info.data());
  EXPECT_NE(shown.find("FW:1*ECC(T/S):8/4*Loop(T/S):144/10*"), std::string::npos) << shown;
}

TEST_F(BadBlockSummary, ProgramFailuresMoveToReadFailures) {
  struct Case {
    uint32_t program, read;
    const char* items;
  };
  const Case cases[] = {{25, 3, "P OLB+RB:15*E OLB+RB:0*R OLB+RB:13*"},
                        {7, 3, "P OLB+RB:0*E OLB+RB:0*R OLB+RB:10*"},
                        {10, 0, "P OLB+RB:0*E OLB+RB:0*R OLB+RB:10*"}};
  station.Ini(kRuZeri, "General Info", "ProgramtoRead", "1");
  std::vector<uint8_t> info = ExampleInfo();
  for (const Case& c : cases) {
    auto record = std::make_unique<BlockInfoRecord>();
    record->Clear();
    record->SetKind(3, 0, 2, 2, c.program);
    record->SetKind(3, 0, 2, 3, c.read);
    std::string text = worker->WriteBadBlockCounts(2, true, record.get(), info.data());
    EXPECT_NE(text.find(c.items), std::string::npos) << text;
  }
}

TEST_F(BadBlockSummary, FromTheDrivesTable) {
  ASSERT_TRUE(worker->GetSystemInfo());
  station.OnDrive([](sim::Controller& d) {
    std::vector<uint8_t> table = d.GetBbt().Table();
    table[1] = table[2] = table[3] = 0x80;
    table[4] = 0x82;
    table[5] = 0x41;
    d.GetBbt().SetTable(table);
    return 0;
  });
  std::vector<uint8_t> info = ExampleInfo();
  std::string text = worker->WriteBadBlockCounts(12, false, nullptr, info.data());
  EXPECT_EQ(
      text.rfind("OB+OLB/RB:3+1/1*P OLB/RB:1/0*E OLB/RB:0/0*R OLB/RB:0/1*" + kDegrees + "45*", 0),
      0u)
      << text;
  EXPECT_EQ(worker->m_pBlockStatusMap, nullptr);  // the map of the read is released
  // Per CE from the table, without the record.
  text = worker->WriteBadBlockCounts(5, false, nullptr, info.data());
  EXPECT_EQ(text.rfind("00: 4/ 1 (P: 1)*01: 0/ 0 (P: 0)*", 0), 0u) << text;

  // A failed table read counts nothing; no information record gives no summary.
  sim::FaultConfig faults = station.Slot().Faults();
  sim::CommandFault fault;
  fault.command = 0x21;
  fault.subCode = 0x7F;
  faults.commands.push_back(fault);
  station.Slot().SetFaults(faults);
  EXPECT_EQ(worker->WriteBadBlockCounts(4, false, nullptr, info.data()),
            "OB+OLB/RB:0+0/0*P OLB/RB:0/0*E OLB/RB:0/0*R OLB/RB:0/0*" + kDegrees + "45*");
  EXPECT_EQ(worker->WriteBadBlockCounts(12, false, nullptr, nullptr), "");
  EXPECT_EQ(worker->WriteBadBlockCounts(12, true, nullptr, info.data()), "");
}

}  // namespace
