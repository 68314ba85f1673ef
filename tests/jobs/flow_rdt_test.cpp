// The RDT flow run by real jobs on the simulated station.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
