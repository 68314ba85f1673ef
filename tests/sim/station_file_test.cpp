#include "sim/station_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>

#include "platform/format.h"
#include "sim/controller.h"
#include "sim/station.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(StationFile, KeysAndDefaults) {
  sim::StationConfig config;
  std::string error;
  ASSERT_TRUE(sim::ParseStationText(
      "; comment\n[Station]\nSlots=3\nTester=0\nFirstPhysicalDrive=5\nAccessKey=01 02 03 04 E0 8B\n"
      "[Slot1]\nSerial=AA11\nFirmwareState=BOOT\nCE=2\nBadBlocks=0:7, 1:9\n"
      "FailCommand=21:13*2,EC\n[Slot3]\nDrive=1\nPhysicalDrive=9\nFirmwareState=rdtfw\n",
      &config, &error))
      << error;
  ASSERT_EQ(config.slots.size(), 3u);
  EXPECT_FALSE(config.tester);
  const sim::SlotConfig& s1 = config.slots[0];
  EXPECT_TRUE(s1.hasDrive);
  EXPECT_EQ(s1.physicalDrive, 5u);
  EXPECT_EQ(s1.drive.serial, "AA11");
  EXPECT_EQ(s1.drive.state, sim::FirmwareState::kBoot);
  EXPECT_EQ(s1.drive.flash.ces, 2u);
  EXPECT_EQ(s1.drive.flash.badBlocks.size(), 2u);
  EXPECT_EQ(s1.drive.accessKey, (std::array<uint8_t, 6>{1, 2, 3, 4, 0xE0, 0x8B}));
  ASSERT_EQ(s1.faults.commands.size(), 2u);
  EXPECT_EQ(s1.faults.commands[0].command, 0x21);
  EXPECT_EQ(s1.faults.commands[0].subCode, 0x13);
  EXPECT_EQ(s1.faults.commands[0].remaining, 2);
  EXPECT_EQ(s1.faults.commands[1].subCode, -1);
  EXPECT_FALSE(config.slots[1].hasDrive);  // no section: empty slot
  EXPECT_EQ(config.slots[1].physicalDrive, 6u);
  EXPECT_EQ(config.slots[2].physicalDrive, 9u);
  EXPECT_EQ(config.slots[2].drive.state, sim::FirmwareState::kRdtFirmware);
  EXPECT_EQ(config.slots[2].drive.serial, "SIM00000003");
  // A healthy drive by default.
  EXPECT_FALSE(config.slots[2].faults.openFails);
  EXPECT_EQ(config.slots[2].faults.vanishAfter, -1);
  EXPECT_TRUE(config.slots[2].faults.commands.empty());
}

// The controller ID the registers hold: Y, X, wafer and the four lot IDs from bit 0 up.
uint64_t ControllerIdOf(const sim::DriveConfig& drive) {
  sim::Controller c(drive);
  return uint64_t{c.Register(sim::kRegControllerIdLow)} |
         uint64_t{c.Register(sim::kRegControllerIdHigh) & 0x3FF} << 32;
}

TEST(StationFile, DefaultControllerIdsHaveNoZeroFieldAndTheKeyGivesAnyOther) {
  const int kFields[][2] = {{0, 6}, {6, 7}, {13, 5}, {18, 6}, {24, 6}, {30, 6}, {36, 6}};
  for (int n = 0; n < 400; ++n) {
    sim::DriveConfig drive;
    drive.serial = n < 200 ? Format("ZN7408D%05d", n) : Format("SIM%08d", n - 200);
    uint64_t id = ControllerIdOf(drive);
    for (const auto& [shift, bits] : kFields) {
      EXPECT_NE(id >> shift & ((1u << bits) - 1), 0u) << drive.serial << " bit " << shift;
    }
  }
  sim::StationConfig config;
  std::string error;
  ASSERT_TRUE(sim::ParseStationText(
      "[Station]\nSlots=2\n[Slot1]\nControllerId=0x0FFFFFFFFF\n[Slot2]\nControllerId=0\n", &config,
      &error))
      << error;
  EXPECT_EQ(ControllerIdOf(config.slots[0].drive), 0x0FFFFFFFFFull);  // Lot ID 1 zero
  EXPECT_EQ(ControllerIdOf(config.slots[1].drive), 0u);
  sim::Controller c(config.slots[0].drive);
  EXPECT_EQ(c.Register(sim::kRegControllerIdHigh) >> 16, 1u);  // the station's IC version
}

TEST(StationFile, UnusableValuesAreRejected) {
  const char* bad[] = {
      "[Slot1]\nFirmwareState=SOMETIMES\n",
      "[Slot1]\nBadBlocks=9:1\n",  // CE 9 of 4
      "[Slot1]\nFailCommand=xyz\n",
      "[Station]\nAccessKey=01 02\n",
      "[Slot1]\nFlashID=98 GG\n",
      "[Slot1]\nControllerId=0x40000000000\n",  // 43 bits
      "[Slot1]\nControllerId=-1\n",
      "[Slot1]\nControllerId=lot\n",
  };
  for (const char* text : bad) {
    sim::StationConfig config;
    std::string error;
    EXPECT_FALSE(sim::ParseStationText(std::string("[Station]\nSlots=1\n") + text, &config, &error))
        << text;
    EXPECT_FALSE(error.empty());
  }
}

// The demo file's header tells the command-fault form the parser takes, and its examples parse
// as they say.
TEST(StationFile, DemoStationHeaderGivesTheCommandFaultForm) {
  std::ifstream in(ZN_SOURCE_DIR "/station/sim/sim-station.ini");
  std::string header;
  for (std::string line; std::getline(in, line) && !line.empty() && line[0] == ';';) {
    header += line.substr(1) + "\n";
  }
  EXPECT_NE(header.find("FailCommand=cmd[:sub][+pass][*count]"), std::string::npos) << header;
  EXPECT_NE(header.find("FailCommand=21:13*2"), std::string::npos) << header;
  EXPECT_NE(header.find("21:7F+3"), std::string::npos) << header;
  sim::StationConfig config;
  std::string error;
  ASSERT_TRUE(sim::ParseStationText("[Station]\nSlots=1\n[Slot1]\nFailCommand=21:13*2,21:7F+3\n",
                                    &config, &error))
      << error;
  const auto& faults = config.slots[0].faults.commands;
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0].remaining, 2);
  EXPECT_EQ(faults[1].subCode, 0x7F);
  EXPECT_EQ(faults[1].passFirst, 3);
}

// Only a regular file is read: a FIFO in its place is refused at once, never waited on, and
// the error says what is there.
TEST(StationFile, AStationFileThatIsNoRegularFileIsRefusedAtOnce) {
  testsupport::TempDir dir;
  const std::string fifo = dir.File("sim-station.ini");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {fifo, "cannot read the station file " + fifo + ": it is a FIFO, not a regular file"},
      {dir.path(), "cannot read the station file " + dir.path() + ": it is a folder, not a file"},
      {dir.File("none.ini"),
       "cannot read the station file " + dir.File("none.ini") + ": it does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto load = std::async(std::launch::async, [&c] {
      std::string error;
      return sim::Station::FromFile(c.path, &error) ? std::string("loaded") : error;
    });
    if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      // Let the waiting open go, so that the test ends.
      close(open(c.path.c_str(), O_WRONLY | O_NONBLOCK));
      ADD_FAILURE() << "the load waited on the FIFO";
    }
    EXPECT_EQ(load.get(), c.error);
  }
}

TEST(StationFile, DemoStationHasAtLeastFourHealthyDrives) {
  std::string error;
  auto station = sim::Station::FromFile(ZN_SOURCE_DIR "/station/sim/sim-station.ini", &error);
  ASSERT_TRUE(station) << error;
  auto drives = station->ListDrives();
  EXPECT_GE(drives.size(), 4u);
  for (const auto& d : drives) {
    sim::Slot* slot = station->GetSlot(d.index + 1);
    ASSERT_TRUE(slot);
    EXPECT_FALSE(slot->Faults().openFails);
  }
}

}  // namespace
