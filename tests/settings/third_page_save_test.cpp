// The parameter page: the writer, "Save", "Save as" and the editing lock.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <vector>

#include "drive/sn_store_path.h"
#include "platform/paths.h"
#include "settings/access_lock.h"
#include "tests/settings/third_page_test.h"
#include "tests/support/bring_up_station.h"

namespace {

using namespace thirdpage;

// A station whose .\param.ini names the default flash, opened and in editing.
struct Editing : Station {
  Editing() {
    Param("Flash Info", "Flh_ID", kDefaultIdText);
    Param("Flash Info", "Flh_Number", "4");
    Open();
    Edit();
  }
  std::string Product() { return g_CurrentFolder + "prod.ini"; }
  void Target(const std::string& path) { page.SetDlgItemText(kIdcPath, path); }
};

TEST(ThirdPageWriter, NewFileDefaultsAreWrittenOnce) {
  Editing s;
  s.Target(s.Product());
  ASSERT_TRUE(s.ui.Click(s.page, kIdcSave));
  const std::string p = s.Product();
  EXPECT_EQ(Station::Read(p, "General Info", "MaxCurrent"), "500");
  EXPECT_EQ(Station::Read(p, "Options", "SkipBuildFAT"), "1");
  EXPECT_EQ(Station::Read(p, "RDT", "RDT_WrRdPattern2"), "33cc33cc");
  EXPECT_EQ(Station::Read(p, "Write_Read BurnIn", "SetCapacity"), "1");
  EXPECT_EQ(Station::Read(p, "Options", "MaxCapacity"), "0");
  EXPECT_EQ(Station::Read(kRUZeriSettingPath, "General Info", "IniFilePath"), p);
  driveini::WriteText(p, "General Info", "MaxCurrent", "700");
  driveini::WriteText(p, "RDT", "RDT_WrRdPattern2", "1234");
  s.Edit();
  s.Target(p);
  ASSERT_TRUE(s.ui.Click(s.page, kIdcSave));
  EXPECT_EQ(Station::Read(p, "General Info", "MaxCurrent"), "700");
  EXPECT_EQ(Station::Read(p, "RDT", "RDT_WrRdPattern2"), "1234");
}

TEST(ThirdPageWriter, StationsMapsAndCapacity) {
  Editing s;
  s.page.CheckDlgButton(kIdcCeEnable, 1);
  s.page.CheckDlgButton(kIdcCe0, 1);
  s.page.CheckDlgButton(kIdcCe0 + 1, 1);
  s.page.CheckDlgButton(kIdcCe8, 1);
  s.C(kIdcFixedTemp)->SetCurSel(1);
  s.C(kIdcRdtMaxBad)->SetCurSel(1);  // "Auto"
  s.page.SetDlgItemText(kIdcTotalCapacity, "256GB");
  s.page.m_nStation = 10;
  ASSERT_TRUE(s.page.WriteParamFile());
  const std::string p = s.Text(kIdcPath);
  const std::string text = s.dir.Read(p.substr(p.rfind('\\') + 1));
  ASSERT_NE(text.find("RDT_En_AutoCap_MaxBadPercent=1"), std::string::npos) << p;
  EXPECT_LT(text.find("RDT_En_AutoCap_MaxBadPercent=1"), text.find("RDT_Plane_MaxBadBlkRatio_ZN=0"))
      << "\"Auto\" writes its switch first";
  EXPECT_EQ(Station::Read(p, "Options", "CHCEMap"), "103");
  EXPECT_EQ(Station::Read(p, "Options", "Temperature_Fixed"), "1");
  EXPECT_EQ(Station::Read(p, "Flash Info", "Flh_Number"), "8");
  EXPECT_EQ(Station::Read(p, "Flash Info", "Flh_Capacity"), "262144");
  EXPECT_EQ(Station::Read(p, "Flash Info", "Flh_SingleCE_Capacity"), "32768");
  EXPECT_EQ(Station::Read(p, "Flash Info", "Flh_ID"), kDefaultIdText);
  EXPECT_EQ(Station::Read(p, "Flash Info", "Flh_MakeCode"), "Toshiba");
  EXPECT_EQ(Station::Read(kRUZeriSettingPath, "General Info", "TestStation"), "MP");
  EXPECT_EQ(Station::Read(p, "11_ScanBB", "EraseType"), "1");
}

// A size above 1 TB that is not whole terabytes is shown exactly, so an unchanged save writes the
// flash values it was loaded with (shown as "1TB" it would rescale them).
TEST(ThirdPageWriter, ACapacityAboveOneTbSurvivesAnUnchangedSave) {
  Station s;
  // 1,081,344 MB (index 28), 8 flashes.
  s.WriteMpImage("FW/MP/15002C.bin", {GoodImage()},
                 {testsupport::MakeFlashRecord(1, "TH58", kDefaultId, 28, 8)});
  Station::Param("Flash Info", "Flh_ID", kDefaultIdText);
  Station::Param("Flash Info", "Flh_Number", "8");
  Station::Param("Flash Info", "Flh_Capacity", "1081344");
  s.Open();
  s.Edit();
  EXPECT_EQ(s.Text(kIdcTotalCapacity), "1056GB");
  ASSERT_TRUE(s.page.WriteParamFile());
  const std::string p = s.Text(kIdcPath);
  EXPECT_EQ(Station::Read(p, "Flash Info", "Flh_Capacity"), "1081344");
  EXPECT_EQ(Station::Read(p, "Flash Info", "Flh_Number"), "8");
  EXPECT_EQ(Station::Read(p, "Flash Info", "Flh_SingleCE_Capacity"), "135168");
}

// Below 1 TB the text shows whole gigabytes: saved unchanged it keeps the capacity it was shown
// for; a typed text is read as typed. The flash list's part has 65,536 MB and 4 flashes.
TEST(ThirdPageWriter, AnUnchangedCapacityTextKeepsTheStoredValue) {
  struct Case {
    const char* stored;   // Flh_Capacity
    const char* current;  // Current_DeviceSize
    const char* shown;
    const char* typed;  // nullptr: left as shown
    const char* saved;
    const char* number;
  };
  const Case cases[] = {
      {"61057", "0", "59GB", nullptr, "61057", "3"},
      {"65536", "61057", "59GB", nullptr, "61057", "3"},
      {"65536", "0", "64GB", nullptr, "65536", "4"},
      {"61057", "0", "59GB", "60GB", "61440", "3"},
      {"61057", "0", "59GB", "61057MB", "61057", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " " + c.current + " " + (c.typed ? c.typed : "-"));
    Station s;
    s.WriteMpImage("FW/MP/15002C.bin", {GoodImage()},
                   {testsupport::MakeFlashRecord(1, "TH58", kDefaultId, 3, 4)});
    Station::Param("Flash Info", "Flh_ID", kDefaultIdText);
    Station::Param("Flash Info", "Flh_Number", "3");
    Station::Param("Flash Info", "Flh_Capacity", c.stored);
    Station::Param("Flash Info", "Current_DeviceSize", c.current);
    s.Open();
    s.Edit();
    EXPECT_EQ(s.Text(kIdcTotalCapacity), c.shown);
    if (c.typed) s.page.SetDlgItemText(kIdcTotalCapacity, c.typed);
    ASSERT_TRUE(s.page.WriteParamFile());
    const std::string p = s.Text(kIdcPath);
    EXPECT_EQ(Station::Read(p, "Flash Info", "Flh_Capacity"), c.saved);
    EXPECT_EQ(Station::Read(p, "Flash Info", "Flh_Number"), c.number);
  }
}

TEST(ThirdPageWriter, EraseTypeByStationWithDefaultPretest) {
  Editing s;
  s.C(kIdcPretest)->SetCurSel(0);
  const char* want[12] = {"9", "9", "1", "1", "9", "1", "1", "1", "5", "5", "1", "1"};
  for (int station = 0; station < 12; ++station) {
    s.page.m_nStation = station;
    ASSERT_TRUE(s.page.WriteParamFile());
    EXPECT_EQ(Station::Read(s.Text(kIdcPath), GetStageFolderName(station).c_str(), "EraseType"),
              want[station])
        << station;
  }
}

TEST(ThirdPageWriter, RefusedWritesLeaveEveryFileAsItWas) {
  struct Case {
    bool noFlash;
    const char* capacity;
    const char* message;
  } cases[] = {{true, "128GB", "Flash Unknown !!"},
               {false, "128G", "The value Unit of Total Capacity must be MB/GB/TB."}};
  for (const Case& c : cases) {
    Editing s;
    if (c.noFlash) s.C(kIdcFlash)->SetCurSel(0);
    s.page.SetDlgItemText(kIdcTotalCapacity, c.capacity);
    const std::string param = s.dir.Read("param.ini");
    const std::string tool = s.dir.Read("Configuration/System/RUZeriSetting.ini");
    const std::string store = driveini::HostPath(SnStorePath());
    std::string storeBefore;
    if (FILE* f = std::fopen(store.c_str(), "rb")) {
      char buf[4096];
      storeBefore.assign(buf, std::fread(buf, 1, sizeof buf, f));
      std::fclose(f);
    }
    ASSERT_TRUE(s.ui.Click(s.page, kIdcSave));
    EXPECT_EQ(s.ui.MessageTexts().back(), c.message);
    EXPECT_EQ(s.dir.Read("param.ini"), param);
    EXPECT_EQ(s.dir.Read("Configuration/System/RUZeriSetting.ini"), tool);
    std::string storeAfter;
    if (FILE* f = std::fopen(store.c_str(), "rb")) {
      char buf[4096];
      storeAfter.assign(buf, std::fread(buf, 1, sizeof buf, f));
      std::fclose(f);
    }
    EXPECT_EQ(storeAfter, storeBefore);
    // Still editing, buttons on.
    EXPECT_TRUE(s.page.m_bEditing);
    EXPECT_TRUE(s.C(kIdcSave)->IsWindowEnabled());
    for (const std::string& line : s.Messages()) EXPECT_NE(line, "Create config. ini file OK.\n");
  }
}

TEST(ThirdPageSave, ChecksBeforeWriting) {
  struct Case {
    bool cycle;
    const char* loop;
    bool slc;
    const char* loopSlc;
    bool saves;
  } cases[] = {{true, "20", true, "10", true}, {true, "20", true, "11", false},
               {false, "-1", false, "", true}, {true, "-1", false, "", false},
               {false, "99", true, "", true},  {true, "30", false, "5", true}};
  for (const Case& c : cases) {
    Editing s;
    s.page.CheckDlgButton(kIdcTestingCycle, c.cycle);
    s.page.SetDlgItemText(kIdcLoop, c.loop);
    s.page.CheckDlgButton(kIdcSlcTestingCycle, c.slc);
    s.page.SetDlgItemText(kIdcLoopSlc, c.loopSlc);
    ASSERT_TRUE(s.ui.Click(s.page, kIdcSave));
    EXPECT_EQ(!s.page.m_bEditing, c.saves) << c.loop << "+" << c.loopSlc;
    if (!c.saves) {
      EXPECT_EQ(s.ui.MessageTexts().back(), "RDT Loop > 30!!!");
    }
  }
  Editing s;
  s.page.CheckDlgButton(kIdcCeEnable, 1);
  s.page.CheckDlgButton(kIdcCe0 + 1, 1);
  ASSERT_TRUE(s.ui.Click(s.page, kIdcSave));
  EXPECT_EQ(s.ui.MessageTexts().back(), "CH0 CE0 should be checked!!!");
  EXPECT_TRUE(s.page.m_bEditing);
}

TEST(ThirdPageSave, CopiesToTheRunTimeFile) {
  {
    Editing s;
    const std::string before = s.dir.Read("param.ini");
    s.Target(g_CurrentFolder + "PARAM.INI");
    // The page's own folder file is .\param.ini: a write, but no copy onto itself.
    ASSERT_TRUE(s.ui.Click(s.page, kIdcSave));
    EXPECT_EQ(s.Messages().back(), "Create config. ini file OK.\n");
    EXPECT_NE(s.dir.Read("param.ini"), before);
  }
  {
    Editing s;
    s.Target(s.Product());
    ASSERT_TRUE(s.ui.Click(s.page, kIdcSave));
    EXPECT_EQ(s.dir.Read("param.ini"), s.dir.Read("prod.ini"));
    std::vector<ui::headless::ShellOpenRecord> opens = s.ui.Backend().ShellOpens();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].path, platform::HostPath(s.Product()));
    EXPECT_EQ(opens[0].verb, "open");
    for (int id : {kIdcSave, kIdcSaveAs, kIdcCreateIni, kIdcCancel}) {
      EXPECT_FALSE(s.C(id)->IsWindowEnabled()) << id;
    }
    EXPECT_TRUE(s.C(kIdcEdit)->IsWindowEnabled());
    EXPECT_FALSE(s.C(kIdcModelName)->IsWindowEnabled());
  }
  {
    Editing s;
    Station::Param("Options", "TestLoop", "3");
    s.ui.AnswerFileDialog(s.dir.File("copy.ini"));
    ASSERT_TRUE(s.ui.Click(s.page, kIdcSaveAs));
    EXPECT_EQ(Station::Read(s.dir.File("copy.ini"), "Options", "TestLoop"), "3");
    EXPECT_EQ(Station::Read(s.dir.File("copy.ini"), "Options", "SkipBuildFAT"), "1");
    EXPECT_EQ(s.dir.Read("param.ini"), s.dir.Read("copy.ini"));
  }
}

TEST(ThirdPageSave, ReadOnlyRunTimeFileIsReported) {
  Editing s;
  s.Target(s.Product());
  const std::string before = s.dir.Read("param.ini");
  ::chmod(s.dir.File("param.ini").c_str(), 0444);
  ASSERT_TRUE(s.ui.Click(s.page, kIdcSave));
  ::chmod(s.dir.File("param.ini").c_str(), 0644);
  EXPECT_EQ(s.dir.Read("param.ini"), before);
  EXPECT_NE(s.ui.MessageTexts().back().find("failed"), std::string::npos);
  for (const std::string& line : s.Messages()) EXPECT_NE(line, "Create config. ini file OK.\n");
}

TEST(ThirdPageSave, SaveAsStopsWhenTheRunTimeFileCannotBeCopied) {
  Editing s;
  s.dir.Write("copy.ini", "[Options]\r\nOld=1\r\n");
  ::chmod(s.dir.File("copy.ini").c_str(), 0444);
  const std::string before = s.dir.Read("param.ini");
  s.ui.AnswerFileDialog(s.dir.File("copy.ini"));
  ASSERT_TRUE(s.ui.Click(s.page, kIdcSaveAs));
  ::chmod(s.dir.File("copy.ini").c_str(), 0644);
  EXPECT_EQ(s.dir.Read("copy.ini"), "[Options]\r\nOld=1\r\n");
  EXPECT_EQ(s.dir.Read("param.ini"), before);
  EXPECT_NE(s.ui.MessageTexts().back().find("failed"), std::string::npos);
  EXPECT_TRUE(s.page.m_bEditing);
  EXPECT_TRUE(s.C(kIdcSaveAs)->IsWindowEnabled());
}

TEST(ThirdPageSave, RoundTripShowsTheSameControls) {
  Editing s;
  s.page.CheckDlgButton(kIdcCeEnable, 1);
  s.page.CheckDlgButton(kIdcCe0, 1);
  s.page.CheckDlgButton(kIdcCe8 + 3, 1);
  s.C(kIdcDeviceType)->SetCurSel(6);
  s.page.OnCbnSelchangeDeviceType();
  s.C(kIdcSataSpeed)->SetCurSel(1);
  s.page.OnCbnSelchangeSataSpeed();
  s.C(kIdcMaxBad)->SetCurSel(7);
  s.C(kIdcMaxCapacity)->SetCurSel(20);
  s.page.CheckDlgButton(kIdcSmartC4, 1);
  ASSERT_TRUE(s.ui.Click(s.page, kIdcSave));
  EXPECT_EQ(Station::Read(".\\param.ini", "Options", "CHCEMap"), "801");
  EXPECT_EQ(Station::Read(".\\param.ini", "Device Info", "SSD Size"), "M.2");
  EXPECT_EQ(Station::Read(".\\param.ini", "Device Info", "SATASpeed"), "2");
  EXPECT_EQ(Station::Read(".\\param.ini", "Options", "DDRSize"), "32");
  EXPECT_EQ(Station::Read(".\\param.ini", "General Info", "MaxCurrent"), "500");
  CThirdPropertyPage again;
  again.Create();
  again.OnSetActive();
  EXPECT_TRUE(again.IsDlgButtonChecked(kIdcCeEnable));
  EXPECT_TRUE(again.IsDlgButtonChecked(kIdcCe8 + 3));
  EXPECT_EQ(again.GetDlgItem(kIdcDeviceType)->GetCurSel(), 6);
  EXPECT_EQ(again.GetDlgItem(kIdcSataSpeed)->GetCurSel(), 1);
  EXPECT_EQ(again.GetDlgItem(kIdcMaxBad)->GetCurSel(), 7);
  EXPECT_EQ(again.GetDlgItem(kIdcMaxCapacity)->GetCurSel(), 20);
  EXPECT_TRUE(again.IsDlgButtonChecked(kIdcSmartC4));
  EXPECT_EQ(again.GetDlgItem(kIdcFlash)->GetCurSel(), 1);
  again.DestroyWindow();
}

// What the page saves is what the run's own readers see on the simulated drive (4 CEs, 512 MB
// of DDR, SATA generation 3, the current its slot keys give).
TEST(ThirdPageSave, TheRunReadsWhatWasSaved) {
  enum class Reader { kCardScan, kFlashCheck, kBringUp, kCurrent };
  auto ces = [](std::vector<int> checked) {
    return [=](Editing& s) {
      s.page.CheckDlgButton(kIdcCeEnable, 1);
      for (int n : checked) s.page.CheckDlgButton(n < 8 ? kIdcCe0 + n : kIdcCe8 + n - 8, 1);
    };
  };
  auto drive = [](int sataEntry, const char* ddr) {
    return [=](Editing& s) {
      s.C(kIdcSataSpeed)->SetCurSel(sataEntry);
      s.page.OnCbnSelchangeSataSpeed();
      s.page.SetDlgItemText(kIdcDdrSize, ddr);
    };
  };
  auto form = [](int entry) {
    return [=](Editing& s) {
      s.C(kIdcDeviceType)->SetCurSel(entry);
      s.page.OnCbnSelchangeDeviceType();
    };
  };
  auto nothing = [](Editing&) {};
  struct Case {
    const char* name;
    std::function<void(Editing&)> edit;
    const char* slotKeys;
    const char* stationKeys;
    Reader reader;
    const char* code;     // empty for a pass
    const char* message;  // part of the failure text
  } cases[] = {
      {"CE map the drive lacks", ces({0, 11}), "", "", Reader::kCardScan, "F_x02",
       "Got Different Flash ID CE Map (801 != 1)"},
      {"CE map of the drive", ces({0, 1, 2, 3}), "", "", Reader::kCardScan, "", ""},
      {"DDR size", drive(2, "256"), "", "", Reader::kFlashCheck, "D_D01",
       "Wrong DDR Size.(Ini:256-Get:512)"},
      {"SATA speed", drive(1, "512"), "", "", Reader::kFlashCheck, "M_D02",
       "SATA Speed is un-corrected!!! ini:2, Device:3"},
      {"DDR size and SATA speed of the drive", drive(2, "512"), "", "", Reader::kFlashCheck, "",
       ""},
      {"BGA module on an old tester", form(5), "", "TesterKind=1\n", Reader::kBringUp, "P_x15",
       "Use Wrong SATA Tester (Must after v2.51) !!!"},
      {"2.5 inch module on an old tester", form(0), "", "TesterKind=1\n", Reader::kBringUp, "", ""},
      {"current under the written 500", nothing, "CurrentmA=450\n", "", Reader::kCurrent, "", ""},
      {"current over the written 500", nothing, "CurrentmA=550\n", "", Reader::kCurrent, "M_I16",
       " mA (setting= 500 mA)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string saved;
    {
      Editing s;
      c.edit(s);
      ASSERT_TRUE(s.ui.Click(s.page, kIdcSave));
      ASSERT_FALSE(s.page.m_bEditing) << "not saved";
      saved = s.dir.Read("param.ini");
    }
    testsupport::BringUpStation station(c.slotKeys, c.stationKeys);
    ASSERT_TRUE(station.ok()) << station.error();
    station.m_dir.Write("param.ini", saved);
    // The run reads its flash keys from .\paramFDB.ini, which this page does not write.
    for (auto [key, value] :
         {std::pair{"Flh_Number", "4"}, std::pair{"Flh_Type", "TLC_16K"},
          std::pair{"Flh_MakeCode", "Toshiba"}, std::pair{"Flh_ID", "98 3C 98 B3 76 72 08"},
          std::pair{"Flh_Capacity", "65536"}}) {
      station.Ini(".\\paramFDB.ini", "Flash Info", key, value);
    }
    auto worker = testsupport::StartedRunWorker();
    bool ok = false;
    switch (c.reader) {
      case Reader::kCardScan:
        ok = worker->GetCardInfomation(false, false, false, true);
        break;
      case Reader::kFlashCheck:
        ok = worker->CheckFlash(1, false, nullptr);
        break;
      case Reader::kBringUp:
        ok = worker->BringUpDevice(1);
        break;
      case Reader::kCurrent:
        ok = worker->CheckNormalCurrent(0);
        break;
    }
    EXPECT_EQ(ok, c.code[0] == '\0') << worker->m_strErrorMsg;
    EXPECT_EQ(worker->m_strErrorCode, c.code);
    EXPECT_NE(worker->m_strErrorMsg.find(c.message), std::string::npos) << worker->m_strErrorMsg;
  }
}

TEST(ThirdPageEdit, LockCodeAndLeavingTheTab) {
  {
    Station s;
    Station::Tool("General Info", "LockIniFile", "1");
    s.Open();
    ASSERT_TRUE(s.ui.Click(s.page, kIdcEdit));
    EXPECT_EQ(s.ui.MessageTexts(), std::vector<std::string>{"INI is Locked!!"});
    EXPECT_FALSE(s.page.m_bEditing);
  }
  for (auto [typed, accepted] : {std::pair{"1234", true}, std::pair{"123", false}}) {
    Station s;
    s.dir.Write("Configuration/System/Password.cfg", "_1_2_3_4_");
    s.Open();
    s.ui.OnNextModal([&](ui::Dialog& d) {
      s.ui.Type(d, CPasswordCfgDlg::kIdCode, typed);
      s.ui.Click(d, ui::kIdOk);
    });
    ASSERT_TRUE(s.ui.Click(s.page, kIdcEdit));
    EXPECT_EQ(s.page.m_bEditing, accepted) << typed;
    if (!accepted) {
      EXPECT_EQ(s.ui.MessageTexts().back(), "Fail");
    }
  }
  Station s;
  ui::PropertySheet sheet("sheet");
  ui::PropertyPage other("Other");
  sheet.AddPage(&s.page);
  sheet.AddPage(&other);
  sheet.Create();
  s.Edit();
  EXPECT_TRUE(s.page.m_bEditing);
  s.ui.AnswerMessageBox(ui::kIdCancel);
  EXPECT_FALSE(s.ui.ClickTab(sheet, 1));
  EXPECT_EQ(s.ui.MessageTexts().back(), "Exit without saving?");
  s.ui.AnswerMessageBox(ui::kIdOk);
  EXPECT_TRUE(s.ui.ClickTab(sheet, 1));
  EXPECT_FALSE(s.page.m_bEditing);
  EXPECT_TRUE(s.C(kIdcEdit)->IsWindowEnabled());
  sheet.DestroyWindow();
}

}  // namespace
