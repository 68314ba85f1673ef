// The parameter page: path, lists, loading .\param.ini and the option handlers.
#include "tests/settings/third_page_test.h"

#include <gtest/gtest.h>

#include "jobs/run_globals.h"

namespace {

using namespace thirdpage;

TEST(ThirdPagePath, IniFilePathOrCurrentFolder) {
  {
    Station s;
    Station::Tool("General Info", "IniFilePath", "D:\\prod\\x.ini");
    s.page.Create();
    EXPECT_EQ(s.Text(kIdcPath), "D:\\prod\\x.ini");
    s.page.OnSetActive();
    EXPECT_EQ(s.Text(kIdcPath), "D:\\prod\\x.ini");
    EXPECT_EQ(g_ParamIniPath, ".\\param.ini");
  }
  {
    Station s;
    s.page.Create();
    EXPECT_EQ(s.Text(kIdcPath), g_CurrentFolder + "param.INI");
    s.page.OnSetActive();
    EXPECT_EQ(s.Text(kIdcPath), g_CurrentFolder + "param.ini");
  }
}

TEST(ThirdPageActivation, OpeningThePageEndsARunThatAFailureStopped) {
  const struct {
    uint8_t stopFlag;
    int32_t state;
  } cases[] = {{0, 0}, {1, kRunStopRequested}};
  for (const auto& c : cases) {
    Station s;
    s.page.Create();
    g_RunStopState = 0;
    g_bStopRun = c.stopFlag;
    s.page.OnSetActive();
    EXPECT_EQ(g_RunStopState, c.state) << int{c.stopFlag};
  }
  g_bStopRun = 0;
  g_RunStopState = 0;
}

TEST(ThirdPageLists, ItemsAndStationNames) {
  Station s;
  Station::Tool("General Info", "StationName03", " Third ");
  s.page.Create();
  EXPECT_EQ(s.C(kIdcStation)->GetCount(), 12);
  EXPECT_EQ(s.C(kIdcStation)->GetLBText(2), "Third");
  EXPECT_EQ(s.C(kIdcStation)->GetLBText(3), "04");
  EXPECT_EQ(s.C(kIdcEcc)->GetCount(), 561);
  EXPECT_EQ(s.C(kIdcEcc)->GetLBText(560), "560");
  EXPECT_EQ(s.C(kIdcFw3)->GetCount(), 37);
  EXPECT_EQ(s.C(kIdcFw0)->GetCount(), 36);
  EXPECT_EQ(s.C(kIdcMaxCapacity)->GetLBText(s.C(kIdcMaxCapacity)->GetCurSel()), "0");
  EXPECT_EQ(s.C(kIdcFlash)->GetLBText(0), "Unknown");
  EXPECT_EQ(s.C(kIdcFlash)->GetLBText(1), "Toshiba-TH58-98 3c 98 b3 76 72 08");
  EXPECT_EQ(s.Messages().back(), "Tool for Setting config. ini file.\n");
}

TEST(ThirdPageLoad, DeviceTypeCapacityAndCeMap) {
  struct Case {
    const char* size;
    int entry;
  } sizes[] = {{"2.5 Lite", 10}, {"2.5\"", 0},    {"2.5x", 0}, {"M.2", 6},
               {"Half Slim", 2}, {"1.8 inch", 1}, {"cfast", 3}};
  for (const Case& c : sizes) {
    Station s;
    Station::Param("Device Info", "SSD Size", c.size);
    s.Open();
    EXPECT_EQ(s.C(kIdcDeviceType)->GetCurSel(), c.entry) << c.size;
  }
  struct Cap {
    const char* mb;
    const char* shown;
  } caps[] = {{"262144", "256GB"},
              {"2097152", "2TB"},
              {"1572864", "1536GB"},  // not whole TB: shown exactly
              {"1081344", "1056GB"},
              {"1048577", "1048577MB"}};
  for (const Cap& c : caps) {
    Station s;
    Station::Param("Flash Info", "Flh_Capacity", c.mb);
    s.Open();
    EXPECT_EQ(s.Text(kIdcTotalCapacity), c.shown) << c.mb;
  }
  struct Map {
    const char* text;
    bool enable;
    std::vector<int> ces;
  } maps[] = {{"100", true, {8}}, {"FF", true, {0, 1, 2, 3, 4, 5, 6, 7}}, {"0", false, {}}};
  for (const Map& m : maps) {
    Station s;
    Station::Param("Options", "CHCEMap", m.text);
    s.Open();
    EXPECT_EQ(s.page.IsDlgButtonChecked(kIdcCeEnable), m.enable) << m.text;
    for (int k = 0; k < 16; ++k) {
      bool want = std::find(m.ces.begin(), m.ces.end(), k) != m.ces.end();
      int id = k < 8 ? kIdcCe0 + k : kIdcCe8 + k - 8;
      EXPECT_EQ(s.page.IsDlgButtonChecked(id), want) << m.text << " CE" << k;
    }
  }
}

TEST(ThirdPageLoad, RdtPercentAndFirmwareVersion) {
  Station s;
  Station::Param("RDT", "RDT_Plane_MaxBadBlkRatio_ZN", "5");
  Station::Param("Device Info", "ISP_CodeVersion", "MA0.1");
  s.Open();
  EXPECT_EQ(s.C(kIdcRdtMaxBad)->GetCurSel(), 6);
  const int lists[] = {kIdcFw0, kIdcFw1, kIdcFw2, kIdcFw3, kIdcFw4};
  const int want[] = {22, 10, 0, 36, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.C(lists[i])->GetCurSel(), want[i]) << i;
  EXPECT_EQ(s.Text(kIdcFwLabel), "SBFMA0.1");

  Station t;
  Station::Param("RDT", "RDT_Plane_MaxBadBlkRatio_ZN", "0");
  Station::Param("RDT", "RDT_En_AutoCap_MaxBadPercent", "1");
  t.Open();
  EXPECT_EQ(t.C(kIdcRdtMaxBad)->GetCurSel(), 1);
}

TEST(ThirdPageLoad, MissingParamFileIsShownOnce) {
  Station s;
  s.dir.Write("param.ini", "");
  std::remove(s.dir.File("param.ini").c_str());
  s.Open();
  EXPECT_EQ(s.ui.MessageTexts(), std::vector<std::string>{"Cannot find Param File!!"});
}

TEST(ThirdPageHandlers, DeviceTypeMakerAndQcCaption) {
  Station s;
  Station::Tool("General Info", "Language", "1");
  s.dir.Write("Configuration/System/ENG.ini",
              "[Set Param]\r\nSTR_CheckPCBurnInMark=PC burn-in mark\r\n"
              "IDC_CHECK_CheckSelfBurnInTable=Self table\r\n");
  Station::Tool("General Info", "TestStation", "QC");
  s.Open();
  EXPECT_EQ(s.Text(kIdcCheckSelfTable), "PC burn-in mark");
  s.Edit();
  s.C(kIdcDeviceType)->SetCurSel(3);
  s.page.OnCbnSelchangeDeviceType();
  EXPECT_EQ(s.Text(kIdcModelName), "CFast");
  EXPECT_EQ(s.page.m_strModuleForm, "CFast");

  s.page.m_strFlashMaker = "Toshiba";
  EXPECT_FALSE(s.page.SetFlashMakerName(0x9B));
  EXPECT_EQ(s.page.m_strFlashMaker, "Toshiba");
  EXPECT_EQ(s.Messages().back(), "UnKnown Flash Maker Code.\n");
  EXPECT_TRUE(s.page.SetFlashMakerName(0x2C));
  EXPECT_EQ(s.page.m_strFlashMaker, "Micron");
}

TEST(ThirdPageHandlers, RightDoubleClickTogglesDetectId) {
  Station s;
  s.Open();
  EXPECT_FALSE(s.C(kIdcDetectId)->IsWindowVisible());
  s.ui.RightDoubleClickWindow(s.page);
  EXPECT_TRUE(s.C(kIdcDetectId)->IsWindowVisible());
  s.ui.RightDoubleClickWindow(s.page);
  EXPECT_FALSE(s.C(kIdcDetectId)->IsWindowVisible());
}

TEST(ThirdPageStations, ControlsFollowTheStation) {
  Station s;
  s.Open();
  s.page.ShowControlsForStation(3);
  for (int id : {kIdcSmartC3, kIdcSmartC4, kIdcSmartC5, kIdcSmartC7, kIdcSmart01}) {
    EXPECT_TRUE(s.C(id)->IsWindowVisible() && s.C(id)->IsWindowEnabled()) << id;
  }
  EXPECT_TRUE(s.C(kIdcModelName)->IsWindowEnabled());
  s.page.CheckDlgButton(kIdcKeepRdt, 1);
  s.page.ShowControlsForStation(3);
  EXPECT_TRUE(s.page.IsDlgButtonChecked(kIdcKeepRdt));
  s.page.ShowControlsForStation(4);
  EXPECT_FALSE(s.page.IsDlgButtonChecked(kIdcKeepRdt));

  s.page.ShowControlsForStation(1);
  for (int id : {kIdcSmartC3, kIdcSmartC4, kIdcSmartC5, kIdcSmartC7}) {
    EXPECT_FALSE(s.C(id)->IsWindowVisible()) << id;
  }
  EXPECT_TRUE(s.C(kIdsRdtGroup)->IsWindowVisible());
  EXPECT_TRUE(s.page.IsDlgButtonChecked(kIdcDoPreTest));
  EXPECT_FALSE(s.C(kIdcDoPreTest)->IsWindowEnabled());
  EXPECT_FALSE(s.C(kIdcModelName)->IsWindowEnabled());

  s.page.ShowControlsForStation(6);
  EXPECT_FALSE(s.C(kIdcTotalCapacity)->IsWindowVisible());
  EXPECT_FALSE(s.C(kIdcPretest)->IsWindowVisible());
  for (int station = 0; station < 12; ++station) {
    s.page.ShowControlsForStation(station);
    bool editable = station == 3 || station == 4 || station == 8 || station == 5;
    EXPECT_EQ(s.C(kIdcModelName)->IsWindowEnabled(), editable) << station;
  }
}

TEST(ThirdPageLayout, PlacesByPageSizeOnce) {
  Station s;
  s.page.Create();
  s.page.Resize(1200, 900);
  s.page.OnSetActive();
  EXPECT_EQ(s.C(kIdsStandardGroup)->GetWindowRect(), (ui::Rect{0, 0, 800, 300}));
  // "Create Ini" has the width of its caption on one line, beside the button frame.
  EXPECT_EQ(s.C(kIdcCreateIni)->GetWindowRect(), (ui::Rect{810, 10, 80, 25}));
  ASSERT_NE(s.C(kIdcButtonFrame), nullptr);
  EXPECT_EQ(s.C(kIdcButtonFrame)->GetWindowRect(), (ui::Rect{900, 0, 60, 130}));
  EXPECT_EQ(s.C(kIdcSave)->GetWindowRect(), (ui::Rect{905, 10, 50, 25}));
  EXPECT_EQ(s.C(kIdsOtherGroup)->GetWindowRect(), (ui::Rect{0, 402, 800, 488}));
  EXPECT_EQ(s.C(kIdsCeGroup)->GetWindowRect(), (ui::Rect{810, 430, 380, 165}));
  EXPECT_EQ(s.C(kIdcCe0)->GetWindowRect().x, 830);
  EXPECT_EQ(s.C(kIdcCe0)->GetWindowRect().y, 480);
  EXPECT_EQ(s.C(kIdcIndustrial)->GetWindowRect().x, 532);
  EXPECT_EQ(s.C(kIdcIndustrial)->GetWindowRect().y, 417);
  s.page.Resize(600, 600);
  s.page.OnSetActive();
  EXPECT_EQ(s.C(kIdsStandardGroup)->GetWindowRect(), (ui::Rect{0, 0, 800, 300}));
}

}  // namespace
