#include "platform/linux_volumes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/format.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A sysfs, /dev and /proc of three disks: sda holds the running system (sda2 mounted), sdb is a
// drive under test with two partitions, sdc's partition is held by a device-mapper volume.
class LinuxVolumes : public ::testing::Test {
 protected:
  LinuxVolumes() {
    Disk("sda", "0:0:0:0", "sg0", 2);
    Disk("sdb", "2:0:0:0", "sg1", 2);
    Disk("sdc", "3:0:0:0", "sg2", 1);
    m_dir.Write("sys/devices/h/3:0:0:0/block/sdc/sdc1/holders/dm-0", "");
    m_dir.Write("proc/self/mountinfo",
                "22 1 250:2 / / rw,relatime shared:1 - ext4 /dev/root rw\n"
                "23 22 0:5 / /proc rw - proc proc rw\n");
    m_dir.Write("proc/swaps", "Filename Type Size Used Priority\n");
    m_dir.Write("dev/sdb", std::string(1 << 20, 'x'));
    m_dir.Write("dev/sdb1", "");
    m_dir.Write("dev/sdb2", "");
  }
  void Disk(const std::string& disk, const std::string& address, const std::string& sg,
            int partitions) {
    std::string base = "sys/devices/h/" + address;
    const int major = 250, minor = 16 * (disk.back() - 'a');
    m_dir.Write(base + "/block/" + disk + "/size", "2048\n");
    m_dir.Write(base + "/block/" + disk + "/dev", Format("%d:%d\n", major, minor));
    fs::create_directories(m_dir.File("sys/class/block"));
    fs::create_directories(m_dir.File("sys/class/scsi_generic/" + sg));
    fs::create_directory_symlink("../../../" + address,
                                 m_dir.File(base + "/block/" + disk + "/device"));
    fs::create_directory_symlink("../../../devices/h/" + address,
                                 m_dir.File("sys/class/scsi_generic/" + sg + "/device"));
    fs::create_directory_symlink("../../devices/h/" + address + "/block/" + disk,
                                 m_dir.File("sys/class/block/" + disk));
    for (int p = 1; p <= partitions; ++p) {
      std::string part = disk + std::to_string(p);
      m_dir.Write(base + "/block/" + disk + "/" + part + "/partition", std::to_string(p) + "\n");
      m_dir.Write(base + "/block/" + disk + "/" + part + "/dev",
                  Format("%d:%d\n", major, minor + p));
      fs::create_directory_symlink("../../devices/h/" + address + "/block/" + disk + "/" + part,
                                   m_dir.File("sys/class/block/" + part));
    }
  }
  LinuxVolumeBackend Backend() {
    return LinuxVolumeBackend(m_dir.File("sys"), m_dir.File("dev"), m_dir.File("proc"));
  }
  testsupport::TempDir m_dir;
};

TEST_F(LinuxVolumes, OnlyUnusedDisksGetLetters) {
  LinuxVolumeBackend backend = Backend();
  auto parts = backend.Partitions();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].name, "sdb1");
  EXPECT_EQ(parts[0].letter, 'D');
  EXPECT_EQ(parts[0].driveNumber, 1u);
  EXPECT_EQ(parts[1].name, "sdb2");
  EXPECT_EQ(parts[1].letter, 'E');
  EXPECT_EQ(backend.LogicalDrives(), (1u << 3) | (1u << 4));
  EXPECT_TRUE(backend.Claims("\\\\.\\d:"));
  EXPECT_FALSE(backend.Claims("\\\\.\\F:"));
  EXPECT_EQ(backend.DriveType('E'), kDriveFixed);
}

TEST_F(LinuxVolumes, LockDismountUnlockAndLayout) {
  LinuxVolumeBackend backend = Backend();
  uint32_t error = 0;
  auto volume = backend.Open("\\\\.\\D:", &error);
  ASSERT_TRUE(volume);
  StorageDeviceNumber number;
  ASSERT_TRUE(volume->GetDeviceNumber(&number));
  EXPECT_EQ(number.deviceNumber, 1u);
  EXPECT_FALSE(volume->DismountVolume());  // not locked
  EXPECT_FALSE(volume->UnlockVolume());
  ASSERT_TRUE(volume->LockVolume());
  EXPECT_TRUE(volume->DismountVolume());
  EXPECT_TRUE(volume->UnlockVolume());
  ASSERT_TRUE(volume->DeleteDriveLayout());
  std::string disk = m_dir.Read("dev/sdb");
  ASSERT_EQ(disk.size(), 1u << 20);
  EXPECT_EQ(disk.substr(0, 34 * 512), std::string(34 * 512, '\0'));
  EXPECT_EQ(disk[34 * 512], 'x');
  EXPECT_EQ(disk.substr(disk.size() - 33 * 512), std::string(33 * 512, '\0'));

  // Mounted meanwhile: the disk is the system's now and is not touched.
  m_dir.Write("proc/self/mountinfo",
              "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n24 22 8:17 / /mnt rw - ext4 /dev/sdb1 rw\n");
  m_dir.Write("dev/sdb", "untouched");
  EXPECT_FALSE(volume->DeleteDriveLayout());
  EXPECT_FALSE(volume->LockVolume());
  EXPECT_EQ(m_dir.Read("dev/sdb"), "untouched");
  EXPECT_EQ(backend.LogicalDrives(), 0u);
  EXPECT_FALSE(backend.Open("\\\\.\\D:", &error));
}

TEST(LinuxVolumeUse, MountsAndSwapsNameTheirDevices) {
  auto used = volumes::UsedDevices(
      "36 35 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "37 35 0:22 / /sys rw - sysfs sysfs rw\n",
      "Filename Type Size Used Priority\n/dev/sdb3 partition 1 0 -2\n");
  EXPECT_EQ(used, (std::vector<std::string>{"sda1", "sdb3"}));
}

}  // namespace
}  // namespace platform
