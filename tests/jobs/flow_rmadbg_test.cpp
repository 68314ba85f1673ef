// The RMADBG flow run by real jobs on simulated drives.
#include <gtest/gtest.h>

#include <string>

#include "sim/controller.h"
#include "tests/support/flow_job_fixture.h"

namespace {

using testsupport::FlowJobStation;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Drives as the MP station left them, on their flash code and on their boot code.
constexpr const char* kDrives =
    "[Station]\nSlots=2\n"
    "[Slot1]\nGoodMark=0x01\nSmartDebugTable=1\n"
    "[Slot2]\nGoodMark=0x01\nSmartDebugTable=1\nFirmwareState=BOOT\n";

class RMADBGFlow : public ::testing::Test, public FlowJobStation {
 protected:
  RMADBGFlow() : FlowJobStation(kDrives, "RMADBG", 2) {}
};

TEST_F(RMADBGFlow, ReadsTheSmartListAndTheInfoBlockIntoReportAndCell) {
  ASSERT_TRUE(ok()) << error();
  for (uint32_t slot : {1u, 2u}) {
    SCOPED_TRACE(slot);
    RunSlot(slot);
    EXPECT_EQ(ResultCode(slot), "0_00");
    EXPECT_EQ(State(slot), kSlotPass);
    EXPECT_EQ(CellText(slot).rfind("Pass*Smart ID*01 : (00)*05 : (00)*09 : (3E8)*", 0), 0u)
        << CellText(slot);
    std::string report = SlotReport(slot);
    size_t smart = report.find("   SMART Information \r\n");
    size_t info = report.find("   Info Block Information \r\n");
    ASSERT_NE(smart, std::string::npos) << report;
    ASSERT_NE(info, std::string::npos);
    size_t attribute = report.find("   Smart ID - 09 : 00000000000003e8");
    size_t mark = report.find("   u8bKestroInfoMark : Kestro");
    EXPECT_TRUE(smart < attribute && attribute < info && info < mark) << report;
    EXPECT_TRUE(Has(report, "[ Success ] Read RMA DBG Info Total take(sec): "));
    // A drive on flash code is forced to its boot code; the flash IDs are compared on boot code.
    EXPECT_EQ(Has(report, "Force To Boot Code"), slot == 1);
  }
}

TEST_F(RMADBGFlow, ARefusedDebugReadEndsWithItsCode) {
  ASSERT_TRUE(ok()) << error();
  sim::FaultConfig faults = m_sim.slot(1).Faults();
  sim::CommandFault refuse;
  refuse.command = 0x21;  // vendor read, sub-code 0x83: the debug pages
  refuse.subCode = 0x83;
  faults.commands.push_back(refuse);
  m_sim.slot(1).SetFaults(faults);
  RunSlot(1);
  EXPECT_EQ(ResultCode(1), "F_x50");
  EXPECT_EQ(CellText(1), "0x340");
  EXPECT_FALSE(Has(SlotReport(1), "Info Block Information"));
}

}  // namespace
