#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "drive/page_memory.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "platform/format.h"
#include "platform/profile.h"
#include "tests/drive/drive_fixture.h"
#include "tests/support/ui_driver.h"

namespace drivetest {
namespace {

class DeviceObject : public DriveFixture {
 protected:
  DeviceObject() : DriveFixture(48) {}
};

TEST_F(DeviceObject, RunObjectPathsLogNamesAndSettings) {
  g_CurrentFolder = "D:\\Station\\";
  Ini(".\\param.ini", "Options", "PowerOnDelayTime", "25");
  Ini(".\\param.ini", "Options", "DEVSLP_Control", "2");
  Ini(".\\param.ini", "Current Check", "Statistics_StandBy", "1");
  CSlotWorker mode4(5, 4, 7, ".\\Rep", nullptr, nullptr);
  EXPECT_EQ(mode4.m_strTotalLogPath, ".\\Rep\\Total_Init.log");
  EXPECT_EQ(mode4.m_strErrorLogPath, ".\\Rep\\Error_Init.log");
  EXPECT_EQ(mode4.m_strSNStorePath, "D:\\SATA_Setting.ini");
  EXPECT_EQ(mode4.m_strReportFolder, ".\\Rep\\D_Reports\\");
  EXPECT_EQ(mode4.m_strRecordSNPath, ".\\Rep\\SATA_RecordSN.ini");
  EXPECT_EQ(mode4.m_strBinInfoFolder, ".\\Rep\\BINInfo\\");
  EXPECT_EQ(mode4.m_nPowerOnDelay, 2u);
  EXPECT_EQ(mode4.m_bDevSlp, 0);
  EXPECT_EQ(mode4.m_strIdleCurrentStat, "0000");
  EXPECT_EQ(mode4.m_strWRCurrentStat, "NoRecord");
  EXPECT_EQ(mode4.m_strReportBaseName, "STATION7");  // no PC_MAC_Address.txt
  EXPECT_EQ(mode4.m_strFwName, "NA");
  EXPECT_EQ(mode4.m_nWorkBuf1Size, 1024u);
  EXPECT_EQ(mode4.m_FrameMarker[0], 0x22);
  EXPECT_EQ(mode4.m_FrameMarker[3], 0x58);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(mode4.m_pDataBufA) % 4096, 0u);

  Ini(".\\param.ini", "Options", "PowerOnDelayTime", "9");
  Ini(".\\param.ini", "Options", "DEVSLP_Control", "1");
  CSlotWorker mode10(5, 10, 7, ".\\Rep", nullptr, nullptr);
  EXPECT_EQ(mode10.m_strTotalLogPath, ".\\Rep\\Total_Debug.log");
  EXPECT_EQ(mode10.m_strErrorLogPath, ".\\Rep\\Error_Debug.log");
  EXPECT_EQ(mode10.m_nPowerOnDelay, 0u);
  EXPECT_EQ(mode10.m_bDevSlp, 1);
  mode10.SetLogFileNames(3);
  EXPECT_EQ(mode10.m_nTestStation, 3u);
  g_CurrentFolder.clear();
}

TEST_F(DeviceObject, PageObjectsAndControllerSupport) {
  CSlotWorker page11(2, 11, "C:\\Folder", false, false);
  EXPECT_EQ(page11.m_bControllerSupported, 1);
  EXPECT_EQ(page11.m_bTesterPower, 0);
  EXPECT_EQ(page11.m_nWorkBuf1Size, 512u);
  EXPECT_EQ(page11.m_strPageFolder, "C:\\Folder");
  EXPECT_EQ(page11.m_strReportBaseName, "");
  CSlotWorker page3(2, 3, "", false, true);
  EXPECT_EQ(page3.m_bControllerSupported, 0);
  EXPECT_EQ(page3.m_bTesterPower, 1);
}

TEST_F(DeviceObject, OutsideTextsCannotMoveTheReport) {
  m_dir.Write("PC_MAC_Address.txt", "[PC Info]\r\nMAC_Address=..\\..\\x:y/z\r\n");
  CSlotWorker worker(1, 1, 4, ".\\Rep", nullptr, nullptr);
  EXPECT_EQ(worker.m_strReportBaseName, "..\\..\\x:y/z");
  EXPECT_EQ(worker.ReportPath(), ".\\Rep\\D_Reports\\\\______x_y_z_4_Report.txt");
  worker.WriteReport("START");
  EXPECT_NE(Read("Rep/D_Reports/______x_y_z_4_Report.txt"), "");
}

// A data buffer that cannot be had is told to the operator, one box per buffer; the object is
// still built, and its steps refuse to run.
TEST_F(DeviceObject, EachDataBufferThatCannotBeAllocatedShowsABox) {
  testsupport::UiDriver ui;
  ui::SetAppTitle("Station");
  struct Case {
    size_t limit;  // larger allocations fail
    size_t boxes;
  } cases[] = {{0, 0}, {1024 * 1024, 2}, {64 * 1024, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    ui.Backend().ClearMessageBoxes();
    pagememory::SetAllocationLimitForTest(c.limit);
    CSlotWorker worker(1, 1, 2, ".\\Rep", nullptr, nullptr);
    CSlotWorker page(1, 11, "", false, false);
    pagememory::SetAllocationLimitForTest(0);
    std::vector<ui::headless::MessageBoxRecord> boxes = ui.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2 * c.boxes);
    for (const auto& box : boxes) {
      EXPECT_EQ(box.text, "Cannot allocate page memory !");
      EXPECT_EQ(box.title, "Station");
      EXPECT_EQ(box.type, ui::kMbOk);
    }
    EXPECT_EQ(worker.m_pDataBufC != nullptr, c.boxes < 3);
    EXPECT_EQ(worker.m_pDataBufA == nullptr, c.boxes > 0);
    EXPECT_EQ(worker.BuffersReady(), c.boxes == 0);
  }
  // A job's object asks the UI thread, which shows the box while it waits for the job.
  pagememory::SetAllocationLimitForTest(1024 * 1024);
  ui.Backend().ClearMessageBoxes();
  std::atomic<bool> built{false};
  std::thread job([&] {
    CSlotWorker worker(1, 1, 2, ".\\Rep", nullptr, nullptr);
    built = true;
  });
  EXPECT_TRUE(ui::WaitDispatching([&] { return built.load(); }, 10000));
  job.join();
  pagememory::SetAllocationLimitForTest(0);
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>(2, "Cannot allocate page memory !"));
}

// 48 slots write their reports, failure blocks and the shared logs at once: no line is lost.
TEST_F(DeviceObject, FortyEightSlotsLoseNoSharedLine) {
  constexpr int kSlots = 48;
  std::vector<std::thread> threads;
  for (int slot = 1; slot <= kSlots; ++slot) {
    threads.emplace_back([slot] {
      CSlotWorker worker(slot, 1, slot, ".\\Rep", nullptr, nullptr);
      worker.WriteReport("START");
      worker.WriteReport(Format("step of slot %d", slot));
      worker.m_strDriveSN = Format("SN%02d", slot);
      if (slot % 2) {
        worker.m_strErrorCode = "I_x24";
        worker.m_strErrorMsg = Format("failure of slot %d", slot);
        worker.WriteErrorReport();
      } else {
        worker.WriteReport("END");
      }
    });
  }
  for (auto& t : threads) t.join();

  std::string errorLog = Read("Rep/Error_Init.log");
  std::string records = Read("Rep/SATA_RecordSN.ini");
  for (int slot = 1; slot <= kSlots; ++slot) {
    std::string report = Read(Format("Rep/D_Reports/STATION7_%d_Report.txt", slot));
    EXPECT_NE(report.find(Format("[ Success ] step of slot %d \r\n", slot)), std::string::npos);
    if (slot % 2) {
      EXPECT_NE(errorLog.find(Format("   SlotNo:%02d   SN:SN%02d= 0x417:failure of slot %d\r\n",
                                     slot, slot, slot)),
                std::string::npos)
          << slot;
      EXPECT_NE(records.find(Format("[Port-%d Error]\r\n[", slot)), std::string::npos) << slot;
      EXPECT_EQ(Read(Format("Rep/Fail_Log/SN%02d(fail)_%d.txt", slot, slot)), report);
    } else {
      EXPECT_NE(report.find("[ End ] Time:"), std::string::npos);
      EXPECT_NE(records.find(Format("[Port-%d PASS]\r\n[", slot)), std::string::npos) << slot;
    }
    EXPECT_NE(records.find(Format("]=SN%02d\r\n", slot)), std::string::npos) << slot;
  }
}

}  // namespace
}  // namespace drivetest
