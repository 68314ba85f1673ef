// What the simulated drive shows of a finished product: IDENTIFY after the info block was
// written, and the running firmware's version in the system information.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/controller.h"
#include "tests/sim/sim_test_util.h"
#include "tests/support/sim_fixture.h"

namespace {

using platform::DataDirection;
using simtest::PhysicalDrive;
using simtest::Send;
using simtest::SendKey;

// IDENTIFY text of words [first, first + words), high byte first in each word.
std::string IdentifyText(testsupport::SimStation& sim, int first, int words) {
  return sim.slot(1).Inspect([&](sim::Controller* d, auto&, auto*) {
    uint8_t id[512] = {};
    d->BuildIdentify(id);
    std::string text;
    for (int w = first; w < first + words; ++w) {
      text += static_cast<char>(id[2 * w + 1]);
      text += static_cast<char>(id[2 * w]);
    }
    return text;
  });
}

TEST(SimProduct, IdentifyReportsTheSerialAndModelOfInfoBlockZeroOnceAPreFormatWroteIt) {
  testsupport::SimStation sim("[Station]\nSlots=1\n[Slot1]\nSerial=OLD0001\nModel=Old model\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  EXPECT_EQ(IdentifyText(sim, 10, 10), "OLD0001             ");
  // The record keeps its texts with each byte pair swapped, as IDENTIFY does.
  std::vector<uint8_t> data(1024, ' ');
  const std::string serial = "NEW0000000000000042X", model = "ZN7408 SATA SSD 64GB";
  for (size_t i = 0; i < serial.size(); ++i) data[18 + (i ^ 1)] = serial[i];
  for (size_t i = 0; i < model.size(); ++i) data[38 + (i ^ 1)] = model[i];
  SendKey(PhysicalDrive(1));
  ASSERT_EQ(Send(PhysicalDrive(1), {0xA1, 0x0A, 0x06, 0x08, 2, 0, 0x10, 0, 0xA0, 0x31},
                 DataDirection::kOut, 1024, data)
                .request.scsiStatus,
            0);
  EXPECT_EQ(IdentifyText(sim, 10, 10), serial);
  EXPECT_EQ(IdentifyText(sim, 27, 20), model + std::string(20, ' '));
}

TEST(SimProduct, SystemInformationCarriesTheRunningFirmwareVersion) {
  struct Case {
    const char* keys;
    std::string version;
  };
  const Case cases[] = {
      {"Firmware=SBFB1001\n", "1001"},
      {"Firmware=SBFB1001\nFwVersion=8312\n", "8312"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    testsupport::SimStation sim(std::string("[Station]\nSlots=1\n[Slot1]\n") + c.keys);
    ASSERT_TRUE(sim.ok()) << sim.error();
    std::string version = sim.slot(1).Inspect([](sim::Controller* d, auto&, auto*) {
      uint8_t page[512] = {};
      d->BuildSystemInfo(page);
      // Two byte-swapped words.
      return std::string{static_cast<char>(page[349]), static_cast<char>(page[348]),
                         static_cast<char>(page[351]), static_cast<char>(page[350])};
    });
    EXPECT_EQ(version, c.version);
  }
}

}  // namespace
