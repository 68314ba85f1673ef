// Station log folders, serial-number records, work-order files and a new Total log.
#include <gtest/gtest.h>

#include <string>

#include "app/page_globals.h"
#include "jobs/run_globals.h"
#include "platform/file_ops.h"
#include "platform/profile.h"
#include "tests/app/page_fixture.h"
#include "tests/support/file_size_limit.h"

namespace {

using apptest::PageOnSheet;
using apptest::StationFolder;

std::string Ini(const std::string& file, const char* section, const char* key) {
  char buffer[512] = {};
  platform::GetPrivateProfileStringA(section, key, "<missing>", buffer, sizeof(buffer),
                                     file.c_str());
  return buffer;
}

const char* const kFolders[] = {"RDTtest", "MP", "EA", "RDTlog", "QC", "RMADBG", "ScanBB"};

TEST(StationLogs, FolderTreeAndWorkOrderFileOfEveryStationKind) {
  StationFolder station("[General Info]\nTestStation=MP\n");
  station.WriteIni("param.ini",
                   "[General Info]\nWorkingNo=W1\n[Log Path]\nSetLogFolderPath=D:\\Logs\n");
  station.WriteIni("PC_MAC_Address.txt", "[PC Info]\nMAC_Address=001A2B3C4D5E\n");
  PageOnSheet on;
  EXPECT_EQ(on.page.m_strLogRoot, "D:\\Logs\\W1\\MP");
  EXPECT_EQ(on.page.m_strTotalLog, "D:\\Logs\\W1\\MP\\Total_Init.log");
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdModeCaption).rfind("04_MP(", 0), 0u);
  for (const char* folder : kFolders) {
    std::string root = std::string("drives/d/Logs/W1/") + folder + "/";
    for (const char* sub : {"D_Reports", "Fail_Log", "Pass_Log"}) {
      EXPECT_TRUE(station.Exists(root + sub)) << root << sub;
    }
    EXPECT_FALSE(station.Exists(root + "Current"));
    for (const char* file :
         {"Total_Init.log", "Error_Init.log", "_Summary.log", "SATA_RecordSN.ini"}) {
      EXPECT_TRUE(station.Exists(root + file)) << root << file;
    }
  }
  // The work-order file: the work order, the name, the adapter address's last four digits.
  std::string wo = station.Read("drives/d/Logs/W1/MP/WO_W1_MP.txt");
  EXPECT_EQ(wo.rfind("W1\\MP\\4D5E\\", 0), 0u) << wo;
  EXPECT_EQ(Ini("D:\\Logs\\W1\\MP\\WO_W1_MP.txt", "Base Info", "WorkOrder"), "W1");
  // QC and RDTlog name theirs with "Init".
  EXPECT_TRUE(station.Exists("drives/d/Logs/W1/QC/WO_W1_Init.txt"));
  EXPECT_TRUE(station.Exists("drives/d/Logs/W1/RDTlog/WO_W1_Init.txt"));
  EXPECT_EQ(g_strWorkOrderPath, "D:\\Logs\\W1\\MP\\WO_W1_MP.txt");

  // Legends of the new logs.
  std::string errorLog = station.Read("drives/d/Logs/W1/MP/Error_Init.log");
  EXPECT_NE(errorLog.find("[Error List]\r\n[Year-Month-Day Hour:Min:Sec]   SlotNo:No   "
                          "SN:xxxxx=--Error_Code:Error_Msg\r\n"),
            std::string::npos)
      << errorLog;
  std::string summary = "D:\\Logs\\W1\\MP\\_Summary.log";
  EXPECT_EQ(Ini(summary, "Time", "End Time"), "");
  EXPECT_EQ(Ini(summary, "Results", "Pass"), "0");
  EXPECT_EQ(Ini(summary, "Results", "TotalErrorCount"), "0");
  EXPECT_EQ(Ini(summary, "ErrorList", "ErrorCode"), "count");
  std::string record = "D:\\Logs\\W1\\MP\\SATA_RecordSN.ini";
  std::string recordText = station.Read("drives/d/Logs/W1/MP/SATA_RecordSN.ini");
  EXPECT_NE(recordText.find("[Tester-24 Error]\r\n[Year-Month-Day-Hour-Minute-Second]="
                            "xxxxxxxxxxxxxxxxxxxx\r\n"),
            std::string::npos);
  EXPECT_EQ(recordText.find("[Tester-25 PASS]"), std::string::npos);
}

TEST(StationLogs, WorkOrderFileIsCreatedWholeAndAnEmptyOneIsSetUp) {
  StationFolder station;
  station.WriteIni("param.ini", "[General Info]\nWorkingNo=W3\n");
  station.WriteIni("PC_MAC_Address.txt", "[PC Info]\nMAC_Address=001A2B3C4D5E\n");
  PageOnSheet on;
  const std::string wo = "W3_STATION1/MP/WO_W3_MP.txt";
  const std::string whole = station.Read(wo);
  ASSERT_EQ(whole, "W3\\MP\\4D5E\\\r\n[Base Info]\r\nWorkOrder=W3\r\n");

  // Left empty by an older run: set up again.
  station.WriteIni(wo, "");
  on.page.SetupSnLogPath();
  EXPECT_EQ(station.Read(wo), whole);

  // A full disk: no file rather than one without its key, and a later setup makes it whole.
  ASSERT_TRUE(platform::DeleteFile(".\\W3_STATION1\\RDTtest\\WO_W3_RDTtest.txt"));
  ASSERT_TRUE(platform::DeleteFile(".\\W3_STATION1\\MP\\WO_W3_MP.txt"));
  {
    testsupport::FileSizeLimit full(5);
    ASSERT_TRUE(full.IsSet());
    on.page.SetupSnLogPath();
  }
  EXPECT_FALSE(station.Exists(wo));
  EXPECT_FALSE(station.Exists("W3_STATION1/RDTtest/WO_W3_RDTtest.txt"));
  // The setup still went through every station folder.
  EXPECT_EQ(on.page.m_strLogRoot, ".\\W3_STATION1\\MP");
  on.page.SetupSnLogPath();
  EXPECT_EQ(station.Read(wo), whole);
}

TEST(StationLogs, StationChoosesLogRootAndCaption) {
  struct Case {
    const char* station;
    const char* folder;
    const char* caption;  // null: stage name with the erase type
    bool boardShown;
  };
  const Case cases[] = {
      {"QC", "QC", "QC", false},
      {"UpdateFW", "QC", "07_UpdateFW", false},
      {"EraseAll", "EA", nullptr, false},
      {"RDTResult", "RDTlog", "03_RDTResult", true},
      {"ScanBB", "ScanBB", "11_ScanBB", true},
      {"SortRDT", "RDTtest", nullptr, false},
  };
  for (const Case& c : cases) {
    StationFolder station(std::string("[General Info]\nTestStation=") + c.station + "\n");
    station.WriteIni("param.ini", "[General Info]\nWorkingNo=W2\n");
    PageOnSheet on;
    EXPECT_EQ(on.page.m_strLogRoot, std::string(".\\W2_STATION1\\") + c.folder) << c.station;
    std::string caption = on.page.GetDlgItemText(znmp::kIdModeCaption);
    if (c.caption) {
      EXPECT_EQ(caption, c.caption);
    } else {
      EXPECT_NE(caption.find('('), std::string::npos) << caption;
    }
    EXPECT_EQ(on.page.GetDlgItem(znmp::kIdBoard)->IsWindowVisible(), c.boardShown) << c.station;
  }
}

TEST(StationLogs, EmptyWorkingNoGivesComputerNameRoot) {
  StationFolder station;
  PageOnSheet on;
  EXPECT_EQ(on.page.m_strLogRoot, ".\\_STATION1\\MP");
  EXPECT_TRUE(station.Exists("_STATION1/MP/WO__MP.txt"));
}

TEST(StationLogs, WorkingNoAndAdapterAddressCannotLeaveTheLogRoot) {
  StationFolder station;
  station.WriteIni(
      "param.ini",
      "[General Info]\nWorkingNo=..\\..\\x/y\n[Log Path]\nSetLogFolderPath=D:\\Logs\n");
  station.WriteIni("PC_MAC_Address.txt", "[PC Info]\nMAC_Address=..\\..\n");
  PageOnSheet on;
  const std::string& root = on.page.m_strLogRoot;
  EXPECT_EQ(root.rfind("D:\\Logs\\", 0), 0u) << root;
  EXPECT_EQ(root.find(".."), std::string::npos) << root;
  EXPECT_EQ(root.substr(8).find_first_of("/"), std::string::npos) << root;
  // Nothing was written above the log folder.
  EXPECT_FALSE(station.Exists("drives/d/x"));
  EXPECT_FALSE(station.Exists("drives/x"));
}

TEST(StationLogs, OnlyFolderAndFileNamesOfTheWorkingNoAreMadeSafe) {
  StationFolder station;
  station.WriteIni("param.ini", "[General Info]\nWorkingNo=W1:A\n");
  station.WriteIni("PC_MAC_Address.txt", "[PC Info]\nMAC_Address=001A2B3C4D5E\n");
  PageOnSheet on;
  EXPECT_EQ(on.page.m_strLogRoot, ".\\W1_A_STATION1\\MP");
  EXPECT_EQ(station.Read("W1_A_STATION1/MP/WO_W1_A_MP.txt"),
            "W1:A\\MP\\4D5E\\\r\n[Base Info]\r\nWorkOrder=W1:A\r\n");
  EXPECT_EQ(on.page.m_strWorkOrderText, "W1:A\\ScanBB\\4D5E\\");  // the last folder set up
}

TEST(StationLogs, SerialNumberRecordStartsFromTheStore) {
  struct Case {
    const char* lastSn;  // Last SN of the store
    const char* length;  // SerialNumLength
    const char* start;   // expected Start Serial Number
  };
  const Case cases[] = {
      {"123", "20", "00000000000000000123"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "20", "GHIJKLMNOPQRSTUVWXYZ"},
      {"SN0001", "6", "SN0001"},
  };
  for (const Case& c : cases) {
    StationFolder station;
    station.WriteIni("drives/c/SATA_Setting.ini",
                     std::string("[Global_Setting]\nLast SN=") + c.lastSn +
                         "\n[General Info]\nSerialNumLength=" + c.length + "\n");
    PageOnSheet on;
    std::string record = on.page.m_strLogRoot + "\\SATA_RecordSN.ini";
    EXPECT_EQ(Ini(record, "Serial Number", "Start Serial Number"), c.start) << c.lastSn;
    EXPECT_EQ(Ini(record, "Serial Number", "Last Serial Number"), "");
  }
  EXPECT_EQ(StartSerialNumberFromLast("7", 3), "007");
}

TEST(StationLogs, EmptyLastSnStartsFromSerialNumAndNotesStartSn) {
  StationFolder station;
  PageOnSheet on;
  std::string record = on.page.m_strLogRoot + "\\SATA_RecordSN.ini";
  EXPECT_EQ(Ini(record, "Serial Number", "Start Serial Number"), "0000000000000000001");
  EXPECT_EQ(Ini("C:\\SATA_Setting.ini", "Global_Setting", "Start SN"), "0000000000000000001");
  EXPECT_EQ(Ini("C:\\SATA_Setting.ini", "Global_Setting", "SN_Log_Path"), "");
}

TEST(StationLogs, LocalSerialNumberStoreIsTheStationSettings) {
  StationFolder station("[General Info]\nTestStation=MP\nUseLocalSN=1\nSerialNum=LOCAL01\n");
  station.WriteIni("drives/c/SATA_Setting.ini", "[General Info]\nSerialNum=DRIVEC01\n");
  PageOnSheet on;
  EXPECT_EQ(on.page.m_strSnStore, ".\\Configuration\\System\\RUZeriSetting.ini");
  EXPECT_EQ(on.page.m_strSnStoreDefault, "C:\\SATA_Setting.ini");
  EXPECT_EQ(
      Ini(on.page.m_strLogRoot + "\\SATA_RecordSN.ini", "Serial Number", "Start Serial Number"),
      "LOCAL01");
  EXPECT_EQ(on.page.GetDlgItemText(znmp::kIdSerialNumber), "LOCAL01");
}

TEST(StationLogs, RefreshDuringARunKeepsTheLastSerialNumber) {
  StationFolder station;
  PageOnSheet on;
  std::string record = on.page.m_strLogRoot + "\\SATA_RecordSN.ini";
  platform::WritePrivateProfileStringA("Serial Number", "Last Serial Number", "0042",
                                       record.c_str());
  platform::WritePrivateProfileStringA("Tester-1 PASS", "2026-1-1", "SN1", record.c_str());
  g_bRunning = 1;
  on.page.RefreshStationInfo();
  EXPECT_EQ(Ini(record, "Serial Number", "Last Serial Number"), "0042");
  g_bRunning = 0;
  on.page.RefreshStationInfo();
  // Outside a run a refresh starts the record afresh, and only its serial-number section.
  EXPECT_EQ(Ini(record, "Serial Number", "Last Serial Number"), "");
  EXPECT_EQ(Ini(record, "Tester-1 PASS", "2026-1-1"), "SN1");
}

TEST(StationLogs, LogsLeftEmptyOrCutShortByAnOlderSetUpGetWhatTheyLack) {
  StationFolder station;
  station.WriteIni("param.ini", "[General Info]\nWorkingNo=W4\n");
  PageOnSheet on;
  const std::string root = "W4_STATION1/MP/";
  const std::string whole[] = {station.Read(root + "Total_Init.log"),
                               station.Read(root + "_Summary.log"),
                               station.Read(root + "SATA_RecordSN.ini")};
  // As a kill during the key-by-key set-up left them: empty, or without their later keys.
  station.WriteIni(root + "Total_Init.log", "");
  station.WriteIni(root + "_Summary.log", "[Time]\nStart Time=2026-03-07 10:00:00\n");
  std::string record = whole[2];
  record.resize(record.find("[Tester-5 Error]"));
  std::erase(record, '\r');
  station.WriteIni(root + "SATA_RecordSN.ini", record);
  station.WriteIni(root + "Error_Init.log", "");
  on.page.SetupSnLogPath();

  std::string total = station.Read(root + "Total_Init.log");
  EXPECT_NE(total.find("[Total Results]\r\nTotal=0\r\nGood=0\r\nBad=0\r\n"), std::string::npos)
      << total;
  EXPECT_NE(total.find("MPVersion=2.0a\r\n"), std::string::npos) << total;
  std::string summary = station.Read(root + "_Summary.log");
  EXPECT_EQ(summary,
            "[Time]\r\nStart Time=2026-03-07 10:00:00\r\nEnd Time=\r\n[Results]\r\nPass=0\r\n"
            "TotalErrorCount=0\r\n[ErrorList]\r\nErrorCode=count\r\n");
  // Every tester section once, in their order, the serial-number section as before.
  EXPECT_EQ(station.Read(root + "SATA_RecordSN.ini"), whole[2]);
  EXPECT_NE(station.Read(root + "Error_Init.log").find("SlotNo:No   SN:xxxxx=--Error_Code"),
            std::string::npos);

  // A log with counts keeps them: only what it lacks is added.
  station.WriteIni(
      root + "Total_Init.log",
      "[Total Results]\nTotal=5\nGood=4\nBad=1\n[Time]\nStart Time=2026-03-07 09:00:00\n");
  on.page.SetupSnLogPath();
  total = station.Read(root + "Total_Init.log");
  EXPECT_EQ(total.rfind("[Total Results]\r\nTotal=5\r\nGood=4\r\nBad=1\r\n[Time]\r\n"
                        "Start Time=2026-03-07 09:00:00\r\nEnd Time=",
                        0),
            0u)
      << total;
  EXPECT_NE(total.find("MPVersion=2.0a\r\n"), std::string::npos) << total;
  // A whole set-up leaves a whole file alone.
  std::string before = station.Read(root + "Total_Init.log");
  on.page.SetupSnLogPath();
  EXPECT_EQ(station.Read(root + "Total_Init.log"), before);
}

TEST(TotalLog, NewLogHasItsOpeningContent) {
  StationFolder station("[General Info]\nTestStation=MP\nSlotNumber=16\n");
  station.WriteIni("param.ini",
                   "[General Info]\nWorkingNo=W1\nModelName=ZN SSD\n[Device Info]\n"
                   "ISP_MPBINCode=.\\FW\\mp.bin\n[Options]\nSkipBuildFAT=1234567890123\n");
  station.WriteIni("paramFDB.ini",
                   "[Flash Info]\nFlh_Capacity=131072\nFlh_ID=2C 44 64 3C A9 11 04\n");
  PageOnSheet on;
  std::string log = on.page.m_strLogRoot + "\\New_Total.log";
  on.page.OpenTotalLog(log);
  EXPECT_EQ(Ini(log, "Time", "Start Time"), Ini(log, "Time", "End Time"));
  EXPECT_EQ(Ini(log, "Time", "Start Time").size(), 19u);
  for (const char* key : {"Total", "Good", "Bad"}) EXPECT_EQ(Ini(log, "Total Results", key), "0");
  EXPECT_EQ(Ini(log, "General Info", "TestStation"), "MP");
  EXPECT_EQ(Ini(log, "General Info", "WorkingNo"), "W1");
  EXPECT_EQ(Ini(log, "General Info", "ModelName"), "ZN SSD");
  EXPECT_EQ(Ini(log, "General Info", "MaxCurrent"), "");
  EXPECT_EQ(Ini(log, "General Info", "SlotNumber"), "16");
  EXPECT_EQ(Ini(log, "Flash Info", "Flh_Capacity"), "131072");
  EXPECT_EQ(Ini(log, "Card Info", "Capacity"), "131072");
  EXPECT_EQ(Ini(log, "Flash Info", "Flh_ID"), "2C 44 64 3C A9 11 04");
  EXPECT_EQ(Ini(log, "Device Info", "ISP_MPBINCode"), ".\\FW\\mp.bin");
  EXPECT_EQ(Ini(log, "Options", "SkipBuildFAT"), "123456789");  // read into 10 bytes
  EXPECT_EQ(Ini(log, "Options", "DDRSize"), "32");
  EXPECT_EQ(Ini(log, "General Info", "MPVersion"), "2.0a");
  // The page's refresh wrote the adapter address before the log was opened.
  EXPECT_EQ(Ini(log, "General Info", "NetCardID"), "001A2B3C4D5E");
}

TEST(TotalLog, NoAdapterFileWritesEmptyNetCardId) {
  StationFolder station;
  PageOnSheet on;
  platform::DeleteFile(".\\PC_MAC_Address.txt");
  std::string log = on.page.m_strLogRoot + "\\Other_Total.log";
  on.page.OpenTotalLog(log);
  EXPECT_EQ(Ini(log, "General Info", "NetCardID"), "");
}

}  // namespace
