// The EraseAll flow run by real jobs on simulated drives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive/error_codes.h"
#include "sim/controller.h"
#include "tests/support/flow_job_fixture.h"

namespace {

using testsupport::FlowJobStation;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Slot 1: one CE on flash code with data; slot 2: four CEs on two channels with a volume;
// slot 3: one CE on boot code; slot 4: one CE on mCode.
constexpr const char* kDrives =
    "[Station]\nSlots=4\n"
    "[Slot1]\nCE=1\n"
    "[Slot2]\nCE=4\nChannels=2\nVolumes=E\n"
    "[Slot3]\nCE=1\nFirmwareState=BOOT\n"
    "[Slot4]\nCE=1\nFirmwareState=MPCODE\n";

class EraseAllFlow : public ::testing::Test, public FlowJobStation {
 protected:
  EraseAllFlow() : FlowJobStation(kDrives, "EraseAll", 4) {}
};

TEST_F(EraseAllFlow, ErasesTheFlashAndLeavesTheDriveOnItsBootCode) {
  ASSERT_TRUE(ok()) << error();
  std::vector<uint8_t> written(512, 0xA5);
  OnSlot(1, [&](sim::Controller& d) {
    d.GetMedia().Write(100, 1, written.data());
    return 0;
  });
  RunSlot(1);
  EXPECT_EQ(ResultCode(1), "0_00");
  EXPECT_EQ(State(1), kSlotPass);
  EXPECT_EQ(CellText(1), "Pass");
  std::string report = SlotReport(1);
  for (const char* line :
       {"   ROM mode \r\n", "   Drive Letter are Not Locked. \r\n",
        "   Do EraseAll Block, Type=0x09 ", "[ Success ] Full Erase All Block OK(09)- Total take ",
        "[ Success ] Erase Progress OK, Total take(sec): "}) {
    EXPECT_TRUE(Has(report, line)) << line << "\n" << report;
  }
  EXPECT_FALSE(Has(report, "Delete Disk."));
  std::vector<uint8_t> read(512, 0xFF);
  sim::FirmwareState booted = OnSlot(1, [&](sim::Controller& d) {
    d.GetMedia().Read(100, 1, read.data());
    d.PowerOff();
    d.PowerOn();
    return d.State();
  });
  EXPECT_EQ(read, std::vector<uint8_t>(512, 0));
  EXPECT_EQ(booted, sim::FirmwareState::kBoot);
}

TEST_F(EraseAllFlow, AVolumeOfTheDriveIsDeletedLockedAndUnlockedAtTheEnd) {
  ASSERT_TRUE(ok()) << error();
  RunSlot(2);
  EXPECT_EQ(ResultCode(2), "0_00");
  std::string report = SlotReport(2);
  EXPECT_TRUE(Has(report, "   Delete Disk. \r\n")) << report;
  EXPECT_TRUE(Has(report, "   Drive Letter are Locked. \r\n"));
  EXPECT_FALSE(Has(report, "UN Lock Drive Fail"));
}

TEST_F(EraseAllFlow, ADriveOnItsBootCodeIsNotForcedToIt) {
  ASSERT_TRUE(ok()) << error();
  RunSlot(3);
  EXPECT_EQ(ResultCode(3), "0_00");
  std::string report = SlotReport(3);
  EXPECT_TRUE(Has(report, "   Boot mode \r\n")) << report;
  EXPECT_FALSE(Has(report, "ROM mode"));
  EXPECT_FALSE(Has(report, "Force To Boot Code"));
}

TEST_F(EraseAllFlow, ADriveOnItsMCodeIsForcedToItsBootCode) {
  ASSERT_TRUE(ok()) << error();
  RunSlot(4);
  EXPECT_EQ(ResultCode(4), "0_00") << SlotReport(4);
  std::string report = SlotReport(4);
  EXPECT_TRUE(Has(report, "Force To Boot Code")) << report;
  EXPECT_FALSE(Has(report, "Boot mode"));
  EXPECT_FALSE(Has(report, "ROM mode"));
}

TEST_F(EraseAllFlow, ADriveThatRefusesTheEraseEndsWithItsCode) {
  ASSERT_TRUE(ok()) << error();
  sim::FaultConfig faults = m_sim.slot(1).Faults();
  sim::CommandFault refuse;
  refuse.command = 0x31;  // vendor write, sub-code 0x26: erase all
  refuse.subCode = 0x26;
  faults.commands.push_back(refuse);
  m_sim.slot(1).SetFaults(faults);
  RunSlot(1);
  EXPECT_EQ(ResultCode(1), "F_E03");
  EXPECT_EQ(State(1), kSlotFail);
  EXPECT_EQ(CellText(1), "0x302");
}

// The info page's present records per channel decide; ChkCHCE 0 keeps no verdict.
TEST(EraseAllChannelCheck, LayoutsOfTheTwoChannels) {
  struct Case {
    const char* layout;
    const char* slotKeys;
    int chkCHCE;
    bool passes;
  };
  const Case cases[] = {
      {"1/0", "CE=1\n", 1, true},
      {"4/4", "CE=8\nChannels=2\n", 1, true},
      {"2/0", "CE=2\n", 1, false},
      {"3/4", "CE=8\nChannels=2\nCEFlashID6=none\n", 1, false},
      {"2/0 unchecked", "CE=2\n", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    FlowJobStation station(testsupport::OneSlotStation(c.slotKeys), "EraseAll", 1);
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "ChkCHCE",
                std::to_string(c.chkCHCE));
    station.RunSlot(1);
    if (c.passes) {
      EXPECT_EQ(station.ResultCode(1), "0_00") << station.SlotReport(1);
    } else {
      EXPECT_EQ(station.ResultCode(1), "S_x19");
      EXPECT_EQ(station.CellText(1), "0x012");
      EXPECT_TRUE(Has(station.SlotReport(1), "Not Support one CH!"));
      EXPECT_FALSE(Has(station.SlotReport(1), "Do EraseAll Block"));
    }
  }
}

TEST(EraseAllCEMap, TheMapOfTheSettingsIsSetUnlessSkipped) {
  struct Case {
    const char* map;
    int skip;
    const char* line;  // null: no map set
  };
  const Case cases[] = {
      {"F", 0, "   Set CE Map=f \r\n"}, {"F", 1, nullptr}, {"0", 0, nullptr}, {"", 0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.map) + " skip " + std::to_string(c.skip));
    FlowJobStation station(testsupport::OneSlotStation("CE=4\nChannels=2\n"), "EraseAll", 1);
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\param.ini", "Options", "CHCEMap", c.map);
    station.Ini(".\\param.ini", "Options", "SkipCEMapAtEraseAll", std::to_string(c.skip));
    station.RunSlot(1);
    std::string report = station.SlotReport(1);
    EXPECT_EQ(station.ResultCode(1), "0_00") << report;
    if (c.line) {
      EXPECT_TRUE(Has(report, c.line)) << report;
    } else {
      EXPECT_FALSE(Has(report, "Set CE Map=")) << report;
    }
  }
}

}  // namespace
