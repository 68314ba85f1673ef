// The parameter page's Create Ini on the simulated tester (physical-drive route).
#include <gtest/gtest.h>

#include "drive/ini_access.h"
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
      : testsupport::SimSlotStation(stationText) {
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
  } cases[] = {
      {true, 1, "1234", {"Not in Tester mode!!"}, {}},
      {true, 0, "123456789", {"Key-In serial number Length must <= 8 digital !!"}, {}},
      {false, 0, "1234", {"Detect SATA Tester failed !!!", "Get Card Info Failed !!!"}, {}},
      // An empty tester port: the bridge reports no card, so the bring-up of the only port
      // fails at its power-on and lists its error and its own line.
      {true,
       0,
       "1234",
       {"Get Card Info Failed !!!"},
       {"Power On fail , Card State Is 0xff(Not detected Device)\n",
        "Device-1 Get Info Failed!!!\n"}},
  };
  for (const Case& c : cases) {
    Tester t(c.lines.empty()
                 ? testsupport::OneSlotStation("FirmwareState=BOOT\n", c.tester ? "" : "Tester=0\n")
                 : "[Station]\nSlots=1\n");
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
