// Port auto-mapping, drive arrival and removal, and the identify threads.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/auto_mapping_file.h"
#include "app/device_list_lib.h"
#include "app/page_globals.h"
#include "device/root_device.h"
#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "jobs/run_globals.h"
#include "platform/clock.h"
#include "platform/device_io.h"
#include "platform/file_ops.h"
#include "tests/app/page_fixture.h"
#include "tests/support/sim_fixture.h"

namespace {

using apptest::PageOnSheet;
using apptest::StationFolder;

// What the fake listing function reports: {node, path}; "NULL" paths are empty entries.
std::vector<std::pair<std::string, std::string>> g_listed;

void FakeListing(ROOT_Device* list) {
  rootdevice::Clear(list);
  for (uint32_t i = 0; i < g_listed.size(); ++i) {
    rootdevice::SetEntry(list, i, g_listed[i].first, g_listed[i].second);
  }
  rootdevice::SetCount(list, static_cast<uint32_t>(g_listed.size()));
}

std::pair<std::string, std::string> Drive(const std::string& name) {
  return {"USB#" + name, "\\\\?\\usbstor#disk#" + name};
}

std::vector<uint32_t> Slots(const CPropertyPage_ZNMP& page, int count) {
  std::vector<uint32_t> out;
  for (int slot = 1; slot <= count; ++slot) out.push_back(page.m_SlotDevice[slot]);
  return out;
}

struct MappingStation {
  explicit MappingStation(int mappingType)
      : station("[General Info]\nTestStation=MP\nMappingType=" + std::to_string(mappingType) +
                "\n") {
    g_listed.clear();
    CDeviceListLib::GetInstance()->m_pListZnDevice = &FakeListing;
  }
  ~MappingStation() { g_listed.clear(); }
  StationFolder station;
};

TEST(AutoMapping, ByHubOnAFreshFileMapsListPositionToSlot) {
  MappingStation m(1);
  PageOnSheet on;
  g_listed = {Drive("A"), Drive("B"), {"NULL", "NULL"}, Drive("D")};
  on.page.WriteAutoMapping();
  EXPECT_EQ(Slots(on.page, 5), (std::vector<uint32_t>{1, 2, 0, 4, 0}));
  EXPECT_EQ(g_SlotDevice[4].load(), 4u);
  EXPECT_EQ(automap::ReadKey(2, "PortNode"), "NULL");
  EXPECT_EQ(automap::ReadKey(3, "PortNode"), "USB#D");

  // Reordered: the recorded owners keep their ports, matched by node name.
  g_listed = {Drive("D"), Drive("A"), Drive("B")};
  on.page.WriteAutoMapping();
  EXPECT_EQ(Slots(on.page, 5), (std::vector<uint32_t>{2, 3, 0, 1, 0}));
  // A drive that is not recorded gets no port.
  g_listed.push_back(Drive("E"));
  on.page.WriteAutoMapping();
  EXPECT_EQ(Slots(on.page, 5), (std::vector<uint32_t>{2, 3, 0, 1, 0}));
}

TEST(AutoMapping, ByDriveNumberGivesAReturningDriveItsOldSlot) {
  MappingStation m(2);
  PageOnSheet on;
  g_listed = {Drive("A"), Drive("B")};
  on.page.WriteAutoMapping();
  EXPECT_EQ(Slots(on.page, 3), (std::vector<uint32_t>{1, 2, 0}));
  // A and B leave, a new drive takes the first port no one owns.
  g_listed = {Drive("C")};
  on.page.WriteAutoMapping();
  EXPECT_EQ(Slots(on.page, 3), (std::vector<uint32_t>{0, 0, 1}));
  // A comes back behind C: it lands in slot 1 again.
  g_listed = {Drive("C"), Drive("A")};
  on.page.WriteAutoMapping();
  EXPECT_EQ(Slots(on.page, 3), (std::vector<uint32_t>{2, 0, 1}));
}

TEST(AutoMapping, NoMappingFillsSlotsInListOrderAndWritesOnlyTempLinks) {
  MappingStation m(0);
  PageOnSheet on;
  g_listed = {Drive("A"), {"NULL", "NULL"}, Drive("C")};
  on.page.WriteAutoMapping();
  EXPECT_EQ(Slots(on.page, 3), (std::vector<uint32_t>{1, 3, 0}));
  EXPECT_EQ(automap::ReadKey(1, "Symbolic_temp"), Drive("C").second);
  EXPECT_EQ(automap::ReadKey(0, "PortNode"), "");
}

TEST(AutoMapping, LockBoxAndResetMapDeleteTheFile) {
  MappingStation m(1);
  PageOnSheet on;
  g_listed = {Drive("A")};
  on.page.WriteAutoMapping();
  ASSERT_TRUE(platform::FileExists(automap::kMappingFile));
  on.page.OnBnClickedResetMap();
  EXPECT_FALSE(platform::FileExists(automap::kMappingFile));
  on.page.WriteAutoMapping();
  on.page.CheckDlgButton(znmp::kIdMappingLock, 1);
  on.page.OnBnClickedMappingLock();
  EXPECT_EQ(g_bMappingLock, 1);
  on.page.CheckDlgButton(znmp::kIdMappingLock, 0);
  on.page.OnBnClickedMappingLock();
  EXPECT_FALSE(platform::FileExists(automap::kMappingFile));
  // The two mode boxes always end opposite.
  on.page.CheckDlgButton(znmp::kIdMappingByHub, 0);
  on.page.OnBnClickedMappingByHub();
  EXPECT_EQ(g_nMappingType, 2);
  EXPECT_TRUE(on.page.IsDlgButtonChecked(znmp::kIdMappingByDriveNo));
}

TEST(DeviceArrival, RemovalFreesTheLinkAndTheTimerClearsTheCell) {
  MappingStation m(2);
  PageOnSheet on;
  g_listed = {Drive("A"), Drive("B")};
  on.page.WriteAutoMapping();
  g_listed = {Drive("A")};
  on.page.OnDeviceChange(ui::kDbtDeviceRemoveComplete, Drive("B").second);
  EXPECT_EQ(automap::ReadKey(1, "SymbolicLink"), "");
  EXPECT_EQ(automap::ReadKey(1, "PortNode"), "USB#B");
  EXPECT_EQ(on.page.TimerPeriod(znmp::kTimerRemovedByLink), 100u);
  for (int tick = 0; tick < 4; ++tick) on.page.OnTimer(znmp::kTimerRemovedByLink);
  EXPECT_EQ(on.page.m_SlotDevice[2].load(), 2u);  // the first four ticks only wait
  on.page.OnTimer(znmp::kTimerRemovedByLink);
  EXPECT_EQ(on.page.m_SlotDevice[2].load(), 0u);
  EXPECT_EQ(on.page.m_SlotDevice[1].load(), 1u);
  EXPECT_FALSE(on.page.HasTimer(znmp::kTimerRemovedByLink));
}

TEST(DeviceArrival, RemovalClearsTheCellOfASlotUnderTest) {
  MappingStation m(1);
  PageOnSheet on;
  g_listed = {Drive("A"), Drive("B")};
  on.page.WriteAutoMapping();
  g_SlotTestState[1] = kSlotTesting;
  ui::CColorEdit* cell = on.page.SlotStatusEdit(2);
  cell->SetColors2(ui::Rgb(0, 0, 0), ui::Rgb(255, 255, 0));
  cell->SetWindowText("Testing");
  on.page.SlotProgress(2)->SetPos(40);
  g_listed = {Drive("A")};
  on.page.OnDeviceChange(ui::kDbtDeviceRemoveComplete, Drive("B").second);
  for (int tick = 0; tick < 5; ++tick) on.page.OnTimer(znmp::kTimerRemovedByLink);
  EXPECT_EQ(on.page.m_SlotDevice[2].load(), 0u);
  EXPECT_EQ(cell->GetWindowText(), "");
  EXPECT_EQ(cell->GetScheme().m_paintBk, ui::GetSysColor(ui::kColorGrayText));
  EXPECT_EQ(cell->GetScheme().m_paintText, ui::Rgb(0, 0, 0));
  EXPECT_EQ(on.page.SlotProgress(2)->GetPos(), 0);
  // The job's state is its own to end.
  EXPECT_EQ(g_SlotTestState[1].load(), kSlotTesting);
  g_SlotTestState[1] = kSlotIdle;
}

TEST(DeviceArrival, ReturningDriveLandsInItsPortAndIsIdentified) {
  platform::ClockSpeedGuard fast(1000);
  MappingStation m(2);
  PageOnSheet on;
  g_listed = {Drive("A"), Drive("B")};
  on.page.WriteAutoMapping();
  g_listed = {Drive("B")};
  on.page.OnDeviceChange(ui::kDbtDeviceRemoveComplete, Drive("A").second);
  // Short names are ignored.
  on.page.OnDeviceChange(ui::kDbtDeviceArrival, "0123456789");
  EXPECT_TRUE(on.page.m_PageThreads.empty());

  g_listed = {Drive("B"), Drive("A")};
  on.page.OnDeviceChange(ui::kDbtDeviceArrival, Drive("A").second);
  on.page.JoinPageThreads();
  EXPECT_EQ(on.page.m_SlotDevice[1].load(), 2u);
  EXPECT_EQ(on.page.m_SlotDevice[2].load(), 1u);
  EXPECT_EQ(g_SlotNewPort[0].load(), 2u);  // idle slot: handed to an auto-run job
  EXPECT_TRUE(on.page.HasTimer(znmp::kTimerIdentify));
  // The fake drive cannot be opened: the identify thread says so.
  EXPECT_STREQ(on.page.ReadSlotInfo(0).resultText, "Error-Identify");
  for (auto& p : g_SlotNewPort) p = 0;
}

// Linux device nodes as the listing library reports them; none of them may be opened.
class UnopenableDeviceNodes : public platform::DeviceBackend {
 public:
  bool Claims(const std::string& path) const override { return path.rfind("/dev/", 0) == 0; }
  std::unique_ptr<platform::DeviceHandle> Open(const std::string&, uint32_t* error) override {
    *error = 2;
    return nullptr;
  }
};

TEST(DeviceArrival, DeviceNodesOfRealDrivesAreMappedAndIdentified) {
  platform::ClockSpeedGuard fast(1000);
  MappingStation m(1);
  auto nodes = std::make_shared<UnopenableDeviceNodes>();
  platform::RegisterDeviceBackend(nodes);
  PageOnSheet on;
  // Short names that are no device path are still ignored.
  for (const char* name : {"sg1", "0123456789", "/dev/"}) {
    on.page.OnDeviceChange(ui::kDbtDeviceArrival, name);
    EXPECT_TRUE(on.page.m_PageThreads.empty()) << name;
  }
  g_listed = {{"0:0:1:0", "/dev/sg1"}};
  on.page.OnDeviceChange(ui::kDbtDeviceArrival, "/dev/sg1");
  on.page.JoinPageThreads();
  g_listed = {{"0:0:1:0", "/dev/sg1"}, {"0:0:2:0", "/dev/sg12"}};
  on.page.OnDeviceChange(ui::kDbtDeviceArrival, "/dev/sg12");
  on.page.JoinPageThreads();
  platform::UnregisterDeviceBackend(nodes.get());
  EXPECT_EQ(Slots(on.page, 3), (std::vector<uint32_t>{1, 2, 0}));
  EXPECT_EQ(automap::ReadKey(1, "SymbolicLink"), "/dev/sg12");
  EXPECT_EQ(g_SlotNewPort[1].load(), 2u);
  // Both were identified (the drives cannot be opened here).
  EXPECT_STREQ(on.page.ReadSlotInfo(0).resultText, "Error-Identify");
  EXPECT_STREQ(on.page.ReadSlotInfo(1).resultText, "Error-Identify");
  for (auto& p : g_SlotNewPort) p = 0;
}

TEST(DeviceArrival, ATestingSlotIsNeitherResetNorIdentified) {
  MappingStation m(2);
  PageOnSheet on;
  on.page.m_SlotDevice[1] = 1;
  g_SlotTestState[0] = kSlotTesting;
  on.page.IdentifySlot(0);
  EXPECT_EQ(g_SlotTestState[0].load(), kSlotTesting);
  EXPECT_TRUE(on.page.m_PageThreads.empty());
  g_SlotTestState[0] = kSlotPass;
  on.page.IdentifySlot(0);
  EXPECT_EQ(g_SlotTestState[0].load(), kSlotIdle);
  on.page.JoinPageThreads();
}

TEST(DeviceArrival, DeviceNumbersBeyondTheTableAreSkipped) {
  platform::ClockSpeedGuard fast(1000);
  StationFolder station("[General Info]\nTestStation=MP\nMappingType=2\n");
  station.InstallListingLibrary();
  testsupport::SimStation sim(
      "[Station]\nSlots=2\nTester=0\n[Slot1]\nPhysicalDrive=70\n[Slot2]\nPhysicalDrive=3\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  CDeviceListLib::GetInstance();
  int number = -1;
  ASSERT_TRUE(GetDeviceNumberOfPath(sim.slot(1).DevicePath().c_str(), &number));
  ASSERT_EQ(number, 70);
  PageOnSheet on;
  on.page.OnDeviceChange(ui::kDbtDeviceArrival, sim.slot(1).DevicePath());
  on.page.JoinPageThreads();
  // The drive numbered 70 is still placed, by its node name.
  EXPECT_EQ(on.page.m_SlotDevice[1].load(), 1u);
}

TEST(IdentifyThreads, SimulatedDriveShowsCapacityModelAndSerial) {
  platform::ClockSpeedGuard fast(1000);
  StationFolder station("[General Info]\nTestStation=MP\nSlotNumber=16\nMappingType=1\n");
  station.InstallListingLibrary();
  testsupport::SimStation sim(testsupport::SimDrives(2) + "[Slot1]\nSerial=SN0000000001\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  CDeviceListLib::GetInstance();
  PageOnSheet on;
  on.page.WriteAutoMapping();
  on.page.IdentifyAllSlots();
  on.page.JoinPageThreads();
  on.page.OnTimer(znmp::kTimerIdentify);
  std::string text = on.page.SlotStatusEdit(1)->GetWindowText();
  EXPECT_NE(text.find("SN00000000*01"), std::string::npos) << text;
  // 16 slots: "%d MB*%d(%d) GB", two model lines, two serial lines, no firmware line.
  const std::string tail = " GB*ZN7408 SAT*A SSD*SN00000000*01*";
  ASSERT_GT(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  EXPECT_NE(text.find(" MB*"), std::string::npos) << text;
  EXPECT_FALSE(on.page.HasTimer(znmp::kTimerIdentify));  // every mapped slot answered
  EXPECT_EQ(on.page.ReadSlotInfo(0).resultPending, 0);
}

}  // namespace

namespace {

TEST(IdentifyThreads, ElapsedButtonNeedsTheRightClickThenShowsSlotStatus) {
  platform::ClockSpeedGuard fast(1000);
  apptest::StationFolder station(
      "[General Info]\nTestStation=MP\nSlotNumber=8\nMappingType=1\nLockIniFile=1\n");
  station.InstallListingLibrary();
  testsupport::SimStation sim(testsupport::SimDrives(1));
  ASSERT_TRUE(sim.ok()) << sim.error();
  CDeviceListLib::GetInstance();
  apptest::PageOnSheet on;
  on.page.OnBnClickedElapsedTime();  // not armed: nothing happens
  EXPECT_FALSE(on.page.HasTimer(znmp::kTimerIdentify));

  ASSERT_TRUE(station.ui.RightClick(on.page, znmp::kIdElapsed));
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdElapsed), "xx:xx:xx");
  ASSERT_TRUE(station.ui.Click(on.page, znmp::kIdElapsed));
  on.page.JoinPageThreads();
  on.page.OnTimer(znmp::kTimerIdentify);
  std::string text = on.page.SlotStatusEdit(1)->GetWindowText();
  EXPECT_EQ(text.rfind("ROM*", 0), 0u) << text;
  EXPECT_NE(text.find("*Smart09 = 1000"), std::string::npos) << text;
  EXPECT_NE(text.find("*Protect Mode = 0"), std::string::npos) << text;
  EXPECT_NE(text.find("*FW ver: "), std::string::npos) << text;
  EXPECT_NE(text.find("*IC Version="), std::string::npos) << text;
  EXPECT_NE(text.find("*Id Ver:"), std::string::npos) << text;
}

}  // namespace

namespace {

TEST(IdentifyThreads, ElapsedButtonKeepsTheParameterFileListWhenTheFlashIdReadFails) {
  platform::ClockSpeedGuard fast(1000);
  apptest::StationFolder station(
      "[General Info]\nTestStation=MP\nSlotNumber=8\nMappingType=1\nLockIniFile=0\n");
  station.InstallListingLibrary();
  // The drive refuses the access key, so its flash IDs cannot be read.
  testsupport::SimStation sim(testsupport::SimDrives(1) + "[Slot1]\nKeyRefused=1\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  CDeviceListLib::GetInstance();
  apptest::PageOnSheet on;
  ui::Control* combo = on.page.GetDlgItem(znmp::kIdIniFile);
  ASSERT_NE(combo, nullptr);
  combo->ResetContent();
  combo->AddString("A.ini");
  combo->AddString("B.ini");
  combo->SetCurSel(1);
  on.page.m_IniFileList = {"A.ini", "B.ini"};
  on.page.m_strFlashId = "EC D7 94 76 54 43 00";
  on.page.m_nFlashCeCount = 5;
  // A rebuild would list this file instead.
  station.WriteIni("Other.ini", "[x]\n");

  ASSERT_FALSE(on.page.IsDlgButtonChecked(znmp::kIdLock));
  ASSERT_TRUE(station.ui.RightClick(on.page, znmp::kIdElapsed));
  ASSERT_TRUE(station.ui.Click(on.page, znmp::kIdElapsed));
  on.page.JoinPageThreads();
  EXPECT_EQ(on.page.m_strFlashId, "");
  EXPECT_EQ(on.page.m_nFlashCeCount, 0);
  EXPECT_EQ(on.page.m_bForceIniFile, 1);
  EXPECT_EQ(on.page.m_IniFileList, (std::vector<std::string>{"A.ini", "B.ini"}));
  EXPECT_EQ(combo->GetCount(), 2);
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(combo->GetLBText(1), "B.ini");
}

}  // namespace
