// The RDTResult station's report from Start on a copy of the demo station: the page builds its
// jobs in job mode 10; the demo's drives run their normal firmware from flash, so each gets the
// read-out of its bad-block table.
#include <gtest/gtest.h>

#include <string>

#include "jobs/run_globals.h"
#include "tests/e2e/demo_run.h"

namespace {

TEST(DemoStationFlows, RdtResultReadsTheTablesOfNormalFirmwareDrives) {
  e2etest::DemoRun demo("RDTResult");
  demo.RunDemo("");
  // The product file the scan chose fits the demo's drives: each passes in the table's own pass
  // colour, with its bad-block counts.
  for (int slot : e2etest::kDemoDrives) {
    EXPECT_EQ(demo.Result(slot), "0_00") << slot;
    EXPECT_EQ(demo.m_cells[slot - 1].rfind("Pass*CE:OB+OLB/RB*", 0), 0u) << demo.m_cells[slot - 1];
    EXPECT_EQ(g_SlotTestState[slot - 1].load(), kSlotPass) << slot;
  }
}

}  // namespace
