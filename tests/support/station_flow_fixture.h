// One simulated slot and a real job that runs a station flow on it: the slot's cell and
// progress bar on a page without a back end, the station's settings files, the demo's MP and
// RDT images, and helpers that leave the drive as an earlier station would. Header only, as the
// drive core and the jobs it drives are linked by the test binaries.
//
//   testsupport::StationFlow station("GoodMark=0x01\n");
//   station.SetStation("QC");
//   station.ProgramMpCode();
//   station.RunJob(4);
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "jobs/run_globals.h"
#include "jobs/test_job.h"
#include "platform/file_ops.h"
#include "platform/sync.h"
#include "sim/controller.h"
#include "tests/support/demo_images.h"
#include "tests/support/firmware_image_builder.h"
#include "tests/support/sim_slot_fixture.h"
#include "ui/color_edit.h"
#include "ui/window.h"

namespace testsupport {

class StationFlow : public SimSlotStation {
 public:
  static constexpr int kCellId = 2001;
  static constexpr int kProgressId = 2002;
  static constexpr const char* kStationIni = ".\\Configuration\\System\\RUZeriSetting.ini";

  explicit StationFlow(const std::string& slotKeys, const std::string& stationKeys = "")
      : StationFlow(OneSlotStation(slotKeys, stationKeys), 1) {}
  // A station of its own text whose slots 1..slots are listed; each slot has a cell and a bar.
  StationFlow(const std::string& stationText, uint32_t slots)
      : SimSlotStation(stationText, 1000, RunFolders(), slots), m_page(Controls(slots)) {
    m_page.Create();
    g_CurrentFolder = platform::CurrentFolder();
    ResetRunStateForPass();
    m_dir.Write("FW/.keep", "");
    m_dir.Write("Configuration/BBT/.keep", "");
    WriteBytes(m_dir.path() + "/FW/MP.bin", DemoMpBinFile());
    WriteBytes(m_dir.path() + "/FW/RDT.bin", DemoRdtBinFile());
    Ini(".\\param.ini", "Device Info", "ISP_MPBINCode", ".\\FW\\MP.bin");
    Ini(".\\param.ini", "Device Info", "ISP_RDTBINCode", ".\\FW\\RDT.bin");
    Ini(".\\param.ini", "Device Info", "STR_Bin_En", "0");
    Ini(".\\paramFDB.ini", "Flash Info", "Flh_ID", "98 3C 98 B3 76 72 08");
    SetFlashNumber(4);
    Ini(".\\paramFDB.ini", "Flash Info", "Flh_Type", "TLC_16K");
    Ini(".\\paramFDB.ini", "Flash Info", "Flh_MakeCode", "Toshiba");
    Ini(".\\paramFDB.ini", "Flash Info", "Flh_Capacity", "65536");
    Ini(".\\param.ini", "Options", "DDRSize", "512");
  }
  ~StationFlow() {
    ResetRunStateForPass();
    g_CurrentFolder.clear();
    m_page.DestroyWindow();
  }

  // The CE count the settings expect (the drive's CE= key).
  void SetFlashNumber(int ces) {
    Ini(".\\paramFDB.ini", "Flash Info", "Flh_Number", std::to_string(ces));
  }
  void SetStation(const char* name) { Ini(kStationIni, "General Info", "TestStation", name); }
  // Programs the MP (or RDT) image's code into the drive's flash from its MP code, as the MP
  // (RDT) station does, and leaves it running that code.
  void ProgramCode(bool rdt) {
    auto worker = Programmed(rdt);
    ASSERT_TRUE(worker != nullptr);
  }
  std::unique_ptr<CSlotWorker> Programmed(bool rdt) {
    OnDrive([](sim::Controller& d) {
      d.SetState(sim::FirmwareState::kMCode);
      return 0;
    });
    auto worker = StartedRunWorker();
    bool ok = worker->IspToFlash(rdt, false, "");
    EXPECT_TRUE(ok) << worker->m_strErrorMsg;
    if (!ok) worker.reset();
    return worker;
  }
  // A drive as MP left it: the MP image's code in flash and running, info block 0 as the info
  // block writer builds it (the pre-format carries it to the drive), with the good-card mark.
  void LeaveAsMp(uint8_t mark) {
    auto worker = Programmed(false);
    ASSERT_TRUE(worker != nullptr);
    worker->m_nTestStation = 3;
    uint8_t rdtInfo[64] = {};
    ASSERT_TRUE(worker->GetIdentify(false, true)) << worker->m_strErrorMsg;
    ASSERT_TRUE(worker->GetSystemInfo()) << worker->m_strErrorMsg;
    if (!worker->ReadRDTInfo(rdtInfo, nullptr)) std::memset(rdtInfo, 0, sizeof(rdtInfo));
    ASSERT_TRUE(worker->WriteInfoBlock(false, false, rdtInfo, true)) << worker->m_strErrorMsg;
    std::vector<uint8_t> record(worker->m_pInfoBlock2, worker->m_pInfoBlock2 + 512);
    record[511] = mark;
    OnDrive([&](sim::Controller& d) { return d.GetInfo().Write(0, record.data(), 512); });
  }
  void SetGoodMark(uint8_t mark) {
    OnDrive([mark](sim::Controller& d) {
      uint8_t block[512] = {};
      d.GetInfo().Read(0, block, sizeof(block));
      block[511] = mark;
      return d.GetInfo().Write(0, block, sizeof(block));
    });
  }
  // Runs one job of the job mode on this thread; the job deletes itself. The result is the
  // page's result code.
  std::string RunJob(uint32_t mode) {
    m_resultCode.clear();
    NewJob(mode, 1, &m_resultCode)->Run(0);
    return m_resultCode;
  }
  // A job of the slot as the page builds it, to be run once (it deletes itself).
  CTestJob* NewJob(uint32_t mode, uint32_t slot, std::string* resultCode) {
    return new CTestJob(mode, &m_runLock, Cell(slot),
                        m_page.GetDlgItem(kProgressId + 2 * static_cast<int>(slot - 1)), slot, slot,
                        nullptr, nullptr, ".\\Rep", resultCode, nullptr, m_runMarks, slot);
  }
  ui::CColorEdit* Cell(uint32_t slot = 1) {
    return m_page.GetItem<ui::CColorEdit>(kCellId + 2 * static_cast<int>(slot - 1));
  }
  std::string CellText() { return Cell()->GetWindowText(); }
  int32_t SlotState() const { return g_SlotTestState[0]; }
  uint8_t GoodMark() {
    return OnDrive([](sim::Controller& d) {
      uint8_t block[512] = {};
      d.GetInfo().Read(0, block, sizeof(block));
      return block[511];
    });
  }

  static std::vector<ui::ControlTemplate> Controls(uint32_t slots) {
    std::vector<ui::ControlTemplate> controls;
    for (uint32_t i = 0; i < slots; ++i) {
      int offset = 2 * static_cast<int>(i);
      controls.push_back(
          {kCellId + offset, ui::ControlKind::kColorEdit, "", {}, ui::kStyleDisabled});
      controls.push_back(
          {kProgressId + offset, ui::ControlKind::kProgress, "", {}, ui::kStyleNone});
    }
    return controls;
  }

  ui::Window m_page;
  platform::CriticalSection m_runLock;
  std::string m_resultCode;
  uint32_t m_runMarks[48] = {};
};

}  // namespace testsupport
