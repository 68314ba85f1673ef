// Volume locking and layout deletion of the device object against the simulated station: the
// letters, types and device numbers come from the simulated drives' volumes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "drive/slot_worker.h"
#include "platform/device_io.h"
#include "tests/support/sim_slot_fixture.h"

namespace drivetest {
namespace {

using testsupport::OneSlotStation;
using testsupport::SimSlotStation;

std::string VolumePath(char letter) { return std::string("\\\\.\\") + letter + ":"; }

bool Locked(sim::Slot& slot, char letter) {
  sim::Slot::VolumeState state;
  return slot.GetVolumeState(letter, &state) && state.locked;
}

// The letter locked on the slot's drive; 0 when none is.
char LockedLetter(sim::Slot& slot) {
  char found = 0;
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (Locked(slot, c)) {
      EXPECT_EQ(found, 0) << "two letters locked";
      found = c;
    }
  }
  return found;
}

uint8_t FirstByteOfSector(SimSlotStation& station, uint64_t lba) {
  return station.OnDrive([&](sim::Controller& drive) {
    std::array<uint8_t, 512> sector;
    drive.GetMedia().Read(lba, 1, sector.data());
    return sector[0];
  });
}

void WritePartitionTable(SimSlotStation& station) {
  std::array<uint8_t, 512> table;
  table.fill(0x55);
  station.OnDrive([&](sim::Controller& drive) { drive.GetMedia().Write(0, 1, table.data()); });
}

TEST(VolumeSim, LockVolumeTakesTheLowestFixedLetterFromD) {
  struct Case {
    const char* keys;
    char locked;  // 0: the lock fails
  } cases[] = {
      {"Volumes=F,E\n", 'E'},                  // the lower of two, whatever their order
      {"Volumes=F\nCdromVolumes=D,E\n", 'F'},  // CD-ROMs on the same device are skipped
      {"CdromVolumes=E\n", 0},                 // nothing but a CD-ROM
      {"Volumes=A,B,C\n", 0},                  // A: to C: are never considered
      {"Volumes=C,G\n", 'G'},                  // C: on the drive is passed over
      {"", 0},                                 // no mounted volume
  };
  for (const Case& c : cases) {
    SimSlotStation station(OneSlotStation(c.keys));
    ASSERT_TRUE(station.ok()) << station.error();
    CSlotWorker worker(1, 1, 1, ".\\Rep", nullptr, nullptr);
    char letter = 0;
    EXPECT_EQ(
        worker.DriveLetterOfDeviceNumber(platform::GetLogicalDrives(),
                                         static_cast<int>(station.Slot().PhysicalDrive()), &letter),
        c.locked != 0)
        << c.keys;
    EXPECT_EQ(letter, c.locked) << c.keys;
    EXPECT_EQ(worker.LockVolume(), c.locked != 0) << c.keys;
    EXPECT_EQ(LockedLetter(station.Slot()), c.locked) << c.keys;
  }
}

TEST(VolumeSim, EachPortLocksTheVolumeOfItsOwnDrive) {
  SimSlotStation station("[Station]\nSlots=2\n[Slot1]\nVolumes=E\n[Slot2]\nVolumes=D\n", 1000,
                         testsupport::RunFolders(), 2);
  ASSERT_TRUE(station.ok()) << station.error();
  CSlotWorker first(1, 1, 1, ".\\Rep", nullptr, nullptr);
  CSlotWorker second(2, 1, 2, ".\\Rep", nullptr, nullptr);
  ASSERT_TRUE(first.LockVolume());
  ASSERT_TRUE(second.LockVolume());
  EXPECT_EQ(LockedLetter(station.m_sim.slot(1)), 'E');
  EXPECT_EQ(LockedLetter(station.m_sim.slot(2)), 'D');
}

TEST(VolumeSim, DismountAndUnlockNeedsTheLock) {
  SimSlotStation station(OneSlotStation("Volumes=E\n"));
  ASSERT_TRUE(station.ok()) << station.error();
  CSlotWorker worker(1, 1, 1, ".\\Rep", nullptr, nullptr);
  EXPECT_FALSE(worker.DismountAndUnlockVolume());  // nothing locked yet

  ASSERT_TRUE(worker.LockVolume());
  ASSERT_TRUE(worker.DismountAndUnlockVolume());
  sim::Slot::VolumeState state;
  ASSERT_TRUE(station.Slot().GetVolumeState('E', &state));
  EXPECT_FALSE(state.locked);
  EXPECT_TRUE(state.dismounted);
  EXPECT_FALSE(worker.DismountAndUnlockVolume());  // the handle was given up

  // A volume someone else holds locked cannot be locked.
  auto other = platform::OpenDevice(VolumePath('E'));
  ASSERT_TRUE(other && other->LockVolume());
  EXPECT_FALSE(worker.LockVolume());
  other.reset();
  ASSERT_TRUE(worker.LockVolume());

  // The drive goes while its volume is locked: nothing is left to dismount.
  station.Slot().RemoveDrive();
  EXPECT_FALSE(worker.DismountAndUnlockVolume());
}

TEST(VolumeSim, DeleteDriveLayoutGoesThroughTheVolume) {
  SimSlotStation station(OneSlotStation("CdromVolumes=D\nVolumes=F\n"));
  ASSERT_TRUE(station.ok()) << station.error();
  WritePartitionTable(station);
  CSlotWorker worker(1, 1, 1, ".\\Rep", nullptr, nullptr);
  ASSERT_TRUE(worker.DeleteDriveLayout());
  EXPECT_EQ(FirstByteOfSector(station, 0), 0);
  // The volume stays open but was never locked: unlocking it is refused.
  EXPECT_EQ(LockedLetter(station.Slot()), 0);
  EXPECT_FALSE(worker.DismountAndUnlockVolume());
}

TEST(VolumeSim, DeleteDriveLayoutWithoutVolumeLeavesTheDrive) {
  SimSlotStation station(OneSlotStation("CdromVolumes=E\n"));
  ASSERT_TRUE(station.ok()) << station.error();
  WritePartitionTable(station);
  CSlotWorker worker(1, 1, 1, ".\\Rep", nullptr, nullptr);
  EXPECT_FALSE(worker.DeleteDriveLayout());
  EXPECT_EQ(FirstByteOfSector(station, 0), 0x55);
}

}  // namespace
}  // namespace drivetest
