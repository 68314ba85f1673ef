#include "jobs/run_logs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "drive/error_codes.h"
#include "drive/unrecorded_results.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

using runlogs::DriveOutcome;
using testsupport::FileSizeLimit;

platform::SystemTime At(int hour, int minute, int second, int ms = 0) {
  platform::SystemTime t{};
  t.wYear = 2026;
  t.wMonth = 3;
  t.wDay = 7;
  t.wHour = static_cast<uint16_t>(hour);
  t.wMinute = static_cast<uint16_t>(minute);
  t.wSecond = static_cast<uint16_t>(second);
  t.wMilliseconds = static_cast<uint16_t>(ms);
  return t;
}

DriveOutcome Outcome(bool pass, uint32_t slot, const std::string& sn, const std::string& code,
                     const platform::SystemTime& time) {
  DriveOutcome outcome;
  outcome.pass = pass;
  outcome.slot = slot;
  outcome.assignedSN = sn;
  outcome.errorCode = code;
  outcome.countedErrorCode = code;
  outcome.time = time;
  return outcome;
}

// A station folder with an empty report root ".\Logs".
class RunLogsTest : public ::testing::Test {
 protected:
  RunLogsTest() : m_station(m_dir.path()) {
    InitErrorCodeMap();
    platform::CreateDirectory(".\\Logs");
  }
  std::string Read(const std::string& name) const { return m_dir.Read(name); }

  testsupport::TempDir m_dir;
  platform::StationFolderGuard m_station;
};

TEST_F(RunLogsTest, PassAndTwoFailuresWithOneCodeGiveTheseLogLines) {
  DriveOutcome pass = Outcome(true, 1, "SN0001", "", At(10, 0, 1));
  DriveOutcome fail2 = Outcome(false, 2, "SN0002", "I_x24", At(10, 0, 2));
  DriveOutcome fail3 =
      Outcome(false, 3, "SN0003", "I_A24", At(10, 0, 3));  // the same number as I_x24
  runlogs::WriteTotalErrorLog(".\\Logs", 1, pass);
  runlogs::WriteTotalErrorLog(".\\Logs", 1, fail2);
  runlogs::YieldCounts counts = runlogs::WriteTotalErrorLog(".\\Logs", 1, fail3);
  EXPECT_EQ(counts.total, 3);
  EXPECT_EQ(counts.good, 1);
  EXPECT_EQ(counts.bad, 2);

  EXPECT_EQ(Read("Logs/Total_Init.log"),
            "[Total Results]\r\nTotal=3\r\nGood=1\r\nBad=2\r\n"
            "[Time]\r\nEnd Time=2026-03-07 10:00:03\r\n"
            "[Serial Number]\r\nLast Serial Number=SN0001\r\n");
  EXPECT_EQ(Read("Logs/Error_Init.log"),
            "[Error List]\r\n"
            "[2026-03-07 10:00:03]   SlotNo:03   SN:SN0003=--I_A24\r\n"
            "[2026-03-07 10:00:02]   SlotNo:02   SN:SN0002=--I_x24\r\n");
  std::string number = ErrorCodeNumberText("I_x24");
  ASSERT_EQ(number.substr(0, 2), "0x");
  EXPECT_EQ(Read("Logs/_Summary.log"),
            "[Time]\r\nEnd Time=2026-03-07 10:00:03\r\n"
            "[Results]\r\nPass=1\r\nTotalErrorCount=2\r\n"
            "[ErrorList]\r\n" +
                number + "=2\r\n");
}

TEST_F(RunLogsTest, FirstFailureCreatesTheLogsAndModeNamesTheFiles) {
  runlogs::WriteTotalErrorLog(".\\Logs", 4, Outcome(false, 5, "SNQ", "S_C01", At(8, 1, 2)));
  EXPECT_EQ(Read("Logs/Total_QC.log"),
            "[Total Results]\r\nTotal=1\r\nBad=1\r\n[Time]\r\nEnd Time=2026-03-07 08:01:02\r\n");
  EXPECT_EQ(Read("Logs/Error_QC.log"),
            "[Error List]\r\n[2026-03-07 08:01:02]   SlotNo:05   SN:SNQ=--S_C01\r\n");
  runlogs::WriteTotalErrorLog(".\\Logs", 10, Outcome(true, 1, "SND", "", At(8, 1, 3)));
  EXPECT_NE(Read("Logs/Total_Debug.log"), "");
  EXPECT_FALSE(platform::FileExists(".\\Logs\\Total_Init.log"));
  runlogs::LogPaths debug = runlogs::LogPathsForMode("R", 7);
  EXPECT_EQ(debug.totalLog, "R\\Total_Debug.log");
  EXPECT_EQ(debug.errorLog, "R\\Error_Debug.log");
}

TEST_F(RunLogsTest, APassCountsEachEndedDriveByItsResultCode) {
  struct Case {
    const char* code;
    bool counted;
  } cases[] = {{"0_00", true},   {"S_C01", true}, {"H_F8", false},
               {"H_AF", false},  {"T_01", false}, {"P_A01", false},
               {"P_x01", false}, {"S_C01", true}, {"UID_A", true}};
  int second = 0;
  runlogs::YieldCounts counts;
  for (const Case& c : cases) {
    EXPECT_EQ(runlogs::CountPassResult(".\\Logs", c.code, At(11, 0, ++second), &counts), c.counted)
        << c.code;
  }
  EXPECT_EQ(counts.total, 4);
  EXPECT_EQ(counts.good, 1);
  EXPECT_EQ(counts.bad, 3);
  // The run mode of every Start names the files; the end time is that of the last counted drive.
  EXPECT_EQ(Read("Logs/Total_Init.log"),
            "[Total Results]\r\nTotal=4\r\nGood=1\r\nBad=3\r\n"
            "[Time]\r\nEnd Time=2026-03-07 11:00:09\r\n");
  std::string number = ErrorCodeNumberText("S_C01");
  ASSERT_EQ(number.substr(0, 2), "0x");
  // A code whose second character is not '_' counts under its own text.
  EXPECT_EQ(Read("Logs/_Summary.log"),
            "[Time]\r\nEnd Time=2026-03-07 11:00:09\r\n"
            "[Results]\r\nPass=1\r\nTotalErrorCount=3\r\n"
            "[ErrorList]\r\n" +
                number + "=2\r\nUID_A=1\r\n");
}

TEST_F(RunLogsTest, AFullDiskLeavesTheThreeCountersAgreeing) {
  // Total grows by a digit first: written alone it would fit, Total with Good does not.
  const std::string counters = "[Total Results]\r\nTotal=9\r\nGood=9\r\nBad=0\r\n";
  auto check = [&](const char* what, const std::function<void()>& count) {
    m_dir.Write("Logs/Total_Init.log", counters);
    platform::WritePrivateProfileStringA(nullptr, nullptr, nullptr, ".\\Logs\\Total_Init.log");
    {
      FileSizeLimit full(counters.size() + 1);
      ASSERT_TRUE(full.IsSet());
      count();
    }
    EXPECT_EQ(Read("Logs/Total_Init.log"), counters) << what;
  };
  check("job of an auto-run", [] {
    runlogs::WriteTotalErrorLog(".\\Logs", 1, Outcome(true, 1, "SN1", "", At(9, 0, 0)));
  });
  check("drive of a pass",
        [] { runlogs::CountPassResult(".\\Logs", "0_00", At(9, 0, 0), nullptr); });
}

TEST_F(RunLogsTest, FortyEightJobsWritingAtOnceLoseNoCount) {
  platform::SetProfileFlush(false);
  std::vector<std::thread> threads;
  for (uint32_t slot = 1; slot <= 48; ++slot) {
    threads.emplace_back([slot] {
      bool pass = slot % 3 != 0;
      runlogs::WriteTotalErrorLog(
          ".\\Logs", 1,
          Outcome(pass, slot, Format("SN%02u", slot), pass ? "" : "F_D01", At(9, 0, slot % 60)));
    });
  }
  for (auto& t : threads) t.join();
  platform::SetProfileFlush(true);
  auto readInt = [](const char* file, const char* section, const char* key) {
    return static_cast<int>(platform::GetPrivateProfileIntA(section, key, -1, file));
  };
  EXPECT_EQ(readInt(".\\Logs\\Total_Init.log", "Total Results", "Total"), 48);
  EXPECT_EQ(readInt(".\\Logs\\Total_Init.log", "Total Results", "Good"), 32);
  EXPECT_EQ(readInt(".\\Logs\\Total_Init.log", "Total Results", "Bad"), 16);
  EXPECT_EQ(readInt(".\\Logs\\_Summary.log", "Results", "Pass"), 32);
  EXPECT_EQ(readInt(".\\Logs\\_Summary.log", "Results", "TotalErrorCount"), 16);
  EXPECT_EQ(readInt(".\\Logs\\_Summary.log", "ErrorList", ErrorCodeNumberText("F_D01").c_str()),
            16);
  std::string errors = Read("Logs/Error_Init.log");
  size_t entries = 0;
  for (size_t pos = errors.find("=--F_D01"); pos != std::string::npos;
       pos = errors.find("=--F_D01", pos + 1)) {
    ++entries;
  }
  EXPECT_EQ(entries, 16u);
}

TEST_F(RunLogsTest, WorkOrderFileChecksumVerifiesAfterEveryResultLine) {
  const std::string wo = ".\\Logs\\WO_A1_0307.txt";
  platform::WritePrivateProfileStringA("Base Info", "WorkOrder", "A1", wo.c_str());
  runlogs::IspResult pass;
  pass.slot = 1;
  pass.testerFwVersion = "3.05";
  pass.versionText = "V2.0a";
  pass.ispFileName = "MP.bin";
  pass.identifySN = "SN0001";
  pass.standbyCurrent = "0000";
  pass.writeReadCurrent = "NoRecord";
  pass.pass = true;
  runlogs::IspResult fail = pass;
  fail.slot = 2;
  fail.pass = false;
  fail.errorCode = "I_x24";
  fail.errorMessage = "Identify fail\r\nsecond line";
  ASSERT_TRUE(runlogs::WriteIspResultEntry(wo, "2026/03/07_10:00:00", "10:01:00", 1,
                                           runlogs::FormatIspResultLine(pass)));
  EXPECT_TRUE(runlogs::VerifyFileChecksum(wo));
  ASSERT_TRUE(runlogs::WriteIspResultEntry(wo, "2026/03/07_10:00:00", "10:02:00", 2,
                                           runlogs::FormatIspResultLine(fail)));
  EXPECT_TRUE(runlogs::VerifyFileChecksum(wo));

  std::string text = Read("Logs/WO_A1_0307.txt");
  EXPECT_NE(text.find("[Results List]\r\n"
                      "[2026/03/07_10:00:00~10:02:00,02]="
                      "0,Tester_02,3.05,V2.0a(Normal),MP.bin,SN0001,0,0000,NoRecord,Fail,I_x24,"
                      "Identify fail\r\n"
                      "[2026/03/07_10:00:00~10:01:00,01]="
                      "0,Tester_01,3.05,V2.0a(Normal),MP.bin,SN0001,0,0000,NoRecord,Pass\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[Base Info]\r\nWorkOrder=A1\r\nChecksum="), std::string::npos) << text;

  // Any change to a counted line breaks the verification.
  size_t at = text.find("Tester_02");
  text[at + 7] = '3';
  m_dir.Write("Logs/WO_A1_0307.txt", text);
  EXPECT_FALSE(runlogs::VerifyFileChecksum(wo));
}

TEST_F(RunLogsTest, ChecksumSkipsBlankAndCommentLinesAndIsOneForAMissingFile) {
  m_dir.Write("only_comments.txt", "\r\n// note\r\n\r\n//\r\n");
  EXPECT_EQ(runlogs::ComputeFileChecksum(".\\only_comments.txt"), 0xFFFF);
  // Line ends do not count: the same lines with LF or CR LF give one checksum.
  m_dir.Write("crlf.txt", "123456789\r\n");
  m_dir.Write("lf.txt", "123456789\n");
  EXPECT_EQ(runlogs::ComputeFileChecksum(".\\crlf.txt"), 0x4B37);
  EXPECT_EQ(runlogs::ComputeFileChecksum(".\\lf.txt"), 0x4B37);
  EXPECT_EQ(runlogs::ComputeFileChecksum(".\\missing.txt"), 1);
}

TEST_F(RunLogsTest, IspFileNameTakesTheStationsImageAfterTheLastBackslash) {
  m_dir.Write("param.ini",
              "[Device Info]\r\nISP_MPBINCode= .\\FW\\MP\\ZN_MP.bin \r\n"
              "ISP_RDTBINCode=.\\FW\\RDT\\ZN_RDT.bin\r\n");
  EXPECT_EQ(runlogs::IspFileName(".\\param.ini", 3), "ZN_MP.bin");
  EXPECT_EQ(runlogs::IspFileName(".\\param.ini", 5), "ZN_MP.bin");
  for (uint32_t rdt : {1u, 7u, 9u})
    EXPECT_EQ(runlogs::IspFileName(".\\param.ini", rdt), "ZN_RDT.bin");
}

TEST_F(RunLogsTest, SummaryCsvGetsItsHeaderOnlyWhenCreated) {
  std::string current = platform::CurrentFolder();
  EXPECT_EQ(runlogs::AppendSummaryCsv(current, At(1, 2, 3), 256, "SN0001", "Pass"),
            runlogs::CsvResult::kWritten);
  EXPECT_EQ(runlogs::AppendSummaryCsv(current, At(1, 2, 4), 512, "SN0002", "0x417"),
            runlogs::CsvResult::kWritten);
  EXPECT_EQ(Read("MPTestSummary/Summary.csv"),
            "Date,Cap,SN,TestResult\r\n20260307,256,SN0001,Pass\r\n20260307,512,SN0002,0x417\r\n");
}

TEST_F(RunLogsTest, SummaryCsvIsCreatedWholeAndAnEmptyOneGetsItsHeader) {
  std::string current = platform::CurrentFolder();
  auto first = [current] {
    return runlogs::AppendSummaryCsv(current, At(1, 2, 3), 256, "SN0001", "Pass");
  };
  struct Case {
    const char* name;
    std::function<runlogs::CsvResult()> blocked;  // the first row, kept out of the file
    runlogs::CsvResult result;
  };
  const Case cases[] = {
      {"a full disk: not even the journal takes the row",
       [&first] {
         FileSizeLimit full(10);  // less than the header
         return full.IsSet() ? first() : runlogs::CsvResult::kWritten;
       },
       runlogs::CsvResult::kAppendFailed},
      {"a file in place of the folder: the row waits in the journal",
       [this, &first] {
         m_dir.Write("MPTestSummary", "a file where the folder should be");
         runlogs::CsvResult result = first();
         platform::DeleteFile(".\\MPTestSummary");
         return result;
       },
       runlogs::CsvResult::kCreateFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::DeleteFile(".\\MPTestSummary\\Summary.csv");
    platform::RemoveDirectory(".\\MPTestSummary");
    EXPECT_EQ(c.blocked(), c.result);
    EXPECT_FALSE(platform::FileExists(".\\MPTestSummary\\Summary.csv"));
    // The next row comes after the one kept back, under one header.
    EXPECT_EQ(runlogs::AppendSummaryCsv(current, At(1, 2, 4), 512, "SN0002", "Pass"),
              runlogs::CsvResult::kWritten);
    EXPECT_EQ(Read("MPTestSummary/Summary.csv"),
              "Date,Cap,SN,TestResult\r\n20260307,256,SN0001,Pass\r\n"
              "20260307,512,SN0002,Pass\r\n");
  }

  // Left empty by an older run: the header comes first.
  m_dir.Write("MPTestSummary/Summary.csv", "");
  EXPECT_EQ(runlogs::AppendSummaryCsv(current, At(1, 2, 5), 256, "SN0003", "0x417"),
            runlogs::CsvResult::kWritten);
  EXPECT_EQ(Read("MPTestSummary/Summary.csv"),
            "Date,Cap,SN,TestResult\r\n20260307,256,SN0003,0x417\r\n");
}

TEST_F(RunLogsTest, SummaryCsvRowThatDoesNotFitIsCutBackOff) {
  std::string current = platform::CurrentFolder();
  std::string rows = "Date,Cap,SN,TestResult\r\n";
  for (int i = 0; i < 100; ++i) rows += Format("20260306,240,OLD%04d,Pass\r\n", i);
  m_dir.Write("MPTestSummary/Summary.csv", rows);
  unrecorded::Clear();
  {
    FileSizeLimit full(rows.size() + 10);  // room for a part of the row
    ASSERT_TRUE(full.IsSet());
    EXPECT_EQ(runlogs::AppendSummaryCsv(current, At(1, 2, 3), 240, "SN0001", "Pass"),
              runlogs::CsvResult::kAppendFailed);
  }
  std::string noted;
  ASSERT_TRUE(unrecorded::First(&noted, nullptr));
  EXPECT_NE(noted.find("Summary.csv"), std::string::npos) << noted;
  unrecorded::Clear();
  EXPECT_EQ(Read("MPTestSummary/Summary.csv"), rows);
  // The next row starts a line of its own.
  runlogs::AppendSummaryCsv(current, At(1, 2, 4), 240, "SN0002", "Pass");
  std::string after = Read("MPTestSummary/Summary.csv").substr(rows.size());
  EXPECT_NE(after.find("20260307,240,SN0002,Pass\r\n"), std::string::npos) << after;
  EXPECT_EQ(after.find("Pass2026"), std::string::npos) << after;
}

TEST_F(RunLogsTest, ReportCopyNamesBySerialNumberOrByPort) {
  platform::SystemTime t = At(14, 5, 9, 42);
  runlogs::ReportCopyTarget bySn =
      runlogs::ReportCopyPath(true, ".\\LogBySN", "C:\\st\\", 3, true, "SN77", 4, 9, t);
  EXPECT_EQ(bySn.folder, ".\\LogBySN\\MP\\Fail");
  EXPECT_EQ(bySn.path, ".\\LogBySN\\MP\\Fail\\SN77_#4_20260307 14h05m09s042ms.txt");
  runlogs::ReportCopyTarget byPort =
      runlogs::ReportCopyPath(false, "", "C:\\st\\", 1, false, "SN77", 4, 9, t);
  EXPECT_EQ(byPort.path, "C:\\st\\Log\\#9_RDT_20260307 14h05m09s042ms.txt");
  // A serial number from the drive cannot move the copy to another folder.
  runlogs::ReportCopyTarget hostile =
      runlogs::ReportCopyPath(true, "L", "", 3, false, "..\\..\\x", 1, 1, t);
  EXPECT_EQ(hostile.folder, "L\\MP\\Pass");
  EXPECT_EQ(hostile.path.find("..\\"), std::string::npos) << hostile.path;
  EXPECT_STREQ(runlogs::StationName(11), "RMADBG");
  EXPECT_STREQ(runlogs::StationName(12), "unKnown");
}

TEST_F(RunLogsTest, BlockInfoRecordsAppendWholeAndFailuresNameTheirStep) {
  std::vector<uint8_t> record(runlogs::kBlockInfoRecordSize, 0xA5);
  std::string program = m_dir.path();
  std::string fail;
  ASSERT_TRUE(runlogs::AppendBlockInfoRecord(program, 3, record.data(), record.size(), &fail));
  ASSERT_TRUE(runlogs::AppendBlockInfoRecord(program, 3, record.data(), record.size(), &fail));
  uint64_t size = 0;
  ASSERT_TRUE(platform::GetFileSize(program + "/Configuration/Temp/#3.bin", &size));
  EXPECT_EQ(size, 458784u);

  m_dir.Write("blocked/Configuration", "a file where the folder should be");
  EXPECT_FALSE(
      runlogs::AppendBlockInfoRecord(program + "/blocked", 1, record.data(), record.size(), &fail));
  EXPECT_EQ(fail, "WriteBlockInfoToFile create folder fail!!");
}

TEST_F(RunLogsTest, BlockInfoRecordThatDoesNotFitIsNotedAndCutBackOff) {
  std::vector<uint8_t> record(runlogs::kBlockInfoRecordSize, 0x5A);
  std::string program = m_dir.path();
  std::string path = program + "/Configuration/Temp/#2.bin";
  std::string fail;
  ASSERT_TRUE(runlogs::AppendBlockInfoRecord(program, 2, record.data(), record.size(), &fail));
  unrecorded::Clear();
  bool written;
  {
    FileSizeLimit full(runlogs::kBlockInfoRecordSize + 1000);
    ASSERT_TRUE(full.IsSet());
    written = runlogs::AppendBlockInfoRecord(program, 2, record.data(), record.size(), &fail);
  }
  EXPECT_FALSE(written);
  EXPECT_TRUE(fail.empty()) << fail;
  std::string noted;
  uint32_t error = 0;
  ASSERT_TRUE(unrecorded::First(&noted, &error));
  EXPECT_NE(noted.find("#2.bin"), std::string::npos) << noted;
  EXPECT_NE(error, 0u);
  unrecorded::Clear();
  // The part that fitted is gone: the next record starts where a whole one ended.
  uint64_t size = 0;
  ASSERT_TRUE(platform::GetFileSize(path, &size));
  EXPECT_EQ(size, runlogs::kBlockInfoRecordSize);
  ASSERT_TRUE(runlogs::AppendBlockInfoRecord(program, 2, record.data(), record.size(), &fail));
  ASSERT_TRUE(platform::GetFileSize(path, &size));
  EXPECT_EQ(size, 2 * runlogs::kBlockInfoRecordSize);
}

}  // namespace
