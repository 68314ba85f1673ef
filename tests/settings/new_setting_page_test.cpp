// The quick parameter page: loading, the single-control handlers, the editing states, the checks
// and writes of "Save", the image "Load"s and the layout.
#include "settings/new_setting_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/route_state.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/sn_store_path.h"
#include "drive/station_utils.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "settings/parameter_files.h"
#include "settings/sn_setting_dlg.h"
#include "tests/support/bring_up_station.h"
#include "tests/support/firmware_image_builder.h"
#include "tests/support/flash_package.h"
#include "tests/support/sim_slot_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_driver.h"

namespace {

using P = CPropertyPage_NewSetting;

const char* kParam = ".\\param.ini";
const char* kFdb = ".\\paramFDB.ini";

std::string Read(const std::string& file, const char* section, const char* key) {
  return driveini::ReadText(file, section, key, "<none>", 512);
}
void Put(const std::string& file, const char* section, const char* key, const std::string& v) {
  driveini::WriteText(file, section, key, v);
}

// The page on a temporary station folder; with withParam a .\param.ini exists.
struct Station {
  explicit Station(bool withParam = true) : guard(dir.path()) {
    platform::SetProfileFlush(false);
    dir.Write("Configuration/System/.keep", "");
    g_CurrentFolder = platform::CurrentFolder();
    settings::ResetParamPaths();
    gbU2AMode = 1;
    if (withParam) Put(kParam, "General Info", "ModelName", "ZN SSD");
  }
  ~Station() {
    page.DestroyWindow();
    platform::SetProfileFlush(true);
  }
  void Open(int width = 1024, int height = 600) {
    page.Create();
    page.Resize(width, height);
    page.OnSetActive();
  }
  void Edit() { ASSERT_TRUE(ui.Click(page, P::kIdEdit)); }
  ui::Control* C(int id) { return page.GetDlgItem(id); }
  std::string Text(int id) { return page.GetDlgItemText(id); }
  bool Shown(int id) { return C(id)->IsWindowVisible(); }
  bool Enabled(int id) { return C(id)->IsWindowEnabled(); }
  bool Checked(int id) { return page.IsDlgButtonChecked(id); }
  // Saves and returns the boxes shown.
  std::vector<std::string> Save() {
    EXPECT_TRUE(ui.Click(page, P::kIdSave));
    return ui.MessageTexts();
  }

  testsupport::TempDir dir;
  platform::StationFolderGuard guard;
  testsupport::UiDriver ui;
  P page;
};

}  // namespace

namespace {

// ---- loading

TEST(QuickPageLoad, FreshInstallation) {
  Station s(false);
  s.dir.Write("FW/MP/15002C_b.bin", "x");
  s.dir.Write("FW/MP/15002C_a.bin", "x");
  s.Open();
  EXPECT_EQ(s.ui.MessageTexts(), std::vector<std::string>{"Cannot find Param File!!"});
  EXPECT_EQ(s.Text(P::kIdMpBin), ".\\FW\\MP\\15002C_a.bin");
  EXPECT_EQ(s.page.m_strMpBinPath, ".\\FW\\MP\\15002C_a.bin");
  EXPECT_EQ(s.Text(P::kIdRdtBin), "");
  EXPECT_EQ(s.Text(P::kIdModelName), "SATA SSD");
  EXPECT_EQ(s.Text(P::kIdController), "ZN7408");
  EXPECT_EQ(s.Text(P::kIdPretest), "0.Default");
  EXPECT_EQ(s.Text(P::kIdStartSn), "00000000000000000001");
  for (int id : {P::kIdUseFixedSn, P::kIdCheckBbt, P::kIdCheckThirdPartyBbt}) {
    EXPECT_TRUE(s.Checked(id)) << id;
  }
  for (int id : {P::kIdSkipMpScan, P::kIdSetSsdSize, P::kIdCeEnable, P::kIdPercentCount}) {
    EXPECT_FALSE(s.Checked(id)) << id;
  }
  EXPECT_EQ(s.Text(P::kIdMaxCapacity), "0");
  EXPECT_EQ(s.Text(P::kIdMinCapacity), "0");
  EXPECT_EQ(s.Text(P::kIdFixedTemp), "External");
  EXPECT_EQ(s.Text(P::kIdTempMax), "0");
  EXPECT_EQ(s.Text(P::kIdRdtMaxBad), "Don't care");
  EXPECT_EQ(s.Text(P::kIdCacheSize), "Default");
  // The three visibility keys are 0: no log folder, clocks or cache size, never a write clock.
  for (int id : {P::kIdLogFolderLabel, P::kIdLogFolder, P::kIdLogFolderLoad, P::kIdFlashIfLabel,
                 P::kIdFlashIf, P::kIdRdtClock, P::kIdMpClock, P::kIdWriteClock,
                 P::kIdWriteClockLabel, P::kIdCacheSize, P::kIdDevslp, P::kIdPm1, P::kIdSsdSize}) {
    EXPECT_FALSE(s.Shown(id)) << id;
  }
  // Viewing: only "Edit".
  EXPECT_TRUE(s.Enabled(P::kIdEdit));
  for (int id : {P::kIdSave, P::kIdCancel, P::kIdModelName, P::kIdMpBinLoad, P::kIdCe0}) {
    EXPECT_FALSE(s.Enabled(id)) << id;
  }
}

TEST(QuickPageLoad, StoredValuesSelectTheirEntries) {
  struct Key {
    const char* file;
    const char* section;
    const char* key;
    const char* value;
  };
  struct Case {
    std::vector<Key> keys;
    std::vector<std::pair<int, std::string>> shown;
  } cases[] = {
      {{{kParam, "Options", "Temperature_Fixed", "1"}}, {{P::kIdFixedTemp, "Internal"}}},
      {{{kParam, "Options", "Temperature_Fixed", "40"},
        {kParam, "Options", "Temperature_Max", "70"}},
       {{P::kIdFixedTemp, "40"}, {P::kIdTempMax, "70"}}},
      {{{kFdb, "RDT", "RDT_Plane_MaxBadBlkRatio_ZN", "3"}}, {{P::kIdRdtMaxBad, "3"}}},
      {{{kFdb, "RDT", "RDT_Plane_MaxBadBlkRatio_ZN", "0"},
        {kFdb, "RDT", "RDT_En_AutoCap_MaxBadPercent", "1"}},
       {{P::kIdRdtMaxBad, "Auto"}}},
      {{{kFdb, "RDT", "RDT_Plane_MaxBadBlkRatio_ZN", "300"}}, {{P::kIdRdtMaxBad, "99"}}},
      {{{kParam, "Options", "Scan_MaxBadPercent", "250"}}, {{P::kIdMaxBad, "99"}}},
      {{{kParam, "Options", "Scan_MaxBadPercent", "7"}}, {{P::kIdMaxBad, "7"}}},
      {{{kFdb, "RDT", "RDT_MaxReadBadBlkRatio", "120"},
        {kFdb, "RDT", "RDT_MaxReadBadBlkCount", "12"}},
       {{P::kIdReadFailRatio, "99"},
        {P::kIdReadFailCount, "12"},
        {P::kIdEraseFailRatio, "Don't care"}}},
      {{{kFdb, "Options", "SetCacheSize", "1"}}, {{P::kIdCacheSize, "Optimize"}}},
      {{{kFdb, "Options", "SetCacheSize", "40"}}, {{P::kIdCacheSize, "40"}}},
      {{{kFdb, "Options", "EnableToggle2", "1"},
        {kFdb, "Options", "RDTClock", "13"},
        {kFdb, "Options", "MPClock", "9"}},
       {{P::kIdFlashIf, "Toggle 2"}, {P::kIdRdtClock, "133"}, {P::kIdMpClock, "50"}}},
      {{{kFdb, "Options", "EnableToggle2", "7"}},
       {{P::kIdFlashIf, "Default"}, {P::kIdMpClock, "Default"}}},
      {{{kFdb, "Flash Info", "Flash Write Clock", "16"}}, {{P::kIdWriteClock, "166"}}},
      {{{kParam, "Device Info", "MP_BoardType", "5"}}, {{P::kIdBoardType, "M2"}}},
      {{{kParam, "Device Info", "MP_BoardType", "7"}}, {{P::kIdBoardType, ""}}},
      {{{kFdb, "RDT", "ECC_threshold", "5"}, {kFdb, "RDT", "SLC_ECC_threshold", "600"}},
       {{P::kIdEcc, "5"}, {P::kIdSlcEcc, ""}}},
      {{{kParam, "Options", "MaxCapacity", "512"}, {kParam, "Options", "MinCapacity", "513"}},
       {{P::kIdMaxCapacity, "512"}, {P::kIdMinCapacity, "0"}}},
      {{{kParam, "General Info", "ModelName", "  "},
        {kParam, "Options", "Set Firmware Name", " FW01 "}},
       {{P::kIdModelName, "SATA SSD"}, {P::kIdFwName, "FW01"}}},
      {{{kParam, "Options", "SetSSDSize", "256"}}, {{P::kIdSsdSize, "256"}}},
      // The limits hold for typing; a longer stored name is shown whole.
      {{{kParam, "General Info", "ModelName", "M123456789012345678901234567890123456789X"}},
       {{P::kIdModelName, "M123456789012345678901234567890123456789X"}}},
      {{{kFdb, "RDT", "Enable_Set_Cycle", "1"}, {kFdb, "RDT", "Cycle", "12"}},
       {{P::kIdXlcCycle, "12"}}},
  };
  for (const Case& c : cases) {
    Station s;
    std::string what;
    for (const Key& k : c.keys) {
      Put(k.file, k.section, k.key, k.value);
      what += std::string(k.key) + "=" + k.value + " ";
    }
    s.Open();
    for (const auto& [id, text] : c.shown) EXPECT_EQ(s.Text(id), text) << what << id;
  }
}

TEST(QuickPageLoad, BoxesAndTheirDependants) {
  Station s;
  Put(kParam, "Options", "CHCEMap", "8101");
  Put(kParam, "Options", "SetSSDSize", "256");
  Put(kParam, "Options", "Temperature_Fixed", "1");
  Put(kParam, "Options", "SkipSortBBT", "1");
  Put(kParam, "Options", "AutoIncreseSerialNum", "1");
  Put(kParam, "Options", "KeepModelFWSN", "2");  // only exactly 1 checks
  Put(kFdb, "RDT", "Enable_Set_Cycle_SLC", "1");
  driveini::WriteText(kRUZeriSettingPath, "General Info", "RDTLimit", "1");
  s.Open();
  for (int n = 0; n < 16; ++n) {
    int id = n < 8 ? P::kIdCe0 + n : P::kIdCe8 + n - 8;
    EXPECT_EQ(s.Checked(id), n == 0 || n == 8 || n == 15) << n;
  }
  EXPECT_TRUE(s.Checked(P::kIdCeEnable));
  EXPECT_TRUE(s.Checked(P::kIdSetSsdSize));
  EXPECT_TRUE(s.Shown(P::kIdSsdSize));
  EXPECT_FALSE(s.Checked(P::kIdCheckThirdPartyBbt));
  EXPECT_FALSE(s.Checked(P::kIdUseFixedSn));
  EXPECT_FALSE(s.Checked(P::kIdKeepModelFwSn));
  EXPECT_TRUE(s.Checked(P::kIdSlcLoop));
  EXPECT_TRUE(s.Checked(P::kIdPercentCount));
  s.Edit();
  // Editing: counts instead of ratios, the companion of "Internal", the CE boxes of the map.
  for (int id : std::initializer_list<int>{P::kIdEraseFailCount, P::kIdProgramFailCount,
                                           P::kIdReadFailCount, P::kIdTempMax, P::kIdCe0,
                                           P::kIdCe8 + 7, P::kIdModelName, P::kIdSave}) {
    EXPECT_TRUE(s.Enabled(id)) << id;
  }
  for (int id :
       {P::kIdEraseFailRatio, P::kIdReadFailRatio, P::kIdStartSn, P::kIdController, P::kIdEdit}) {
    EXPECT_FALSE(s.Enabled(id)) << id;
  }
  ASSERT_TRUE(s.ui.Pick(s.page, P::kIdFixedTemp, "40"));
  EXPECT_FALSE(s.Enabled(P::kIdTempMax));
  ASSERT_TRUE(s.ui.Click(s.page, P::kIdCeEnable));  // cleared
  EXPECT_FALSE(s.Checked(P::kIdCe0));
  EXPECT_FALSE(s.Enabled(P::kIdCe0));
  EXPECT_FALSE(s.Enabled(P::kIdCh0Group));
  ASSERT_TRUE(s.ui.Click(s.page, P::kIdSetSsdSize));  // cleared
  EXPECT_EQ(s.Text(P::kIdSsdSize), "");
  EXPECT_FALSE(s.Shown(P::kIdSsdSize));
  EXPECT_FALSE(s.Shown(P::kIdSsdSizeUnit));
}

// ---- single controls

TEST(QuickPageControls, FlashInterfaceRefillsTheClocks) {
  struct Case {
    int flashIf;
    size_t rdtCount;
    const char* rdt;
    size_t mpCount;
    const char* mp;
  } cases[] = {{1, 5, "100", 4, "200"},
               {2, 4, "83", 4, "100"},
               {3, 3, "50", 3, "50"},
               {0, 1, "Default", 1, "Default"}};
  Station s;
  driveini::WriteText(kRUZeriSettingPath, "OP Setting", "ShowClkInterface", "1");
  s.Open();
  s.Edit();
  for (const Case& c : cases) {
    ASSERT_TRUE(s.ui.Pick(s.page, P::kIdFlashIf, c.flashIf));
    EXPECT_EQ(s.C(P::kIdRdtClock)->Items().size(), c.rdtCount) << c.flashIf;
    EXPECT_EQ(s.Text(P::kIdRdtClock), c.rdt) << c.flashIf;
    EXPECT_EQ(s.C(P::kIdMpClock)->Items().size(), c.mpCount) << c.flashIf;
    EXPECT_EQ(s.Text(P::kIdMpClock), c.mp) << c.flashIf;
  }
}

TEST(QuickPageControls, CacheSizeAboveOneHundredBecomesOneHundred) {
  Station s;
  driveini::WriteText(kRUZeriSettingPath, "OP Setting", "ShowCacheSize", "1");
  s.Open();
  s.Edit();
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {{"500", "100"}, {"101", "100"},           {"-5", "100"},   {"100", "100"},
               {"40", "40"},   {"Optimize", "Optimize"}, {"1/10", "1/10"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(s.ui.Focus(s.page, P::kIdCacheSize));
    ASSERT_TRUE(s.ui.Type(s.page, P::kIdCacheSize, c.typed));
    s.ui.Blur();
    EXPECT_EQ(s.Text(P::kIdCacheSize), c.kept) << c.typed;
  }
}

TEST(QuickPageControls, PercentOrCountIsStoredAtTheClick) {
  Station s;
  s.Open();
  s.Edit();
  EXPECT_TRUE(s.Enabled(P::kIdEraseFailRatio));
  EXPECT_FALSE(s.Enabled(P::kIdEraseFailCount));
  ASSERT_TRUE(s.ui.Click(s.page, P::kIdPercentCount));
  EXPECT_EQ(Read(kRUZeriSettingPath, "General Info", "RDTLimit"), "1");
  EXPECT_FALSE(s.Enabled(P::kIdEraseFailRatio));
  EXPECT_TRUE(s.Enabled(P::kIdEraseFailCount));
  s.ui.AnswerMessageBox(ui::kIdOk);
  ASSERT_TRUE(s.ui.Click(s.page, P::kIdCancel));
  EXPECT_EQ(Read(kRUZeriSettingPath, "General Info", "RDTLimit"), "1");
}

TEST(QuickPageControls, SerialRuleDialogKeepsTheRuleUntilSave) {
  Station s;
  s.Open();
  s.Edit();
  s.ui.OnNextModal([&](ui::Dialog& d) {
    EXPECT_FALSE(static_cast<CSNSettingDlg&>(d).m_bShowModelName);
    s.ui.Pick(d, CSNSettingDlg::kIdLength, "12");
    s.ui.Type(d, CSNSettingDlg::kIdBegin, "000000000001");
    s.ui.Type(d, CSNSettingDlg::kIdEnd, "999999999999");
    s.ui.Type(d, CSNSettingDlg::kIdMask, "AB12########");
    s.ui.Click(d, CSNSettingDlg::kIdOkButton);
  });
  ASSERT_TRUE(s.ui.Click(s.page, P::kIdSnSetting));
  EXPECT_EQ(s.Text(P::kIdStartSn), "AB1200000001");
  const std::string store = SnStorePath();
  EXPECT_EQ(Read(store, "General Info", "SerialNum"), "<none>");
  EXPECT_TRUE(s.Save().empty());
  EXPECT_EQ(Read(store, "General Info", "SerialNum"), "AB1200000001");
  EXPECT_EQ(Read(store, "General Info", "SerialNumEnd"), "AB1299999999");
  EXPECT_EQ(Read(store, "General Info", "SerialNumMask"), "AB12########");
  EXPECT_EQ(Read(store, "General Info", "SerialNumLength"), "12");
  EXPECT_EQ(Read(store, "General Info", "SerialNumAddDate"), "0");
  EXPECT_EQ(Read(store, "General Info", "SerialNumDateType"), "0");
}

// ---- editing states

TEST(QuickPageEditing, LockCancelAndLeaving) {
  {
    Station s;
    driveini::WriteText(kRUZeriSettingPath, "General Info", "LockIniFile", "1");
    s.Open();
    ASSERT_TRUE(s.ui.Click(s.page, P::kIdEdit));
    EXPECT_EQ(s.ui.MessageTexts(), std::vector<std::string>{"INI is Locked!!"});
    EXPECT_FALSE(s.page.m_bEditing);
    EXPECT_FALSE(s.Enabled(P::kIdModelName));
  }
  Station s;
  ui::PropertySheet sheet("sheet");
  ui::PropertyPage other("other");
  sheet.AddPage(&s.page);
  sheet.AddPage(&other);
  sheet.Create();
  s.Edit();
  s.ui.Type(s.page, P::kIdModelName, "Typed");
  s.ui.AnswerMessageBox(ui::kIdCancel);
  ASSERT_TRUE(s.ui.Click(s.page, P::kIdCancel));
  EXPECT_TRUE(s.page.m_bEditing);
  s.ui.AnswerMessageBox(ui::kIdCancel);
  s.ui.ClickTab(sheet, 1);
  EXPECT_EQ(sheet.GetActiveIndex(), 0);
  EXPECT_TRUE(s.page.m_bEditing);
  s.ui.AnswerMessageBox(ui::kIdOk);
  ASSERT_TRUE(s.ui.Click(s.page, P::kIdCancel));
  EXPECT_FALSE(s.page.m_bEditing);
  EXPECT_EQ(s.Text(P::kIdModelName), "Typed");  // kept until the next activation
  EXPECT_TRUE(s.Enabled(P::kIdEdit));
  EXPECT_FALSE(s.Enabled(P::kIdSave));
  s.ui.ClickTab(sheet, 1);
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  s.ui.ClickTab(sheet, 0);
  EXPECT_EQ(s.Text(P::kIdModelName), "ZN SSD");
  EXPECT_EQ(s.ui.MessageTexts(), std::vector<std::string>(3, "Exit without saving?"));
  sheet.DestroyWindow();
}

// ---- saving

TEST(QuickPageSave, RefusalsWriteNothing) {
  struct Case {
    const char* model;
    std::vector<int> ces;  // with "Enable"
    const char* xlc;
    const char* slc;
    const char* message;
  } cases[] = {
      {"SSD/512", {}, nullptr, nullptr, "Model can't have \\ / * %"},
      {"SSD%", {}, nullptr, nullptr, "Model can't have \\ / * %"},
      {"SSD-512", {1}, nullptr, nullptr, "CH0 CE0 should be checked!!!"},
      {"SSD-512", {}, "20", "11", "RDT Loop > 30!!!"},
      {"SSD-512", {}, "-1", nullptr, "RDT Loop > 30!!!"},
  };
  for (const Case& c : cases) {
    Station s;
    s.Open();
    s.Edit();
    s.ui.Type(s.page, P::kIdModelName, c.model);
    if (!c.ces.empty()) {
      s.ui.Click(s.page, P::kIdCeEnable);
      for (int n : c.ces) s.ui.Click(s.page, P::kIdCe0 + n);
    }
    if (c.xlc) {
      s.ui.Click(s.page, P::kIdXlcLoop);
      s.ui.Type(s.page, P::kIdXlcCycle, c.xlc);
    }
    if (c.slc) {
      s.ui.Click(s.page, P::kIdSlcLoop);
      s.ui.Type(s.page, P::kIdSlcCycle, c.slc);
    }
    EXPECT_EQ(s.Save(), std::vector<std::string>{c.message}) << c.model;
    EXPECT_EQ(Read(kParam, "General Info", "ModelName"), "ZN SSD") << c.message;
    EXPECT_EQ(Read(kFdb, "RDT", "Cycle"), "<none>");
    EXPECT_TRUE(s.page.m_bEditing);
    EXPECT_TRUE(s.Enabled(P::kIdSave));
    EXPECT_EQ(s.Text(P::kIdModelName), c.model);
  }
}

TEST(QuickPageSave, WritesTheFilesAndReloads) {
  Station s;
  Put(kParam, "Device Info", "MP_BoardType", "7");
  Put(kParam, "Other", "LogFolder", "D:\\Logs");
  Put(kFdb, "RDT", "ECC_threshold", "50");
  Put(kParam, "Options", "Temperature_Max", "60");
  Put(kParam, "Options", "Kept", "yes");
  const std::string product = s.dir.File("product.ini");
  s.dir.Write("product.ini", "[Old]\r\nx=1\r\n");
  driveini::WriteText(kRUZeriSettingPath, "General Info", "IniFilePath", product);
  s.Open();
  s.Edit();
  s.ui.Type(s.page, P::kIdModelName, "");
  s.ui.Type(s.page, P::kIdFwName, "");
  s.ui.Type(s.page, P::kIdVendorInfo, " Vendor ");
  s.ui.Pick(s.page, P::kIdPretest, "3.Ref. LBB");
  s.ui.Click(s.page, P::kIdCeEnable);
  for (int n : {0, 1, 2, 3}) s.ui.Click(s.page, P::kIdCe0 + n);
  s.ui.Click(s.page, P::kIdCe8);
  s.ui.Click(s.page, P::kIdXlcLoop);
  s.ui.Type(s.page, P::kIdXlcCycle, " 20 ");
  s.ui.Click(s.page, P::kIdSlcLoop);  // checked, empty
  s.ui.Pick(s.page, P::kIdRdtMaxBad, "Auto");
  s.ui.Type(s.page, P::kIdEraseFailRatio, "7");
  s.ui.Type(s.page, P::kIdProgramFailRatio, "nonsense");
  s.ui.Pick(s.page, P::kIdEcc, "default");
  s.ui.Pick(s.page, P::kIdSlcEcc, "9");
  s.ui.Pick(s.page, P::kIdFixedTemp, "Internal");
  ASSERT_TRUE(s.ui.Type(s.page, P::kIdTempMax, "hot"));
  s.ui.Pick(s.page, P::kIdMaxCapacity, "512");
  s.ui.Pick(s.page, P::kIdMaxBad, "7");
  s.ui.Click(s.page, P::kIdSkipWindowTest);
  s.ui.Click(s.page, P::kIdSetSsdSize);
  s.ui.Type(s.page, P::kIdSsdSize, "480");
  ASSERT_TRUE(s.Save().empty());

  EXPECT_EQ(Read(kParam, "General Info", "ModelName"), "SATA SSD");
  EXPECT_EQ(Read(kParam, "Options", "Set Firmware Name"), "");
  EXPECT_EQ(Read(kParam, "Options", "VendorInfo"), "Vendor");
  EXPECT_EQ(Read(kParam, "Options", "Pretest"), "3");
  EXPECT_EQ(Read(kParam, "Options", "CHCEMap"), "10F");
  EXPECT_EQ(Read(kFdb, "RDT", "Enable_Set_Cycle"), "1");
  EXPECT_EQ(Read(kFdb, "RDT", "Cycle"), "20");
  EXPECT_EQ(Read(kFdb, "RDT", "Enable_Set_Cycle_SLC"), "1");
  EXPECT_EQ(Read(kFdb, "RDT", "Cycle_SLC"), "0");
  EXPECT_EQ(Read(kFdb, "RDT", "RDT_En_AutoCap_MaxBadPercent"), "1");
  EXPECT_EQ(Read(kFdb, "RDT", "RDT_Plane_MaxBadBlkRatio_ZN"), "0");
  const std::string fdbText = s.dir.Read("paramFDB.ini");
  EXPECT_LT(fdbText.find("RDT_En_AutoCap_MaxBadPercent=1"),
            fdbText.find("RDT_Plane_MaxBadBlkRatio_ZN=0"))
      << "\"Auto\" writes its switch first";
  EXPECT_EQ(Read(kFdb, "RDT", "RDT_MaxEraseBadBlkRatio"), "7");
  EXPECT_EQ(Read(kFdb, "RDT", "RDT_MaxProgBadBlkRatio"), "0");
  EXPECT_EQ(Read(kFdb, "RDT", "RDT_MaxReadBadBlkCount"), "");
  EXPECT_EQ(Read(kFdb, "RDT", "ECC_threshold"), "50");
  EXPECT_EQ(Read(kFdb, "RDT", "SLC_ECC_threshold"), "9");
  EXPECT_EQ(Read(kFdb, "Options", "SetCacheSize"), "0");
  EXPECT_EQ(Read(kParam, "Options", "Temperature_Fixed"), "1");
  EXPECT_EQ(Read(kParam, "Options", "Temperature_Max"), "255");
  EXPECT_EQ(Read(kParam, "Options", "MaxCapacity"), "512");
  EXPECT_EQ(Read(kParam, "Options", "MinCapacity"), "0");
  EXPECT_EQ(Read(kParam, "Options", "Scan_MaxBadPercent"), "7");
  EXPECT_EQ(Read(kParam, "Options", "SetSSDSize"), "480");
  EXPECT_EQ(Read(kParam, "Options", "Skip_Scan_Window_Test"), "1");
  EXPECT_EQ(Read(kParam, "Options", "AutoIncreseSerialNum"), "0");
  EXPECT_EQ(Read(kParam, "Options", "SkipSortBBT"), "0");
  EXPECT_EQ(Read(kParam, "Options", "CheckBBT"), "1");
  EXPECT_EQ(Read(kParam, "Options", "Kept"), "yes");
  // The clock keys wait for ShowClkInterface.
  EXPECT_EQ(Read(kFdb, "Options", "EnableToggle2"), "<none>");
  // What the page cannot show stays as stored.
  EXPECT_EQ(Read(kParam, "Device Info", "MP_BoardType"), "7");
  EXPECT_EQ(Read(kParam, "Other", "LogFolder"), "D:\\Logs");
  // An empty rule gets the default one.
  EXPECT_EQ(Read(SnStorePath(), "General Info", "SerialNum"), "00000000000000000001");
  EXPECT_EQ(s.dir.Read("product.ini"), s.dir.Read("paramFDB.ini"));
  EXPECT_EQ(GetEraseType(), 1);

  // Viewing again, reloaded from the files.
  EXPECT_FALSE(s.page.m_bEditing);
  EXPECT_TRUE(s.Enabled(P::kIdEdit));
  EXPECT_FALSE(s.Enabled(P::kIdSave));
  EXPECT_FALSE(s.Enabled(P::kIdModelName));
  EXPECT_EQ(s.Text(P::kIdModelName), "SATA SSD");
  EXPECT_EQ(s.Text(P::kIdEcc), "50");
  EXPECT_EQ(s.Text(P::kIdTempMax), "0");
  EXPECT_EQ(s.Text(P::kIdRdtMaxBad), "Auto");
}

TEST(QuickPageSave, ShownClocksAndLogFolderAreWritten) {
  Station s;
  driveini::WriteText(kRUZeriSettingPath, "OP Setting", "ShowClkInterface", "1");
  driveini::WriteText(kRUZeriSettingPath, "OP Setting", "ShowLogFolder", "1");
  Put(kParam, "Device Info", "MP_BoardType", "7");
  s.Open();
  EXPECT_EQ(s.Text(P::kIdLogFolder), ".\\LogBySN");
  s.Edit();
  s.ui.Pick(s.page, P::kIdFlashIf, "Toggle 1");
  s.ui.Pick(s.page, P::kIdMpClock, "166");
  s.ui.AnswerFolder("");  // left without a choice: unchanged
  ASSERT_TRUE(s.ui.Click(s.page, P::kIdLogFolderLoad));
  EXPECT_EQ(s.Text(P::kIdLogFolder), ".\\LogBySN");
  s.ui.AnswerFolder(" E:\\Runs ");
  ASSERT_TRUE(s.ui.Click(s.page, P::kIdLogFolderLoad));
  EXPECT_TRUE(s.Enabled(P::kIdSave));
  EXPECT_TRUE(s.Enabled(P::kIdCancel));
  s.ui.Pick(s.page, P::kIdBoardType, "UNIT");
  ASSERT_TRUE(s.Save().empty());
  EXPECT_EQ(Read(kFdb, "Options", "EnableToggle2"), "2");
  EXPECT_EQ(Read(kFdb, "Options", "RDTClock"), "83");
  EXPECT_EQ(Read(kFdb, "Options", "MPClock"), "166");
  EXPECT_EQ(Read(kFdb, "Flash Info", "Flash Write Clock"), "0");
  EXPECT_EQ(Read(kParam, "Other", "LogFolder"), "E:\\Runs");
  EXPECT_EQ(Read(kParam, "Device Info", "MP_BoardType"), "2");
}

// A text typed into one of these lists without picking an entry is looked up; one the list does
// not hold refuses the save (it would be written as -1).
TEST(QuickPageSave, TypedTextsOutsideTheListsAreRefused) {
  struct Case {
    int id;
    const char* typed;
    const char* message;  // null: saved
    const char* key;
    const char* written;
  } cases[] = {
      {P::kIdMaxBad, "-1", "Max Bad Block %: \"-1\" is not in the list!!", "Scan_MaxBadPercent",
       "<none>"},
      {P::kIdPretest, "9.None", "Pretest: \"9.None\" is not in the list!!", "Pretest", "<none>"},
      {P::kIdFlashIf, "Toggle 9", "Flash IF: \"Toggle 9\" is not in the list!!", "EnableToggle2",
       "<none>"},
      {P::kIdMaxBad, "7", nullptr, "Scan_MaxBadPercent", "7"},
      {P::kIdFlashIf, "toggle 1", nullptr, "EnableToggle2", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Station s;
    driveini::WriteText(kRUZeriSettingPath, "OP Setting", "ShowClkInterface", "1");
    s.Open();
    s.Edit();
    ASSERT_TRUE(s.ui.Type(s.page, c.id, c.typed));
    std::vector<std::string> boxes = s.Save();
    const char* file = c.id == P::kIdFlashIf ? kFdb : kParam;
    EXPECT_EQ(Read(file, "Options", c.key), c.written);
    if (c.message) {
      EXPECT_EQ(boxes, std::vector<std::string>{c.message});
      EXPECT_TRUE(s.page.m_bEditing);
      EXPECT_EQ(Read(kParam, "Options", "CHCEMap"), "<none>") << "nothing written";
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
}

// The quick page never copies .\paramFDB.ini onto param.ini (every param.ini key would go) nor
// onto itself, whatever IniFilePath names.
TEST(QuickPageSave, NoCopyOntoTheRunTimeFiles) {
  for (const char* name : {"param.ini", "PARAM.INI", "paramFDB.ini"}) {
    SCOPED_TRACE(name);
    Station s;
    Put(kParam, "Options", "Kept", "yes");
    const std::string named = g_CurrentFolder + name;
    driveini::WriteText(kRUZeriSettingPath, "General Info", "IniFilePath", named);
    s.Open();
    s.Edit();
    EXPECT_EQ(s.Save(), std::vector<std::string>{"IniFilePath is " + named +
                                                 ": .\\paramFDB.ini is not copied onto it."});
    EXPECT_EQ(Read(kParam, "Options", "Kept"), "yes");
    EXPECT_EQ(Read(kParam, "General Info", "ModelName"), "ZN SSD");
    EXPECT_EQ(Read(kFdb, "Options", "Kept"), "<none>");
    EXPECT_FALSE(s.page.m_bEditing);
  }
}

TEST(QuickPageSave, FailedProductCopyIsReported) {
  Station s;
  const std::string product = g_CurrentFolder + "missing\\product.ini";
  driveini::WriteText(kRUZeriSettingPath, "General Info", "IniFilePath", product);
  s.Open();
  s.Edit();
  EXPECT_EQ(s.Save(),
            std::vector<std::string>{"Copy .\\paramFDB.ini to " + product + " failed !!!"});
  EXPECT_FALSE(s.page.m_bEditing);
  EXPECT_EQ(Read(kParam, "General Info", "ModelName"), "ZN SSD");
}

}  // namespace

namespace {

// ---- image choice

// One image: "PS" at 0, P at 7 with its sum at 11, N at 14 with its sum at 18, 55 AA at 510;
// `total` bytes in all (at least 512 + P + N).
std::vector<uint8_t> RawImage(uint32_t pram, uint32_t normal, uint32_t total, bool rdt) {
  std::vector<uint8_t> b(total, 0);
  b[0] = 'P';
  b[1] = 'S';
  auto be32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (24 - 8 * k));
  };
  be32(7, pram);
  be32(14, normal);
  uint32_t pramSum = 0;
  uint32_t normalSum = 0;
  for (uint32_t i = 0; i < pram; ++i) pramSum += b[512 + i] = static_cast<uint8_t>(i * 7);
  for (uint32_t i = 0; i < normal; ++i) normalSum += b[512 + pram + i] = static_cast<uint8_t>(i);
  b[11] = static_cast<uint8_t>(pramSum >> 8);
  b[12] = static_cast<uint8_t>(pramSum);
  b[18] = static_cast<uint8_t>(normalSum >> 8);
  b[19] = static_cast<uint8_t>(normalSum);
  if (rdt) std::memcpy(&b[97], "RDT", 3);
  b[510] = 0x55;
  b[511] = 0xAA;
  return b;
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
std::string Scrambled(const std::vector<uint8_t>& v) {
  return Bytes(testsupport::ScrambleWithChecksum(v));
}

struct Loading : Station {
  Loading() {
    Open();
    Edit();
  }
  // Chooses the file at name with one "Load"; the last box shown, or empty.
  std::string Load(bool rdt, const std::string& name, const std::string& content) {
    dir.Write(name, content);
    ui.AnswerFileDialog(dir.File(name));
    EXPECT_TRUE(ui.Click(page, rdt ? P::kIdRdtBinLoad : P::kIdMpBinLoad));
    std::vector<std::string> texts = ui.MessageTexts();
    return texts.size() > seen ? texts[seen++] : std::string();
  }
  size_t seen = 0;
};

TEST(QuickPageImages, ChecksOfBothLoads) {
  const std::string good = Scrambled(RawImage(1024, 2048, 512 + 3072, false));
  const std::string goodRdt = Scrambled(RawImage(1024, 2048, 512 + 3072, true));
  const std::string padded = Scrambled(RawImage(4096, 5120, 10240, true));
  std::vector<uint8_t> noMark = RawImage(1024, 2048, 512 + 3072, false);
  noMark[510] = 0x12;
  noMark[511] = 0x34;
  std::vector<uint8_t> pastEnd = testsupport::BuildFlashPackage({RawImage(16, 16, 544, false)}, {});
  pastEnd[48 + 12] = 0x7F;  // image 0 far outside the payload
  struct Case {
    bool rdt;
    const char* name;
    std::string content;
    std::string message;  // "%s" stands for the path; empty: passes
  } cases[] = {
      {false, "15002C_MP.bin", good, ""},
      {false, "MP_15002C.bin", good, "File Name is not correct !!\nMP BIN File: %s"},
      {false, "15002T_RDT.bin", good, "File Name is not correct !!\nMP BIN File: %s"},
      {true, "15002T_RDT.bin", goodRdt, ""},
      {true, "15002T_MP.bin", good, "Invalid BIN Header(\0\0\0) !!!\nMust Mark RDT"},
      {false, "15002C_0.bin", "", "Read MP BIN Code Failed !!!\nMP BIN File: %s\nNot Security CTL"},
      {true, "15002T_0.bin", "", "Read BurnIn BIN Code Failed !!!\nBurnIn BIN File: %s"},
      {false, "15002C_pad.bin", padded, "Check File Size NOT matched: 9728 != 4096+5120 !!!\n"},
      {true, "15002T_pad.bin", padded, ""},
      {false, "15002C_mark.bin", Scrambled(noMark),
       "Invalid Header(Don't matched 55AA) !!!\nPS-1234"},
      {false, "15002C_far.bin", Scrambled(pastEnd),
       "Read MP BIN Code Failed !!!\nMP BIN File: %s\nNot Security CTL"},
      {false, "15002C_framed.bin",
       Bytes(testsupport::Frame(
           testsupport::ScrambleWithChecksum(RawImage(1024, 2048, 512 + 3072, false)))),
       ""},
      {false, "15002C_sum.bin", Bytes(RawImage(1024, 2048, 512 + 3072, false)), "MP Bin Code Fail"},
  };
  // The RDT mark message carries three zero bytes.
  static const char kNoRdt[] = "Invalid BIN Header(\0\0\0) !!!\nMust Mark RDT";
  cases[4].message = std::string(kNoRdt, sizeof kNoRdt - 1);
  for (const Case& c : cases) {
    Loading s;
    std::string message = c.message;
    std::string path = s.dir.File(c.name);
    if (size_t at = message.find("%s"); at != std::string::npos) message.replace(at, 2, path);
    EXPECT_EQ(s.Load(c.rdt, c.name, c.content), message) << c.name;
    int edit = c.rdt ? P::kIdRdtBin : P::kIdMpBin;
    const std::string& member = c.rdt ? s.page.m_strRdtBinPath : s.page.m_strMpBinPath;
    bool passes = c.message.empty();
    EXPECT_EQ(s.Text(edit), passes ? path : "") << c.name;
    EXPECT_EQ(member, passes ? path : "") << c.name;
    EXPECT_EQ(s.Enabled(P::kIdSave), passes) << c.name;
    EXPECT_EQ(s.Enabled(P::kIdCancel), passes) << c.name;
    EXPECT_TRUE(s.Enabled(P::kIdModelName)) << c.name;  // still editing
  }
}

TEST(QuickPageImages, SizesAndFrameOfTheLastImage) {
  Loading s;
  std::vector<uint8_t> framed = testsupport::Frame(
      testsupport::ScrambleWithChecksum(RawImage(1024, 2048, 512 + 3072, false)), 0x07);
  EXPECT_EQ(s.Load(false, "15002C.bin", Bytes(framed)), "");
  EXPECT_EQ(s.page.m_nPramCodeSize, 1024u);
  EXPECT_EQ(s.page.m_nNormalCodeSize, 2048u);
  EXPECT_EQ(s.page.m_frameMarks[1], 0x07);
  EXPECT_EQ(s.page.m_frameMarks[2], 0x07);
  EXPECT_TRUE(s.page.CheckFrameMarkers(framed.data(), framed.size()));
  framed[1] = 0x08;  // second and second-last bytes differ: no frame
  EXPECT_FALSE(s.page.CheckFrameMarkers(framed.data(), framed.size()));
  const uint8_t bytes[] = {0xFF, 0xFF, 0x02};
  EXPECT_EQ(P::ByteSum16(bytes, 3), 0x0200);
}

TEST(QuickPageImages, CancelledChoice) {
  const std::string good = Scrambled(RawImage(1024, 2048, 512 + 3072, false));
  for (int checkName : {1, 0}) {
    Loading s;
    driveini::WriteText(kRUZeriSettingPath, "General Info", "CheckBinFileName",
                        checkName ? "1" : "0");
    ASSERT_EQ(s.Load(false, "15002C.bin", good), "");
    const std::string path = s.dir.File("15002C.bin");
    s.ui.CancelFileDialog();
    ASSERT_TRUE(s.ui.Click(s.page, P::kIdMpBinLoad));
    if (checkName == 1) {
      // No name to check: refused with the image that was shown.
      EXPECT_EQ(s.ui.MessageTexts(),
                std::vector<std::string>{"File Name is not correct !!\nMP BIN File: " + path});
      EXPECT_EQ(s.Text(P::kIdMpBin), "");
    } else {
      // The image already shown is checked again.
      EXPECT_TRUE(s.ui.MessageTexts().empty());
      EXPECT_EQ(s.Text(P::kIdMpBin), path);
    }
  }
}

// ---- layout

TEST(QuickPageLayout, MetricsVisibilityAndCaptions) {
  struct Case {
    int width, height, showLogFolder;
    ui::Rect common;
  } cases[] = {{1024, 600, 0, {10, 10, 408, 218}},
               {1024, 600, 1, {10, 10, 408, 240}},
               {1024, 600, 2, {10, 10, 408, 218}},  // shown, but only 1 places the row
               {700, 450, 0, {5, 5, 280, 163}}};
  for (const Case& c : cases) {
    Station s;
    driveini::WriteText(kRUZeriSettingPath, "OP Setting", "ShowLogFolder",
                        std::to_string(c.showLogFolder));
    s.Open(c.width, c.height);
    ui::Rect r = s.C(P::kIdCommonGroup)->GetWindowRect();
    EXPECT_EQ(r.x, c.common.x) << c.width;
    EXPECT_EQ(r.y, c.common.y) << c.width;
    EXPECT_EQ(r.width, c.common.width) << c.width;
    EXPECT_EQ(r.height, c.common.height) << c.width << " " << c.showLogFolder;
    EXPECT_EQ(s.Shown(P::kIdLogFolder), c.showLogFolder != 0);
    EXPECT_EQ(s.C(P::kIdModelName)->GetFont().face, "Arial");
    EXPECT_EQ(s.C(P::kIdModelName)->GetFont().height, 14);
  }
  // A resize switches the metrics.
  Station s;
  s.Open(1024, 600);
  s.page.Resize(700, 450);
  EXPECT_EQ(s.C(P::kIdCommonGroup)->GetWindowRect().width, 280);
  s.page.Resize(1024, 600);
  EXPECT_EQ(s.C(P::kIdCommonGroup)->GetWindowRect().height, 218);
  // The second column starts one group and one spacing to the right.
  EXPECT_EQ(s.C(P::kIdRdtGroup)->GetWindowRect().x, 10 + 408 + 10);
}

TEST(QuickPageLayout, CaptionsFromTheLanguageFile) {
  Station s;
  driveini::WriteText(kRUZeriSettingPath, "General Info", "Language", "2");
  s.dir.Write("Configuration/System/CHS.ini",
              "[Set Param]\r\nIDC_STATIC_PRETEST=Pre test\r\nIDC_CHECK_DBT= BBT \r\n"
              "IDC_STATIC_Log_Folder=Logs\r\n");
  s.dir.Write("Configuration/System/ENG.ini", "[Set Param]\r\nIDC_STATIC_PRETEST=English\r\n");
  s.Open();
  EXPECT_EQ(s.Text(P::kIdPretestLabel), "Pre test");
  EXPECT_EQ(s.Text(P::kIdCheckBbt), "BBT");
  EXPECT_EQ(s.Text(P::kIdModelNameLabel), "");                           // missing key
  EXPECT_EQ(s.Text(P::kIdCheckThirdPartyBbt), "Check Thrid Party BBT");  // template caption
  EXPECT_EQ(s.Text(P::kIdLogFolderLabel), "Log Folder");  // row hidden: not captioned
  EXPECT_EQ(s.page.LoadCaption(P::kIdSave), "");          // "Unknown"
  EXPECT_EQ(P::CaptionKeys().size(), 43u);
}

// ---- what a save means to the run

TEST(QuickPageRoundTrip, TheRunReadsWhatWasSaved) {
  testsupport::BringUpStation station("");
  ASSERT_TRUE(station.ok()) << station.error();
  g_CurrentFolder = platform::CurrentFolder();
  settings::ResetParamPaths();
  station.Ini(".\\paramFDB.ini", "Flash Info", "Flh_Number", "4");
  station.Ini(".\\param.ini", "General Info", "ModelName", "ZN SSD");
  {
    testsupport::UiDriver ui;
    P page;
    page.Create();
    page.OnSetActive();
    ASSERT_TRUE(ui.Click(page, P::kIdEdit));
    ui.Pick(page, P::kIdPretest, "3.Ref. LBB");
    ui.Click(page, P::kIdCeEnable);
    for (int n : {0, 1, 2, 3}) ui.Click(page, P::kIdCe0 + n);
    ui.Click(page, P::kIdCe8);
    ASSERT_TRUE(ui.Click(page, P::kIdSave));
    EXPECT_TRUE(ui.MessageTexts().empty());
    page.DestroyWindow();
  }
  EXPECT_EQ(GetEraseType(), 1);
  auto worker = testsupport::StartedRunWorker();
  EXPECT_EQ(driveini::ReadText(g_ParamIniPath, "Options", "CHCEMap", "", 10), "10F");
  EXPECT_FALSE(worker->GetCardInfomation(false, false, false, true));
  EXPECT_EQ(worker->m_strErrorMsg, "Got Different Flash ID CE Map (10F != f)");
}

}  // namespace
