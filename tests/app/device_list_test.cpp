// The device-listing library loader, the shared listing buffer and the drives shown in the
// slots when the page opens.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/device_events.h"
#include "app/device_list_lib.h"
#include "drive/sn_store_path.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "tests/app/page_fixture.h"
#include "tests/support/sim_fixture.h"

namespace {

using apptest::PageOnSheet;
using apptest::StationFolder;

TEST(DeviceListLib, PortTypeChoosesTheLibrary) {
  EXPECT_EQ(DeviceListLibraryPath(0), ".\\Configuration\\System\\GetDev.dll");
  EXPECT_EQ(DeviceListLibraryPath(1), ".\\Configuration\\System\\GetDevSata.dll");
  // The whole value counts, as for the ATA route flag: the same library for the same route.
  EXPECT_EQ(DeviceListLibraryPath(257), ".\\Configuration\\System\\GetDev.dll");
  {
    StationFolder station("[General Info]\nPortType=1\n");
    station.InstallListingLibrary();
    CDeviceListLib* lib = CDeviceListLib::GetInstance();
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->m_strLibraryPath, ".\\Configuration\\System\\GetDevSata.dll");
    EXPECT_NE(lib->m_hModule, nullptr);
    EXPECT_NE(lib->m_pListZnDevice, nullptr);
    EXPECT_EQ(CDeviceListLib::GetInstance(), lib);  // loaded once
    EXPECT_TRUE(station.ui.MessageBoxes().empty());
  }
  StationFolder station;
  station.InstallListingLibrary();
  EXPECT_EQ(CDeviceListLib::GetInstance()->m_strLibraryPath,
            ".\\Configuration\\System\\GetDev.dll");
  EXPECT_EQ(ListingLibraryHostPath(".\\Configuration\\System\\GetDev.dll"),
            station.HostName("Configuration/System/libGetDev.so"));
}

TEST(DeviceListLib, ListsTheSimulatedStationsDrives) {
  StationFolder station;
  station.InstallListingLibrary();
  testsupport::SimStation sim(testsupport::SimDrives(3) + "[Slot2]\nDrive=0\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  CDeviceListLib::GetInstance();
  std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
  uint32_t count = ListDevices();
  EXPECT_EQ(count, 3u);
  EXPECT_NE(rootdevice::DevicePath(&g_RootDevice, 0), "NULL");
  EXPECT_EQ(rootdevice::DevicePath(&g_RootDevice, 1), "NULL");
  EXPECT_EQ(g_RootDevice.bytes[2], 1);  // the request flag
}

TEST(DeviceListLib, NoListingFunctionGivesAnEmptyList) {
  StationFolder station;
  CDeviceListLib* lib = CDeviceListLib::GetInstance();
  EXPECT_EQ(lib->m_hModule, nullptr);
  EXPECT_EQ(lib->m_pListZnDevice, nullptr);
  rootdevice::SetCount(&g_RootDevice, 5);
  EXPECT_EQ(ListDevices(), 0u);
  EXPECT_EQ(station.ui.MessageTexts(), std::vector<std::string>{"ghDLL_GetDev is NULL"});
}

// A library that claims more drives than the list holds and leaves its texts unterminated.
void OverfullListing(ROOT_Device* list) {
  uint32_t count = 100000;
  std::memcpy(list->bytes + 8, &count, 4);
  std::memset(list->bytes + kRootDeviceEntriesOffset, 'A',
              kRootDeviceMaxEntries * kRootDeviceEntrySize);
}

TEST(DeviceListLib, CountIsClampedAndTextsEndInsideTheirFields) {
  StationFolder station;
  CDeviceListLib* lib = CDeviceListLib::GetInstance();
  lib->m_pListZnDevice = &OverfullListing;
  std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
  EXPECT_EQ(ListDevices(), kRootDeviceMaxEntries);
  EXPECT_EQ(rootdevice::NodeName(&g_RootDevice, 127).size(), kRootDeviceEntryTextSize);
  EXPECT_EQ(rootdevice::DevicePath(&g_RootDevice, 127).size(), kRootDeviceEntryTextSize);
  EXPECT_EQ(rootdevice::DevicePath(&g_RootDevice, 128), "");
  lib->m_pListZnDevice = nullptr;
  rootdevice::Clear(&g_RootDevice);
}

std::atomic<int> g_inside{0};
std::atomic<bool> g_overlapped{false};

// A listing that notices when another listing runs at the same time.
void SlowListing(ROOT_Device* list) {
  if (g_inside.fetch_add(1) != 0) g_overlapped = true;
  platform::Sleep(2);
  uint32_t count = 1;
  std::memcpy(list->bytes + 8, &count, 4);
  g_inside.fetch_sub(1);
}

TEST(DeviceListLib, ListingsFromDifferentThreadsDoNotOverlap) {
  StationFolder station;
  CDeviceListLib* lib = CDeviceListLib::GetInstance();
  lib->m_pListZnDevice = &SlowListing;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 20; ++i) ListDevices();
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_FALSE(g_overlapped);
  lib->m_pListZnDevice = nullptr;
}

TEST(DeviceListLib, PageMapsTheListedDrivesAtScanOnly) {
  StationFolder station("[General Info]\nTestStation=MP\nSlotNumber=8\n");
  station.InstallListingLibrary();
  testsupport::SimStation sim(testsupport::SimDrives(6) + "[Slot5]\nDrive=0\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  CDeviceListLib::GetInstance();
  PageOnSheet on;
  for (int slot = 1; slot <= 8; ++slot) {
    EXPECT_EQ(on.page.m_SlotDevice[slot].load(), 0u) << "no drive is mapped by position";
  }
  apptest::ScanDrives(station, on.page);
  for (int slot = 1; slot <= 8; ++slot) {
    bool present = slot <= 6 && slot != 5;
    EXPECT_EQ(on.page.m_SlotDevice[slot].load() != 0, present) << slot;
    EXPECT_EQ(SlotDeviceOf(slot) != 0, present) << slot;
  }
}

// Arrivals and removals of the simulated station reach the windows with the drive's path.
class DeviceWatcher : public ui::Window {
 public:
  void OnDeviceChange(uint32_t event, const std::string& data) override {
    events.push_back(Format("%04X %s", event, data.c_str()));
  }
  std::vector<std::string> events;
};

TEST(DeviceEvents, SimulatedArrivalAndRemovalReachTheWindows) {
  StationFolder station;
  testsupport::SimStation sim(testsupport::SimDrives(2));
  ASSERT_TRUE(sim.ok()) << sim.error();
  WatchSimulatedStation(sim.shared());
  DeviceWatcher watcher;
  ASSERT_TRUE(watcher.Create());
  std::string path = sim.slot(2).DevicePath();
  ASSERT_GT(path.size(), 10u);
  sim.slot(2).RemoveDrive();
  station.ui.Pump();
  ASSERT_EQ(watcher.events.size(), 1u);
  EXPECT_EQ(watcher.events[0], "8004 " + path);
  sim::DriveConfig drive;
  drive.serial = "BACK02";
  sim.slot(2).InsertDrive(drive);
  station.ui.Pump();
  ASSERT_EQ(watcher.events.size(), 2u);
  EXPECT_EQ(watcher.events[1], "8000 " + path);
  watcher.DestroyWindow();
}

TEST(SnStorePath, DriveOfTheCurrentFolderOrTheStationSettings) {
  StationFolder station("[General Info]\nUseLocalSN=0\n");
  g_CurrentFolder = "D:\\station\\";
  EXPECT_EQ(SnStoreDefaultPath(), "D:\\SATA_Setting.ini");
  EXPECT_EQ(SnStorePath(), "D:\\SATA_Setting.ini");
  station.WriteIni("Configuration/System/RUZeriSetting.ini", "[General Info]\nUseLocalSN=1\n");
  EXPECT_EQ(SnStorePath(), ".\\Configuration\\System\\RUZeriSetting.ini");
  g_CurrentFolder.clear();
  EXPECT_EQ(SnStoreDefaultPath(), "C:\\SATA_Setting.ini");
}

}  // namespace

namespace {

TEST(UdevDiskMonitor, StopEndsItsThread) {
  UdevDiskMonitor monitor;
  std::string error;
  if (!monitor.Start(&error)) GTEST_SKIP() << error;
  EXPECT_TRUE(monitor.IsRunning());
  monitor.Stop();
  EXPECT_FALSE(monitor.IsRunning());
  monitor.Stop();  // a second stop is harmless
}

}  // namespace
