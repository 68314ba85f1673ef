// The bad-table page on a simulated station: the port list, the start of a task, and each task's
// status line and files against the simulated drive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/host_identity.h"
#include "sim/controller.h"
#include "tests/support/demo_images.h"
#include "tests/support/sim_slot_fixture.h"
#include "tests/support/ui_driver.h"
#include "viewers/bad_table_page.h"

namespace {

using testsupport::SimSlotStation;
using testsupport::UiDriver;
using Page = CPropertyPage_DBT;

constexpr const char* kMapFile = "drives/c/MP_SSD_NODE/AutoMapping.ini";

class BadTable : public ::testing::Test {
 protected:
  explicit BadTable(const std::string& keys = "", const std::string& stationKeys = "")
      : m_station(testsupport::OneSlotStation(keys, stationKeys)) {}

  void SetUp() override {
    ASSERT_TRUE(m_station.ok()) << m_station.error();
    platform::SetComputerNameOverride("STATION1");
    std::vector<uint8_t> image = testsupport::DemoMpBinFile();
    m_station.m_dir.Write("FW/MP_Demo.bin", std::string(image.begin(), image.end()));
    m_station.m_dir.Write("out/.keep", "");
    m_station.Ini(".\\param.ini", "Device Info", "ISP_MPBINCode",
                  std::string(".\\") + testsupport::kDemoMpBinName);
    m_station.Ini(".\\param.ini", "General Info", "WorkingNo", "W1");
    m_station.m_dir.Write(kMapFile, "");
    ASSERT_TRUE(m_page.Create());
  }
  void TearDown() override {
    m_page.JoinTask();
    m_page.DestroyWindow();
  }

  // Drops the port list down and picks port 1.
  void ChoosePort() {
    ASSERT_TRUE(m_driver.DropDown(m_page, Page::kIdPort));
    ASSERT_TRUE(m_driver.Pick(m_page, Page::kIdPort, "1"));
    ASSERT_EQ(m_page.m_nPort, 1);
  }
  // Presses a task button and waits for its thread; returns the status line.
  std::string Run(int button) {
    EXPECT_TRUE(m_driver.Click(m_page, button));
    m_page.JoinTask();
    m_driver.Pump();
    return m_page.GetDlgItemText(Page::kIdStatus);
  }
  std::string Read(const std::string& name) const { return m_station.m_dir.Read(name); }
  bool Exists(const std::string& name) const {
    return platform::FileExists(m_station.m_dir.path() + "/" + name);
  }
  std::vector<uint8_t> Param() {
    return m_station.OnDrive([](sim::Controller& d) {
      auto p = d.GetBbt().Param();
      return std::vector<uint8_t>(p.begin(), p.end());
    });
  }

  SimSlotStation m_station;
  UiDriver m_driver;
  Page m_page;
};

TEST_F(BadTable, GetBbtSavesTheListFileAndTheTableImage) {
  ChoosePort();
  m_driver.AnswerFileDialog(".\\out\\x.txt");
  EXPECT_EQ(Run(Page::kIdGetBbt), "Pass(CheckSum OK, from RDT), please re-plug in!!");
  std::string list = Read("out/x.txt");
  EXPECT_NE(list.find("[BBT Parameter]"), std::string::npos);
  EXPECT_NE(list.find("// Done"), std::string::npos);
  std::string image = Read("out/x.dll");
  std::vector<uint8_t> param = Param();
  uint32_t sectors = param[46] | param[47] << 8;
  ASSERT_EQ(image.size(), sectors * 512u + 128u);
  EXPECT_EQ(std::memcmp(image.data(), param.data(), 64), 0);
  EXPECT_EQ(image.compare(64, 4, "ZNRT"), 0);
  EXPECT_GT(m_page.GetDlgItem(Page::kIdText)->GetCount(), 0);
  for (int id : {Page::kIdPort, Page::kIdGetBbt, Page::kIdWriteBbt, Page::kIdEraseAll,
                 Page::kIdOpenFile}) {
    EXPECT_TRUE(m_page.GetDlgItem(id)->IsWindowEnabled()) << id;
  }
  EXPECT_NE(Read("W1_STATION1/QC/D_Reports/STATION1_1_Report.txt").size(), 0u);
}

}  // namespace
