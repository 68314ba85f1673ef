#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "device/sata_settings.h"
#include "drive/slot_worker.h"
#include "drive/unrecorded_results.h"
#include "platform/format.h"
#include "platform/profile.h"
#include "tests/drive/drive_fixture.h"

namespace drivetest {
namespace {

const std::string kBanner = std::string(60, '*') + "\r\n";

class SlotReport : public DriveFixture {
 protected:
  SlotReport() {
    Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "BuildVersion",
        "  V1.02_T3  ");
    Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "TestStation", "MP");
    Ini(".\\paramFDB.ini", "Flash Info", "Flh_MPBinType", "B27A");
    Ini(".\\paramFDB.ini", "Flash Info", "Flh_RDTBinType", "R27A");
    m_dir.Write("PC_MAC_Address.txt", "[PC Info]\r\nMAC_Address= 00-1A-2B-3C-4D-5E \r\n");
  }
  std::string Report(int slot = 3) {
    return Read(Format("Rep/D_Reports/00-1A-2B-3C-4D-5E_%d_Report.txt", slot));
  }
};

TEST_F(SlotReport, StartBannerStepLinesAndEndAreExact) {
  CSlotWorker worker(1, 1, 3, ".\\Rep", nullptr, nullptr);
  worker.m_strDriveSN = "OLD";
  worker.WriteReport("START");
  EXPECT_EQ(worker.m_strDriveSN, "");
  worker.WriteReport("Check Device Normal mode Current= 12.50 mA");
  worker.WriteReport("Select 480GB", true);
  worker.WriteReport("END");

  std::string text = Report();
  std::regex expected(
      "\\*{60}\r\n"
      "Day: \\(\\d{4}\\\\[ \\d]\\d\\\\[ \\d]\\d\\) Time: \\([ \\d]\\d:[ \\d]\\d:[ \\d]\\d\\)  "
      "SlotNo:3\r\n"
      "MP ver:V1\\.02_T3    MPBinType:B27A    RDTBinType:R27A\r\n"
      "Test Station:MP \r\n"
      "INI file:paramFDB\\.ini\r\n"
      "\\*{60}\r\n"
      "\\[ Success \\] Check Device Normal mode Current= 12\\.50 mA \r\n"
      "   Select 480GB \r\n"
      "\\[ End \\] Time: \\([ \\d]\\d:[ \\d]\\d:[ \\d]\\d\\) \r\n");
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
  EXPECT_EQ(worker.m_strLastReportPath, ".\\Rep\\D_Reports\\\\00-1A-2B-3C-4D-5E_3_Report.txt");
  // No serial number: no pass record.
  EXPECT_EQ(Read("Rep/SATA_RecordSN.ini"), "");
}

TEST_F(SlotReport, EndWithSerialNumberWritesPassRecord) {
  CSlotWorker worker(1, 1, 3, ".\\Rep", nullptr, nullptr);
  worker.WriteReport("START");
  worker.m_strDriveSN = "SN0001";
  worker.WriteReport("END");
  std::string records = Read("Rep/SATA_RecordSN.ini");
  EXPECT_TRUE(std::regex_search(
      records, std::regex("\\[Port-3 PASS\\]\r\n\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\]="
                          "SN0001\r\n")))
      << records;
}

TEST_F(SlotReport, FailureBlockShowsNumericCodeMaskedKeyAndRegisters) {
  CSlotWorker worker(1, 1, 3, ".\\Rep", nullptr, nullptr);
  worker.WriteReport("START");
  m_drive->cardStates = {0x51};
  ASSERT_TRUE(worker.SetAPKey(true, 300));  // the last block carries the access key
  worker.m_strDriveSN = "AB/..\\C:D";
  worker.m_strErrorCode = "I_x24";
  worker.m_strErrorMsg = "Reset status fail , Card State Is 0x00";
  worker.m_strScratch = "leftover";
  worker.WriteErrorReport();

  std::string text = Report();
  size_t start = text.find("[ Fail ]");
  ASSERT_NE(start, std::string::npos) << text;
  std::regex block(
      "\\[ Fail \\]  Error Message : Reset status fail , Card State Is 0x00 \r\n"
      "             Error Code : 0x417 \r\n"
      "             AP Command : \\[a1\\]-\\[6\\]-\\[0\\]-\\[0\\]-\\[\\*\\*\\]-\\[\\*\\*\\]-"
      "\\[\\*\\*\\]-\\[\\*\\*\\]-\\[\\*\\*\\]-\\[\\*\\*\\]-\\[0\\]-\\[0\\] \r\n"
      "             OS LastError : \\[ 0 \\] \r\n"
      "             ATA Reg:\\[0\\]\\[1\\]\\[0\\]\\[0\\]\\[0\\]\\[51\\]\r\n"
      "\\[ Error End \\] Time: \\([ \\d]\\d:[ \\d]\\d:[ \\d]\\d\\) \r\n");
  EXPECT_TRUE(std::regex_match(text.substr(start), block)) << text.substr(start);
  EXPECT_EQ(worker.m_strScratch, "");

  // Error list, error record and failure copy; the serial number cannot leave Fail_Log.
  std::string errorLog = Read("Rep/Error_Init.log");
  EXPECT_TRUE(std::regex_search(
      errorLog, std::regex("\\[Error List\\]\r\n\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\]"
                           "   SlotNo:03   SN:AB/\\.\\.\\\\C:D= 0x417:Reset status fail , Card "
                           "State Is 0x00\r\n")))
      << errorLog;
  EXPECT_NE(Read("Rep/SATA_RecordSN.ini").find("[Port-3 Error]"), std::string::npos);
  EXPECT_EQ(Read("Rep/Fail_Log/AB____C_D(fail)_3.txt"), text);
}

TEST_F(SlotReport, EveryFailedDriveKeepsItsOwnFailureCopy) {
  CSlotWorker worker(1, 1, 3, ".\\Rep", nullptr, nullptr);
  worker.m_strErrorCode = "I_x24";
  // Three drives of slot 3 fail before they get a serial number; the first has two blocks.
  std::vector<std::string> reports;
  for (int drive = 1; drive <= 3; ++drive) {
    worker.WriteReport("START");
    worker.m_strErrorMsg = Format("drive %d", drive);
    worker.WriteErrorReport();
    if (drive == 1) worker.WriteErrorReport();
    reports.push_back(Report());
  }
  EXPECT_EQ(Read("Rep/Fail_Log/(fail)_3.txt"), reports[0]);
  EXPECT_EQ(Read("Rep/Fail_Log/(fail)_3(2).txt"), reports[1]);
  EXPECT_EQ(Read("Rep/Fail_Log/(fail)_3(3).txt"), reports[2]);
  EXPECT_EQ(Read("Rep/Fail_Log/(fail)_3(4).txt"), "");
  // A drive with a number gets the usual name while it is free.
  worker.WriteReport("START");
  worker.m_strDriveSN = "SN0007";
  worker.WriteErrorReport();
  EXPECT_EQ(Read("Rep/Fail_Log/SN0007(fail)_3.txt"), Report());
}

TEST_F(SlotReport, AccessKeyComesFromTheSettingAndIsNeverPrinted) {
  Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "VendorAccessKey",
      "0102030405EF");
  CSlotWorker worker(1, 1, 3, ".\\Rep", nullptr, nullptr);
  worker.WriteReport("START");
  ASSERT_TRUE(worker.SetAPKey(true, 300));
  const uint8_t sent[12] = {0xA1, 0x06, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0xEF, 0, 0};
  EXPECT_EQ(std::memcmp(m_drive->lastCdb, sent, 12), 0);
  worker.m_strErrorCode = "I_x02";
  worker.WriteErrorReport();
  EXPECT_NE(Report().find("AP Command : [a1]-[6]-[0]-[0]-[**]-[**]-[**]-[**]-[**]-[**]-[0]-[0] "),
            std::string::npos)
      << Report();
  // A malformed setting keeps the drive's own key.
  Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "VendorAccessKey", "12G4");
  ASSERT_TRUE(worker.SetAPKey(true, 300));
  satasettings::AccessKey key = satasettings::DefaultAccessKey();
  EXPECT_EQ(m_drive->lastCdb[4], key.count);
  EXPECT_EQ(m_drive->lastCdb[9], key.command);
}

TEST_F(SlotReport, FailureAfterSemaphoreTimeOutHasNoRegisterLine) {
  CSlotWorker worker(1, 1, 3, ".\\Rep", nullptr, nullptr);
  worker.WriteReport("START");
  m_drive->failCommands["StandbyImmediate"] = -1;
  m_drive->failError = 121;
  EXPECT_FALSE(worker.StandbyImmediate());
  EXPECT_EQ(worker.m_strErrorCode, "I_x88");
  std::string text = Report();
  EXPECT_NE(text.find("[ Fail ]  Error Message : issue StandBy_Imd command failed!!! \r\n"
                      "             Error Code : 0x458 \r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("OS LastError : [ 121 ] \r\n[ Error End ]"), std::string::npos) << text;
  EXPECT_EQ(text.find("ATA Reg"), std::string::npos);
}

TEST_F(SlotReport, TesterDebugSectionFollowsTesterVersion) {
  struct Case {
    const char* version;
    bool pageFails;
    const char* expectedTail;
  } cases[] = {
      {"3.10", false,
       "[ Debug Message ] \r\n     SATAIII V3.x, 5V+3.3V Tester \r\n"
       "     USB Gen_2, SATA Gen_3, SATA Power_On: 1  \r\n"},
      {"4.01", false, "[ Debug Message ] \r\n     SATAIII V3.x, 5V+3.3V Tester \r\n"},
      {"3.10", true, ""},
  };
  m_drive->testerPage[484] = 4;
  m_drive->testerPage[256] = 2;
  m_drive->testerPage[257] = 3;
  m_drive->testerPage[258] = 1;
  for (const Case& c : cases) {
    CSlotWorker worker(1, 1, 3, ".\\Rep", nullptr, nullptr);
    worker.WriteReport("START");
    worker.m_strTesterFwVer = c.version;
    m_drive->failCommands["ReadUSBPage"] = c.pageFails ? -1 : 0;
    worker.m_strErrorCode = "I_I24";
    worker.m_strErrorMsg = "Current fail";
    worker.WriteErrorReport();
    std::string text = Report();
    EXPECT_NE(text.find("Error Code : 0x417"), std::string::npos);
    size_t end = text.find("[ Error End ]");
    ASSERT_NE(end, std::string::npos);
    std::string tail = text.substr(text.find("\r\n", end) + 2);
    EXPECT_EQ(tail, c.expectedTail) << c.version << (c.pageFails ? " page fails" : "");
  }
}

TEST_F(SlotReport, TesterKindLines) {
  const char* lines[] = {"     2.5\" 5V Tester \r\n", "     1.8\" 3.3V Tester \r\n",
                         "     SATA V2.5, 5V+3.3V Tester \r\n", ""};
  uint8_t kinds[] = {1, 2, 3, 9};
  for (int i = 0; i < 4; ++i) {
    m_drive->testerPage[484] = kinds[i];
    CSlotWorker worker(1, 1, 3, ".\\Rep", nullptr, nullptr);
    worker.WriteReport("START");
    worker.m_strErrorCode = "I_I24";
    worker.WriteErrorReport();
    std::string text = Report();
    EXPECT_EQ(text.substr(text.find("[ Debug Message ] \r\n") + 20), lines[i]);
  }
}

TEST_F(SlotReport, TempReportAndCurrentLogs) {
  CSlotWorker worker(1, 1, 3, ".\\Rep", nullptr, nullptr);
  worker.m_strDriveSN = "KEEP";
  worker.WriteTempReport("START", false, "");
  worker.WriteTempReport("line", true, "");
  EXPECT_EQ(worker.m_strDriveSN, "KEEP");
  std::string temp = Read("Rep/D_Reports/00-1A-2B-3C-4D-5E_3_Report_Temp.txt");
  EXPECT_EQ(temp.substr(0, kBanner.size()), kBanner);
  EXPECT_NE(temp.find(kBanner + "   line \r\n"), std::string::npos);

  worker.WriteTempReport("given", false, ".\\given.txt");  // appends only to an existing file
  EXPECT_EQ(Read("given.txt"), "");
  m_dir.Write("given.txt", "x\r\n");
  worker.WriteTempReport("given", false, ".\\given.txt");
  EXPECT_EQ(Read("given.txt"), "x\r\n[ Success ] given \r\n");

  worker.FindCurrentLogs("1.25\r\n", 0);
  worker.FindCurrentLogs("2.50\r\n", 0);
  worker.FindCurrentLogs("3.00\r\n", 1);
  worker.FindCurrentLogs("4.00\r\n", 3);
  worker.FindCurrentLogs("5.00\r\n", 2);
  EXPECT_EQ(Read("3_IdleCurrent.txt"), "1.25\r\n2.50\r\n");
  EXPECT_EQ(Read("3_WRCurrent.txt"), "3.00\r\n");
  EXPECT_EQ(Read("3_BurnIn.txt"), "4.00\r\n");
}

TEST_F(SlotReport, AReportThatCannotBeWrittenIsNotedForARunObjectOnly) {
  m_dir.Write("Blocked/D_Reports", "a file where the folder should be");
  unrecorded::Clear();
  CSlotWorker page(1, 11, "", false, false);
  page.WriteReport("START");
  EXPECT_FALSE(unrecorded::First(nullptr, nullptr));

  CSlotWorker worker(1, 1, 3, ".\\Blocked", nullptr, nullptr);
  worker.WriteReport("START");
  worker.WriteReport("a step");
  std::string path;
  uint32_t error = 0;
  ASSERT_TRUE(unrecorded::First(&path, &error));
  EXPECT_EQ(path, ".\\Blocked\\D_Reports\\\\00-1A-2B-3C-4D-5E_3_Report.txt");
  EXPECT_EQ(error, 3u);
  EXPECT_EQ(unrecorded::Message(path, error),
            "Results cannot be recorded: " + path +
                ": The system cannot find the path specified. (error 3)");
  unrecorded::Clear();
  EXPECT_FALSE(unrecorded::First(nullptr, nullptr));
}

TEST_F(SlotReport, TheUnrecordedMessageNamesEveryFileThatCouldNotBeWritten) {
  unrecorded::Clear();
  EXPECT_EQ(unrecorded::Message(), "");
  unrecorded::Note("A.log", 112);
  unrecorded::Note("B.ini", 5);
  unrecorded::Note("A.log", 3);  // a file is named once, with its first error
  EXPECT_EQ(unrecorded::Message(),
            "Results cannot be recorded: A.log: There is not enough space on the disk. (error "
            "112); B.ini: Access is denied. (error 5)");
  for (int i = 3; i <= 9; ++i) unrecorded::Note(Format("F%d.txt", i), 112);
  EXPECT_EQ(unrecorded::Count(), 9u);
  std::string all = unrecorded::Message();
  EXPECT_NE(all.find("; F6.txt: "), std::string::npos) << all;
  EXPECT_EQ(all.find("F7.txt"), std::string::npos) << all;
  EXPECT_EQ(all.substr(all.size() - 18), "; and 3 more files") << all;
  unrecorded::Clear();
}

TEST_F(SlotReport, ReportWithoutStartGetsNoLines) {
  CSlotWorker worker(1, 1, 3, ".\\Rep", nullptr, nullptr);
  worker.WriteReport("a step");
  EXPECT_EQ(Report(), "");
}

}  // namespace
}  // namespace drivetest
