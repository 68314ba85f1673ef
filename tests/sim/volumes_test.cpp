// The volumes of the simulated drives: their letters and types, the volume handle's device
// number, locks and layout deletion, and volumes going with their drive.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/device_io.h"
#include "platform/win_error.h"
#include "sim/station.h"
#include "sim/station_file.h"
#include "tests/sim/sim_test_util.h"
#include "tests/support/sim_fixture.h"

namespace {

constexpr uint32_t kErrorNotLocked = 158;

uint32_t Bit(char letter) { return 1u << (letter - 'A'); }

std::string Volume(char letter) { return std::string("\\\\.\\") + letter + ":"; }

// Slot 1: E and F with a CD-ROM at G on the same device; slot 2: H; slot 3 empty.
const char kStation[] =
    "[Station]\nSlots=3\nFirstPhysicalDrive=4\n"
    "[Slot1]\nVolumes=E,F\nCdromVolumes=G\n[Slot2]\nVolumes=h:\n";

sim::Slot::VolumeState StateOf(sim::Slot& slot, char letter) {
  sim::Slot::VolumeState state;
  EXPECT_TRUE(slot.GetVolumeState(letter, &state)) << letter;
  return state;
}

TEST(StationFileVolumes, LettersAreParsedAndUnusableOnesRejected) {
  sim::StationConfig config;
  std::string error;
  ASSERT_TRUE(sim::ParseStationText(kStation, &config, &error)) << error;
  EXPECT_EQ(config.slots[0].drive.volumes, "EF");
  EXPECT_EQ(config.slots[0].drive.cdromVolumes, "G");
  EXPECT_EQ(config.slots[1].drive.volumes, "H");
  EXPECT_TRUE(config.slots[1].drive.cdromVolumes.empty());

  const char* bad[] = {
      "[Slot1]\nVolumes=EF\n",                     // two letters in one item
      "[Slot1]\nVolumes=1\n",                      // not a letter
      "[Slot1]\nCdromVolumes=G;\\\n",              // not a letter
      "[Slot1]\nVolumes=E,E\n",                    // twice on one drive
      "[Slot1]\nVolumes=E\nCdromVolumes=E\n",      // a fixed and a CD-ROM volume
      "[Slot1]\nVolumes=E\n[Slot2]\nVolumes=e:\n"  // two slots
  };
  for (const char* text : bad) {
    sim::StationConfig rejected;
    std::string message;
    EXPECT_FALSE(
        sim::ParseStationText(std::string("[Station]\nSlots=2\n") + text, &rejected, &message))
        << text;
    EXPECT_FALSE(message.empty()) << text;
  }
}

TEST(SimVolumes, LettersTypesAndDeviceNumbers) {
  testsupport::SimStation sim(kStation);
  ASSERT_TRUE(sim.ok()) << sim.error();
  auto backend = sim.station().Backend();
  EXPECT_EQ(backend->LogicalDrives(), Bit('E') | Bit('F') | Bit('G') | Bit('H'));
  EXPECT_EQ(platform::GetLogicalDrives() & backend->LogicalDrives(), backend->LogicalDrives());
  EXPECT_EQ(platform::GetDriveTypeA("E:\\"), platform::kDriveFixed);
  EXPECT_EQ(platform::GetDriveTypeA("h:\\"), platform::kDriveFixed);
  EXPECT_EQ(platform::GetDriveTypeA("G:\\"), platform::kDriveCdrom);
  EXPECT_EQ(backend->DriveType('Z'), platform::kDriveNoRootDir);

  // Every volume of a drive reports the number its drive's own paths report.
  platform::StorageDeviceNumber drive;
  auto byPath = platform::OpenDevice(sim.slot(1).DevicePath());
  ASSERT_TRUE(byPath);
  ASSERT_TRUE(byPath->GetDeviceNumber(&drive));
  EXPECT_EQ(drive.deviceNumber, 4u);
  struct Case {
    char letter;
    uint32_t type;
    uint32_t number;
    uint32_t partition;
  } cases[] = {{'E', 7, 4, 1}, {'f', 7, 4, 2}, {'G', 2, 4, 0}, {'H', 7, 5, 1}};
  for (const Case& c : cases) {
    auto volume = platform::OpenDevice(Volume(c.letter));
    ASSERT_TRUE(volume) << c.letter;
    platform::StorageDeviceNumber number;
    ASSERT_TRUE(volume->GetDeviceNumber(&number)) << c.letter;
    EXPECT_EQ(number.deviceType, c.type) << c.letter;
    EXPECT_EQ(number.deviceNumber, c.number) << c.letter;
    EXPECT_EQ(number.partitionNumber, c.partition) << c.letter;
    platform::ScsiRequest request;
    EXPECT_FALSE(volume->ScsiPassThrough(request));  // commands go to the drive's own paths
    EXPECT_EQ(platform::GetLastError(), platform::kErrorNotSupported);
  }
  // A letter no drive has is refused here, never passed on to a real volume.
  platform::SetLastError(0);
  EXPECT_FALSE(platform::OpenDevice(Volume('D')));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
}

TEST(SimVolumes, StationWithoutVolumesServesNoLetters) {
  testsupport::SimStation sim(testsupport::SimDrives(2));
  ASSERT_TRUE(sim.ok()) << sim.error();
  EXPECT_EQ(sim.station().Backend()->LogicalDrives(), 0u);
  EXPECT_FALSE(platform::OpenDevice(Volume('E')));
}

TEST(SimVolumes, LockBelongsToOneHandleAndEndsWithIt) {
  testsupport::SimStation sim(kStation);
  ASSERT_TRUE(sim.ok()) << sim.error();
  sim::Slot& slot = sim.slot(1);
  auto first = platform::OpenDevice(Volume('E'));
  auto second = platform::OpenDevice(Volume('E'));
  ASSERT_TRUE(first && second);

  EXPECT_FALSE(first->UnlockVolume());  // nothing to unlock
  EXPECT_EQ(platform::GetLastError(), kErrorNotLocked);
  ASSERT_TRUE(first->LockVolume());
  EXPECT_TRUE(StateOf(slot, 'E').locked);
  EXPECT_FALSE(StateOf(slot, 'F').locked);
  for (auto* handle : {first.get(), second.get()}) {
    platform::SetLastError(0);
    EXPECT_FALSE(handle->LockVolume());  // a locked volume refuses every further lock
    EXPECT_EQ(platform::GetLastError(), platform::kErrorAccessDenied);
  }
  EXPECT_FALSE(second->UnlockVolume());  // not its lock
  EXPECT_EQ(platform::GetLastError(), kErrorNotLocked);
  EXPECT_TRUE(StateOf(slot, 'E').locked);

  ASSERT_TRUE(first->DismountVolume());
  ASSERT_TRUE(first->UnlockVolume());
  EXPECT_FALSE(StateOf(slot, 'E').locked);
  EXPECT_TRUE(StateOf(slot, 'E').dismounted);
  EXPECT_FALSE(first->UnlockVolume());

  ASSERT_TRUE(second->LockVolume());
  second.reset();  // closing the handle releases its lock
  EXPECT_FALSE(StateOf(slot, 'E').locked);
  ASSERT_TRUE(first->LockVolume());
}

TEST(SimVolumes, DeleteDriveLayoutThroughTheVolumeClearsThePartitionTables) {
  testsupport::SimStation sim(kStation);
  ASSERT_TRUE(sim.ok()) << sim.error();
  std::array<uint8_t, 512> table;
  table.fill(0xAA);
  uint64_t last = sim.slot(1).Inspect([&](sim::Controller* drive, auto&, auto*) {
    drive->GetMedia().Write(0, 1, table.data());
    drive->GetMedia().Write(drive->Sectors() - 1, 1, table.data());
    drive->GetMedia().Write(100, 1, table.data());  // data beyond the tables stays
    return drive->Sectors() - 1;
  });
  auto volume = platform::OpenDevice(Volume('F'));
  ASSERT_TRUE(volume);
  platform::DiskGeometry geometry;
  ASSERT_TRUE(volume->GetDriveGeometry(&geometry));
  EXPECT_EQ(geometry.diskSize, (last + 1) * 512);
  ASSERT_TRUE(volume->DeleteDriveLayout());
  auto first = [&](uint64_t lba) {
    return sim.slot(1).Inspect([&](sim::Controller* drive, auto&, auto*) {
      std::array<uint8_t, 512> sector;
      drive->GetMedia().Read(lba, 1, sector.data());
      return sector[0];
    });
  };
  EXPECT_EQ(first(0), 0);
  EXPECT_EQ(first(last), 0);
  EXPECT_EQ(first(100), 0xAA);
}

TEST(SimVolumes, VolumesGoWithTheirDrive) {
  testsupport::SimStation sim(std::string(kStation) + "VanishAfter=0\n");  // slot 2 vanishes
  ASSERT_TRUE(sim.ok()) << sim.error();
  auto backend = sim.station().Backend();
  auto locked = platform::OpenDevice(Volume('E'));
  ASSERT_TRUE(locked);
  ASSERT_TRUE(locked->LockVolume());

  sim.slot(1).RemoveDrive();
  EXPECT_EQ(backend->LogicalDrives(), Bit('H'));
  EXPECT_EQ(platform::GetDriveTypeA("E:\\"), platform::kDriveNoRootDir);
  EXPECT_FALSE(platform::OpenDevice(Volume('E')));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
  platform::StorageDeviceNumber number;
  EXPECT_FALSE(locked->GetDeviceNumber(&number));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorDeviceNotConnected);
  EXPECT_FALSE(locked->UnlockVolume());
  EXPECT_FALSE(locked->DeleteDriveLayout());

  // A drive put into the slot brings its own volumes, unlocked; the old handle stays dead.
  sim::DriveConfig drive;
  drive.serial = "NEW1";
  drive.volumes = "E";
  sim.slot(1).InsertDrive(drive);
  EXPECT_EQ(backend->LogicalDrives(), Bit('E') | Bit('H'));
  EXPECT_FALSE(StateOf(sim.slot(1), 'E').locked);
  EXPECT_FALSE(locked->LockVolume());
  EXPECT_EQ(platform::GetLastError(), platform::kErrorDeviceNotConnected);
  locked.reset();
  auto fresh = platform::OpenDevice(Volume('E'));
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->LockVolume());

  // Slot 2's drive vanishes at its next command, and H with it.
  simtest::Send(sim.slot(2).DevicePath(), {0x00}, platform::DataDirection::kUnspecified, 0);
  EXPECT_FALSE(sim.slot(2).DrivePresent());
  EXPECT_EQ(backend->LogicalDrives(), Bit('E'));
  EXPECT_FALSE(platform::OpenDevice(Volume('H')));
}

}  // namespace
