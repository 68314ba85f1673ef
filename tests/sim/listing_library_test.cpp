#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "device/root_device.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Text(const ROOT_Device& list, uint32_t index, size_t field) {
  const char* p = reinterpret_cast<const char*>(list.bytes + kRootDeviceEntriesOffset +
                                                kRootDeviceEntrySize * index + field);
  return std::string(p, strnlen(p, kRootDeviceEntryTextSize));
}
std::string Node(const ROOT_Device& list, uint32_t i) { return Text(list, i, 0); }
std::string Path(const ROOT_Device& list, uint32_t i) {
  return Text(list, i, kRootDeviceEntryTextSize);
}
uint32_t Count(const ROOT_Device& list) {
  uint32_t n;
  std::memcpy(&n, list.bytes + 8, 4);
  return n;
}

class ListingLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    m_module = dlopen(ZN_GETDEV_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(m_module) << dlerror();
    m_list = reinterpret_cast<ListZnDeviceFn>(dlsym(m_module, kListZnDeviceSymbol));
    ASSERT_TRUE(m_list);
    m_record = std::make_unique<ROOT_Device>();
    std::memset(m_record->bytes, 0xEE, sizeof(m_record->bytes));
  }
  void TearDown() override {
    if (m_module) dlclose(m_module);
  }
  void* m_module = nullptr;
  ListZnDeviceFn m_list = nullptr;
  std::unique_ptr<ROOT_Device> m_record;
};

TEST_F(ListingLibrary, ReportsTheActiveStationBySlotWithEmptyEntriesNull) {
  testsupport::SimStation sim("[Station]\nSlots=5\n[Slot1]\n[Slot2]\n[Slot4]\n[Slot5]\nDrive=0\n");
  ASSERT_TRUE(sim.ok());
  m_record->bytes[2] = 1;
  m_list(m_record.get());
  EXPECT_EQ(Count(*m_record), 4u);  // up to the last entry that holds a drive
  EXPECT_EQ(Path(*m_record, 0), sim.slot(1).DevicePath());
  EXPECT_EQ(Node(*m_record, 0), "SIM-HUB-PORT01");
  EXPECT_EQ(Path(*m_record, 1), sim.slot(2).DevicePath());
  EXPECT_EQ(Path(*m_record, 2), "NULL");
  EXPECT_EQ(Path(*m_record, 3), sim.slot(4).DevicePath());
  for (uint32_t i = 4; i < kRootDeviceMaxEntries; ++i) ASSERT_EQ(Path(*m_record, i), "NULL") << i;
  // The listed path opens the drive.
  EXPECT_TRUE(platform::OpenDevice(Path(*m_record, 3)));
  // Taking a drive out empties its entry; the node names of the others stay.
  sim.slot(2).RemoveDrive();
  m_list(m_record.get());
  EXPECT_EQ(Path(*m_record, 1), "NULL");
  EXPECT_EQ(Node(*m_record, 3), "SIM-HUB-PORT04");
}

TEST_F(ListingLibrary, WithoutStationListsFreeDisksOfSysfsInNumberOrder) {
  auto fromRoots = reinterpret_cast<void (*)(const char*, const char*, const char*, ROOT_Device*)>(
      dlsym(m_module, "ListZnDeviceFromRoots"));
  ASSERT_TRUE(fromRoots);
  testsupport::TempDir dir;
  namespace fs = std::filesystem;
  int minor = 0;
  for (const auto& [sg, address] : {std::pair<std::string, std::string>{"sg10", "4:0:0:0"},
                                    {"sg2", "2:0:1:0"},
                                    {"sg0", "0:0:0:0"}}) {
    std::string disk = "sd" + sg;
    std::string device = "sys/devices/" + address;
    dir.Write(device + "/type", "0\n");
    dir.Write(device + "/block/" + disk + "/dev", "250:" + std::to_string(minor += 16) + "\n");
    fs::create_directories(dir.File(device + "/block/" + disk + "/holders"));
    fs::create_directories(dir.File("sys/class/scsi_generic/" + sg));
    fs::create_directories(dir.File("sys/class/block"));
    fs::create_directory_symlink(dir.File(device),
                                 dir.File("sys/class/scsi_generic/" + sg + "/device"));
    fs::create_directory_symlink(dir.File(device + "/block/" + disk),
                                 dir.File("sys/class/block/" + disk));
  }
  dir.Write("proc/self/mountinfo", "23 22 0:5 / /proc rw - proc proc rw\n");
  dir.Write("proc/swaps", "Filename Type Size Used Priority\n");
  fromRoots(dir.File("sys").c_str(), "/dev", dir.File("proc").c_str(), m_record.get());
  EXPECT_EQ(Count(*m_record), 3u);
  EXPECT_EQ(Path(*m_record, 0), "/dev/sg0");
  EXPECT_EQ(Node(*m_record, 0), "0:0:0:0");
  EXPECT_EQ(Path(*m_record, 1), "/dev/sg2");
  EXPECT_EQ(Node(*m_record, 1), "2:0:1:0");
  EXPECT_EQ(Path(*m_record, 2), "/dev/sg10");
  EXPECT_EQ(Path(*m_record, 3), "NULL");
  // No simulated station active: the plain call takes the same route, every entry terminated.
  m_list(m_record.get());
  EXPECT_LE(Count(*m_record), kRootDeviceMaxEntries);
  for (uint32_t i = Count(*m_record); i < kRootDeviceMaxEntries; ++i) {
    ASSERT_EQ(Path(*m_record, i), "NULL");
  }
}

}  // namespace
