// The parameter page's Create Ini on the simulated tester (physical-drive route).
#include <gtest/gtest.h>

#include "drive/ini_access.h"
#include "platform/paths.h"
#include "settings/parameter_files.h"
#include "settings/third_page.h"
#include "tests/settings/third_page_test.h"
#include "tests/support/sim_slot_fixture.h"

namespace {

using namespace settings;
using thirdpage::kDefaultId;

// The default drive (65536 MB, DRAM 512 MB, flash 98 3c 98 b3 76 72 08) behind the tester, with
// an MP image whose program-RAM code the boot code can load.
std::vector<uint8_t> LoadableImage() {
  testsupport::ImageSpec spec;
  spec.sections = {std::vector<uint8_t>(512, 0x4D)};
  spec.normalCode.assign(1024, 0x5A);
  return testsupport::BuildImage(spec);
}

struct Tester : testsupport::SimSlotStation {
  explicit Tester(
      const std::string& stationText = testsupport::OneSlotStation("FirmwareState=BOOT\n"),
      const std::vector<testsupport::FlashRecordBytes>& records = {testsupport::MakeFlashRecord(
          1, "TH58", kDefaultId, 3, 4)})
      // The bring-up's 10-second power-on limit is 100 ms of real time at this speed, which a
      // loaded machine still meets (at 1000 it was 10 ms, and the limit won over the card state).
      : testsupport::SimSlotStation(stationText, 100) {
    g_CurrentFolder = platform::CurrentFolder();
    ResetParamPaths();
    Ini(kRUZeriSettingPath, "General Info", "TestStation", "MP");
    std::vector<uint8_t> bytes = testsupport::ScrambleWithChecksum(
        testsupport::BuildFlashPackage({LoadableImage()}, records));
    m_dir.Write("FW/MP/15002C.bin", std::string(bytes.begin(), bytes.end()));
    Ini(".\\param.ini", "Device Info", "ISP_MPBINCode", ".\\FW\\MP\\15002C.bin");
    Ini(".\\param.ini", "Options", "DDRSize", "512");
    Ini(".\\param.ini", "Options", "AutoIncreseSerialNum", "1");  // "Use Same Serial Num" clear
    gbU2AMode = 0;
  }
  ~Tester() { page.DestroyWindow(); }
  void Open() {
    page.Create();
    page.OnSetActive();
    ASSERT_TRUE(ui.Click(page, kIdcEdit));
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const ui::ListItem& item : page.GetDlgItem(kIdcMessages)->Items())
      out.push_back(item.text);
    return out;
  }
  testsupport::UiDriver ui;
  CThirdPropertyPage page;
};

TEST(ThirdPageCreate, RefusalsKeepTheOldFile) {
  struct Case {
    bool tester;
    uint8_t route;
    const char* serial;
    std::vector<std::string> boxes;
    std::vector<std::string> lines;  // message-list lines after the first
    std::string station;             // the simulated station when not the default one
  } cases[] = {
      {true, 1, "1234", {"Not in Tester mode!!"}, {}, ""},
      {true, 0, "123456789", {"Key-In serial number Length must <= 8 digital !!"}, {}, ""},
      {false, 0, "1234", {"Detect SATA Tester failed !!!", "Get Card Info Failed !!!"}, {}, ""},
      // An empty tester port: the bridge reports no card, so the bring-up of the only port
      // fails at its power-on and lists its error and its own line.
      {true,
       0,
       "1234",
       {"Get Card Info Failed !!!"},
       {"Power On fail , Card State Is 0xff(Not detected Device)\n",
        "Device-1 Get Info Failed!!!\n"},
       "[Station]\nSlots=1\n"},
      // A drive still running its own burn-in code is not opened.
      {true,
       0,
       "1234",
       {"Get Card Info Failed !!!"},
       {"Device run on Self Burnin Code\n", "Device-1 Get Info Failed!!!\n"},
       testsupport::OneSlotStation("FirmwareState=BOOT\nCardStates=50:ABCD\n")},
  };
  for (const Case& c : cases) {
    Tester t(!c.station.empty() ? c.station
                                : testsupport::OneSlotStation("FirmwareState=BOOT\n",
                                                              c.tester ? "" : "Tester=0\n"));
    ASSERT_TRUE(t.ok()) << t.error();
    t.Open();
    gbU2AMode = c.route;
    const std::string path = g_CurrentFolder + "old.ini";
    driveini::WriteText(path, "Options", "Stale", "1");
    t.page.SetDlgItemText(kIdcPath, path);
    t.page.SetDlgItemText(kIdcStartSerial, c.serial);
    ASSERT_TRUE(t.ui.Click(t.page, kIdcCreateIni));
    EXPECT_EQ(t.ui.MessageTexts(), c.boxes) << c.serial;
    std::vector<std::string> lines = t.Messages();
    if (!lines.empty() && c.route == 0)
      lines.erase(lines.begin());  // "Create param.ini file now ..."
    if (c.route == 1) lines.clear();
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(driveini::ReadText(path, "Options", "Stale", "<none>", 20), "1");
    if (c.route == 0) {
      EXPECT_TRUE(t.page.m_bEditing);
      EXPECT_TRUE(t.page.GetDlgItem(kIdcSave)->IsWindowEnabled());
      EXPECT_TRUE(t.page.GetDlgItem(kIdcCreateIni)->IsWindowVisible());
      EXPECT_FALSE(t.page.GetDlgItem(kIdcAnimation)->IsWindowVisible());
    }
  }
}

// What Create Ini shows and leaves behind for one click with the drive in the tester.
struct Outcome {
  std::vector<std::string> boxes;
  std::vector<std::string> lines;  // the message list
  bool oldKept;
  bool written;  // the new file has the writer's keys
};

const char* const kDetected =
    "Maker:Toshiba\n Type:TLC_16K\n ID:98 3c 98 b3 76 72 08\n Cap:65536\n FlashNum: 4\n "
    "Channel:2\n flash index: 1";
const char* const kNotListed =
    "Maker:Toshiba\n Type:TLC_16K\n ID:98 3c 98 b3 76 72 08\n Cap:65536\n FlashNum: 4\n "
    "Channel:2\n flash index: 0, Not in flash list";
const char* const kDdrQuestion =
    "DDR setting size Not matched with default.\r\n <=256GB->256MB, =512GB->512MB, "
    "=1TB->1024MB.\r\nContinue?";

Outcome CreateIni(Tester& t, const std::string& path, std::vector<int> answers = {}) {
  driveini::WriteText(path, "Options", "Stale", "1");
  t.page.SetDlgItemText(kIdcPath, path);
  t.page.SetDlgItemText(kIdcStartSerial, "1234");
  for (int answer : answers) t.ui.AnswerMessageBox(answer);
  EXPECT_TRUE(t.ui.Click(t.page, kIdcCreateIni));
  Outcome o;
  o.boxes = t.ui.MessageTexts();
  o.lines = t.Messages();
  o.oldKept = driveini::ReadText(path, "Options", "Stale", "<none>", 20) == "1";
  o.written = driveini::ReadText(path, "Flash Info", "Flh_ID", "<none>", 40) != "<none>";
  return o;
}

TEST(ThirdPageCreate, TypedValuesAreCheckedAgainstTheDriveInTheTester) {
  const std::string ok = "Create config. ini file OK.\n";
  const std::string now = "Create param.ini file now ...\n";
  struct Case {
    const char* capacity;
    const char* ddr;
    const char* ssdSize;  // "Set SSD Size" checked with this size (GB) when not null
    std::vector<int> answers;
    std::vector<std::string> boxes;
    std::string line;
  } cases[] = {
      {"64GB", "512", nullptr, {ui::kIdOk, ui::kIdYes}, {kDetected, kDdrQuestion}, ok},
      {"65536MB", "512", "64", {ui::kIdOk, ui::kIdYes}, {kDetected, kDdrQuestion}, ok},
      {"64GB", "512", nullptr, {ui::kIdOk, ui::kIdNo}, {kDetected, kDdrQuestion}, now},
      {"32GB",
       "512",
       nullptr,
       {},
       {kDetected,
        "Key In Total Capacity: 32768MB\n        Not Matched\nCard actually size: 65536MB !!!\n\n"},
       now},
      {"64GB",
       "256",
       nullptr,
       {},
       {kDetected,
        "Key In DDR Size: 256MB\n        Not Matched\nDevice used DDR size: 512MB !!!\n\n"},
       now},
      {"64",
       "512",
       nullptr,
       {},
       {kDetected, "The value Unit of Total Capacity must be MB/GB/TB."},
       now},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.capacity) + " " + c.ddr + " " + (c.ssdSize ? c.ssdSize : "-"));
    Tester t;
    ASSERT_TRUE(t.ok()) << t.error();
    t.Open();
    t.page.SetDlgItemText(kIdcModelName, " SIM MODEL ");
    t.page.SetDlgItemText(kIdcTotalCapacity, c.capacity);
    t.page.SetDlgItemText(kIdcDdrSize, c.ddr);
    if (c.ssdSize) {
      t.page.CheckDlgButton(kIdcSetSsdSize, 1);
      t.page.SetDlgItemText(kIdcSsdSize, c.ssdSize);
    }
    t.page.CheckDlgButton(kIdcOpenConfig, c.ssdSize ? 1 : 0);
    const std::string path = g_CurrentFolder + "old.ini";
    Outcome o = CreateIni(t, path, c.answers);
    // "Open Config File" opens the file written, and only that.
    std::vector<ui::headless::ShellOpenRecord> opens = t.ui.Backend().ShellOpens();
    ASSERT_EQ(opens.size(), c.ssdSize && c.line == ok ? 1u : 0u);
    if (!opens.empty()) {
      EXPECT_EQ(opens[0].path, platform::HostPath(path));  // the desktop knows host paths
      EXPECT_EQ(opens[0].verb, "open");
    }
    EXPECT_EQ(o.boxes, c.boxes);
    ASSERT_FALSE(o.lines.empty());
    EXPECT_EQ(o.lines.back(), c.line);
    const bool created = c.line == ok;
    EXPECT_EQ(o.oldKept, !created);
    EXPECT_EQ(o.written, created);
    EXPECT_EQ(t.page.GetDlgItem(kIdcSave)->IsWindowEnabled(), !created);
    EXPECT_TRUE(t.page.GetDlgItem(kIdcCreateIni)->IsWindowVisible());
    EXPECT_FALSE(t.page.GetDlgItem(kIdcAnimation)->IsWindowVisible());
    EXPECT_TRUE(t.page.m_bEditing);
    // The drive was powered off again after the bring-up.
    EXPECT_FALSE(t.OnDrive([](sim::Controller& d) { return d.IsPowered(); }));
    if (!created) continue;
    auto key = [&](const char* section, const char* name) {
      return driveini::ReadText(path, section, name, "<none>", 80);
    };
    EXPECT_EQ(key("General Info", "ModelName"), "SIM MODEL");
    EXPECT_EQ(key("Flash Info", "Flh_ID"), "98 3c 98 b3 76 72 08");
    EXPECT_EQ(key("Flash Info", "Flh_Capacity"), "65536");
    EXPECT_EQ(key("Flash Info", "Flh_Number"), "4");
    EXPECT_EQ(key("Flash Info", "Flh_SingleCE_Capacity"), "16384");
    EXPECT_EQ(key("Device Info", "ControllerType"), "ZN7408");
    EXPECT_EQ(key("Device Info", "SATASpeed"), "3");
    EXPECT_EQ(key("Options", "DDRSize"), "512");
    // The "Flash" list's handler puts the size of the drive's capacity (60 GB) in the edit.
    EXPECT_EQ(key("Options", "SetSSDSize"), c.ssdSize ? "60" : "0");
    EXPECT_EQ(driveini::ReadText(kRUZeriSettingPath, "General Info", "IniFilePath", "", 260), path);
  }
}

// A drive whose flash the image's list does not hold: the detection still passes; the file then
// takes the drive's values only when the station uses them (UseFlashDBFile), else the writer
// knows no flash and the old file stays.
TEST(ThirdPageCreate, AFlashOutsideTheListIsUnknown) {
  const std::array<uint8_t, 7> otherId = {0x2c, 0x84, 0x64, 0x54, 0xa9, 0x00, 0x00};
  struct Case {
    const char* name;
    std::string slotKeys;
    const char* station;
    int useFlashDb;
    const char* deviceSize;  // Current_DeviceSize
    std::vector<std::string> boxes;
    bool created;
    const char* capacity;  // Flh_Capacity, Flh_Number, Flh_SingleCE_Capacity
    const char* number;
    const char* single;
  } cases[] = {
      {"list only",
       "FirmwareState=BOOT\n",
       "MP",
       0,
       "0",
       {std::string(kNotListed), kDdrQuestion, "Flash Unknown !!"},
       false,
       "",
       "",
       ""},
      // Create Ini never marks the flash as detected: the drive's values are not written for
      // a flash outside the list, whatever UseFlashDBFile says.
      {"drive's values",
       "FirmwareState=BOOT\n",
       "MP",
       1,
       "0",
       {std::string(kNotListed), kDdrQuestion, "Flash Unknown !!"},
       false,
       "",
       "",
       ""},
      {"EraseAll",
       "FirmwareState=BOOT\nCE=1\n",
       "EraseAll",
       1,
       "2047",
       {"Maker:Toshiba\n Type:TLC_16K\n ID:98 3c 98 b3 76 72 08\n Cap:16384\n FlashNum: 1\n "
        "Channel:2\n flash index: 0, Not in flash list",
        "Flash Unknown !!"},
       false,
       "",
       "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tester t(testsupport::OneSlotStation(c.slotKeys),
             {testsupport::MakeFlashRecord(1, "MT29", otherId, 3, 4)});
    ASSERT_TRUE(t.ok()) << t.error();
    t.Ini(kRUZeriSettingPath, "General Info", "TestStation", c.station);
    t.Ini(kRUZeriSettingPath, "General Info", "UseFlashDBFile", std::to_string(c.useFlashDb));
    t.Ini(".\\param.ini", "Flash Info", "Current_DeviceSize", c.deviceSize);
    t.Open();
    t.page.SetDlgItemText(kIdcTotalCapacity, "64GB");
    t.page.SetDlgItemText(kIdcDdrSize, "512");
    const std::string path = g_CurrentFolder + "old.ini";
    Outcome o = CreateIni(t, path, {ui::kIdOk, ui::kIdYes});
    EXPECT_EQ(o.boxes, c.boxes);
    EXPECT_EQ(o.oldKept, !c.created);
    EXPECT_EQ(o.written, c.created);
    ASSERT_FALSE(o.lines.empty());
    EXPECT_EQ(o.lines.back(),
              c.created ? "Create config. ini file OK.\n" : "Create param.ini file now ...\n");
    if (!c.created) continue;
    auto key = [&](const char* name) {
      return driveini::ReadText(path, "Flash Info", name, "<none>", 80);
    };
    EXPECT_EQ(key("Flh_ID"), "98 3c 98 b3 76 72 08");
    EXPECT_EQ(key("Flh_MakeCode"), "Toshiba");
    EXPECT_EQ(key("Flh_Type"), "TLC_16K");
    EXPECT_EQ(key("Flh_Capacity"), c.capacity);
    EXPECT_EQ(key("Flh_Number"), c.number);
    EXPECT_EQ(key("Flh_SingleCE_Capacity"), c.single);
  }
}

// EraseAll compares no typed value with the drive: the file gets the drive's DDR size.
TEST(ThirdPageCreate, EraseAllWritesTheDrivesDdrSize) {
  Tester t;
  ASSERT_TRUE(t.ok()) << t.error();
  t.Ini(kRUZeriSettingPath, "General Info", "TestStation", "EraseAll");
  t.Open();
  t.page.SetDlgItemText(kIdcDdrSize, "256");
  const std::string path = g_CurrentFolder + "old.ini";
  Outcome o = CreateIni(t, path, {ui::kIdOk});
  ASSERT_TRUE(o.written) << (o.boxes.empty() ? "" : o.boxes.back());
  EXPECT_EQ(driveini::ReadText(path, "Options", "DDRSize", "<none>", 20), "512");
}

TEST(ThirdPageCreate, TypedCapacityRounding) {
  struct Case {
    const char* typed;
    uint32_t mb;
  } cases[] = {{"1000MB", 1024}, {"300MB", 256},    {"400MB", 400}, {"64GB", 65536},
               {"1TB", 1048576}, {"63.9GB", 64512}, {"819MB", 819}, {"7MB", 8}};
  for (const Case& c : cases) {
    uint32_t mb = 0;
    ASSERT_TRUE(ParseTypedCapacity(c.typed, &mb)) << c.typed;
    EXPECT_EQ(RoundTypedCapacity(mb), c.mb) << c.typed;
  }
  uint32_t mb = 0;
  EXPECT_FALSE(ParseTypedCapacity("128G", &mb));
}

}  // namespace
