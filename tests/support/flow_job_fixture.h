// A station for running one flow's jobs on simulated drives: the settings the flows read (the
// station code, the demo's MP image, the product file of the simulated flash), one slot cell and
// one progress bar per slot, and a run lock shared by the jobs. Header only, like
// sim_slot_fixture.h: the jobs library is linked by the test binaries.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drive/path_globals.h"
#include "jobs/run_globals.h"
#include "jobs/test_job.h"
#include "platform/file_ops.h"
#include "tests/support/demo_images.h"
#include "tests/support/firmware_image_builder.h"
#include "tests/support/sim_slot_fixture.h"
#include "ui/color_edit.h"
#include "ui/window.h"

namespace testsupport {

class FlowJobStation : public SimSlotStation {
 public:
  static constexpr int kCellBase = 1000;
  static constexpr int kBarBase = 2000;

  // station: the TestStation text; slots 1..listedSlots are entered in the device list.
  FlowJobStation(const std::string& stationText, const std::string& station, uint32_t listedSlots)
      : SimSlotStation(stationText, 1000, RunFolders(), listedSlots),
        m_slots(listedSlots),
        m_page(Controls(listedSlots)) {
    m_page.Create();
    platform::CreateDirectoryTree(".\\FW");
    WriteBytes(m_dir.File("FW/MP_Demo.bin"), DemoMpBinFile());
    g_CurrentFolder = platform::CurrentFolder();
    g_ParamIniPath = ".\\param.ini";
    g_ParamFDBIniPath = ".\\paramFDB.ini";
    ResetRunStateForPass();
    Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "TestStation", station);
    Ini(".\\param.ini", "Device Info", "ISP_MPBINCode", std::string(".\\") + kDemoMpBinName);
    Ini(".\\param.ini", "Device Info", "STR_Bin_En", "0");
    Ini(".\\paramFDB.ini", "Flash Info", "Flh_ID", "98 3c 98 b3 76 72 08");
    Ini(".\\paramFDB.ini", "Options", "FlhIDMask", "FF036F000F3200");
    m_mode = station == "EraseAll" ? 1 : 4;
  }
  ~FlowJobStation() {
    ResetRunStateForPass();
    g_CurrentFolder.clear();
  }

  // Runs the slot's job on this thread, as a pool thread would; the job deletes itself.
  void RunSlot(uint32_t slot) { MakeJob(slot)->Run(0); }
  CTestJob* MakeJob(uint32_t slot) {
    return new CTestJob(m_mode, &m_runLock, Cell(slot), m_page.GetDlgItem(kBarBase + slot), slot,
                        slot, nullptr, nullptr, ".\\Rep", &m_resultCodes[slot - 1], nullptr,
                        m_runMarks, 0);
  }
  ui::CColorEdit* Cell(uint32_t slot) { return m_page.GetItem<ui::CColorEdit>(kCellBase + slot); }
  std::string CellText(uint32_t slot) { return Cell(slot)->GetWindowText(); }
  const std::string& ResultCode(uint32_t slot) const { return m_resultCodes[slot - 1]; }
  int32_t State(uint32_t slot) const { return g_SlotTestState[slot - 1].load(); }
  std::string SlotReport(uint32_t slot) const {
    return m_dir.Read(std::string("Rep/D_Reports/") + kSimComputerName + "_" +
                      std::to_string(slot) + "_Report.txt");
  }
  template <typename F>
  auto OnSlot(uint32_t slot, F&& f) {
    return m_sim.slot(slot).Inspect(
        [&](sim::Controller* drive, auto&, auto*) { return f(*drive); });
  }

  platform::CriticalSection m_runLock;

 private:
  static std::vector<ui::ControlTemplate> Controls(uint32_t slots) {
    std::vector<ui::ControlTemplate> specs;
    for (uint32_t slot = 1; slot <= slots; ++slot) {
      specs.push_back({kCellBase + static_cast<int>(slot),
                       ui::ControlKind::kColorEdit,
                       "",
                       {},
                       ui::kStyleDisabled});
      specs.push_back(
          {kBarBase + static_cast<int>(slot), ui::ControlKind::kProgress, "", {}, ui::kStyleNone});
    }
    return specs;
  }

  uint32_t m_slots;
  ui::Window m_page;
  uint32_t m_mode = 4;
  std::string m_resultCodes[48];
  uint32_t m_runMarks[48] = {};
};

}  // namespace testsupport
