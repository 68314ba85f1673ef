// The RDT Result and LaterBad Result pages on a simulated station: from Start to the status box,
// with and without a limit, and the inputs that start nothing.
#include "viewers/result_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/root_device.h"
#include "flash/bad_block_scan_globals.h"
#include "jobs/page_slot_state.h"
#include "platform/file_ops.h"
#include "rdt/rdt_limit.h"
#include "tests/support/station_flow_fixture.h"
#include "tests/support/ui_driver.h"
#include "viewers/block_map_dlg.h"
#include "viewers/ce_map_dlg.h"

namespace {

using testsupport::StationFlow;
using testsupport::UiDriver;

constexpr const char* kMapFile = "drives/c/MP_SSD_NODE/AutoMapping.ini";
// A drive whose RDT firmware logged 3 bad blocks in every plane.
constexpr const char* kRdtDrive = "Channels=2\nFirmwareState=RDTFW\nRdtSeconds=60\nBadBlocks=3\n";
// A drive on its normal firmware, 4,096 blocks per CE in 2 dies of 2 planes, with 3 later bad
// blocks in CE 0 (two in plane 0, one in plane 1).
constexpr const char* kLaterBadDrive =
    "CE=1\nDies=2\nPlanes=2\nBlocksPerPlane=1024\nChannels=1\n"
    "BlockStatus=0:10=0x20,0:11=0x20,0:12=0x20\n";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// One page on a one-slot station whose drive is on port 1.
template <class Page>
class PageRun {
 public:
  explicit PageRun(const std::string& drive, const char* folder)
      : m_station(drive), m_folder(folder) {
    EXPECT_TRUE(m_station.ok()) << m_station.error();
    m_station.m_dir.Write(kMapFile, "");
    EXPECT_TRUE(m_page.Create());
  }
  ~PageRun() {
    m_page.JoinTask();
    m_page.DestroyWindow();
  }
  void ChoosePort() {
    ASSERT_TRUE(m_driver.DropDown(m_page, CResultPage::kIdPort));
    ASSERT_TRUE(m_driver.Pick(m_page, CResultPage::kIdPort, "1"));
    ASSERT_EQ(m_page.m_nPort, 1);
  }
  // Types the limit, presses Start and waits for the page's thread; the status box's text.
  std::string Start(const std::string& limit) {
    EXPECT_TRUE(m_driver.Type(m_page, CResultPage::kIdLimit, limit));
    EXPECT_TRUE(m_driver.Click(m_page, CResultPage::kIdStart));
    m_page.JoinTask();
    m_driver.Pump();
    return Status();
  }
  std::string Status() { return m_page.GetDlgItemText(CResultPage::kIdStatus); }
  ui::COLORREF Background() {
    return m_page.template GetItem<ui::CColorEdit>(CResultPage::kIdStatus)->GetScheme().m_paintBk;
  }
  std::string ReportPath() const {
    return std::string("_") + testsupport::kSimComputerName + "/" + m_folder + "/D_Reports/" +
           testsupport::kSimComputerName + "_1_Report.txt";
  }
  std::string Report() const { return m_station.m_dir.Read(ReportPath()); }
  // Removes the report, so that the next pass's report stands alone.
  void ClearReport() { std::remove(m_station.m_dir.File(ReportPath()).c_str()); }

  StationFlow m_station;
  UiDriver m_driver;
  Page m_page;
  const char* m_folder;
};

constexpr ui::COLORREF kRed = 0x0000FF;
constexpr ui::COLORREF kGreen = 0x00FF00;
constexpr ui::COLORREF kWhite = 0xFFFFFF;

TEST(RdtResultPage, ReadsTheRdtLogsJudgedAgainstTheLimitGiven) {
  struct Case {
    const char* limit;
    bool pass;
    const char* perPlane;  // the limit's line; nullptr: no limit line
  };
  const Case cases[] = {
      {"", true, nullptr},
      {"2", false, "RDT Result max bad per plane = 2"},
      {"3", true, "RDT Result max bad per plane = 3"},
      {"50%", true, "RDT Result max bad per plane = "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    PageRun<CPropertyPage_RDTResult> run(kRdtDrive, "RDTlog");
    run.ChoosePort();
    std::string status = run.Start(c.limit);
    std::string report = run.Report();
    EXPECT_FALSE(TakeRDTResultBBLimit(nullptr));  // nothing is left for another judgement
    EXPECT_TRUE(Has(report, "Read RDT Log")) << report;
    if (c.pass) {
      EXPECT_EQ(status, "Pass") << report;
      EXPECT_EQ(run.Background(), kGreen);
      EXPECT_TRUE(Has(report, "[end]Read RDT Log ok.")) << report;
    } else {
      EXPECT_EQ(status.rfind(CSlotWorker::ErrorCodeToNumber("F_T31") +
                                 "*[end]RDT Testing failed!!! Replace above abnormal Flash.",
                             0),
                0u)
          << status;
      EXPECT_EQ(run.Background(), kRed);
      EXPECT_TRUE(Has(report,
                      "[Error] CE: 0, CH: 0, Die: 0, P0, All Bad PrePlane Number(3) "
                      "over Spec(2)"))
          << report;
    }
    if (c.perPlane) {
      EXPECT_TRUE(Has(report, std::string("RDT Result Bad Block limit = ") + c.limit)) << report;
      EXPECT_TRUE(Has(report, c.perPlane)) << report;
    } else {
      EXPECT_FALSE(Has(report, "RDT Result Bad Block limit")) << report;
    }
    // The controls came back.
    for (int id : {CResultPage::kIdPort, CResultPage::kIdLimit, CResultPage::kIdStart}) {
      EXPECT_TRUE(run.m_page.GetDlgItem(id)->IsWindowEnabled()) << id;
    }
  }
}

TEST(RdtResultPage, TheLimitHoldsForOneReadOutOnly) {
  PageRun<CPropertyPage_RDTResult> run(kRdtDrive, "RDTlog");
  run.ChoosePort();
  EXPECT_NE(run.Start("2"), "Pass") << run.Report();
  run.ClearReport();
  EXPECT_EQ(run.Start(""), "Pass") << run.Report();
  EXPECT_FALSE(Has(run.Report(), "RDT Result Bad Block limit")) << run.Report();
}

TEST(LaterBadResultPage, ScansTheTableForLaterBadBlocksAgainstTheLimitGiven) {
  struct Case {
    const char* limit;
    bool pass;
    const char* perPlane;  // nullptr: no limit lines
  };
  const Case cases[] = {
      // Without a limit the per-CE later-bad limit is off too: 3 later bad blocks pass.
      {"", true, nullptr},
      {"1", false, "Later Bad Result max bad pre plane = 1"},
      {"2", true, "Later Bad Result max bad pre plane = 2"},
      {"2%", true, "Later Bad Result max bad pre plane = 20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    PageRun<CPropertyPage_LBResult> run(kLaterBadDrive, "QC");
    run.m_station.Ini(".\\param.ini", "Options", "max_badblock_perplane", "50");
    run.ChoosePort();
    std::string status = run.Start(c.limit);
    std::string report = run.Report();
    EXPECT_EQ(g_bScanWithoutAutoCapacity.load(), 0);
    EXPECT_EQ(g_strLaterBadLimit, c.limit);
    EXPECT_TRUE(Has(report, "     CENo_0/Die_0-> Channel:0,LaterBad:Plane0=2,Plane1=1")) << report;
    // The drive runs its firmware from flash (ROM mode): the drive's own lines are shown.
    EXPECT_TRUE(Has(report, "Identify_FW Version = ")) << report;
    if (c.pass) {
      EXPECT_EQ(status, "Pass") << report;
      EXPECT_EQ(run.Background(), kGreen);
    } else {
      EXPECT_EQ(status.rfind(CSlotWorker::ErrorCodeToNumber("F_J10") +
                                 "*Flash Bad Block Too Much, Ref. CENo-CHNo",
                             0),
                0u)
          << status;
      EXPECT_EQ(run.Background(), kRed);
    }
    if (c.perPlane) {
      EXPECT_TRUE(Has(report, std::string("Later Bad Result Bad Block limit = ") + c.limit))
          << report;
      EXPECT_TRUE(Has(report, c.perPlane)) << report;
    } else {
      EXPECT_FALSE(Has(report, "Later Bad Result")) << report;
    }
  }
  g_strLaterBadLimit.clear();
}

TEST(LaterBadResultPage, ADriveOnRdtFirmwareGetsItsRdtLogsRead) {
  PageRun<CPropertyPage_LBResult> run(kRdtDrive, "QC");
  run.ChoosePort();
  EXPECT_EQ(run.Start("1"), "Pass") << run.Report();
  EXPECT_TRUE(Has(run.Report(), "[end]Read RDT Log ok.")) << run.Report();
  EXPECT_FALSE(Has(run.Report(), "Start Scan Bad Block Progress")) << run.Report();
  g_strLaterBadLimit.clear();
}

// A second later-bad pass while one runs is refused: the scan's switches are the process's.
TEST(LaterBadResultPage, OnlyOnePassRunsAtATime) {
  PageRun<CPropertyPage_LBResult> run(kLaterBadDrive, "QC");
  run.m_station.Ini(".\\param.ini", "Options", "max_badblock_perplane", "50");
  CPropertyPage_LBResult other;
  ASSERT_TRUE(other.Create());
  run.ChoosePort();
  ASSERT_TRUE(run.m_driver.DropDown(other, CResultPage::kIdPort));
  ASSERT_TRUE(run.m_driver.Pick(other, CResultPage::kIdPort, "1"));
  {
    // The first pass's thread waits for the device list while the second Start comes.
    std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
    ASSERT_TRUE(run.m_driver.Click(run.m_page, CResultPage::kIdStart));
    EXPECT_TRUE(run.m_page.TaskRunning());
    EXPECT_FALSE(run.m_page.GetDlgItem(CResultPage::kIdStart)->IsWindowEnabled());
    run.m_driver.AnswerMessageBox(ui::kIdOk);
    ASSERT_TRUE(run.m_driver.Click(other, CResultPage::kIdStart));
    EXPECT_FALSE(other.TaskRunning());
  }
  ASSERT_EQ(run.m_driver.MessageTexts().size(), 1u);
  EXPECT_TRUE(
      Has(run.m_driver.MessageTexts()[0], "pass is running. Start again when it has ended."));
  run.m_page.JoinTask();
  run.m_driver.Pump();
  EXPECT_EQ(run.Status(), "Pass") << run.Report();
  // Once it has ended, the other page may start.
  EXPECT_TRUE(run.m_driver.Click(other, CResultPage::kIdStart));
  other.JoinTask();
  run.m_driver.Pump();
  EXPECT_EQ(other.GetDlgItemText(CResultPage::kIdStatus), "Pass");
  EXPECT_EQ(run.m_driver.MessageTexts().size(), 1u);
  // A ScanBB scan holds the flag: no later-bad pass starts beside it.
  g_bScanWithoutAutoCapacity = 1;
  run.m_driver.AnswerMessageBox(ui::kIdOk);
  EXPECT_TRUE(run.m_driver.Click(run.m_page, CResultPage::kIdStart));
  EXPECT_FALSE(run.m_page.TaskRunning());
  EXPECT_EQ(run.m_driver.MessageTexts().size(), 2u);
  EXPECT_EQ(g_bScanWithoutAutoCapacity.load(), 1);
  g_bScanWithoutAutoCapacity = 0;
  other.DestroyWindow();
  g_strLaterBadLimit.clear();
}

// A page's pass reports where its Block Map looks, a work-order number set or not: the block map
// then opens that report without asking for one.
TEST(LaterBadResultPage, TheBlockMapFindsThePassesReport) {
  for (const char* workingNo : {"", "W1:A"}) {
    SCOPED_TRACE(workingNo);
    PageRun<CPropertyPage_LBResult> run(kLaterBadDrive, "QC");
    run.m_station.Ini(".\\param.ini", "Options", "max_badblock_perplane", "50");
    run.m_station.Ini(".\\param.ini", "General Info", "WorkingNo", workingNo);
    run.m_station.m_dir.Write("PC_MAC_Address.txt", "[PC Info]\r\nMAC_Address=00-1A-2B\r\n");
    run.m_page.OnSetActive();
    run.ChoosePort();
    EXPECT_EQ(run.Start(""), "Pass");
    const std::string report =
        std::string("_") + testsupport::kSimComputerName + "/QC/D_Reports/00-1A-2B_1_Report.txt";
    EXPECT_TRUE(Has(run.m_station.m_dir.Read(report), "CENo_0/Die_0-> Channel:0")) << report;
    int rows = -1;
    run.m_driver.OnNextModal([&](ui::Dialog& dialog) {
      rows = dialog.GetDlgItem(CBlockMapDlg::kIdMapCh0)->GetItemCount();
      dialog.EndDialog(ui::kIdCancel);
    });
    EXPECT_TRUE(run.m_driver.Click(run.m_page, CResultPage::kIdBlockMap));
    EXPECT_EQ(rows, 4096 * 2 / 16 + 1);  // the map takes "Max Block Per CE" once per die
    EXPECT_TRUE(run.m_driver.Backend().FileDialogs().empty());
  }
  g_strLaterBadLimit.clear();
}

// Browse opens the CE map of the drive this page lists for the port, before the production page
// has scanned or seen any arrival.
TEST(LaterBadResultPage, BrowseOpensTheCeMapOfThePagesOwnDrive) {
  PageRun<CPropertyPage_LBResult> run(kLaterBadDrive, "QC");
  run.ChoosePort();
  ASSERT_EQ(SlotDeviceOf(1), 0u);
  std::string scan, disabled;
  run.m_driver.OnNextModal([&](ui::Dialog& dialog) {
    scan = dialog.GetDlgItemText(CCEMapDlg::kIdScanCe);
    disabled = dialog.GetDlgItemText(CCEMapDlg::kIdDisableCe);
    dialog.EndDialog(ui::kIdCancel);
  });
  EXPECT_TRUE(run.m_driver.Click(run.m_page, CPropertyPage_LBResult::kIdBrowse));
  EXPECT_EQ(scan, "1 0 0 0 0 0 0 0   0 0 0 0 0 0 0 0 ");
  EXPECT_EQ(disabled, "");
}

TEST(RdtResultPage, ThePassReportsWhereTheBlockMapLooks) {
  PageRun<CPropertyPage_RDTResult> run(kRdtDrive, "RDTlog");
  run.m_station.Ini(".\\param.ini", "General Info", "WorkingNo", "W1");
  run.m_station.m_dir.Write("PC_MAC_Address.txt", "[PC Info]\r\nMAC_Address=00-1A-2B\r\n");
  run.m_page.OnSetActive();
  run.ChoosePort();
  EXPECT_EQ(run.Start(""), "Pass");
  CBlockMapDlg dialog;
  dialog.m_nSlot = 1;
  EXPECT_EQ(dialog.FindReport(), std::string(".\\_") + testsupport::kSimComputerName +
                                     "\\RDTlog\\D_Reports\\00-1A-2B_1_Report.txt");
  EXPECT_TRUE(run.m_driver.Backend().FileDialogs().empty());
}

// With a work-order number set, a failing pass's report still lands where the block map looks,
// while its failure copy, error-list entry and serial-number record go to the folder the
// station's set-up prepared, with or without a log folder.
template <class Page>
void ExpectRecordsInTheStationFolder(const char* drive, const char* folder, const char* limit) {
  const std::string roots[] = {
      std::string("W1_") + testsupport::kSimComputerName + "/" + folder,
      std::string("StationLogs/W1/") + folder,
  };
  for (const std::string& root : roots) {
    SCOPED_TRACE(root);
    PageRun<Page> run(drive, folder);
    run.m_station.Ini(".\\param.ini", "Options", "max_badblock_perplane", "50");
    run.m_station.Ini(".\\param.ini", "General Info", "WorkingNo", "W1");
    if (root.rfind("StationLogs", 0) == 0) {
      run.m_station.Ini(".\\param.ini", "Log Path", "SetLogFolderPath", ".\\StationLogs");
    }
    run.m_station.m_dir.Write(root + "/Fail_Log/.keep", "");  // as the set-up leaves it
    run.m_page.OnSetActive();
    run.ChoosePort();
    EXPECT_NE(run.Start(limit), "Pass");
    const std::string report = run.Report();
    EXPECT_TRUE(Has(report, "[ Fail ]  Error Message")) << run.ReportPath();
    std::vector<std::string> copies;
    for (const auto& entry :
         std::filesystem::directory_iterator(run.m_station.m_dir.File(root + "/Fail_Log"))) {
      if (entry.path().extension() == ".txt") copies.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(copies.size(), 1u);
    // The copy is the report as it stood at the failure block.
    const std::string copy = run.m_station.m_dir.Read(root + "/Fail_Log/" + copies[0]);
    EXPECT_TRUE(Has(copy, "[ Fail ]  Error Message") && report.rfind(copy, 0) == 0) << copies[0];
    EXPECT_TRUE(Has(run.m_station.m_dir.Read(root + "/Error_Init.log"), "SlotNo:01"));
    EXPECT_TRUE(Has(run.m_station.m_dir.Read(root + "/SATA_RecordSN.ini"), "[Port-1 Error]"));
  }
  g_strLaterBadLimit.clear();
}

TEST(RdtResultPage, AFailingPassKeepsItsRecordsInTheStationFolder) {
  ExpectRecordsInTheStationFolder<CPropertyPage_RDTResult>(kRdtDrive, "RDTlog", "2");
}

TEST(LaterBadResultPage, AFailingPassKeepsItsRecordsInTheStationFolder) {
  ExpectRecordsInTheStationFolder<CPropertyPage_LBResult>(kLaterBadDrive, "QC", "1");
}

// No drive on the port, or a limit that is no count or percentage: nothing reaches the drive and
// no thread starts.
template <class Page>
void ExpectNothingStarts(const char* folder) {
  struct Case {
    bool choosePort;
    const char* limit;
    const char* status;  // nullptr: a message box instead
  };
  const Case cases[] = {
      {false, "", "No device"}, {false, "abc", "No device"}, {true, "abc", nullptr},
      {true, "2%%", nullptr},   {true, "%", nullptr},        {true, "-1", nullptr},
      {true, "2.5%", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.limit) + (c.choosePort ? " on port 1" : " without a port"));
    PageRun<Page> run(kRdtDrive, folder);
    if (c.choosePort) run.ChoosePort();
    run.m_station.m_sim.StartTrace();
    run.m_driver.AnswerMessageBox(ui::kIdOk);
    run.Start(c.limit);
    EXPECT_FALSE(run.m_page.TaskRunning());
    EXPECT_TRUE(run.m_station.m_sim.TraceLines().empty());
    EXPECT_FALSE(platform::FileExists(run.m_station.m_dir.File(run.ReportPath())));
    if (c.status) {
      EXPECT_EQ(run.Status(), c.status);
      EXPECT_EQ(run.Background(), kWhite);
      EXPECT_TRUE(run.m_driver.MessageTexts().empty());
    } else {
      ASSERT_EQ(run.m_driver.MessageTexts().size(), 1u);
      EXPECT_TRUE(Has(run.m_driver.MessageTexts()[0], "a percentage ending in \"%\""));
    }
    EXPECT_FALSE(TakeRDTResultBBLimit(nullptr));
  }
}

TEST(RdtResultPage, NoDriveOrABadLimitStartsNothing) {
  ExpectNothingStarts<CPropertyPage_RDTResult>("RDTlog");
}

TEST(LaterBadResultPage, NoDriveOrABadLimitStartsNothing) {
  ExpectNothingStarts<CPropertyPage_LBResult>("QC");
}

}  // namespace
