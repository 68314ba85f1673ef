#include "jobs/run_globals.h"

#include <gtest/gtest.h>

namespace {

TEST(RunGlobals, SlotsStartIdleAndPassResetClearsStatusAndStopFlag) {
  EXPECT_EQ(g_SlotTestState[0], kSlotIdle);
  EXPECT_EQ(g_SlotTestState[kMaxSlots - 1], kSlotIdle);
  g_SlotTestState[5] = kSlotPass;
  g_bStopRun = 1;
  g_RunStopState = kRunStopRequested;
  g_nSNConfirmState = 1;
  g_SlotNewPort[5] = 7;
  ResetRunStateForPass();
  EXPECT_EQ(g_SlotTestState[5], kSlotIdle);
  EXPECT_EQ(g_bStopRun, 0);
  EXPECT_EQ(g_RunStopState, 0);
  EXPECT_EQ(g_nSNConfirmState, 0);
  EXPECT_EQ(g_SlotNewPort[5], 7u);  // the hand-over table is the arrival path's to clear
  g_SlotNewPort[5] = 0;
}

TEST(RunGlobals, ScannedSerialNumbersAreKeptPerSlotAndOutOfRangeSlotsIgnored) {
  SetSlotScannedSN(1, "SN-ONE");
  SetSlotScannedSN(48, "SN-LAST");
  SetSlotScannedSN(0, "BAD");
  SetSlotScannedSN(49, "BAD");
  EXPECT_EQ(GetSlotScannedSN(1), "SN-ONE");
  EXPECT_EQ(GetSlotScannedSN(48), "SN-LAST");
  EXPECT_EQ(GetSlotScannedSN(2), "");
  EXPECT_EQ(GetSlotScannedSN(0), "");
  EXPECT_EQ(GetSlotScannedSN(49), "");
  SetSlotScannedSN(1, "");
  SetSlotScannedSN(48, "");
}

}  // namespace
