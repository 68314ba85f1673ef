#include <gtest/gtest.h>

#include <thread>

#include "tests/sim/sim_test_util.h"
#include "tests/support/sim_fixture.h"

namespace {

using platform::DataDirection;
using simtest::PhysicalDrive;
using simtest::Send;

simtest::Reply Identify(const std::string& path) {
  return Send(path, {0xA1, 0x08, 0x0E, 0, 1, 0, 0, 0, 0xA0, 0xEC}, DataDirection::kIn, 512);
}

TEST(SimFaults, DriveThatCannotBeOpened) {
  testsupport::SimStation sim(testsupport::SimDrives(2, "[Slot2]\nOpenFail=1\n"));
  ASSERT_TRUE(sim.ok()) << sim.error();
  EXPECT_TRUE(platform::OpenDevice(PhysicalDrive(1)));
  EXPECT_FALSE(platform::OpenDevice(PhysicalDrive(2)));
  EXPECT_EQ(platform::GetLastError(), 2u);
  EXPECT_FALSE(platform::OpenDevice(sim.slot(2).DevicePath()));
  EXPECT_EQ(platform::GetLastError(), 2u);
}

TEST(SimFaults, GeneralFailuresThenSuccess) {
  testsupport::SimStation sim(testsupport::SimDrives(1, "[Slot1]\nGeneralFailures=3\n"));
  ASSERT_TRUE(sim.ok());
  for (int i = 0; i < 3; ++i) {
    auto r = Identify(PhysicalDrive(1));
    EXPECT_FALSE(r.ioOk);
    EXPECT_EQ(r.lastError, 31u);
  }
  EXPECT_TRUE(Identify(PhysicalDrive(1)).ioOk);
  // Switched on again from the test.
  sim::FaultConfig faults = sim.slot(1).Faults();
  faults.timeouts = 1;
  sim.slot(1).SetFaults(faults);
  EXPECT_EQ(Identify(PhysicalDrive(1)).lastError, 121u);
  EXPECT_TRUE(Identify(PhysicalDrive(1)).ioOk);
}

TEST(SimFaults, DriveVanishesAfterItsCommands) {
  testsupport::SimStation sim(testsupport::SimDrives(1, "[Slot1]\nVanishAfter=2\n"));
  ASSERT_TRUE(sim.ok());
  std::vector<std::pair<uint32_t, bool>> events;
  sim.station().SetPresenceListener(
      [&](uint32_t slot, bool arrived) { events.emplace_back(slot, arrived); });
  const std::string path = sim.slot(1).DevicePath();
  EXPECT_TRUE(Identify(path).ioOk);
  EXPECT_TRUE(Identify(path).ioOk);
  auto gone = Identify(path);
  EXPECT_FALSE(gone.ioOk);
  EXPECT_FALSE(platform::OpenDevice(path));
  EXPECT_EQ(platform::GetLastError(), 2u);
  EXPECT_TRUE(sim.station().ListDrives().empty());
  EXPECT_EQ(events, (std::vector<std::pair<uint32_t, bool>>{{1, false}}));
  // The bridge stays: its PhysicalDrive opens, answers as a tester, and reports no drive.
  auto bridge = Identify(PhysicalDrive(1));
  ASSERT_TRUE(bridge.ioOk);
  EXPECT_EQ(bridge.request.scsiStatus, 2);
  EXPECT_EQ(bridge.request.sense[2], 0x02);
  EXPECT_EQ(bridge.request.sense[12], 0x3A);
}

TEST(SimFaults, CommandThatFailsOrReturnsCorruptData) {
  testsupport::SimStation sim(
      testsupport::SimDrives(1, "[Slot1]\nFailCommand=21:13*1\nCorruptCommand=EC\n"));
  ASSERT_TRUE(sim.ok()) << sim.error();
  simtest::SendKey(PhysicalDrive(1));
  auto sysInfo = [&]() {
    return Send(PhysicalDrive(1), {0xA1, 0x08, 0x0E, 0x13, 1, 0, 0, 0, 0xA0, 0x21},
                DataDirection::kIn, 512);
  };
  EXPECT_EQ(sysInfo().request.scsiStatus, 2);
  EXPECT_EQ(sysInfo().request.scsiStatus, 0);  // only once
  uint8_t good[512];
  sim.slot(1).Inspect([&](sim::Controller* d, auto&, auto*) {
    d->BuildIdentify(good);
    return 0;
  });
  auto corrupt = Identify(PhysicalDrive(1));
  EXPECT_EQ(corrupt.request.scsiStatus, 0);
  EXPECT_NE(corrupt.data, std::vector<uint8_t>(good, good + 512));
}

TEST(SimFaults, CommandThatFailsAfterSomePass) {
  testsupport::SimStation sim(testsupport::SimDrives(1, "[Slot1]\nFailCommand=21:13+2*1\n"));
  ASSERT_TRUE(sim.ok()) << sim.error();
  simtest::SendKey(PhysicalDrive(1));
  std::vector<int> statuses;
  for (int i = 0; i < 4; ++i) {
    statuses.push_back(Send(PhysicalDrive(1), {0xA1, 0x08, 0x0E, 0x13, 1, 0, 0, 0, 0xA0, 0x21},
                            DataDirection::kIn, 512)
                           .request.scsiStatus);
  }
  EXPECT_EQ(statuses, (std::vector<int>{0, 0, 2, 0}));
}

TEST(SimFaults, SlotsAnswerInParallel) {
  testsupport::SimStation sim(testsupport::SimDrives(8));
  ASSERT_TRUE(sim.ok());
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (uint32_t slot = 1; slot <= 8; ++slot) {
    threads.emplace_back([&, slot] {
      for (int i = 0; i < 200; ++i) {
        auto r = Identify(PhysicalDrive(slot));
        if (!r.ioOk || r.request.scsiStatus != 0) ++failures[slot - 1];
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, std::vector<int>(8, 0));
  EXPECT_EQ(sim.slot(3).CommandCount(), 200u);
}

}  // namespace
