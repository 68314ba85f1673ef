// The parameter page's port mapping, "Detect" and "Detect ID" on the simulated station.
#include <gtest/gtest.h>

#include <mutex>

#include "device/root_device.h"
#include "drive/settings_port_map.h"
#include "drive/slot_worker.h"
#include "platform/file_ops.h"
#include "tests/settings/third_page_test.h"
#include "tests/support/sim_slot_fixture.h"

namespace {

using namespace settings;
using thirdpage::GoodImage;
using thirdpage::kDefaultId;

struct Listed {
  const char* node;
  const char* path;
};

void List(const std::vector<Listed>& drives) {
  std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
  rootdevice::Clear(&g_RootDevice);
  for (size_t i = 0; i < drives.size(); ++i) {
    rootdevice::SetEntry(&g_RootDevice, static_cast<uint32_t>(i), drives[i].node, drives[i].path);
  }
  rootdevice::SetCount(&g_RootDevice, static_cast<uint32_t>(drives.size()));
}

void Saved(int port, const char* node, const char* link) {
  std::string section = "Port" + std::to_string(port - 1);
  driveini::WriteText("C:\\MP_SSD_NODE\\AutoMapping.ini", section.c_str(), "PortNode", node);
  driveini::WriteText("C:\\MP_SSD_NODE\\AutoMapping.ini", section.c_str(), "SymbolicLink", link);
}

TEST(ThirdPagePortMap, FileAndMappingType) {
  testsupport::TempDir dir;
  platform::StationFolderGuard guard(dir.path());
  platform::SetProfileFlush(false);
  dir.Write("Configuration/System/.keep", "");
  uint32_t table[portmap::kPortTableEntries];
  std::atomic<int32_t> type{7};
  portmap::g_pMappingType = &type;

  // Without the file: MappingType 0 fills the ports in list order, "NULL" leaves no gap.
  driveini::WriteText(kRUZeriSettingPath, "General Info", "MappingType", "0");
  List({{"n1", "/dev/a"}, {"NULL", "NULL"}, {"n3", "/dev/c"}});
  portmap::BuildPortTable(portmap::Match::kNodeName, table);
  EXPECT_EQ(table[1], 1u);
  EXPECT_EQ(table[2], 3u);
  EXPECT_EQ(table[3], 0u);
  EXPECT_EQ(type.load(), 0);
  driveini::WriteText(kRUZeriSettingPath, "General Info", "MappingType", "1");
  portmap::BuildPortTable(portmap::Match::kNodeName, table);
  EXPECT_EQ(table[1], 1u);
  EXPECT_EQ(table[2], 0u);
  EXPECT_EQ(table[3], 3u);

  platform::CreateDirectoryTree("C:\\MP_SSD_NODE");
  Saved(1, "n1", "");          // no link: never matched
  Saved(2, "n2", "/dev/old");  // the node moved to a new link
  Saved(3, "twin", "/dev/t");  // two drives with the node: the later wins
  List({{"n1", "/dev/a"}, {"n2", "/dev/new"}, {"twin", "/dev/t"}, {"twin", "/dev/u"}});
  portmap::BuildPortTable(portmap::Match::kNodeName, table);
  EXPECT_EQ(table[1], 0u);
  EXPECT_EQ(table[2], 2u);
  EXPECT_EQ(table[3], 4u);
  // "Detect ID" compares the link instead.
  portmap::BuildPortTable(portmap::Match::kDevicePath, table);
  EXPECT_EQ(table[2], 0u);
  EXPECT_EQ(table[3], 3u);
  portmap::g_pMappingType = nullptr;
  platform::SetProfileFlush(true);
}

// The default drive in slot 1 (U2A route) with the page on the same station folder.
struct Slot : testsupport::SimSlotStation {
  explicit Slot(const std::string& keys = "")
      : testsupport::SimSlotStation(testsupport::OneSlotStation(keys)) {
    g_CurrentFolder = platform::CurrentFolder();
    ResetParamPaths();
    Ini(kRUZeriSettingPath, "General Info", "TestStation", "MP");
    Ini(kRUZeriSettingPath, "General Info", "MappingType", "1");
    Ini(".\\param.ini", "Device Info", "ISP_MPBINCode", ".\\FW\\MP\\15002C.bin");
  }
  ~Slot() { page.DestroyWindow(); }
  void Image(const std::vector<testsupport::FlashRecordBytes>& records) {
    std::vector<uint8_t> bytes =
        testsupport::ScrambleWithChecksum(testsupport::BuildFlashPackage({GoodImage()}, records));
    m_dir.Write("FW/MP/15002C.bin", std::string(bytes.begin(), bytes.end()));
  }
  void Open() {
    page.Create();
    page.OnSetActive();
  }
  testsupport::UiDriver ui;
  CThirdPropertyPage page;
};

TEST(ThirdPageDetect, CountsTheMatchingFlashParts) {
  struct Case {
    int matching;
    const char* message;
  } cases[] = {{2, "Found 2 kind Flash, please Select Your Flash"}, {0, "Found 0 Flash"}};
  for (const Case& c : cases) {
    Slot s;
    ASSERT_TRUE(s.ok()) << s.error();
    std::vector<testsupport::FlashRecordBytes> records;
    for (int i = 0; i < c.matching; ++i) {
      records.push_back(
          testsupport::MakeFlashRecord(1, "TH" + std::to_string(i), kDefaultId, 5, 4));
    }
    records.push_back(testsupport::MakeFlashRecord(0, "K9", {0xec, 1, 2, 3, 4, 5, 6}, 3, 2));
    s.Image(records);
    s.Open();
    s.page.OnBnClickedDetect();  // the button is enabled by nothing on the page
    EXPECT_EQ(s.ui.MessageTexts().back(), c.message);
    EXPECT_EQ(s.page.GetDlgItem(kIdcFlash)->GetCount(), c.matching + 1);
    EXPECT_EQ(s.page.GetDlgItem(kIdcFlash)->GetCurSel(), c.matching ? 1 : 0);
    EXPECT_EQ(s.page.m_strFlashId, thirdpage::kDefaultIdText);
    // After the count's box the "Flash" list drops down.
    EXPECT_EQ(s.ui.Backend().DropDowns(), (std::vector<std::pair<int, bool>>{{kIdcFlash, true}}));
  }
  Slot s;
  s.Image({});
  s.Open();
  List({});
  s.page.OnBnClickedDetect();
  EXPECT_EQ(s.ui.MessageTexts().back(), "Don't Get SATA Tester!!!");
  EXPECT_TRUE(s.ui.Backend().DropDowns().empty());
}

// The work device object carries the page's DEVSLP choice and the settings-page mark.
TEST(ThirdPageDetect, WorkDeviceTakesThePageRunFlags) {
  Slot s;
  ASSERT_TRUE(s.ok()) << s.error();
  s.Open();
  for (bool devSlp : {true, false}) {
    s.page.m_bDevSlp = devSlp;
    std::unique_ptr<CSlotWorker> worker = s.page.NewWorkDevice(3);
    EXPECT_EQ(worker->m_bDevSlp, devSlp ? 1 : 0);
    EXPECT_EQ(worker->m_bSettingsPage, 1);
    EXPECT_EQ(worker->m_bTesterPower, 1);
  }
}

TEST(ThirdPageDetectId, ReadsOutTheDrive) {
  Slot s;
  ASSERT_TRUE(s.ok()) << s.error();
  s.Image({});
  s.Open();
  gbU2AMode = 0;
  s.page.OnBnClickedDetectId();
  EXPECT_EQ(s.ui.MessageTexts(), std::vector<std::string>{"Not support tester!!"});
  gbU2AMode = 1;
  s.page.OnBnClickedDetectId();
  std::vector<std::string> boxes = s.ui.MessageTexts();
  ASSERT_FALSE(boxes.empty());
  const std::string& last = boxes.back();
  EXPECT_EQ(last.rfind("ID:98 3c 98 b3 76 72 08\r\nPartNo:Unknown\r\n", 0), 0u) << last;
  EXPECT_NE(last.find("CE_00: 98_3c_98_b3_76_72_08_00\r\n"), std::string::npos) << last;
  EXPECT_TRUE(s.page.GetDlgItem(kIdcDetectId)->IsWindowEnabled());
}

TEST(ThirdPageDetectId, FlashFirmwareProtectModeAndInfoBlockClock) {
  struct Case {
    const char* clock;
    int update;
    int byte108;  // after the read-out
    bool newLine;
  } cases[] = {{"266", 1, 8, true}, {"266", 0, 7, false}, {"300", 1, 7, false}};
  for (const Case& c : cases) {
    Slot s(
        "FirmwareState=MPFW\nSmartProtectMode=3\nFwVersion=1A2B\n"
        "RdtFwDate=Oct052026\n");
    ASSERT_TRUE(s.ok()) << s.error();
    s.OnDrive([](sim::Controller& d) {
      uint8_t block[512] = {};
      d.GetInfo().Read(0, block, 512);
      block[107] = 2;
      block[108] = 7;
      block[416] = 0x0D;
      return d.GetInfo().Write(0, block, 512);
    });
    s.Ini(".\\param.ini", "Device Info", "ControllerType", "ZN7408");
    s.Ini(".\\param.ini", "04_MP", "Flash Clock", c.clock);
    s.Ini(kRUZeriSettingPath, "General Info", "MPUpdateClkEnable", std::to_string(c.update));
    s.Image({});
    s.Open();
    s.page.OnBnClickedDetectId();
    std::vector<std::string> boxes = s.ui.MessageTexts();
    auto shown = [&](const std::string& text) {
      return std::find(boxes.begin(), boxes.end(), text) != boxes.end();
    };
    EXPECT_TRUE(shown("m_ROMMode")) << c.clock;
    EXPECT_TRUE(shown("Protect Mode = 3"));
    EXPECT_TRUE(shown(" FW ver: 1A2B\r\n FW Date: Oct052026"));
    EXPECT_TRUE(shown("Org - Info Block: interface=2, clock=7, Write Clock=8"));
    EXPECT_EQ(shown("New - Info Block: interface=2, clock=8"), c.newLine);
    int stored = s.OnDrive([](sim::Controller& d) {
      uint8_t block[512] = {};
      d.GetInfo().Read(0, block, 512);
      return static_cast<int>(block[108]);
    });
    EXPECT_EQ(stored, c.byte108) << c.clock << " " << c.update;
    if (std::string(c.clock) == "300") {
      EXPECT_EQ(s.page.GetDlgItem(kIdcMessages)->Items().back().text,
                "Flash Clock 300 does not fit the info block\n");
    }
  }
}

}  // namespace
