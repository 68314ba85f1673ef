// The firmware-upgrade-only flow run by a real job on the simulated station.
#include <gtest/gtest.h>

#include <string>

#include "drive/path_globals.h"
#include "jobs/run_globals.h"
#include "jobs/test_job.h"
#include "platform/file_ops.h"
#include "tests/support/firmware_image_builder.h"
#include "tests/support/sim_slot_fixture.h"
#include "ui/color_edit.h"
#include "ui/window.h"

namespace {

constexpr int kCellId = 1001;
constexpr int kProgressId = 1002;

// Two slots listed; the run writes its reports under Logs.
class IspOnlyFlow : public ::testing::Test, public testsupport::SimSlotStation {
 protected:
  IspOnlyFlow()
      : SimSlotStation(testsupport::SimDrives(2), 1000, {}, 2),
        m_page({{kCellId, ui::ControlKind::kColorEdit, "", {}, ui::kStyleDisabled},
                {kProgressId, ui::ControlKind::kProgress, "", {}, ui::kStyleNone}}) {
    m_page.Create();
    platform::CreateDirectory(".\\Logs");
    platform::CreateDirectoryTree(".\\Logs\\D_Reports");
    platform::CreateDirectoryTree(".\\Configuration\\System");
    g_CurrentFolder = platform::CurrentFolder();
    ResetRunStateForPass();
    platform::WritePrivateProfileStringA("General Info", "TestStation", "MP",
                                         ".\\Configuration\\System\\RUZeriSetting.ini");
    platform::WritePrivateProfileStringA("Options", "OnlyDoISP", "1", ".\\param.ini");
    testsupport::ImageSpec spec;
    spec.version = "30102";
    std::vector<uint8_t> image = testsupport::ScrambleWithChecksum(testsupport::BuildImage(spec));
    testsupport::WriteBytes(m_dir.File("MP_NEW.bin"), image);
    platform::WritePrivateProfileStringA("Device Info", "ISP_MPBINCode", ".\\MP_NEW.bin",
                                         ".\\param.ini");
  }
  ~IspOnlyFlow() override {
    ResetRunStateForPass();
    g_CurrentFolder.clear();
  }

  // Runs one job for the slot on this thread; the job deletes itself.
  void RunSlot(uint32_t slot) {
    auto* job = new CTestJob(1, &m_runLock, m_page.GetItem<ui::CColorEdit>(kCellId),
                             m_page.GetDlgItem(kProgressId), slot, slot, nullptr, nullptr,
                             ".\\Logs", &m_resultCode, nullptr, m_runMarks, 1);
    job->Run(0);
  }
  std::string Firmware(uint32_t slot) {
    return m_sim.slot(slot).Inspect([](sim::Controller* drive, auto&, auto*) {
      return drive ? drive->Config().firmware : std::string();
    });
  }
  std::string Report(uint32_t slot) {
    return m_dir.Read("Logs/D_Reports/SIMPC_" + std::to_string(slot) + "_Report.txt");
  }

  ui::Window m_page;
  platform::CriticalSection m_runLock;
  std::string m_resultCode;
  uint32_t m_runMarks[48] = {};
};

TEST_F(IspOnlyFlow, UpgradesTheDriveAndPasses) {
  ASSERT_TRUE(m_sim.ok()) << m_sim.error();
  RunSlot(1);
  EXPECT_EQ(m_resultCode, "0_00");
  EXPECT_EQ(g_SlotTestState[0], 1);
  EXPECT_EQ(Firmware(1), "SBF30102");
  std::string report = Report(1);
  EXPECT_NE(report.find("[ Success ] Upgrade  Firmware Total take(sec): "), std::string::npos)
      << report;
  EXPECT_NE(report.find("DownLoadMicroCode OK- Total take "), std::string::npos);
  // The report opens with its banner and closes with the end line.
  EXPECT_EQ(report.rfind(std::string(60, '*'), 0), 0u);
  EXPECT_NE(report.find("[ End ] Time: "), std::string::npos);
}

TEST_F(IspOnlyFlow, ADriveThatRefusesTheDownloadShowsItsCode) {
  ASSERT_TRUE(m_sim.ok()) << m_sim.error();
  sim::FaultConfig faults;
  sim::CommandFault refuse;
  refuse.command = 0x92;
  faults.commands.push_back(refuse);
  m_sim.slot(2).SetFaults(faults);
  RunSlot(2);
  EXPECT_EQ(m_resultCode, "I_F42");
  EXPECT_EQ(g_SlotTestState[1], 0);
  EXPECT_EQ(Firmware(2), "SBF10100");
  // The image is smaller than one full piece, so the last piece is the one refused.
  EXPECT_NE(Report(2).find("DownLoadMicroCode Failed !!"), std::string::npos) << Report(2);
}

TEST_F(IspOnlyFlow, ADriveNotRunningFlashFirmwareFailsTheRunningCodeCheck) {
  ASSERT_TRUE(m_sim.ok()) << m_sim.error();
  m_sim.slot(1).Inspect([](sim::Controller* drive, auto&, auto*) {
    drive->SetState(sim::FirmwareState::kBoot);
    return 0;
  });
  RunSlot(1);
  EXPECT_NE(m_resultCode, "0_00");
  EXPECT_EQ(g_SlotTestState[0], 0);
  EXPECT_EQ(Firmware(1), "SBF10100");
}

}  // namespace
