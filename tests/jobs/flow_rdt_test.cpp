// The RDT flow run by real jobs on the simulated station.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "jobs/run_globals.h"
#include "sim/rdt.h"
#include "tests/support/station_flow_fixture.h"
#include "ui/color_edit.h"

namespace {

using testsupport::StationFlow;

class RdtFlow : public ::testing::Test {
 protected:
  explicit RdtFlow(const std::string& keys = "Channels=2\n") : m_station(keys) {}
  void SetUp() override {
    ASSERT_TRUE(m_station.ok()) << m_station.error();
    m_station.SetStation("RDT");
  }
  void SetState(sim::FirmwareState state) {
    m_station.OnDrive([state](sim::Controller& d) {
      d.SetState(state);
      return 0;
    });
  }
  uint8_t RdtOption() {
    return m_station.OnDrive([](sim::Controller& d) {
      const std::vector<uint8_t>& block = d.PreFormatRdtBlock();
      return block.size() > 29 ? block[29] : uint8_t{0xEE};
    });
  }
  size_t Count(const std::string& text) {
    std::string r = m_station.Report();
    size_t n = 0;
    for (size_t at = r.find(text); at != std::string::npos; at = r.find(text, at + 1)) ++n;
    return n;
  }
  StationFlow m_station;
};

TEST_F(RdtFlow, EachCodeStatePassesAndSetsThePreFormatOptionByStation) {
  struct Case {
    const char* station;
    const char* pretest;
    sim::FirmwareState state;
    const char* line;  // the code-state line, or nullptr for neither
    uint8_t option;    // byte 29 of the RDT parameter block
  };
  using S = sim::FirmwareState;
  const Case cases[] = {
      {"RDT", "3", S::kBoot, "Boot mode", 0},
      {"RDT", "3", S::kMCode, nullptr, 0},
      {"RDT", "3", S::kFlashFirmware, "ROM mode", 1},
      {"RDT", "0", S::kFlashFirmware, "ROM mode", 0},  // the station's erase type 9
      {"ReRDT", "3", S::kBoot, "Boot mode", 1},
      {"ReRDT", "3", S::kMCode, nullptr, 1},
      {"ReRDT", "3", S::kFlashFirmware, "ROM mode", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.station) + " " + c.pretest + " " + std::to_string(int(c.state)));
    m_station.SetStation(c.station);
    m_station.Ini(".\\param.ini", "Options", "Pretest", c.pretest);
    SetState(c.state);
    EXPECT_EQ(m_station.RunJob(1), "0_00") << m_station.Report();
    EXPECT_EQ(m_station.SlotState(), 1);
    std::string line = c.line ? c.line : "";
    EXPECT_EQ(Count("   Boot mode "), line == "Boot mode" ? 1u : 0u);
    EXPECT_EQ(Count("   ROM mode "), line == "ROM mode" ? 1u : 0u);
    EXPECT_EQ(RdtOption(), c.option);
    EXPECT_EQ(m_station.CellText().rfind("Pass*FW Date: ", 0), 0u) << m_station.CellText();
  }
}

TEST_F(RdtFlow, ThePassingDriveHoldsTheRdtFirmwareAndItsRunStarts) {
  EXPECT_EQ(m_station.RunJob(1), "0_00") << m_station.Report();
  EXPECT_NE(m_station.Report().find("[ Success ] RDT PreTest OK, Total take(sec): "),
            std::string::npos);
  m_station.OnDrive([](sim::Controller& d) {
    EXPECT_EQ(d.GetRdt().Marks(), sim::kRdtStartMark);
    return 0;
  });
}

// A drive of its own slot keys for one case.
struct KeyedRun {
  explicit KeyedRun(const std::string& keys, const char* station = "RDT",
                    const std::string& layout = "Channels=2\n")
      : station(layout + keys) {
    EXPECT_TRUE(this->station.ok()) << this->station.error();
    this->station.SetStation(station);
  }
  bool Has(const std::string& text) { return station.ReportHas(text); }
  StationFlow station;
};

TEST(RdtFlowReRdt, ThePreviousRunsCeMapAndStateDecideTheErase) {
  struct Case {
    const char* keys;
    const char* pretest;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"RDTInfo=19:F3 00\n", "0", {"Run Info CHCE Map : F3", "Set CE Map=f3"}},
      // Erase type 9 takes the map of the settings.
      {"RDTInfo=19:F3 00\n", "2", {"Run Info CHCE Map : F3", "Set CE Map=f"}},
      {"RDTInfo=14:24\n", "0", {"Do EraseAll Block, Type=0x00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + c.pretest);
    // Four CEs on one channel, as the map of the settings names them.
    KeyedRun run(c.keys, "ReRDT", "");
    run.station.Ini(StationFlow::kStationIni, "General Info", "ChkCHCE", "0");
    run.station.Ini(".\\param.ini", "Options", "CHCEMap", "F");
    run.station.Ini(".\\param.ini", "Options", "Pretest", c.pretest);
    run.station.RunJob(1);
    for (const std::string& line : c.lines)
      EXPECT_TRUE(run.Has(line)) << line << run.station.Report();
  }
}

TEST(RdtFlowSort, WithoutAThirdPartyTableTheDriveFailsUnlessTheSortIsSkipped) {
  {
    KeyedRun run("FailCommand=21:47\n", "SortRDT");
    EXPECT_EQ(run.station.RunJob(1), "F_x50") << run.station.Report();
    EXPECT_TRUE(run.Has("   Check Thrid Party BBT fail! "));
    EXPECT_EQ(run.station.SlotState(), 0);
  }
  struct Case {
    const char* shortRun;
    int32_t state;
    const char* cellStart;
  };
  const Case cases[] = {{"0", 9, "Pass*FW Date: "}, {"1", 1, "Pass*Short*Enabled"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shortRun);
    KeyedRun run("RdtFwDate=Jan022027\nFailCommand=21:47\n", "SortRDT");
    run.station.Ini(".\\param.ini", "Options", "SkipSortBBT", "1");
    run.station.Ini(StationFlow::kStationIni, "General Info", "Short", c.shortRun);
    EXPECT_EQ(run.station.RunJob(1), "0_00") << run.station.Report();
    EXPECT_EQ(g_SlotTestState[0], 1);
    EXPECT_EQ(run.station.CellText().rfind(c.cellStart, 0), 0u) << run.station.CellText();
    if (c.state == 9) {
      EXPECT_EQ(run.station.CellText(), "Pass*FW Date: Jan022027");
    }
    EXPECT_EQ(run.station.Cell()->GetScheme().m_paintBk,
              c.state == 9 ? ui::Rgb(148, 40, 255) : ui::Rgb(0, 255, 0));
  }
}

TEST(RdtFlowSort, ATableRecordLargerThanTheTableFailsAsOversized) {
  KeyedRun run("", "SortRDT");
  run.station.OnDrive([](sim::Controller& d) {
    std::array<uint8_t, 64> param = d.GetBbt().Param();
    // The cleared length (bytes 43 x 44 x 45 x u32 at 36) far beyond the table's sectors.
    param[36] = param[37] = param[38] = 0xFF;
    param[39] = 0x7F;
    d.GetBbt().SetParam(param);
    return 0;
  });
  EXPECT_EQ(run.station.RunJob(1), "F_T32") << run.station.Report();
  EXPECT_EQ(run.station.SlotState(), 0);
  EXPECT_TRUE(run.Has("BBT table size is over the buffer !!!")) << run.station.Report();
}

TEST(RdtFlowChecks, CapacityVersionAndSingleCeRules) {
  struct Case {
    const char* name;
    const char* keys;
    std::vector<std::pair<const char*, const char*>> settings;  // key=value in paramFDB/param
    int ces;
    const char* code;
    const char* message;  // or a report line when the code is "0_00"
  };
  const Case cases[] = {
      {"capacity fits", "CE=4\n", {{"Capacity", "120"}}, 4, "0_00", ""},
      {"capacity too large",
       "CE=3\n",
       {{"Capacity", "120"}},
       3,
       "M_T54",
       "Capacity is not match!!(size:120, max:96)"},
      {"8311 is 311", "FwVersion=S311\n", {{"Flh_RDTBinType", "8311"}}, 4, "0_00", ""},
      {"other bin type",
       "FwVersion=S311\n",
       {{"Flh_RDTBinType", "312"}},
       4,
       "S_x30",
       "Bin file fail!! FW do not equal to ini(S311)"},
      {"other bin type skipped",
       "FwVersion=S311\n",
       {{"Flh_RDTBinType", "312"}, {"SkipCheckFWBinHeader", "1"}},
       4,
       "0_00",
       "   Bin file fail, FW do not equal to ini(S311) "},
      {"one CE, 1P",
       "CE=1\nFwVersion=315A\n",
       {{"Flh_RDTBinType", "315A"}},
       1,
       "S_x31",
       "1CE do not support 1P mode!"},
      {"one CE, B0KB 2P",
       "CE=1\nFwVersion=7312\nSystemInfoE2=0x40\n",
       {{"Flh_RDTBinType", "7312"}},
       1,
       "S_x31",
       "B0KB 1CE do not support 2P mode!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyedRun run(c.keys);
    StationFlow& s = run.station;
    s.SetFlashNumber(c.ces);
    s.Ini(".\\paramFDB.ini", "Flash Info", "Flh_Capacity", std::to_string(16384 * c.ces));
    s.Ini(".\\paramFDB.ini", "Flash Info", "Flh_SingleCE_Capacity", "32768");
    s.Ini(".\\param.ini", "Options", "SkipCheckINIBinClass", "1");
    s.Ini(".\\param.ini", "Options", "ChkCHCE", "0");
    s.Ini(StationFlow::kStationIni, "General Info", "ChkCHCE", "0");
    for (const auto& [key, value] : c.settings) {
      if (std::string(key) == "Capacity") {
        s.Ini(StationFlow::kStationIni, "General Info", key, value);
      } else if (std::string(key) == "SkipCheckFWBinHeader") {
        s.Ini(".\\param.ini", "Options", key, value);
      } else {
        s.Ini(".\\paramFDB.ini", "Flash Info", key, value);
      }
    }
    EXPECT_EQ(s.RunJob(1), c.code) << s.Report();
    if (std::string(c.code) == "0_00") {
      if (*c.message) {
        EXPECT_TRUE(run.Has(c.message)) << s.Report();
      }
    } else {
      EXPECT_EQ(s.Cell()->GetText2(), c.message);
    }
  }
}

TEST(RdtFlowScan, TheBlockInformationFileIsWrittenOnlyWhenTheScanRuns) {
  struct Case {
    const char* skipScan;  // nullptr: key absent
    bool file;
  };
  const Case cases[] = {{nullptr, false}, {"1", false}, {"0", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skipScan ? c.skipScan : "absent");
    KeyedRun run("RDTInfo=27:01\n");  // mode 1: no RDT version check in the scan
    if (c.skipScan) run.station.Ini(".\\param.ini", "Options", "SkipRDTScan", c.skipScan);
    EXPECT_EQ(run.station.RunJob(1), "0_00") << run.station.Report();
    std::string file = run.station.m_dir.Read("Configuration/Temp/#1.bin");
    EXPECT_EQ(file.size(), c.file ? 229392u : 0u);
  }
}

TEST(RdtFlowKey, ARefusedKeyIsAnIcVersionError) {
  KeyedRun run("KeyRefused=1\n");
  EXPECT_EQ(run.station.RunJob(1), "I_V01");
  EXPECT_EQ(run.station.Cell()->GetText2(), "IC ver error!!");
}

}  // namespace
