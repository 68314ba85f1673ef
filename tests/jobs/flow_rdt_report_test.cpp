// The RDT result report of the RDTResult station (job mode 10) run by real jobs on the simulated
// station.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "rdt/rdt_limit.h"
#include "tests/support/station_flow_fixture.h"
#include "ui/color_edit.h"

namespace {

using testsupport::StationFlow;

constexpr const char* kRdtDrive = "Channels=2\nFirmwareState=RDTFW\nRdtSeconds=60\n";

struct ReportRun {
  explicit ReportRun(const std::string& keys, int slots = 8) : station(keys) {
    EXPECT_TRUE(station.ok()) << station.error();
    station.SetStation("RDTResult");
    station.Ini(StationFlow::kStationIni, "General Info", "SlotNumber", std::to_string(slots));
  }
  std::string Run() { return station.RunJob(10); }
  bool Has(const std::string& text) { return station.ReportHas(text); }
  StationFlow station;
};

TEST(RdtResultReport, AnEndedRdtPassesWithItsBadBlockCountsBySlotCount) {
  struct Case {
    int slots;
    const char* showAll;
    const char* cellStart;
  };
  const Case cases[] = {
      {8, "0", "Pass*CE:OB/RB*"},
      {8, "1", "Pass*CE:AllB/OB/RB*"},
      {16, "0", "Pass*"},
      {24, "0", "Pass"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slots) + c.showAll);
    ReportRun run(kRdtDrive, c.slots);
    run.station.Ini(StationFlow::kStationIni, "General Info", "ShowAllBBCount", c.showAll);
    EXPECT_EQ(run.Run(), "0_00") << run.station.Report();
    EXPECT_EQ(run.station.SlotState(), 1);
    std::string cell = run.station.CellText();
    EXPECT_EQ(cell.rfind(c.cellStart, 0), 0u) << cell;
    if (c.slots == 24) {
      EXPECT_EQ(cell, "Pass");
    } else {
      EXPECT_GT(cell.size(), std::string(c.cellStart).size()) << cell;
    }
    EXPECT_TRUE(run.Has("[ Success ] Read RDT Log, Total take(sec): "));
    EXPECT_EQ(run.station.m_dir.Read("Configuration/Temp/#1.bin").size(), 229392u);
  }
}

TEST(RdtResultReport, TheCopyGoesToThePassFolderOfTheLogFolder) {
  ReportRun run(kRdtDrive);
  run.station.Ini(StationFlow::kStationIni, "OP Setting", "ShowLogFolder", "1");
  run.station.Ini(".\\param.ini", "Other", "LogFolder", ".\\Logs");
  EXPECT_EQ(run.Run(), "0_00") << run.station.Report();
  bool found = false;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(run.station.m_dir.File("Logs"), error)) {
    std::string path = entry.path().string();
    if (path.find("RDTResult") != std::string::npos && path.find("Pass") != std::string::npos &&
        entry.path().extension() == ".txt") {
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

TEST(RdtResultReport, ANormalFirmwareDriveGetsTheTableReadOutOnSmallPanelsOnly) {
  {
    ReportRun run("Channels=2\n", 8);
    EXPECT_EQ(run.Run(), "0_00") << run.station.Report();
    EXPECT_EQ(run.station.SlotState(), 1);
    EXPECT_EQ(run.station.CellText().rfind("Pass*CE:OB+OLB/RB*", 0), 0u) << run.station.CellText();
    EXPECT_EQ(run.station.Cell()->GetScheme().m_paintBk, ui::Rgb(255, 165, 0));
    EXPECT_TRUE(run.Has("[ Success ] Read BBT Info, Total take(sec): "));
  }
  {
    ReportRun run("Channels=2\n", 24);
    EXPECT_EQ(run.Run(), "I_B67");
    EXPECT_EQ(run.station.Cell()->GetText2(), "[ChkRC]Not Running on Flash Code now");
  }
}

TEST(RdtResultReport, TheRdtResultValueNamesTheFailure) {
  struct Case {
    int result;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {0x11, "I_T52", "RDT_RESULT_FLH_TEST_TIME_OUT"},
      {0x12, "I_T53", "RDT_RESULT_FLH_TEST_BB_OVER"},
      {0x13, "I_T55", "RDT_RESULT_FLH_ID_ERROR"},
      {0x14, "I_T55", "RDT_RESULT_FLH_ID_MISS_ERROR"},
      {0x15, "I_T54", "RDT_RESULT_SYS_BlK_ERROR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    ReportRun run(std::string(kRdtDrive) + "RdtResult=" + std::to_string(c.result) + "\n");
    EXPECT_EQ(run.Run(), c.code) << run.station.Report();
    EXPECT_EQ(run.station.SlotState(), 0);
    EXPECT_EQ(run.station.Cell()->GetText2(), c.message);
  }
}

TEST(RdtResultReport, TheCapacityFloorIsInGigabytesOfFlash) {
  struct Case {
    const char* floor;
    const char* code;
  };
  const Case cases[] = {{"64", "0_00"}, {"65", "F_x01"}, {"default", "0_00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.floor);
    ReportRun run(kRdtDrive);  // 65,536 MB of flash
    run.station.Ini(StationFlow::kStationIni, "General Info", "Capacity", c.floor);
    EXPECT_EQ(run.Run(), c.code) << run.station.Report();
    if (std::string(c.code) == "F_x01") {
      EXPECT_EQ(run.station.Cell()->GetText2(), "Flash Physical Size is small than 65");
    }
  }
}

TEST(RdtResultReport, SortedTableEndsInBootCodeWithTheListFile) {
  ReportRun run(kRdtDrive);
  run.station.Ini(".\\param.ini", "Options", "BBTtoSortBBT", "1");
  EXPECT_EQ(run.Run(), "0_00") << run.station.Report();
  EXPECT_EQ(run.station.OnDrive([](sim::Controller& d) { return d.State(); }),
            sim::FirmwareState::kMCode);
  std::string list = run.station.m_dir.Read("Configuration/BBT/BBT.txt");
  EXPECT_NE(list.find("[Early Bad]"), std::string::npos) << list;
}

TEST(RdtResultReport, ARefusedKeyIsAnIcVersionError) {
  ReportRun run(std::string(kRdtDrive) + "KeyRefused=1\n");
  EXPECT_EQ(run.Run(), "I_V01");
  EXPECT_EQ(run.station.Cell()->GetText2(), "IC ver error!!");
}

// The RDT station programs the drive, the drive runs its own RDT on the test clock, and the
// RDTResult station then reads and passes what it logged.
TEST(RdtResultReport, ADriveTheRdtStationProgrammedPassesOnceItsRdtHasEnded) {
  // Long enough on the test clock that a loaded machine still finds it running.
  StationFlow station("Channels=2\nRdtSeconds=1200\n");
  ASSERT_TRUE(station.ok()) << station.error();
  station.SetStation("RDT");
  ASSERT_EQ(station.RunJob(1), "0_00") << station.Report();
  station.SetStation("RDTResult");
  EXPECT_NE(station.RunJob(10), "0_00");  // still running
  platform::Sleep(1201000);
  EXPECT_EQ(station.RunJob(10), "0_00") << station.Report();
  EXPECT_EQ(station.CellText().rfind("Pass*CE:OB/RB*", 0), 0u) << station.CellText();
}

// Every slot writes the one bad-block list file: two drives at once leave one whole list.
TEST(RdtResultReport, TwoSlotsSortingAtOnceLeaveOneWholeList) {
  StationFlow station(std::string("[Station]\nSlots=2\n") + "[Slot1]\nDrive=1\n" + kRdtDrive +
                          "BadBlocks=0:5\n[Slot2]\nDrive=1\n" + kRdtDrive +
                          "BadBlocks=0:7,1:9,2:11\n",
                      2);
  ASSERT_TRUE(station.ok()) << station.error();
  station.SetStation("RDTResult");
  station.Ini(".\\param.ini", "Options", "BBTtoSortBBT", "1");
  auto rdtAgain = [&] {
    for (uint32_t slot : {1u, 2u}) {
      station.m_sim.slot(slot).Inspect([](sim::Controller* d, auto&, auto*) {
        d->SetState(sim::FirmwareState::kRdtFirmware);
        return 0;
      });
    }
  };
  std::string alone[2];
  for (uint32_t slot : {1u, 2u}) {
    std::string code;
    rdtAgain();
    station.NewJob(10, slot, &code)->Run(0);
    ASSERT_EQ(code, "0_00");
    alone[slot - 1] = station.m_dir.Read("Configuration/BBT/BBT.txt");
  }
  ASSERT_NE(alone[0], alone[1]);
  for (int round = 0; round < 3; ++round) {
    rdtAgain();
    std::string codes[2];
    CTestJob* jobs[2] = {station.NewJob(10, 1, &codes[0]), station.NewJob(10, 2, &codes[1])};
    std::thread second([&] { jobs[1]->Run(0); });
    jobs[0]->Run(0);
    second.join();
    EXPECT_EQ(codes[0], "0_00");
    EXPECT_EQ(codes[1], "0_00");
    std::string list = station.m_dir.Read("Configuration/BBT/BBT.txt");
    EXPECT_TRUE(list == alone[0] || list == alone[1]) << list;
  }
}

// A judgement that fails on bad blocks: the cell carries the bad-block picture unless the bin
// level with SetBin1Cap asks for none at 8 slots.
TEST(RdtResultReport, ABadBlockFailureShowsThePictureUnlessBinLevelsAreSet) {
  struct Case {
    int slots;
    const char* binLevel;
    const char* bin1Cap;
    const char* picture;  // the cell message's start; nullptr: no picture
  };
  const Case cases[] = {
      {8, "0", "0", "CE:OB/RB*"},
      {8, "1", "0", "CE:OB/RB*"},
      {8, "1", "1", nullptr},
      {16, "1", "1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slots) + c.binLevel + c.bin1Cap);
    ReportRun run(std::string(kRdtDrive) + "BadBlocks=3\n", c.slots);
    run.station.Ini(".\\param.ini", "Options", "ShowBinLevel", c.binLevel);
    run.station.Ini(".\\param.ini", "Options", "SetBin1Cap", c.bin1Cap);
    SetRDTResultBBLimit(true, "2");
    EXPECT_EQ(run.Run(), "F_T31") << run.station.Report();
    SetRDTResultBBLimit(false, "");
    std::string cell = run.station.CellText();
    if (c.picture == nullptr) {
      EXPECT_EQ(cell.find("OB/RB"), std::string::npos) << cell;
    } else {
      EXPECT_NE(cell.find(std::string("*") + c.picture), std::string::npos) << cell;
      EXPECT_NE(cell.find("OB/RB:"), std::string::npos) << cell;
    }
  }
}

}  // namespace

namespace {

// One drive through the stations of its life: RDT, RDTResult once its own RDT has ended, MP
// and QC, each passing, with the marks each station leaves.
TEST(StationChain, RdtRdtResultMpQcOnOneDrive) {
  StationFlow station("Channels=2\nRdtSeconds=1200\n");
  ASSERT_TRUE(station.ok()) << station.error();
  station.SetStation("RDT");
  ASSERT_EQ(station.RunJob(1), "0_00") << station.Report();
  platform::Sleep(1201000);
  station.SetStation("RDTResult");
  ASSERT_EQ(station.RunJob(10), "0_00") << station.Report();
  station.SetStation("MP");
  // The product's settings as the demo station gives them.
  station.Ini(".\\param.ini", "Options", "SkipCheckRDTBinType", "1");
  station.Ini(".\\param.ini", "Options", "SetSSDSize", "64");
  ASSERT_EQ(station.RunJob(1), "0_00") << station.Report();
  EXPECT_TRUE(station.ReportHas("RDT Info_RDT Loop")) << "the MP report holds the RDT log lines";
  EXPECT_EQ(station.GoodMark(), 0x05);
  station.SetStation("QC");
  ASSERT_EQ(station.RunJob(4), "0_00") << station.Report();
  EXPECT_EQ(station.GoodMark(), 0x07);
}

}  // namespace
