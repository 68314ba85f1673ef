// The bin-level page: proposals from drive number 1, what a load shows and writes back, the save
// checks and what a save writes.
#include "settings/bin_level_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/root_device.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/support/sim_slot_fixture.h"
#include "tests/support/ui_driver.h"

namespace {

using testsupport::SimSlotStation;

class BinLevelPageTest : public ::testing::Test {
 protected:
  // drive: station-file keys of drive number 1, or null for no drive.
  void Open(const char* drive, const std::string& param) {
    std::string text = drive ? testsupport::OneSlotStation(drive) : "[Station]\nSlots=1\n";
    station =
        std::make_unique<SimSlotStation>(text, 1000, testsupport::RunFolders(), drive ? 1 : 0);
    ASSERT_TRUE(station->ok()) << station->error();
    if (!drive) {
      std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
      rootdevice::Clear(&g_RootDevice);
    }
    g_CurrentFolder = platform::CurrentFolder();
    station->m_dir.Write("param.ini", param);
    platform::WritePrivateProfileStringA(nullptr, nullptr, nullptr, ".\\param.ini");
    sheet.AddPage(&page);
    sheet.Create();  // activates the page: it loads
  }
  ~BinLevelPageTest() override { sheet.DestroyWindow(); }

  std::vector<std::string> Shown() {
    std::vector<std::string> v;
    for (int bin = 0; bin < CPropertyPage_BinLevel::kBins; ++bin) {
      v.push_back(page.GetDlgItemText(CPropertyPage_BinLevel::kIdFirstList + bin));
    }
    return v;
  }
  // Selects a bin's value (also on a list the page has disabled).
  void Pick(int bin, const std::string& value) {
    ui::Control* list = page.GetDlgItem(CPropertyPage_BinLevel::kIdFirstList + bin);
    list->SetCurSel(list->FindStringExact(-1, value));
  }
  std::string Param() { return station->m_dir.Read("param.ini"); }

  testsupport::UiDriver ui;
  std::unique_ptr<SimSlotStation> station;
  ui::PropertySheet sheet{"sheet"};
  CPropertyPage_BinLevel page;
};

using Bins = std::vector<std::string>;

TEST_F(BinLevelPageTest, WithoutADriveNothingIsProposed) {
  Open(nullptr, "[Options]\r\nSetBin1Cap=0\r\n");
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Please scan first!"});
  EXPECT_EQ(Shown(), Bins(9, "0"));
  EXPECT_EQ(Param(), "[Options]\r\nSetBin1Cap=0\r\n");
}

TEST_F(BinLevelPageTest, ProposalFollowsTheAutoCapacityRules) {
  const std::string param = "[Options]\r\nSetBin1Cap=0\r\nSetBin2Cap=64\r\n";
  Open("CE=8\n", param);
  station->m_dir.Write(
      "paramFDB.ini",
      "[Options]\r\nAutoCapacity_SizeArray=8\r\nAutoCapacity_MaxBadPercent_8CE=0\r\n");
  platform::WritePrivateProfileStringA(nullptr, nullptr, nullptr, ".\\paramFDB.ini");
  page.OnSetActive();
  EXPECT_EQ(Shown(), (Bins{"128", "64", "0", "0", "0", "0", "0", "0", "0"}));
  station->m_dir.Write(
      "paramFDB.ini",
      "[Options]\r\nAutoCapacity_SizeArray=8\r\nAutoCapacity_MaxBadPercent_8CE=10\r\n");
  platform::WritePrivateProfileStringA(nullptr, nullptr, nullptr, ".\\paramFDB.ini");
  page.OnSetActive();
  EXPECT_EQ(Shown(), (Bins{"128", "120", "90", "60", "44", "30", "20", "16", "8"}));
  EXPECT_EQ(Param(), param + "ShowBinLevel=0\r\n") << "without \"Enable\" only the switch";
}

// Every completed load writes what it shows; a stored value no entry shows stays as stored.
TEST_F(BinLevelPageTest, ALoadWritesTheShownValuesBack) {
  Open("CE=8\n", "[Options]\r\nShowBinLevel=1\r\nSetBin1Cap=0\r\nSetBin2Cap=250\r\n");
  station->m_dir.Write(
      "paramFDB.ini",
      "[Options]\r\nAutoCapacity_SizeArray=8\r\nAutoCapacity_MaxBadPercent_8CE=0\r\n");
  platform::WritePrivateProfileStringA(nullptr, nullptr, nullptr, ".\\paramFDB.ini");
  page.OnSetActive();
  ASSERT_TRUE(page.IsDlgButtonChecked(CPropertyPage_BinLevel::kIdEnable));
  EXPECT_EQ(Shown(), (Bins{"128", "0", "0", "0", "0", "0", "0", "0", "0"}));
  const Bins stored{"128", "250", "0", "0", "0", "0", "0", "0", "0"};  // 250: no entry shows it
  for (int n = 1; n <= 9; ++n) {
    std::string key = "SetBin" + std::to_string(n) + "Cap";
    EXPECT_EQ(driveini::ReadText(".\\param.ini", "Options", key.c_str(), "", 8), stored[n - 1])
        << n;
  }
  EXPECT_EQ(driveini::ReadText(".\\param.ini", "Options", "ShowBinLevel", "", 8), "1");
}

// Save writes what the lists show: a stored value that no entry shows, kept by the loads, goes
// once the operator saves the "0" shown in its place.
TEST_F(BinLevelPageTest, SaveWritesWhatTheListsShow) {
  Open("CE=8\n", "[Options]\r\nShowBinLevel=1\r\nSetBin1Cap=128\r\nSetBin2Cap=250\r\n");
  ASSERT_EQ(Shown(), (Bins{"128", "0", "0", "0", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(driveini::ReadText(".\\param.ini", "Options", "SetBin2Cap", "", 8), "250");
  ASSERT_TRUE(ui.Click(page, CPropertyPage_BinLevel::kIdEdit));
  Pick(1, "0");
  ui.Click(page, CPropertyPage_BinLevel::kIdSave);
  EXPECT_FALSE(page.m_bEditing) << "the order check passed";
  EXPECT_EQ(Shown(), (Bins{"128", "0", "0", "0", "0", "0", "0", "0", "0"}));
  for (int n = 1; n <= 9; ++n) {
    std::string key = "SetBin" + std::to_string(n) + "Cap";
    EXPECT_EQ(driveini::ReadText(".\\param.ini", "Options", key.c_str(), "", 8), Shown()[n - 1])
        << n;
  }
}

TEST_F(BinLevelPageTest, SaveChecksTheDriveAndTheOrder) {
  Open("CE=8\n", "[Options]\r\nShowBinLevel=1\r\nSetBin1Cap=8\r\n");
  ASSERT_TRUE(ui.Click(page, CPropertyPage_BinLevel::kIdEdit));  // no Password.cfg: at once
  Pick(0, "160");
  ui.Click(page, CPropertyPage_BinLevel::kIdSave);
  EXPECT_EQ(ui.MessageTexts().back(), "Error : Bin1 Size(160 GB) > Device Size(128 GB)");
  Pick(0, "128");
  Pick(1, "64");
  ui.Click(page, CPropertyPage_BinLevel::kIdSave);
  EXPECT_EQ(driveini::ReadText(".\\param.ini", "Options", "ShowBinLevel", "", 8), "1");
  EXPECT_EQ(driveini::ReadText(".\\param.ini", "Options", "SetBin1Cap", "", 8), "128");
  EXPECT_EQ(driveini::ReadText(".\\param.ini", "Options", "SetBin2Cap", "", 8), "64");
  for (int n = 3; n <= 9; ++n) {
    std::string key = "SetBin" + std::to_string(n) + "Cap";
    EXPECT_EQ(driveini::ReadText(".\\param.ini", "Options", key.c_str(), "", 8), "0") << n;
  }
  EXPECT_FALSE(page.m_bEditing);
  EXPECT_TRUE(page.GetDlgItem(CPropertyPage_BinLevel::kIdEdit)->IsWindowEnabled());
}

TEST_F(BinLevelPageTest, WithoutEnableOnlyTheOrderIsCheckedAndOnlyTheSwitchWritten) {
  Open(nullptr, "[Options]\r\nSetBin1Cap=512\r\n");
  ui.Click(page, CPropertyPage_BinLevel::kIdEdit);
  ASSERT_FALSE(page.IsDlgButtonChecked(CPropertyPage_BinLevel::kIdEnable));
  Pick(0, "512");
  Pick(1, "0");
  Pick(2, "128");
  ui.Click(page, CPropertyPage_BinLevel::kIdSave);
  ASSERT_FALSE(ui.MessageTexts().empty());
  EXPECT_EQ(ui.MessageTexts().back(), "Error : Bin3 Capacity > Bin2 Capacity!");
  Pick(1, "256");
  Pick(2, "0");
  ui.Click(page, CPropertyPage_BinLevel::kIdSave);
  EXPECT_EQ(Param(), "[Options]\r\nSetBin1Cap=512\r\nShowBinLevel=0\r\n");
}

TEST_F(BinLevelPageTest, LeavingWhileEditingAsks) {
  Open(nullptr, "[Options]\r\nSetBin1Cap=512\r\n");
  ui.Click(page, CPropertyPage_BinLevel::kIdEdit);
  ui.AnswerMessageBox(ui::kIdCancel);
  EXPECT_FALSE(page.OnKillActive());
  EXPECT_TRUE(page.m_bEditing);
  ui.AnswerMessageBox(ui::kIdOk);
  EXPECT_TRUE(page.OnKillActive());
  EXPECT_FALSE(page.m_bEditing);
  EXPECT_EQ(ui.MessageTexts().back(), "Exit without saving?");
}

}  // namespace
