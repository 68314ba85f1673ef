// The MP flow run by a real job on the simulated station: a drive in any code taken to a
// finished product, and the settings checks that stop it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "drive/error_codes.h"
#include "drive/path_globals.h"
#include "jobs/run_globals.h"
#include "jobs/test_job.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "sim/controller.h"
#include "tests/support/demo_images.h"
#include "tests/support/firmware_image_builder.h"
#include "tests/support/sim_slot_fixture.h"
#include "ui/color_edit.h"
#include "ui/window.h"

namespace {

constexpr int kCellId = 1001;
constexpr int kProgressId = 1002;
constexpr const char* kRuzeri = ".\\Configuration\\System\\RUZeriSetting.ini";

// One slot on a two-channel drive of four CEs, station MP; the run writes under Logs.
const char* const kDrive = "CE=4\nChannels=2\nRdtFwDate=20261201A\nBadBlocks=1\n";

class MPFlow : public ::testing::Test {
 public:
  // Builds the station from the slot keys; settings go in before Run.
  void Station(const std::string& slotKeys = kDrive) {
    m_station = std::make_unique<testsupport::SimSlotStation>(testsupport::OneSlotStation(slotKeys),
                                                              1000, std::vector<std::string>{}, 1);
    ASSERT_TRUE(m_station->ok()) << m_station->error();
    platform::CreateDirectoryTree(".\\Logs\\D_Reports");
    platform::CreateDirectoryTree(".\\Logs\\BINInfo");
    platform::CreateDirectoryTree(".\\Configuration\\System");
    g_CurrentFolder = platform::CurrentFolder();
    ResetRunStateForPass();
    Ruzeri("TestStation", "MP");
    m_station->m_dir.Write("FW/.keep", "");
    testsupport::WriteBytes(m_station->m_dir.File("FW/MP_Demo.bin"), testsupport::DemoMpBinFile());
    Param("Device Info", "ISP_MPBINCode", ".\\FW\\MP_Demo.bin");
    Param("Device Info", "STR_Bin_En", "0");
    Options("DDRSize", "512");
    Options("SkipCheckRDTBinType", "1");
    Options("Scan_MaxBadPercent", "2");
    // The demo's product file, as Scan applies it.
    Fdb("Flash Info", "Flh_ID", "98 3c 98 b3 76 72 08");
    Fdb("Flash Info", "Flh_Type", "TLC_16K");
    Fdb("Flash Info", "Flh_MakeCode", "Toshiba");
    Fdb("Flash Info", "Flh_SingleCE_Capacity", "16384");
    Fdb("Flash Info", "Flh_Number", "4");
    Fdb("Flash Info", "Flh_Capacity", "65536");
    Fdb("Options", "FlhIDMask", "FF036F000F3200");
  }
  void TearDown() override {
    ResetRunStateForPass();
    g_CurrentFolder.clear();
  }
  void Param(const char* section, const char* key, const std::string& value) {
    platform::WritePrivateProfileStringA(section, key, value.c_str(), ".\\param.ini");
  }
  void Options(const char* key, const std::string& value) { Param("Options", key, value); }
  void Fdb(const char* section, const char* key, const std::string& value) {
    platform::WritePrivateProfileStringA(section, key, value.c_str(), ".\\paramFDB.ini");
  }
  void Ruzeri(const char* key, const std::string& value) {
    platform::WritePrivateProfileStringA("General Info", key, value.c_str(), kRuzeri);
  }

  // Runs one job for slot 1 on this thread; the job deletes itself.
  void Run() {
    m_page.Create();
    auto* job = new CTestJob(1, &m_runLock, m_page.GetItem<ui::CColorEdit>(kCellId),
                             m_page.GetDlgItem(kProgressId), 1, 1, nullptr, nullptr, ".\\Logs",
                             &m_resultCode, nullptr, m_runMarks, 1);
    job->Run(0);
    m_cell = m_page.GetItem<ui::CColorEdit>(kCellId)->GetWindowText();
  }
  std::string Report() {
    return m_station->m_dir.Read(std::string("Logs/D_Reports/") + testsupport::kSimComputerName +
                                 "_1_Report.txt");
  }
  bool ReportHas(const std::string& text) { return Report().find(text) != std::string::npos; }

  std::unique_ptr<testsupport::SimSlotStation> m_station;
  ui::Window m_page{{{kCellId, ui::ControlKind::kColorEdit, "", {}, ui::kStyleDisabled},
                     {kProgressId, ui::ControlKind::kProgress, "", {}, ui::kStyleNone}}};
  platform::CriticalSection m_runLock;
  std::string m_resultCode;
  std::string m_cell;
  uint32_t m_runMarks[48] = {};
};

TEST_F(MPFlow, ADriveOnFlashFirmwarePasses) {
  Station();
  Run();
  EXPECT_EQ(m_resultCode, "0_00") << Report();
  EXPECT_EQ(g_SlotTestState[0], 1);
  EXPECT_EQ(m_cell.substr(0, 5), "Pass*") << m_cell;
  // Two scans, two records.
  EXPECT_EQ(m_station->m_dir.Read("Configuration/Temp/#1.bin").size(), 2u * 229392);
  // The drive reports the serial number the info block gave it.
  std::string serial = m_station->OnDrive([](sim::Controller& d) {
    uint8_t id[512] = {};
    d.BuildIdentify(id);
    std::string text;
    for (int b = 20; b < 40; b += 2) {
      text += static_cast<char>(id[b + 1]);
      text += static_cast<char>(id[b]);
    }
    return text;
  });
  EXPECT_EQ(serial, "00000000000000000001");
  // The hand-out and the info block left the run lock free.
  bool free = false;
  std::thread([&] {
    free = m_runLock.TryEnter();
    if (free) m_runLock.Leave();
  }).join();
  EXPECT_TRUE(free);
}

// Settings and drives that stop the flow, each with its code, message and exit.
TEST_F(MPFlow, StopsAtTheFirstFailingCheck) {
  struct Case {
    const char* name;
    std::string slotKeys;
    std::function<void(MPFlow&)> settings;
    std::string code;     // empty: the drive passes
    std::string message;  // a text of the report
    bool cellMessage;     // the serial number is added to the cell
  };
  auto rdt = [](const char* version) {
    return std::string(kDrive) + "RDTInfo=51:" + version + "\n";
  };
  const Case cases[] = {
      {"channel 0 only, four CEs", "CE=4\n", nullptr, "S_x19", "Not Support one CH!", false},
      {"channel 0 only without the check", "CE=4\n", [](MPFlow& t) { t.Ruzeri("ChkCHCE", "0"); },
       "", "", false},
      {"controller ID with Lot ID 1 zero", std::string(kDrive) + "ControllerId=0x0FFFFFFFFF\n",
       nullptr, "M_D52", "Lot ID 1 Must not be zero 00", true},
      {"RDT version 305 against 3X5", rdt("33 30 35"),
       [](MPFlow& t) { t.Fdb("Options", "ChkRDTver", "3X5"); }, "", "", false},
      {"RDT version 3A5 against 3X5", rdt("33 41 35"),
       [](MPFlow& t) { t.Fdb("Options", "ChkRDTver", "3X5"); }, "", "", false},
      {"RDT version 405 in mode 1", rdt("34 30 35;27:01"),
       [](MPFlow& t) { t.Fdb("Options", "ChkRDTver", "3X5"); }, "", "", false},
      {"RDT version 405 against 3X5", rdt("34 30 35"),
       [](MPFlow& t) { t.Fdb("Options", "ChkRDTver", "3X5"); }, "P_x17",
       "RDT version(405) is not equel to ini(3X5)!", false},
      {"EraseMP on RDT firmware", std::string(kDrive) + "FirmwareState=RDTFW\n",
       [](MPFlow& t) { t.Ruzeri("TestStation", "EraseMP"); }, "P_x18",
       "BBT exists, not recommended to Erase MP !", false},
      {"boot code with Keep_Device_Info", std::string(kDrive) + "FirmwareState=BOOT\n",
       [](MPFlow& t) { t.Param("Special", "Keep_Device_Info", "1"); }, "S_T20",
       "Keep_Device_Info must running on Normal Code.", true},
      {"SortMP without a 3rd table", std::string(kDrive) + "NoThirdBBT=1\n",
       [](MPFlow& t) { t.Ruzeri("TestStation", "SortMP"); }, "F_x50", "Check Thrid Party BBT fail!",
       true},
      {"bin type not the table's", kDrive,
       [](MPFlow& t) {
         t.Ruzeri("IniFilePath", "INI_files\\ZN_B16A_S3_C1_01.ini");
         t.Fdb("Flash Info", "Flh_MPBinType", "8312");
       },
       "S_x30", "INIBintype=8312, TableBintype=8311", true},
      {"capacity below the set size", std::string(kDrive) + "Sectors=125042688\n",
       [](MPFlow& t) { t.Ruzeri("Capacity", "64"); }, "M_T54",
       "Capacity is not match!!(size:61056, Cap:61057)", true},
      {"capacity of the set size", std::string(kDrive) + "Sectors=125045424\n",
       [](MPFlow& t) { t.Ruzeri("Capacity", "64"); }, "", "", false},
      // A size factor that reads as 0 is still a factor.
      {"size factor 0.0 on the window", kDrive,
       [](MPFlow& t) {
         t.Options("MaxCapacity", "70000");
         t.Options("MinCapacity", "60000");
         t.Ruzeri("SSDSizePercent", "0.0");
       },
       "M_T54", "Capacity is not match!!(size:61057, max:0, min0)", true},
      {"size factor abc on the set size", kDrive,
       [](MPFlow& t) {
         t.Ruzeri("Capacity", "64");
         t.Ruzeri("SSDSizePercent", "abc");
       },
       "M_T54", "Capacity is not match!!(size:61057, Cap:0)", true},
      {"capacity above the window", kDrive,
       [](MPFlow& t) {
         t.Options("MaxCapacity", "61056");
         t.Options("MinCapacity", "60000");
       },
       "M_T54", "Capacity is not match!!(size:61057, max:61056, min60000)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Station(c.slotKeys);
    if (c.settings) c.settings(*this);
    Run();
    std::string report = Report();
    if (c.code.empty()) {
      EXPECT_EQ(m_resultCode, "0_00") << report;
    } else {
      EXPECT_EQ(m_resultCode, c.code) << report;
      EXPECT_NE(report.find(c.message), std::string::npos) << report;
      std::string number = ErrorCodeNumberText(c.code);
      if (c.cellMessage) {
        EXPECT_EQ(m_cell.rfind(number + "*", 0), 0u) << m_cell;
      } else {
        EXPECT_EQ(m_cell, number);
      }
    }
    m_station.reset();
  }
}

TEST_F(MPFlow, SortMPWithTheTableSortSkippedEndsInThePurplePass) {
  Station(std::string(kDrive) + "NoThirdBBT=1\n");
  Ruzeri("TestStation", "SortMP");
  Options("SkipSortBBT", "1");
  Run();
  EXPECT_EQ(m_resultCode, "0_00") << Report();
  EXPECT_EQ(g_SlotTestState[0], 1);
  EXPECT_EQ(m_page.GetItem<ui::CColorEdit>(kCellId)->GetScheme().m_paintBk, ui::Rgb(148, 40, 255));
}

TEST_F(MPFlow, KeepSNKeepsTheSerialOfAFlashFirmwareDrive) {
  Station();
  Ruzeri("KeepSN", "1");
  Run();
  EXPECT_EQ(m_resultCode, "0_00") << Report();
  EXPECT_TRUE(ReportHas("Serial Number write to infoblock: SIM00000001"));
  // No number was handed out.
  EXPECT_FALSE(platform::FileExists(".\\drives\\c\\SATA_Setting.ini") &&
               m_station->m_dir.Read("drives/c/SATA_Setting.ini").find("SerialNum") !=
                   std::string::npos);
}

TEST_F(MPFlow, KeepSNOnBootCodeHandsOutANewNumber) {
  Station(std::string(kDrive) + "FirmwareState=BOOT\n");
  Ruzeri("KeepSN", "1");
  Run();
  EXPECT_EQ(m_resultCode, "0_00") << Report();
  EXPECT_TRUE(ReportHas("Serial Number write to infoblock: 00000000000000000001"));
}

// The pass text: capacity, model and serial in groups of ten, counts and firmware date.
TEST_F(MPFlow, PassTextByLayout) {
  struct Case {
    const char* slotNumber;
    bool shortRun;
    std::string start;
    std::string end;
  };
  const Case cases[] = {
      {"8", false,
       "Pass*61057 MB*59(64) GB*ABCDEFGHIJ*KLMNOPQRST*UVWXYZ0123*456789abcd*SN01234567*"
       "89ABCDEFGH*",
       "*FW Date: 20261201A"},
      {"24", false,
       "Pass*59(64) GB*ABCDEFGHIJ*KLMNOPQRST*SN01234567*89ABCDEFGH**FW Date: ", "20261201A"},
      {"8", true, "Pass*Short*Enabled", "Pass*Short*Enabled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slotNumber + std::string(c.shortRun ? " short" : ""));
    Station("CE=4\nChannels=2\nSerial=SN0123456789ABCDEFGH\nRdtFwDate=20261201A\n");
    Ruzeri("KeepSN", "1");
    Ruzeri("SlotNumber", c.slotNumber);
    if (c.shortRun) Ruzeri("Short", "1");
    Param("General Info", "ModelName", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
    Options("SetSSDSize", "64");
    Options("Skip_Scan_Window_Test", "1");
    Run();
    EXPECT_EQ(m_resultCode, "0_00") << Report();
    EXPECT_EQ(m_cell.rfind(c.start, 0), 0u) << m_cell;
    EXPECT_GE(m_cell.size(), c.end.size());
    EXPECT_EQ(m_cell.substr(m_cell.size() - std::min(m_cell.size(), c.end.size())), c.end)
        << m_cell;
    if (c.shortRun) {
      EXPECT_FALSE(ReportHas("StandBy"));
    }
    m_station.reset();
  }
}

// The firmware date ends at its first zero byte; the timing window's text still follows it.
TEST_F(MPFlow, AShortFirmwareDateKeepsTheWindowTextInThePassText) {
  Station("CE=4\nChannels=2\nSerial=ZN7408D00001\nRdtFwDate=2026\n");
  Options("Do_Scan_Window_Test", "1");
  Run();
  EXPECT_EQ(m_resultCode, "0_00") << Report();
  const std::string end = "*FW Date: 2026 *CH0sw:";
  EXPECT_NE(m_cell.find(end), std::string::npos) << m_cell;
  EXPECT_EQ(m_cell.find('\0'), std::string::npos);
}

// A burn-in loop count of 0 or below runs one loop. The drive answers a bounded number of
// commands, so that a run without end fails instead of hanging.
TEST_F(MPFlow, BurnInLoopCountBelowOneRunsOneLoop) {
  Station(std::string(kDrive) + "VanishAfter=300000\n");
  Param("Write_Read BurnIn", "Enable", "1");
  Param("Write_Read BurnIn", "SetPercent", "1");
  Param("Write_Read BurnIn", "Percent", "0.001");
  Param("Write_Read BurnIn", "Loop", "-1");
  Run();
  EXPECT_EQ(m_resultCode, "0_00") << Report();
  EXPECT_TRUE(ReportHas("Do Write-Read BurnIn Test, Loop=0, Percent="));
  EXPECT_FALSE(ReportHas("Loop-0:"));
}

TEST_F(MPFlow, APreFormatAskingForARescanRecordsItAndFails) {
  Station(std::string(kDrive) + "PreFormatResult=0x0C\n");
  Run();
  EXPECT_EQ(m_resultCode, "F_H07") << Report();
  // The first scan and the rescan.
  EXPECT_EQ(m_station->m_dir.Read("Configuration/Temp/#1.bin").size(), 2u * 229392);
}

// A rescan that stops at its table read leaves the first scan's counts in the record it
// appends: the pre-format's rescan and the second scan after the media test. The first scan
// reads the table area with eight commands.
TEST_F(MPFlow, ARescanThatStopsEarlyAppendsTheFirstScansCounts) {
  struct Case {
    const char* keys;
    const char* code;
  };
  for (const Case& c : {Case{"PreFormatResult=0x0C\n", "F_H07"}, Case{"", "F_T34"}}) {
    SCOPED_TRACE(c.code);
    Station(std::string(kDrive) + c.keys + "FailCommand=21:7F+8\n");
    Run();
    EXPECT_EQ(m_resultCode, c.code) << Report();
    EXPECT_TRUE(ReportHas("Issue Read BBT Command Failed !!!"));
    std::string records = m_station->m_dir.Read("Configuration/Temp/#1.bin");
    ASSERT_EQ(records.size(), 2u * 229392);
    EXPECT_EQ(records.substr(0, 4), "SCA1");
    EXPECT_EQ(records.substr(229392), records.substr(0, 229392));
    m_station.reset();
  }
}

TEST_F(MPFlow, WithoutTheScanNoRecordIsWritten) {
  Station();
  Options("SkipMPScan", "1");
  Run();
  EXPECT_EQ(m_resultCode, "0_00") << Report();
  EXPECT_FALSE(platform::FileExists(".\\Configuration\\Temp\\#1.bin"));
}

TEST_F(MPFlow, AOneCEDriveWithAOnePlaneBinFails) {
  Station("CE=1\nRdtFwDate=20261201A\n");
  Fdb("Flash Info", "Flh_Number", "1");
  Fdb("Flash Info", "Flh_Capacity", "16384");
  Fdb("Flash Info", "Flh_MPBinType", "8315");
  Options("SkipCheckINIBinClass", "1");
  Options("SkipCheckFWBinHeader", "1");
  Run();
  EXPECT_EQ(m_resultCode, "S_x31") << Report();
  EXPECT_TRUE(ReportHas("1CE do not support 1P mode!"));
}

// A dynamic-CE drive whose RDT record maps three of its four CEs: the BIN type follows the three
// CEs the firmware was chosen for, not the four the information page lists.
TEST_F(MPFlow, TheBinTypeFollowsTheCECountOfTheDynamicMap) {
  Station(std::string(kDrive) + "RDTInfo=19:07 00\n");
  Fdb("Options", "AutoCapacity_DynamicCE_En", "1");
  Fdb("Flash Info", "Flash2ndBinCELimit", "3");
  Fdb("Flash Info", "Flash2ndMPBinType", "9999");
  Run();
  EXPECT_EQ(m_resultCode, "0_00") << Report();
  EXPECT_FALSE(ReportHas("Bin file fail!!"));
  EXPECT_EQ(m_cell.substr(0, 5), "Pass*") << m_cell;
}

TEST_F(MPFlow, TestInFinityRepeatsFromTheRunningCodeCheckUntilAStepFails) {
  // The drive answers a number of commands, then is gone.
  Station(std::string(kDrive) + "VanishAfter=300000\n");
  Param("RD Debug", "TestInFinity", "1");
  Options("SkipCopyCompare", "1");
  Run();
  EXPECT_NE(m_resultCode, "0_00");
  std::string report = Report();
  size_t loops = 0;
  const std::string once = "PreFormat-WriteInfo process OK.";
  for (size_t at = report.find(once); at != std::string::npos; at = report.find(once, at + 1)) {
    ++loops;
  }
  EXPECT_GE(loops, 2u) << report;
  EXPECT_EQ(report.find("MP PreTest Process Total take"), std::string::npos);
}

TEST_F(MPFlow, ADriveOnRDTFirmwareWhoseLogsPassedGetsTheBurnInMark) {
  Station(std::string(kDrive) + "FirmwareState=RDTFW\nRdtSeconds=100\n");
  Run();
  EXPECT_EQ(m_resultCode, "0_00") << Report();
  // The RDT record and two scans.
  EXPECT_EQ(m_station->m_dir.Read("Configuration/Temp/#1.bin").size(), 3u * 229392);
  uint8_t block[512] = {};
  m_station->OnDrive([&](sim::Controller& d) { return d.GetInfo().Read(0, block, 512); });
  EXPECT_EQ(block[511], 0x05);
}

TEST_F(MPFlow, AFailedHandOutStopsTheDriveAndLeavesTheLockFree) {
  Station();
  platform::CreateDirectoryTree(".\\Logs\\Fail_Log");
  m_station->m_dir.Write("drives/c/SATA_Setting.ini", "[General Info]\nSN_Overflow=1\n");
  Run();
  EXPECT_EQ(m_resultCode, "M_T60") << Report();
  EXPECT_EQ(m_cell, ErrorCodeNumberText("M_T60"));
  bool free = false;
  std::thread([&] {
    free = m_runLock.TryEnter();
    if (free) m_runLock.Leave();
  }).join();
  EXPECT_TRUE(free);
}

TEST_F(MPFlow, EraseMPWithoutTheTableGuardTreatsRDTFirmwareAsNormalFirmware) {
  Station(std::string(kDrive) + "FirmwareState=RDTFW\nRdtSeconds=100\n");
  Ruzeri("TestStation", "EraseMP");
  Options("EraseMPChkBBT", "0");
  Run();
  EXPECT_EQ(m_resultCode, "0_00") << Report();
  // The drive's RDT logs are not read.
  EXPECT_FALSE(ReportHas("RDT Flash start mark"));
  EXPECT_FALSE(platform::FileExists(".\\Configuration\\Temp\\#1.bin") &&
               m_station->m_dir.Read("Configuration/Temp/#1.bin").size() != 2u * 229392);
}

// A store that cannot be saved: the drive fails without a number, and neither its report, its
// Fail_Log copy nor the run's logs name the number the next drive receives.
TEST_F(MPFlow, AStoreThatCannotBeSavedLeavesNoNumberInTheRecords) {
  Station();
  platform::CreateDirectoryTree(".\\Logs\\Fail_Log");
  m_station->m_dir.Write("drives/c/SATA_Setting.ini",
                         "[General Info]\r\nSerialNum=00000000000000000041\r\n");
  const std::string store = m_station->m_dir.File("drives/c/SATA_Setting.ini");
  ASSERT_EQ(::chmod(store.c_str(), 0444), 0);
  Run();
  ::chmod(store.c_str(), 0644);
  EXPECT_EQ(m_resultCode, "S_G04") << Report();
  size_t failCopies = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(m_station->m_dir.File("Logs"))) {
    if (!entry.is_regular_file()) continue;
    std::string name = entry.path().string();
    std::string text = m_station->m_dir.Read(name.substr(m_station->m_dir.path().size() + 1));
    failCopies += name.find("/Fail_Log/") != std::string::npos;
    EXPECT_EQ(text.find("Serial Number write to infoblock"), std::string::npos) << name;
    EXPECT_EQ(text.find("Last Serial Number=0"), std::string::npos) << name;
  }
  EXPECT_EQ(failCopies, 1u);
}

}  // namespace
