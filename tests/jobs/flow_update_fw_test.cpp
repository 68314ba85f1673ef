// The UpdateFW flow run by real jobs on simulated drives.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/file_ops.h"
#include "sim/controller.h"
#include "tests/support/flow_job_fixture.h"

namespace {

using testsupport::FlowJobStation;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The product file counts four flash packages: slot 1 and 2 fit it, slot 3 (2 CEs) and slot 4
// (8 CEs) do not; slot 5 is still in its burn-in, slot 6 on its boot code.
constexpr const char* kDrives =
    "[Station]\nSlots=6\n"
    "[Slot1]\n[Slot2]\n"
    "[Slot3]\nCE=2\n"
    "[Slot4]\nCE=8\n"
    "[Slot5]\nFirmwareState=RDTFW\n"
    "[Slot6]\nFirmwareState=BOOT\n";

class UpdateFWFlow : public ::testing::Test, public FlowJobStation {
 protected:
  UpdateFWFlow() : FlowJobStation(kDrives, "UpdateFW", 6) {
    Ini(".\\paramFDB.ini", "Flash Info", "Flh_Number", "4");
    Ini(".\\paramFDB.ini", "Flash Info", "Flh_SingleCE_Capacity", "16384");
    Ini(".\\paramFDB.ini", "Flash Info", "Flh_Capacity", "65536");
  }
  std::string Firmware(uint32_t slot) {
    return OnSlot(slot, [](sim::Controller& d) { return d.Config().firmware; });
  }
  std::string InfoCodeMark(uint32_t slot) {
    return OnSlot(slot, [](sim::Controller& d) {
      auto code = d.InfoCode();
      return std::string(code.begin(), code.begin() + 6);
    });
  }
};

TEST_F(UpdateFWFlow, WritesTheMpImageIntoAFinishedDrive) {
  ASSERT_TRUE(ok()) << error();
  for (uint32_t slot : {1u, 6u}) {
    SCOPED_TRACE(slot);
    RunSlot(slot);
    EXPECT_EQ(ResultCode(slot), "0_00");
    EXPECT_EQ(State(slot), kSlotPass);
    EXPECT_EQ(CellText(slot), "Pass");
    EXPECT_EQ(Firmware(slot), "SBFB1001");
    EXPECT_EQ(InfoCodeMark(slot), "Kestro");
    std::string report = SlotReport(slot);
    for (const char* line :
         {"   Check Card info \r\n", "   Check Info Block \r\n", "   Do Erase ISP Code \r\n",
          "   Do Write Run Code \r\n", "Short, skip check running code!!",
          "[ Success ] Upgrade  Firmware Total take(sec): "}) {
      EXPECT_TRUE(Has(report, line)) << line << "\n" << report;
    }
    // Only a drive on its flash code has a volume to lock and is forced to its boot code.
    EXPECT_EQ(Has(report, "Drive Letter are"), slot == 1) << report;
    EXPECT_EQ(Has(report, "Force To Boot Code"), slot == 1);
  }
}

TEST_F(UpdateFWFlow, ADriveWhoseFlashCountDiffersFromTheSettingsKeepsItsFirmwareAndLeavesNoRecord) {
  ASSERT_TRUE(ok()) << error();
  struct Case {
    uint32_t slot;
    const char* message;
  };
  for (const Case& c :
       {Case{3,
             "Found CE lost on SSD sample(System:2,Scan:2,INI:4) !!!- (Check ScanAllID.txt "
             "file)"},
        Case{4, "(System:8,Scan:8,INI:4)"}}) {
    SCOPED_TRACE(c.slot);
    platform::CreateDirectoryTree(".\\Rep\\Fail_Log");
    RunSlot(c.slot);
    EXPECT_EQ(CellText(c.slot), "0x301");
    EXPECT_EQ(State(c.slot), kSlotFail);
    EXPECT_TRUE(Has(Cell(c.slot)->GetText2(), c.message)) << Cell(c.slot)->GetText2();
    // The card scan writes no failure block, so none of the block's records either.
    const std::string port = std::to_string(c.slot);
    EXPECT_FALSE(Has(SlotReport(c.slot), "[ Fail ]  Error Message")) << SlotReport(c.slot);
    EXPECT_FALSE(platform::FileExists(".\\Rep\\Fail_Log\\(fail)_" + port + ".txt"));
    EXPECT_FALSE(Has(m_dir.Read("Rep/SATA_RecordSN.ini"), "[Port-" + port + " Error]"));
    EXPECT_FALSE(Has(m_dir.Read("Rep/Error_Init.log"), "SlotNo:0" + port));
    EXPECT_FALSE(Has(SlotReport(c.slot), "Do Write Run Code"));
    EXPECT_EQ(Firmware(c.slot), "SBF10100");
  }
}

TEST_F(UpdateFWFlow, ADriveInItsBurnInIsRefusedWithoutACode) {
  ASSERT_TRUE(ok()) << error();
  RunSlot(5);
  EXPECT_EQ(State(5), kSlotFail);
  EXPECT_EQ(ResultCode(5), "");
  EXPECT_FALSE(Has(SlotReport(5), "Do Write Run Code"));
}

TEST_F(UpdateFWFlow, ARefusedInfoCodeWriteFailsAndLeavesTheRunLock) {
  ASSERT_TRUE(ok()) << error();
  sim::FaultConfig faults = m_sim.slot(1).Faults();
  sim::CommandFault refuse;
  refuse.command = 0x31;  // vendor write, sub-code 0x29: the info code
  refuse.subCode = 0x29;
  faults.commands.push_back(refuse);
  m_sim.slot(1).SetFaults(faults);
  RunSlot(1);
  EXPECT_EQ(ResultCode(1), "M_x04");
  EXPECT_EQ(CellText(1), "0x103");
  EXPECT_TRUE(Has(SlotReport(1), "Update Info Code - Write fail!!!"));
  // Another slot's thread gets the lock and its update completes.
  std::future<bool> other = std::async(std::launch::async, [this] {
    if (!m_runLock.TryEnter()) return false;
    m_runLock.Leave();
    RunSlot(2);
    return true;
  });
  ASSERT_TRUE(other.get());
  EXPECT_EQ(ResultCode(2), "0_00");
  EXPECT_EQ(Firmware(2), "SBFB1001");
}

TEST_F(UpdateFWFlow, OnlyTheInfoCodeUpdateWaitsForTheRunLock) {
  ASSERT_TRUE(ok()) << error();
  // Another slot holds the run lock: the job goes as far as the card scan, then waits.
  m_runLock.Enter();
  std::thread job([this] { RunSlot(1); });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Has(SlotReport(1), "Check Card info") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::string waiting = SlotReport(1);
  EXPECT_TRUE(Has(waiting, "Check Card info")) << waiting;
  EXPECT_FALSE(Has(waiting, "Check Info Block")) << waiting;
  m_runLock.Leave();
  job.join();
  EXPECT_EQ(ResultCode(1), "0_00");
}

}  // namespace
