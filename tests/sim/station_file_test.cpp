#include "sim/station_file.h"

#include <gtest/gtest.h>

#include "sim/station.h"
#include "tests/support/sim_fixture.h"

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

TEST(StationFile, UnusableValuesAreRejected) {
  const char* bad[] = {
      "[Slot1]\nFirmwareState=SOMETIMES\n",
      "[Slot1]\nBadBlocks=9:1\n",  // CE 9 of 4
      "[Slot1]\nFailCommand=xyz\n",         "[Station]\nAccessKey=01 02\n",
      "[Slot1]\nFlashID=98 GG\n",
  };
  for (const char* text : bad) {
    sim::StationConfig config;
    std::string error;
    EXPECT_FALSE(sim::ParseStationText(std::string("[Station]\nSlots=1\n") + text, &config, &error))
        << text;
    EXPECT_FALSE(error.empty());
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
