// The simulated drive's pre-format: what each form leaves on the drive and the result record.
#include <gtest/gtest.h>

#include "sim/controller.h"
#include "sim/station_file.h"
#include "tests/sim/sim_test_util.h"
#include "tests/support/sim_fixture.h"

namespace {

using platform::DataDirection;
using simtest::PhysicalDrive;
using simtest::Send;
using simtest::SendKey;

simtest::Reply PreFormatCommand(uint8_t sectors, const std::vector<uint8_t>& data) {
  return Send(PhysicalDrive(1), {0xA1, 0x0A, 0x06, 0x08, sectors, 0, 0x10, 0, 0xA0, 0x31},
              DataDirection::kOut, sectors * 512u, data);
}

std::vector<uint8_t> Result() {
  return Send(PhysicalDrive(1), {0xA1, 0x08, 0x0E, 0x07, 1, 0, 1, 0, 0xA0, 0x21},
              DataDirection::kIn, 512)
      .data;
}

std::vector<uint8_t> Block(testsupport::SimStation& sim, uint32_t n) {
  std::vector<uint8_t> out(512);
  sim.slot(1).Inspect(
      [&](sim::Controller* d, auto&, auto*) { return d->GetInfo().Read(n, out.data(), 512); });
  return out;
}

TEST(SimPreFormat, MpFormWritesTheRecordAndSmartAreaRdtFormIsKept) {
  testsupport::SimStation sim("[Station]\nSlots=1\n[Slot1]\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  std::vector<uint8_t> data(1024);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 3 + 1);
  EXPECT_EQ(PreFormatCommand(2, data).request.scsiStatus, 2) << "refused without the key";

  SendKey(PhysicalDrive(1));
  ASSERT_EQ(PreFormatCommand(2, data).request.scsiStatus, 0);
  std::vector<uint8_t> result = Result();
  EXPECT_EQ(result[0], 0xFF);
  EXPECT_EQ(std::vector<uint8_t>(result.begin() + 8, result.begin() + 16),
            std::vector<uint8_t>(8, 0xFF));
  EXPECT_EQ(Block(sim, 0), std::vector<uint8_t>(data.begin(), data.begin() + 512));
  EXPECT_EQ(Block(sim, 1), std::vector<uint8_t>(data.begin() + 512, data.end()));

  std::vector<uint8_t> rdt(512, 0x5A);
  ASSERT_EQ(PreFormatCommand(1, rdt).request.scsiStatus, 0);
  EXPECT_EQ(
      sim.slot(1).Inspect([](sim::Controller* d, auto&, auto*) { return d->PreFormatRdtBlock(); }),
      rdt);
  EXPECT_EQ(Block(sim, 0), std::vector<uint8_t>(data.begin(), data.begin() + 512));
}

TEST(SimPreFormat, FailingResultFromTheStationFile) {
  testsupport::SimStation sim(
      "[Station]\nSlots=1\n[Slot1]\nPreFormatResult=12\nPreFormatFailCE=0,3\n"
      "PreFormatFailAddr=0x00392C11\nPreFormatFieldSizes=2/1/11/8\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  std::vector<uint8_t> before = Block(sim, 0);
  SendKey(PhysicalDrive(1));
  ASSERT_EQ(PreFormatCommand(2, std::vector<uint8_t>(1024, 0xEE)).request.scsiStatus, 0);
  std::vector<uint8_t> r = Result();
  EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.begin() + 16),
            (std::vector<uint8_t>{12, 0, 2, 1, 11, 8, 0x09, 0x00, 0x11, 0x2C, 0x39, 0x00, 0xFF,
                                  0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Block(sim, 0), before) << "a failed pre-format writes no info block";

  sim::StationConfig config;
  std::string error;
  for (const char* bad : {"PreFormatFailCE=16\n", "PreFormatFailAddr=1,2,3\n",
                          "PreFormatFieldSizes=2/1/11\n", "PreFormatFieldSizes=2/1/40/8\n"}) {
    EXPECT_FALSE(
        sim::ParseStationText(std::string("[Station]\nSlots=1\n[Slot1]\n") + bad, &config, &error))
        << bad;
  }
}

}  // namespace
