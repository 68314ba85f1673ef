// The MP flow run by a real job on the simulated station: a drive in any code taken to a
// finished product, and the settings checks that stop it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drive/path_globals.h"
#include "jobs/run_globals.h"
#include "jobs/test_job.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "sim/controller.h"
#include "tests/support/demo_images.h"
#include "tests/support/firmware_image_builder.h"
#include "tests/support/sim_slot_fixture.h"
#include "ui/color_edit.h"
#include "ui/window.h"

namespace {

constexpr int kCellId = 1001;
constexpr int kProgressId = 1002;
constexpr const char* kRuzeri = ".\\Configuration\\System\\RUZeriSetting.ini";

// One slot on a two-channel drive of four CEs, station MP; the run writes under Logs.
const char* const kDrive =
    "CE=4\nChannels=2\nSerial=ZN7408D00001\nRdtFwDate=20261201A\nBadBlocks=1\n";

class MPFlow : public ::testing::Test {
 protected:
  // Builds the station from the slot keys; settings go in before Run.
  void Station(const std::string& slotKeys = kDrive) {
    m_station = std::make_unique<testsupport::SimSlotStation>(testsupport::OneSlotStation(slotKeys),
                                                              1000, std::vector<std::string>{}, 1);
    ASSERT_TRUE(m_station->ok()) << m_station->error();
    platform::CreateDirectoryTree(".\\Logs\\D_Reports");
    platform::CreateDirectoryTree(".\\Logs\\BINInfo");
    platform::CreateDirectoryTree(".\\Configuration\\System");
    g_CurrentFolder = platform::CurrentFolder();
    ResetRunStateForPass();
    Ruzeri("TestStation", "MP");
    m_station->m_dir.Write("FW/.keep", "");
    testsupport::WriteBytes(m_station->m_dir.File("FW/MP_Demo.bin"), testsupport::DemoMpBinFile());
    Param("Device Info", "ISP_MPBINCode", ".\\FW\\MP_Demo.bin");
    Param("Device Info", "STR_Bin_En", "0");
    Options("DDRSize", "512");
    Options("SkipCheckRDTBinType", "1");
    Options("Scan_MaxBadPercent", "2");
    // The demo's product file, as Scan applies it.
    Fdb("Flash Info", "Flh_ID", "98 3c 98 b3 76 72 08");
    Fdb("Flash Info", "Flh_Type", "TLC_16K");
    Fdb("Flash Info", "Flh_MakeCode", "Toshiba");
    Fdb("Flash Info", "Flh_SingleCE_Capacity", "16384");
    Fdb("Flash Info", "Flh_Number", "4");
    Fdb("Flash Info", "Flh_Capacity", "65536");
    Fdb("Options", "FlhIDMask", "FF036F000F3200");
  }
  void TearDown() override {
    ResetRunStateForPass();
    g_CurrentFolder.clear();
  }
  void Param(const char* section, const char* key, const std::string& value) {
    platform::WritePrivateProfileStringA(section, key, value.c_str(), ".\\param.ini");
  }
  void Options(const char* key, const std::string& value) { Param("Options", key, value); }
  void Fdb(const char* section, const char* key, const std::string& value) {
    platform::WritePrivateProfileStringA(section, key, value.c_str(), ".\\paramFDB.ini");
  }
  void Ruzeri(const char* key, const std::string& value) {
    platform::WritePrivateProfileStringA("General Info", key, value.c_str(), kRuzeri);
  }

  // Runs one job for slot 1 on this thread; the job deletes itself.
  void Run() {
    m_page.Create();
    auto* job = new CTestJob(1, &m_runLock, m_page.GetItem<ui::CColorEdit>(kCellId),
                             m_page.GetDlgItem(kProgressId), 1, 1, nullptr, nullptr, ".\\Logs",
                             &m_resultCode, nullptr, m_runMarks, 1);
    job->Run(0);
    m_cell = m_page.GetItem<ui::CColorEdit>(kCellId)->GetWindowText();
  }
  std::string Report() {
    return m_station->m_dir.Read(std::string("Logs/D_Reports/") + testsupport::kSimComputerName +
                                 "_1_Report.txt");
  }
  bool ReportHas(const std::string& text) { return Report().find(text) != std::string::npos; }

  std::unique_ptr<testsupport::SimSlotStation> m_station;
  ui::Window m_page{{{kCellId, ui::ControlKind::kColorEdit, "", {}, ui::kStyleDisabled},
                     {kProgressId, ui::ControlKind::kProgress, "", {}, ui::kStyleNone}}};
  platform::CriticalSection m_runLock;
  std::string m_resultCode;
  std::string m_cell;
  uint32_t m_runMarks[48] = {};
};

TEST_F(MPFlow, ADriveOnFlashFirmwarePasses) {
  Station();
  Run();
  EXPECT_EQ(m_resultCode, "0_00") << Report();
  EXPECT_EQ(g_SlotTestState[0], 1);
  EXPECT_EQ(m_cell.substr(0, 5), "Pass*") << m_cell;
}

}  // namespace
