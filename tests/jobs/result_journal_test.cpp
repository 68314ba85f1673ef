// One drive's result in one durable step: kills at every point of the write, full disks, and
// the replay that completes the files afterwards.
#include "jobs/result_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "drive/error_codes.h"
#include "drive/unrecorded_results.h"
#include "jobs/run_logs.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/kill_point.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/profile_text.h"
#include "platform/win_error.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::FileSizeLimit;

platform::SystemTime At(int second) {
  platform::SystemTime t{};
  t.wYear = 2026;
  t.wMonth = 3;
  t.wDay = 7;
  t.wHour = 10;
  t.wMinute = 0;
  t.wSecond = static_cast<uint16_t>(second);
  return t;
}

constexpr char kRoot[] = ".\\Logs";
constexpr char kRecordSN[] = ".\\Logs\\SATA_RecordSN.ini";
constexpr char kWorkOrder[] = ".\\Logs\\WO_W1_MP.txt";
constexpr char kTotal[] = ".\\Logs\\Total_Init.log";
constexpr char kSummary[] = ".\\Logs\\_Summary.log";

// The files of one station's MP pass, as the job records a drive: its pass record, the
// work-order line and checksum, the CSV row, the Total log and _Summary.log.
class ResultJournalTest : public ::testing::Test {
 protected:
  ResultJournalTest() : m_station(m_dir.path()) {
    InitErrorCodeMap();
    platform::SetProfileFlush(false);
    platform::CreateDirectory(kRoot);
    m_dir.Write("Logs/WO_W1_MP.txt", "W1\\MP\\4D5E\\\r\n[Base Info]\r\nWorkOrder=W1\r\n");
    unrecorded::Clear();
  }
  ~ResultJournalTest() override {
    unrecorded::Clear();
    platform::SetProfileFlush(true);
  }

  static std::string Serial(int drive) { return Format("SN%04d", drive); }

  // Drive n of slot n (n from 1) passes or fails with I_x24 at second n.
  static void AddDrive(resultjournal::DriveRecord* record, int drive, bool pass) {
    std::string time = Format("[2026-03-07 10:00:%02d]", drive);
    record->WriteProfileText(kRecordSN, Format("Port-%d %s", drive, pass ? "PASS" : "Error"), time,
                             Serial(drive));
    runlogs::AddIspResultEntry(record, kWorkOrder, "2026/03/07_10:00:00",
                               Format("10:00:%02d", drive), static_cast<uint32_t>(drive),
                               Format("0,Tester_%02d,,V2.0a(Normal),,%s,0,NoRecord,NoRecord,%s",
                                      drive, Serial(drive).c_str(), pass ? "Pass" : "Fail"));
    runlogs::AddSummaryCsvRow(record, platform::CurrentFolder(), At(drive), 240, Serial(drive),
                              pass ? "Pass" : ErrorCodeNumberText("I_x24"));
    runlogs::AddPassResult(record, kRoot, pass ? "0_00" : "I_x24", At(drive));
  }
  static void RecordDrive(int drive, bool pass = true) {
    resultjournal::DriveRecord record;
    AddDrive(&record, drive, pass);
    resultjournal::Record(&record);
  }

  // How many times each file holds drive n, in the order recordSN, work order, CSV.
  std::vector<int> Holdings(int drive, bool pass = true) const {
    std::string time = Format("[2026-03-07 10:00:%02d]", drive);
    std::vector<int> found;
    found.push_back(static_cast<int>(platform::CountProfileRecords(
        m_dir.Read("Logs/SATA_RecordSN.ini"), Format("Port-%d %s", drive, pass ? "PASS" : "Error"),
        time, Serial(drive))));
    std::string wo = m_dir.Read("Logs/WO_W1_MP.txt");
    found.push_back(static_cast<int>(
        wo.find(Format(",%s,0,NoRecord", Serial(drive).c_str())) != std::string::npos ? 1 : 0));
    std::string csv = m_dir.Read("MPTestSummary/Summary.csv");
    int rows = 0;
    for (size_t at = csv.find("," + Serial(drive) + ","); at != std::string::npos;
         at = csv.find("," + Serial(drive) + ",", at + 1)) {
      ++rows;
    }
    found.push_back(rows);
    return found;
  }
  int Counter(const char* file, const char* section, const char* key) const {
    return static_cast<int>(platform::GetPrivateProfileIntA(section, key, 0, file));
  }
  // Every file agrees that `drives` drives were recorded, each once.
  void ExpectAllFilesHold(int drives, const std::string& context) const {
    for (int drive = 1; drive <= drives; ++drive) {
      EXPECT_EQ(Holdings(drive), (std::vector<int>{1, 1, 1})) << context << " drive " << drive;
    }
    EXPECT_EQ(Counter(kTotal, "Total Results", "Total"), drives) << context;
    EXPECT_EQ(Counter(kTotal, "Total Results", "Good"), drives) << context;
    EXPECT_EQ(Counter(kSummary, "Results", "Pass"), drives) << context;
    if (platform::FileExists(kWorkOrder) && drives > 0) {
      EXPECT_TRUE(runlogs::VerifyFileChecksum(kWorkOrder)) << context;
    }
    std::string csv = m_dir.Read("MPTestSummary/Summary.csv");
    if (!csv.empty()) {
      // Whole rows only, the header once.
      EXPECT_EQ(csv.rfind("Date,Cap,SN,TestResult\r\n", 0), 0u) << context << csv;
      EXPECT_EQ(csv.back(), '\n') << context;
    }
  }

  // Runs `work` in a child process that is killed at the point; true when it was.
  static bool KilledAt(const std::string& point, const std::function<void()>& work) {
    pid_t child = fork();
    if (child == 0) {
      platform::SetKillPoint(point);
      work();
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  testsupport::TempDir m_dir;
  platform::StationFolderGuard m_station;
};

const char* const kFileNames[] = {"SATA_RecordSN.ini", "WO_W1_MP.txt", "Summary.csv",
                                  "Total_Init.log", "_Summary.log"};

std::vector<std::string> KillPoints() {
  std::vector<std::string> points = {"result-record", "result-recorded"};
  for (const char* name : kFileNames) {
    points.push_back(std::string("result-applied:") + name);
    points.push_back(std::string("result-marked:") + name);
  }
  points.push_back("result-drop");
  return points;
}

TEST_F(ResultJournalTest, AKillAtEveryPointLeavesTheDriveInAllItsFilesOrInNone) {
  for (const std::string& point : KillPoints()) {
    SCOPED_TRACE(point);
    // A fresh station: one drive recorded before, the second killed at the point.
    platform::DeleteFile(kRecordSN);
    platform::DeleteFile(kTotal);
    platform::DeleteFile(kSummary);
    platform::DeleteFile(".\\MPTestSummary\\Summary.csv");
    platform::DeleteFile(resultjournal::JournalPath());
    m_dir.Write("Logs/WO_W1_MP.txt", "W1\\MP\\4D5E\\\r\n[Base Info]\r\nWorkOrder=W1\r\n");
    RecordDrive(1);
    ASSERT_TRUE(KilledAt(point, [] { RecordDrive(2); })) << "no kill at " << point;

    // The next start completes the files from the journal, and the journal is then empty.
    EXPECT_TRUE(resultjournal::Replay());
    EXPECT_FALSE(platform::FileExists(resultjournal::JournalPath()));
    const int drives = point == "result-record" ? 1 : 2;
    ExpectAllFilesHold(drives, point);
    if (drives == 1) {
      EXPECT_EQ(Holdings(2), (std::vector<int>{0, 0, 0}));
    }
    // A further replay and drive change nothing twice.
    EXPECT_TRUE(resultjournal::Replay());
    RecordDrive(3);
    if (drives == 2) {
      ExpectAllFilesHold(3, point + ", then drive 3");
    }
    EXPECT_EQ(Counter(kTotal, "Total Results", "Total"), drives + 1);
  }
}

TEST_F(ResultJournalTest, AKillDuringTheReplayIsCompletedByTheNextOne) {
  ASSERT_TRUE(KilledAt("result-recorded", [] { RecordDrive(1); }));
  // The start after the kill is killed itself, half way through its replay.
  ASSERT_TRUE(KilledAt("result-marked:WO_W1_MP.txt", [] { resultjournal::Replay(); }));
  EXPECT_TRUE(resultjournal::Replay());
  ExpectAllFilesHold(1, "after two kills");
}

TEST_F(ResultJournalTest, AFullDiskKeepsTheRecordsUntilThereIsRoomAndTheyGoInInOrder) {
  // A work-order file too big to be replaced on the nearly full disk; the other files fit.
  std::string big = "W1\\MP\\4D5E\\\r\n[Base Info]\r\nWorkOrder=W1\r\n[Notes]\r\n";
  for (int i = 0; i < 300; ++i) big += Format("Line%03d=%s\r\n", i, std::string(40, 'x').c_str());
  m_dir.Write("Logs/WO_W1_MP.txt", big);
  {
    FileSizeLimit full(8000);
    ASSERT_TRUE(full.IsSet());
    RecordDrive(1);
    RecordDrive(2, false);
  }
  // Everything but the work-order file has both drives; both wait in the journal for it.
  EXPECT_EQ(Holdings(1), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(Holdings(2, false), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(Counter(kTotal, "Total Results", "Total"), 2);
  EXPECT_EQ(Counter(kTotal, "Total Results", "Bad"), 1);
  EXPECT_EQ(Counter(kSummary, "Results", "TotalErrorCount"), 1);
  std::string noted;
  ASSERT_TRUE(unrecorded::First(&noted, nullptr));
  EXPECT_EQ(noted, kWorkOrder);
  EXPECT_TRUE(platform::FileExists(resultjournal::JournalPath()));

  // A drive recorded with room again comes after them, and nothing is counted twice.
  RecordDrive(3);
  EXPECT_FALSE(platform::FileExists(resultjournal::JournalPath()));
  EXPECT_EQ(Holdings(1)[1], 1);
  EXPECT_EQ(Holdings(2, false)[1], 1);
  EXPECT_EQ(Holdings(3), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(Counter(kTotal, "Total Results", "Total"), 3);
  EXPECT_EQ(Counter(kTotal, "Total Results", "Good"), 2);
  EXPECT_EQ(Counter(kSummary, "Results", "Pass"), 2);
  EXPECT_EQ(Counter(kSummary, "ErrorList", ErrorCodeNumberText("I_x24").c_str()), 1);
  EXPECT_TRUE(runlogs::VerifyFileChecksum(kWorkOrder));
  // The lines in the order the drives ended (each new one above the older ones).
  std::string wo = m_dir.Read("Logs/WO_W1_MP.txt");
  size_t third = wo.find(",03]=");
  size_t second = wo.find(",02]=");
  size_t first = wo.find(",01]=");
  EXPECT_TRUE(third < second && second < first) << wo;
}

TEST_F(ResultJournalTest, ARecordTheJournalCannotTakeReachesNoFileAndWaitsForRoom) {
  // Every way room comes back: the next drive's record, a replay (a pass's log set-up, the
  // program's end).
  struct Case {
    const char* name;
    std::function<void()> next;
    int drives;  // recorded in the end
  };
  const Case cases[] = {
      {"the next record", [] { RecordDrive(3); }, 3},
      {"a replay", [] { EXPECT_TRUE(resultjournal::Replay()); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"Logs/SATA_RecordSN.ini", "Logs/Total_Init.log", "Logs/_Summary.log",
                             "MPTestSummary/Summary.csv"}) {
      platform::DeleteFile(m_dir.path() + "/" + name);
    }
    m_dir.Write("Logs/WO_W1_MP.txt", "W1\\MP\\4D5E\\\r\n[Base Info]\r\nWorkOrder=W1\r\n");
    const std::string before = m_dir.Read("Logs/WO_W1_MP.txt");
    unrecorded::Clear();
    // A folder in the journal's place: no line can be appended.
    const std::string journal = platform::HostPath(resultjournal::JournalPath());
    ASSERT_TRUE(platform::CreateDirectory(journal));
    resultjournal::DriveRecord first;
    AddDrive(&first, 1, true);
    resultjournal::Record(&first);
    RecordDrive(2);
    for (const resultjournal::FileChange& file : first.files()) {
      EXPECT_EQ(file.state, resultjournal::FileChange::State::kFailed) << file.path;
    }
    // No file holds any part of either drive; the counters are what the drives will make them.
    for (int drive : {1, 2}) EXPECT_EQ(Holdings(drive), (std::vector<int>{0, 0, 0})) << drive;
    EXPECT_FALSE(platform::FileExists(kTotal));
    EXPECT_FALSE(platform::FileExists(kSummary));
    EXPECT_EQ(m_dir.Read("Logs/WO_W1_MP.txt"), before);
    EXPECT_EQ(runlogs::CountsAfter(first, kTotal).good, 1);
    EXPECT_EQ(resultjournal::HeldRecords(), 2u);
    // The message names the journal and the drive's files.
    std::string message = unrecorded::Message();
    for (const std::string& path : {resultjournal::JournalPath(), std::string(kRecordSN),
                                    std::string(kWorkOrder), std::string(kTotal)}) {
      EXPECT_NE(message.find(path + ": "), std::string::npos) << path << "\n" << message;
    }

    ASSERT_TRUE(platform::RemoveDirectory(journal));
    c.next();
    EXPECT_EQ(resultjournal::HeldRecords(), 0u);
    ExpectAllFilesHold(c.drives, c.name);
    EXPECT_FALSE(platform::FileExists(resultjournal::JournalPath()));
    // In the order the drives ended (each new work-order line above the older ones).
    std::string wo = m_dir.Read("Logs/WO_W1_MP.txt");
    EXPECT_LT(wo.find(",02]="), wo.find(",01]=")) << wo;
  }
}

TEST_F(ResultJournalTest, HeldRecordsAreInTheJournalBeforeAnyFileGetsAPart) {
  const std::string journal = platform::HostPath(resultjournal::JournalPath());
  // Held back, then the room comes back with the next drive, and the program is killed while
  // the held drive's first file is written.
  ASSERT_TRUE(KilledAt("result-applied:SATA_RecordSN.ini", [&journal] {
    platform::CreateDirectory(journal);
    RecordDrive(1);
    platform::RemoveDirectory(journal);
    RecordDrive(2);
  }));
  EXPECT_TRUE(resultjournal::Replay());
  ExpectAllFilesHold(1, "after the kill");
  EXPECT_EQ(Holdings(2), (std::vector<int>{0, 0, 0}));
  // Killed while held: the drive is in none of the files.
  ASSERT_TRUE(KilledAt("result-record#2", [&journal] {
    platform::CreateDirectory(journal);
    RecordDrive(3);
    RecordDrive(4);
  }));
  platform::RemoveDirectory(journal);
  EXPECT_TRUE(resultjournal::Replay());
  ExpectAllFilesHold(1, "after a kill while held");
  EXPECT_EQ(Holdings(3), (std::vector<int>{0, 0, 0}));
}

TEST_F(ResultJournalTest, AJournalThatCannotBeAppendedIsToldByItsError) {
  const std::string journal = platform::HostPath(resultjournal::JournalPath());
  struct Case {
    const char* name;
    std::function<void()> make;
    uint32_t error;
  };
  const Case cases[] = {
      {"missing", [] {}, 0},
      {"a file", [this] { m_dir.Write("ResultJournal.txt", "M\tx\t0\t.\n"); }, 0},
      {"a folder", [&journal] { platform::CreateDirectory(journal); },
       platform::kErrorAccessDenied},
      {"a read-only file",
       [this, &journal] {
         m_dir.Write("ResultJournal.txt", "");
         chmod(journal.c_str(), 0444);
       },
       platform::kErrorAccessDenied},
      {"a FIFO", [&journal] { mkfifo(journal.c_str(), 0644); }, platform::kErrorAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    const bool existed = access(journal.c_str(), F_OK) == 0;
    const bool readable = existed && c.error == 0;
    const std::string before = readable ? m_dir.Read("ResultJournal.txt") : std::string();
    EXPECT_EQ(resultjournal::JournalWriteError(), c.error);
    // The check leaves the journal as it found it.
    EXPECT_EQ(access(journal.c_str(), F_OK) == 0, existed);
    if (readable) {
      EXPECT_EQ(m_dir.Read("ResultJournal.txt"), before);
    }
    platform::RemoveDirectory(journal);
    ::unlink(journal.c_str());
  }
}

TEST_F(ResultJournalTest, ACsvRowThatDoesNotFitIsCutBackAndWrittenWholeLater) {
  // A CSV of many rows: the journal's line still fits on the disk, the row does not.
  std::string rows = "Date,Cap,SN,TestResult\r\n";
  for (int i = 0; i < 100; ++i) rows += Format("20260306,240,OLD%04d,Pass\r\n", i);
  m_dir.Write("MPTestSummary/Summary.csv", rows);
  const uint64_t before = rows.size();
  {
    // Room for a part of the row only.
    FileSizeLimit full(before + 10);
    ASSERT_TRUE(full.IsSet());
    runlogs::AppendSummaryCsv(platform::CurrentFolder(), At(2), 240, Serial(2), "Pass");
  }
  std::string csv = m_dir.Read("MPTestSummary/Summary.csv");
  EXPECT_EQ(csv.size(), before) << csv;
  // The row waits in the journal, and goes in whole, not glued to a fragment.
  EXPECT_TRUE(resultjournal::Replay());
  csv = m_dir.Read("MPTestSummary/Summary.csv");
  EXPECT_EQ(csv.substr(before), "20260307,240,SN0002,Pass\r\n");
  runlogs::AppendSummaryCsv(platform::CurrentFolder(), At(3), 240, Serial(3), "Pass");
  EXPECT_EQ(m_dir.Read("MPTestSummary/Summary.csv").substr(before),
            "20260307,240,SN0002,Pass\r\n20260307,240,SN0003,Pass\r\n");
}

TEST_F(ResultJournalTest, DrivesEndingTogetherOnManyThreadsAreEachRecordedOnce) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([t] {
      for (int i = 1; i <= 5; ++i) RecordDrive(t * 5 + i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  ExpectAllFilesHold(30, "six threads");
  EXPECT_FALSE(platform::FileExists(resultjournal::JournalPath()));
}

TEST_F(ResultJournalTest, ACutShortJournalLineIsLeftOutAndTheNextRecordStandsAlone) {
  RecordDrive(1);
  // A record whose line a power cut left without its end never reaches the files.
  m_dir.Write("ResultJournal.txt", "R\tdead\t1\t.\\Logs\\Total_Init.log\t1\tC\tTotal Results\t");
  RecordDrive(2);
  EXPECT_FALSE(platform::FileExists(resultjournal::JournalPath()));
  ExpectAllFilesHold(2, "after a cut line");
  // A record whose line was changed is not applied either.
  resultjournal::DriveRecord record;
  AddDrive(&record, 3, true);
  m_dir.Write("ResultJournal.txt", "");
  ASSERT_TRUE(KilledAt("result-recorded", [&record] { resultjournal::Record(&record); }));
  std::string journal = m_dir.Read("ResultJournal.txt");
  size_t at = journal.find("SN0003");
  ASSERT_NE(at, std::string::npos);
  journal[at + 5] = '9';
  m_dir.Write("ResultJournal.txt", journal);
  EXPECT_TRUE(resultjournal::Replay());
  ExpectAllFilesHold(2, "after a changed line");
}

}  // namespace
