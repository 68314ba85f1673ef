// The main road on the demo station: the program starts headless on the simulated drives, the
// operator presses Start, the run completes; the cells, the yield counters, the slot reports and
// the logs are read back. The firmware-upgrade-only runs here set OnlyDoISP themselves; the MP
// flow's run is in mp_flow_e2e_test.cpp.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/device_events.h"
#include "app/start_option.h"
#include "app/station_app.h"
#include "device/route_state.h"
#include "drive/error_codes.h"
#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "drive/unrecorded_results.h"
#include "jobs/result_journal.h"
#include "jobs/run_globals.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "sim/controller.h"
#include "sim/station.h"
#include "tests/app/app_fixture.h"
#include "tests/app/page_fixture.h"
#include "tests/e2e/demo_run.h"
#include "ui/color_edit.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;

using e2etest::DemoRun;
using e2etest::DemoText;
using e2etest::kDemoDrives;
using e2etest::ReadHost;

class DemoStation : public ::testing::Test, public DemoRun {
 protected:
  // Station MP only upgrades the firmware.
  void OnlyUpgrade() { driveini::WriteText(".\\param.ini", "Options", "OnlyDoISP", "1"); }
};

TEST_F(DemoStation, UpgradesEveryDriveToPass) {
  OnlyUpgrade();
  RunDemo("");
  CPropertyPage_ZNMP& page = Page();
  // Scan chose the product file of the drives' flash.
  EXPECT_EQ(m_deviceSize, "Device Size :64 GB");
  EXPECT_EQ(
      m_station.Read("paramFDB.ini"),
      ReadHost(fs::path(ZN_DEMO_STATION) / "INI_files/ini_Toshiba(98)/Demo_983C98B3767208.ini"));
  EXPECT_EQ(page.m_StartedSlotList, kDemoDrives);
  EXPECT_EQ(page.m_strResultCode[4], "H_AF");
  for (int slot : kDemoDrives) {
    EXPECT_EQ(page.m_strResultCode[slot - 1], "0_00") << slot;
    EXPECT_EQ(g_SlotTestState[slot - 1].load(), kSlotPass) << slot;
    EXPECT_EQ(m_cells[slot - 1].substr(0, 4), "Pass") << m_cells[slot - 1];
    std::string report = Report(slot);
    EXPECT_NE(report.find("[ Success ] DownLoadMicroCode OK- Total take "), std::string::npos)
        << report;
    EXPECT_NE(report.find("[ Success ] Upgrade  Firmware Total take(sec): "), std::string::npos);
    // The drive runs the demo's MP image now.
    EXPECT_EQ(Firmware(slot), "SBFB1001") << slot;
  }
  EXPECT_EQ(m_yield, (std::vector<std::string>{"5", "5", "0"}));
  EXPECT_EQ(driveini::ReadInt(page.m_strTotalLog, "Total Results", "Total", -1), 5);
  EXPECT_EQ(driveini::ReadInt(page.m_strTotalLog, "Total Results", "Good", -1), 5);
  std::string summary = page.m_strLogRoot + "\\_Summary.log";
  EXPECT_EQ(driveini::ReadInt(summary, "Results", "Pass", -1), 5);
  EXPECT_EQ(g_bRunning, 0);
  EXPECT_TRUE(m_startEnabledAfter);
  EXPECT_EQ(page.m_lastStart.unrecorded, "");
  EXPECT_EQ(m_station.ui.MessageTexts(), std::vector<std::string>{});
}

TEST_F(DemoStation, ADriveThatRefusesTheDownloadShowsItsCode) {
  OnlyUpgrade();
  // Slot 2's drive refuses DOWNLOAD MICROCODE.
  RunDemo("\n[Slot2]\nFailCommand=92\n");
  CPropertyPage_ZNMP& page = Page();
  EXPECT_EQ(page.m_strResultCode[1], "I_F42");
  EXPECT_EQ(g_SlotTestState[1].load(), kSlotFail);
  std::string number = ErrorCodeNumberText("I_F42");
  EXPECT_NE(m_cells[1].find(number), std::string::npos) << m_cells[1];
  EXPECT_EQ(Firmware(2), "SBF10100");
  for (int slot : {1, 3, 4, 6}) EXPECT_EQ(page.m_strResultCode[slot - 1], "0_00") << slot;
  EXPECT_EQ(m_yield, (std::vector<std::string>{"5", "4", "1"}));
  std::string summary = page.m_strLogRoot + "\\_Summary.log";
  EXPECT_EQ(driveini::ReadInt(summary, "Results", "TotalErrorCount", -1), 1);
  EXPECT_EQ(driveini::ReadInt(summary, "ErrorList", number.c_str(), -1), 1);
  std::string errorLog;
  platform::ReadHostFile(platform::HostPath(page.m_strErrorLog), &errorLog);
  EXPECT_NE(errorLog.find("SlotNo:02"), std::string::npos) << errorLog;
  EXPECT_NE(Report(2).find("DownLoadMicroCode Failed"), std::string::npos);
  EXPECT_EQ(page.m_lastStart.unrecorded, "");
}

TEST_F(DemoStation, ADrivePulledDuringItsJobEndsWithItsCodeAndItsCellIsCleared) {
  OnlyUpgrade();
  // Slot 3's drive is gone at its download. While its job still waits inside that command, the
  // page hears the removal and its timer runs; what the cell shows then is kept.
  struct Seen {
    std::atomic<bool> done{false};
    std::string text;
    ui::COLORREF background = 0;
    int32_t state = 0;
    uint32_t slotDevice = 99;
  };
  auto seen = std::make_shared<Seen>();
  m_beforeStart = [this, seen] {
    // The ports record their drives' links, so a removal finds its port.
    Page().WriteAutoMapping();
    // Scan has identified the drive; from now on it answers one command (its job's running-code
    // check) and is gone at its download.
    sim::FaultConfig faults = m_sim->GetSlot(3)->Faults();
    faults.vanishAfter = 1;
    m_sim->GetSlot(3)->SetFaults(faults);
    std::weak_ptr<sim::Station> weak = m_sim;
    m_sim->SetPresenceListener([this, weak, seen](uint32_t slot, bool arrived) {
      std::shared_ptr<sim::Station> live = weak.lock();
      if (!live || arrived || slot != 3) return;
      ui::BroadcastDeviceChange(ui::kDbtDeviceRemoveComplete, live->GetSlot(3)->DevicePath());
      ui::Post([this, seen] {
        m_station.ui.AdvanceTimers(1000);
        ui::CColorEdit* cell = Page().SlotStatusEdit(3);
        seen->text = cell->GetWindowText();
        seen->background = cell->GetScheme().m_paintBk;
        seen->state = g_SlotTestState[2];
        seen->slotDevice = Page().m_SlotDevice[3];
        seen->done = true;
      });
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!seen->done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  };
  RunDemo("");
  CPropertyPage_ZNMP& page = Page();
  ASSERT_TRUE(seen->done);
  EXPECT_EQ(seen->state, kSlotTesting);
  EXPECT_EQ(seen->text, "");
  EXPECT_EQ(seen->background, ui::GetSysColor(ui::kColorGrayText));
  EXPECT_EQ(seen->slotDevice, 0u);
  // The job ended with its own code, and the run counted it.
  EXPECT_EQ(page.m_strResultCode[2], "I_F42");
  EXPECT_EQ(g_SlotTestState[2].load(), kSlotFail);
  EXPECT_NE(m_cells[2].find(ErrorCodeNumberText("I_F42")), std::string::npos) << m_cells[2];
  for (int slot : {1, 2, 4, 6}) EXPECT_EQ(page.m_strResultCode[slot - 1], "0_00") << slot;
  EXPECT_EQ(m_yield, (std::vector<std::string>{"5", "4", "1"}));
  EXPECT_EQ(driveini::ReadInt(page.m_strTotalLog, "Total Results", "Total", -1), 5);
  EXPECT_EQ(driveini::ReadInt(page.m_strTotalLog, "Total Results", "Good", -1), 4);
  EXPECT_EQ(driveini::ReadInt(page.m_strTotalLog, "Total Results", "Bad", -1), 1);
}

// The drive vanishes in the middle of a write to it and its job ends with its code at once; the
// removal is heard during the run and the port is freed half a second later, but the code stays
// in the cell as every failing slot's does (a drive taken out after its result is the same).
TEST_F(DemoStation, ADriveThatVanishesDuringAWriteKeepsItsCodeInItsCell) {
  OnlyUpgrade();
  m_beforeStart = [this] {
    // Scan's identify results are in the cells by now, as they are long before a Start.
    m_station.ui.AdvanceTimers(2000);
    Page().WriteAutoMapping();
    WatchSimulatedStation(m_sim);
    // One command (the running-code check), then gone at its firmware download.
    sim::FaultConfig faults = m_sim->GetSlot(3)->Faults();
    faults.vanishAfter = 1;
    m_sim->GetSlot(3)->SetFaults(faults);
  };
  struct Seen {
    uint32_t slotDevice = 99;
    std::string text, lines, afterRun;
    ui::COLORREF background = 0;
  } seen;
  m_afterStart = [this, &seen] {
    CPropertyPage_ZNMP& page = Page();
    m_station.ui.AdvanceTimers(1000);
    seen.slotDevice = page.m_SlotDevice[3];
    seen.text = page.SlotStatusEdit(3)->GetWindowText();
    seen.background = page.SlotStatusEdit(3)->GetScheme().m_paintBk;
    seen.lines = StartedSlotLines(page);
    // Slot 1's drive is taken out after the run: its cell is blanked as before.
    m_sim->GetSlot(1)->RemoveDrive();
    ui::RunPosted();
    m_station.ui.AdvanceTimers(1000);
    seen.afterRun = page.SlotStatusEdit(1)->GetWindowText();
  };
  RunDemo("");
  ASSERT_EQ(Result(3), "I_F42");
  const std::string code = ErrorCodeNumberText("I_F42");
  EXPECT_EQ(seen.slotDevice, 0u);
  EXPECT_EQ(seen.text.substr(0, code.size()), code) << seen.text;
  EXPECT_EQ(seen.background, ui::Rgb(255, 0, 0));
  EXPECT_NE(seen.lines.find("Slot 3: " + code), std::string::npos) << seen.lines;
  EXPECT_EQ(seen.afterRun, "");
}

// Two drives vanish in one Start, each heard and cleaned up while the run goes on: the second
// removal's clean-up leaves the first drive's code in its cell, and both keep theirs.
TEST_F(DemoStation, TwoDrivesVanishingInOneStartBothKeepTheirCodes) {
  OnlyUpgrade();
  struct Seen {
    std::mutex lock;
    std::vector<uint32_t> gone;  // in the order the drives vanished
    std::atomic<int> passes{0};
  };
  auto seen = std::make_shared<Seen>();
  m_beforeStart = [this, seen] {
    m_station.ui.AdvanceTimers(2000);
    Page().WriteAutoMapping();
    // One command (the running-code check), then gone at the firmware download.
    for (uint32_t slot : {2u, 6u}) {
      sim::FaultConfig faults = m_sim->GetSlot(slot)->Faults();
      faults.vanishAfter = 1;
      m_sim->GetSlot(slot)->SetFaults(faults);
    }
    std::weak_ptr<sim::Station> weak = m_sim;
    m_sim->SetPresenceListener([this, weak, seen](uint32_t slot, bool arrived) {
      std::shared_ptr<sim::Station> live = weak.lock();
      if (!live || arrived || (slot != 2 && slot != 6)) return;
      uint32_t first = 0;
      {
        std::lock_guard<std::mutex> hold(seen->lock);
        if (!seen->gone.empty()) first = seen->gone.front();
        seen->gone.push_back(slot);
      }
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      // The second removal comes after the first drive's job has shown its code.
      while (first != 0 && g_SlotTestState[first - 1] != kSlotFail &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      const int before = seen->passes;
      ui::BroadcastDeviceChange(ui::kDbtDeviceRemoveComplete, live->GetSlot(slot)->DevicePath());
      ui::Post([this, seen] {
        m_station.ui.AdvanceTimers(1000);
        ++seen->passes;
      });
      while (seen->passes == before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  };
  std::string lines;
  m_afterStart = [this, &lines] { lines = StartedSlotLines(Page()); };
  RunDemo("");
  ASSERT_EQ(seen->gone.size(), 2u);
  EXPECT_EQ(seen->passes, 2);
  const std::string code = ErrorCodeNumberText("I_F42");
  for (int slot : {2, 6}) {
    EXPECT_EQ(Result(slot), "I_F42") << slot;
    EXPECT_EQ(m_cells[slot - 1].substr(0, code.size()), code) << slot << ": " << m_cells[slot - 1];
    EXPECT_NE(lines.find(platform::Format("Slot %d: ", slot) + code), std::string::npos) << lines;
  }
}

}  // namespace

namespace {

constexpr const char* kSettingsFile = "Configuration/System/RUZeriSetting.ini";

void ReplaceByFifo(const std::string& path) {
  std::filesystem::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
}

void WriteHost(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string StoreHost() { return platform::DriveFolder('C') + "/SATA_Setting.ini"; }

// The demo's param.ini cut two bytes into the key line after its middle, and the line it ends in.
std::string CutParamIni(size_t* lastLine) {
  std::string text = DemoText("param.ini");
  size_t at = text.find('\n', text.size() / 2);
  while (at != std::string::npos && !std::isalpha(static_cast<unsigned char>(text[at + 1]))) {
    at = text.find('\n', at + 1);
  }
  text.resize(at + 3);
  *lastLine = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  return text;
}

TEST(DemoStationExit, StatusOfAnUnattendedStartCaseByCase) {
  struct Case {
    const char* name;
    std::function<void(apptest::StationFolder&)> prepare;
    std::string simLines;
    int status;
    std::string reason;
  };
  const std::string noDrives =
      "\n[Slot1]\nDrive=0\n[Slot2]\nDrive=0\n[Slot3]\nDrive=0\n[Slot4]\nDrive=0\n[Slot6]\nDrive="
      "0\n";
  const Case cases[] = {
      {"every slot passes", [](apptest::StationFolder&) {}, "", kStartAllPassed, ""},
      {"one slot fails",
       [](apptest::StationFolder&) {
         driveini::WriteText(".\\param.ini", "Options", "OnlyDoISP", "1");
       },
       "\n[Slot2]\nFailCommand=92\n", kStartFailed, ""},
      {"no param.ini",
       [](apptest::StationFolder& s) { std::filesystem::remove(s.HostName("param.ini")); }, "",
       kStartNothingStarted, "no param.ini in the station folder"},
      {"no drive", [](apptest::StationFolder&) {}, noDrives, kStartNothingStarted,
       "no drive mapped to an enabled slot"},
      // A settings file that is there but cannot be read would run on its defaults.
      {"RUZeriSetting.ini a FIFO",
       [](apptest::StationFolder& s) { ReplaceByFifo(s.HostName(kSettingsFile)); }, "",
       kStartNothingStarted,
       ".\\Configuration\\System\\RUZeriSetting.ini cannot be read: it is a FIFO, not a "
       "regular file"},
      {"param.ini a FIFO",
       [](apptest::StationFolder& s) { ReplaceByFifo(s.HostName("param.ini")); }, "",
       kStartNothingStarted, ".\\param.ini cannot be read: it is a FIFO, not a regular file"},
      {"param.ini a folder",
       [](apptest::StationFolder& s) {
         std::filesystem::remove(s.HostName("param.ini"));
         std::filesystem::create_directory(s.HostName("param.ini"));
       },
       "", kStartNothingStarted, ".\\param.ini cannot be read: it is a folder, not a file"},
      // So would one that holds no profile text: the damage is named, the numbering not restarted.
      {"RUZeriSetting.ini empty",
       [](apptest::StationFolder& s) { WriteHost(s.HostName(kSettingsFile), ""); }, "",
       kStartNothingStarted,
       ".\\Configuration\\System\\RUZeriSetting.ini cannot be read: it is empty"},
      {"RUZeriSetting.ini binary",
       [](apptest::StationFolder& s) {
         WriteHost(s.HostName(kSettingsFile), std::string("\x7F"
                                                          "ELF\x02\x01\x01\0\0",
                                                          9));
       },
       "", kStartNothingStarted,
       ".\\Configuration\\System\\RUZeriSetting.ini cannot be read: it holds binary data (byte "
       "0x02 at offset 4), not text"},
      {"param.ini with a NUL byte",
       [](apptest::StationFolder& s) {
         std::string text = DemoText("param.ini");
         text[10] = '\0';
         WriteHost(s.HostName("param.ini"), text);
       },
       "", kStartNothingStarted,
       ".\\param.ini cannot be read: it holds binary data (byte 0x00 at offset 10), not text"},
      {"param.ini cut short",
       [](apptest::StationFolder& s) {
         size_t line = 0;
         WriteHost(s.HostName("param.ini"), CutParamIni(&line));
       },
       "", kStartNothingStarted,
       [] {
         size_t line = 0;
         CutParamIni(&line);
         return ".\\param.ini cannot be read: it is cut short in line " + std::to_string(line);
       }()},
      {"the store empty", [](apptest::StationFolder&) { WriteHost(StoreHost(), ""); }, "",
       kStartNothingStarted, "C:\\SATA_Setting.ini cannot be read: it is empty"},
      {"the store cut short in a section header",
       [](apptest::StationFolder&) {
         WriteHost(StoreHost(), "[General Info]\r\nSerialNum=00000000000000000025\r\n[Global_Se");
       },
       "", kStartNothingStarted,
       "C:\\SATA_Setting.ini cannot be read: the section header on line 3 is never closed"},
      {"the store over 64 MiB",
       [](apptest::StationFolder&) {
         WriteHost(StoreHost(), "[General Info]\r\nSerialNum=00000000000000000025\r\n");
         std::filesystem::resize_file(StoreHost(), platform::kMaxReadBytes + 1);
       },
       "", kStartNothingStarted, "C:\\SATA_Setting.ini cannot be read: it is larger than 64 MiB"},
      {"the store with a second hard link",
       [](apptest::StationFolder&) {
         WriteHost(StoreHost(), "[General Info]\r\nSerialNum=00000000000000000025\r\n");
         std::filesystem::create_hard_link(StoreHost(), StoreHost() + ".other");
       },
       "", kStartNothingStarted,
       "C:\\SATA_Setting.ini cannot be used: it has 2 hard links, which a save would split into "
       "separate stores (share the store through a symbolic link)"},
      {"drive C cannot hold the mapping file",
       [](apptest::StationFolder&) {
         std::string folder = platform::DriveFolder('C') + "/MP_SSD_NODE";
         std::filesystem::remove_all(folder);
         std::filesystem::create_directories(platform::DriveFolder('C'));
         std::ofstream(folder) << "a file in place of the folder";
       },
       "", kStartNothingStarted,
       "the mapping file C:\\MP_SSD_NODE\\AutoMapping.ini cannot be written (error 3)"},
      {"a test loop of 0",
       [](apptest::StationFolder& s) {
         s.WriteIni("param.ini", DemoText("param.ini") + "\n[RD Debug]\nTestLoop=0\n");
       },
       "", kStartNothingStarted, "the test loop (TestLoop of param.ini) is 0"},
      {"physical drives, none there",
       [](apptest::StationFolder&) {
         driveini::WriteText(kRUZeriSettingPath, "General Info", "ZN_U2A", "0");
       },
       noDrives + "[Station]\nTester=0\n", kStartNothingStarted,
       "no physical drive found (ZN_U2A = 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case on a fresh copy of the demo station.
    auto demo = std::make_unique<DemoRun>();
    c.prepare(demo->m_station);
    demo->RunDemo(c.simLines);
    std::string reason;
    EXPECT_EQ(StartExitStatus(demo->Page(), &reason), c.status);
    if (c.status == kStartNothingStarted) {
      EXPECT_EQ(reason, c.reason);
    }
  }
  gbU2AMode = 1;
}

TEST(DemoStationExit, AResultJournalThatCannotBeAppendedRefusesTheStart) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;  // given the journal's host path
  };
  const Case cases[] = {
      {"a folder of its name", [](const std::string& j) { fs::create_directory(j); }},
      {"a read-only file",
       [](const std::string& j) {
         std::ofstream(j) << "";
         fs::permissions(j, fs::perms::owner_read | fs::perms::group_read);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto demo = std::make_unique<DemoRun>();
    const std::string journal = demo->m_station.HostName("ResultJournal.txt");
    c.make(journal);
    demo->RunDemo("");
    const std::string expected = resultjournal::JournalPath() + " cannot be written (error 5)";
    std::string reason;
    EXPECT_EQ(StartExitStatus(demo->Page(), &reason), kStartNothingStarted);
    EXPECT_EQ(reason, "the result journal " + expected);
    EXPECT_EQ(demo->m_station.ui.MessageTexts(), std::vector<std::string>{reason});
    // Nothing ran, so nothing was recorded anywhere.
    EXPECT_TRUE(demo->Page().m_BuiltJobs.empty());
    EXPECT_FALSE(fs::exists(demo->m_station.HostName("MPTestSummary/Summary.csv")));
  }
}

}  // namespace

namespace {

// A small file system of its own mounted over a folder, holding the given subfolders, filled
// up; unmounted on destruction.
class FullFileSystem {
 public:
  FullFileSystem(const std::string& folder, const std::vector<std::string>& subfolders)
      : m_folder(folder) {
    fs::create_directories(folder);
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) return;
    m_mounted = true;
    for (const std::string& sub : subfolders) fs::create_directories(folder + "/" + sub);
    // Fill it: every further write fails with "no space".
    std::ofstream filler(folder + "/filler", std::ios::binary);
    std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  ~FullFileSystem() {
    if (m_mounted) umount2(m_folder.c_str(), MNT_DETACH);
  }
  bool mounted() const { return m_mounted; }

 private:
  std::string m_folder;
  bool m_mounted = false;
};

TEST_F(DemoStation, ResultsThatCannotBeRecordedAreToldOnceAndThePortsKeepTheirResults) {
  // The report root, where the slot reports and the logs go, is on a full file system.
  FullFileSystem full(m_station.HostName("_STATION1"), {"MP/D_Reports", "MP/Fail_Log"});
  if (!full.mounted()) GTEST_SKIP() << "mounting a file system is refused here";
  RunDemo("");
  CPropertyPage_ZNMP& page = Page();
  for (int slot : kDemoDrives) {
    EXPECT_EQ(page.m_strResultCode[slot - 1], "0_00") << slot;
    EXPECT_EQ(m_cells[slot - 1].substr(0, 4), "Pass") << m_cells[slot - 1];
  }
  std::vector<std::string> boxes = m_station.ui.MessageTexts();
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0].rfind("Results cannot be recorded: ", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("_STATION1\\MP\\"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find(": There is not enough space on the disk. (error 112)"),
            std::string::npos)
      << boxes[0];
  // Not the first file alone: the slot reports and the logs of the root all failed.
  size_t named = 0;
  for (size_t at = boxes[0].find("(error "); at != std::string::npos;
       at = boxes[0].find("(error ", at + 1)) {
    ++named;
  }
  EXPECT_EQ(named, unrecorded::kListed) << boxes[0];
  EXPECT_NE(boxes[0].find(" more files"), std::string::npos) << boxes[0];
  EXPECT_EQ(page.m_lastStart.unrecorded, boxes[0]);
  std::string reason;
  EXPECT_EQ(StartExitStatus(page, &reason), kStartFailed);
}

}  // namespace
