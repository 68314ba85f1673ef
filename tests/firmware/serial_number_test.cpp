// Serial-number hand-out: composition, the store after each hand-out, the end of the range, the
// report line, the switches, and distinct numbers under parallel and interrupted hand-outs.
#include "firmware/serial_number.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "drive/sn_store_path.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/win_error.h"
#include "tests/support/bring_up_station.h"

extern char** environ;

namespace {

using testsupport::BringUpStation;

constexpr const char* kStore = "C:\\SATA_Setting.ini";
constexpr const char* kParam = ".\\param.ini";

struct Key {
  const char* section;
  const char* key;
  const char* value;
};

void SetStore(BringUpStation& station, const std::vector<Key>& keys) {
  platform::DeleteFile(kStore);
  for (const Key& k : keys) station.Ini(kStore, k.section, k.key, k.value);
}

std::string StoreText(const char* section, const char* key) {
  char buffer[300] = {};
  platform::GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, kStore);
  return buffer;
}

std::string RecordSerial(const CSlotWorker& worker, size_t n) {
  return std::string(reinterpret_cast<const char*>(worker.m_pInfoBlock2 + 18), n);
}

struct AutoRunOn {
  AutoRunOn() {
    SetSerialAutoRunSource([] { return true; });
  }
  ~AutoRunOn() { SetSerialAutoRunSource(nullptr); }
};

TEST(SerialNumber, HandOutsAndTheStoreAfter) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok()) << station.error();
  platform::FixedDateGuard date(2024, 12, 5);
  const char* G = "General Info";
  struct Case {
    std::vector<Key> store;
    const char* drive;  // nullptr: refused with M_T60
    const char* after;
    const char* overflow;
  } cases[] = {
      {{{G, "SerialNumMask", "AB####"}, {G, "SerialNumLength", "6"}, {G, "SerialNum", "000041"}},
       "AB0041",
       "AB0042",
       ""},
      {{}, "00000000000000000001", "00000000000000000002", ""},
      {{{G, "SerialNumMask", "###########"},
        {G, "SerialNumLength", "11"},
        {G, "SerialNum", "09999999999"}},
       "09999999999",
       "10000000000",
       ""},
      {{{G, "SerialNumMask", "AB####"},
        {G, "SerialNumLength", "6"},
        {"Global_Setting", "Last SN", "0"},
        {G, "SerialNum", "000041"}},
       "AB0041",
       "AB0042",
       ""},
      {{{G, "SerialNumMask", "AB####"},
        {G, "SerialNumLength", "6"},
        {"Global_Setting", "Last SN", "AB0050"},
        {G, "SerialNum", "000041"}},
       "AB0050",
       "AB0051",
       ""},
      {{{G, "SerialNumMask", "AB####"},
        {G, "SerialNumLength", "6"},
        {G, "SerialNumEnd", "AB0042"},
        {G, "SerialNum", "AB0042"}},
       "AB0042",
       "AB0042",
       "1"},
      {{{G, "SerialNumMask", "AB###"},
        {G, "SerialNumLength", "5"},
        {G, "SerialNumEnd", "AB500"},
        {G, "SerialNum", "AB999"}},
       nullptr,
       "AB999",
       "1"},
      // Past the counter digits is the end too, never a wrap to AB000.
      {{{G, "SerialNumMask", "AB###"},
        {G, "SerialNumLength", "5"},
        {G, "SerialNumEnd", "AB99999"},
        {G, "SerialNum", "AB999"}},
       "AB999",
       "AB999",
       "1"},
      {{{G, "SerialNumMask", "ZNYMDD####"},
        {G, "SerialNumLength", "10"},
        {G, "SerialNumAddDate", "1"},
        {G, "SerialNumDateType", "2"},
        {G, "SerialNum", "0007"}},
       "ZN4C050007",
       "ZN4C050008",
       ""},
  };
  for (const Case& c : cases) {
    SetStore(station, c.store);
    auto worker = testsupport::StartedRunWorker();
    std::string label = c.drive ? c.drive : "refused";
    if (c.drive) {
      ASSERT_TRUE(worker->GetSerialNumber(false)) << label << " " << worker->m_strErrorMsg;
      EXPECT_EQ(worker->m_strDriveSN, c.drive);
      EXPECT_EQ(StoreText("General Info", "SerialNum"), c.after) << label;
      EXPECT_EQ(StoreText("Global_Setting", "Last SN"), c.after) << label;
    } else {
      EXPECT_FALSE(worker->GetSerialNumber(false));
      EXPECT_EQ(worker->m_strErrorCode, "M_T60");
      EXPECT_EQ(worker->m_strErrorMsg, "SerialNumber out of range!");
      EXPECT_TRUE(worker->m_strDriveSN.empty());
      EXPECT_EQ(RecordSerial(*worker, 20), std::string(20, ' ')) << "nothing reaches the record";
      EXPECT_EQ(StoreText("General Info", "SerialNum"), c.after);
    }
    EXPECT_EQ(StoreText("General Info", "SN_Overflow"), c.overflow) << label;
    if (std::string(c.overflow) == "1") {
      auto next = testsupport::StartedRunWorker();
      EXPECT_FALSE(next->GetSerialNumber(false)) << label;
      EXPECT_EQ(next->m_strErrorCode, "M_T60");
    }
  }
}

// A scanned number's advance is never saved, so only the end of the range itself stops the
// hand-outs after it; a scan that would not advance within its digits stops nothing.
TEST(SerialNumber, BarCodeNumbersAgainstTheEndOfTheRange) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok()) << station.error();
  const char* G = "General Info";
  struct Case {
    const char* scanned;
    const char* end;
    const char* overflow;
  } cases[] = {
      {"999", "500", ""},
      {"499", "500", ""},
      {"500", "500", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scanned);
    SetStore(
        station,
        {{"Options", "UseBarCode", "1"}, {G, "Port_No1", c.scanned}, {G, "SerialNumEnd", c.end}});
    auto worker = testsupport::StartedRunWorker();
    ASSERT_TRUE(worker->GetSerialNumber(false)) << worker->m_strErrorMsg;
    EXPECT_EQ(worker->m_strDriveSN, c.scanned);
    EXPECT_EQ(StoreText(G, "SN_Overflow"), c.overflow);
    EXPECT_EQ(StoreText("Global_Setting", "Last SN"), "");
    auto next = testsupport::StartedRunWorker();
    EXPECT_EQ(next->GetSerialNumber(false), c.overflow[0] == '\0');
    EXPECT_EQ(next->m_strErrorCode, c.overflow[0] ? "M_T60" : "");
  }
}

TEST(SerialNumber, RecordHoldsTheNumberInDriveStringOrder) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  SetStore(station, {{"General Info", "SerialNumMask", "AB####"},
                     {"General Info", "SerialNumLength", "6"},
                     {"General Info", "SerialNum", "000041"}});
  auto worker = testsupport::StartedRunWorker();
  ASSERT_TRUE(worker->GetSerialNumber(false));
  EXPECT_EQ(RecordSerial(*worker, 20), "BA0014" + std::string(14, ' '));
  EXPECT_TRUE(station.ReportHas("   Serial Number write to infoblock: AB0041 \r\n"));

  SetStore(station, {{"General Info", "SerialNumMask", "#####"},
                     {"General Info", "SerialNumLength", "5"},
                     {"General Info", "SerialNum", "ABCDE"}});
  auto odd = testsupport::StartedRunWorker();
  ASSERT_TRUE(odd->GetSerialNumber(true));
  EXPECT_EQ(RecordSerial(*odd, 20), "BADC E" + std::string(14, ' '));
}

TEST(SerialNumber, DateFormsOfEveryType) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  platform::FixedDateGuard date(2024, 3, 5);
  const char* placeholders[] = {"YYYYMMDD", "YYMMDD", "YMDD", "YYYYMM", "YYMM", "YYYYWW", "YYWW"};
  const char* forms[] = {"20240305", "240305", "4305", "202403", "2403", "202410", "2410"};
  for (int type = 0; type < 7; ++type) {
    SetStore(station,
             {{"General Info", "SerialNumMask", (std::string(placeholders[type]) + "##").c_str()},
              {"General Info", "SerialNumLength", "20"},
              {"General Info", "SerialNumAddDate", "1"},
              {"General Info", "SerialNumDateType", std::to_string(type).c_str()}});
    auto worker = testsupport::StartedRunWorker();
    ASSERT_TRUE(worker->GetSerialNumber(true)) << type;
    EXPECT_EQ(worker->m_strDriveSN.substr(0, std::string(forms[type]).size()), forms[type]) << type;
    EXPECT_EQ(worker->m_strDriveSN.size(), 20u);
  }
}

TEST(SerialNumber, ReportWordingAndTheSwitchesThatKeepTheStore) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  std::vector<Key> rule = {{"General Info", "SerialNumMask", "AB####"},
                           {"General Info", "SerialNumLength", "6"},
                           {"General Info", "SerialNum", "000041"}};
  SetStore(station, rule);
  station.Ini(kParam, "04_MP", "Check_RDT_Table", "1");
  station.Ini(kParam, "BardCode Setting", "GetSN_From_SelfBNLog", "1");
  {
    auto worker = testsupport::StartedRunWorker();
    worker->m_nTestStation = 3;
    ASSERT_TRUE(worker->GetSerialNumber(false));
    EXPECT_TRUE(station.ReportHas("   Temp Serial Number: AB0041 \r\n"));
  }

  // One fixed number for every drive, no line, nothing saved.
  SetStore(station, rule);
  station.Ini(kParam, "Options", "AutoIncreseSerialNum", "0");
  for (int drive = 0; drive < 3; ++drive) {
    auto worker = testsupport::StartedRunWorker();
    ASSERT_TRUE(worker->GetSerialNumber(false));
    EXPECT_EQ(worker->m_strDriveSN, "000041");
    EXPECT_FALSE(station.ReportHas("000041"));
  }
  EXPECT_EQ(StoreText("General Info", "SerialNum"), "000041");
  EXPECT_EQ(StoreText("Global_Setting", "Last SN"), "");
  station.Ini(kParam, "Options", "AutoIncreseSerialNum", "1");

  // Run mode 4 does not consume numbers.
  auto qc = std::make_unique<CSlotWorker>(1, 4, 1, ".\\Rep", nullptr, nullptr);
  qc->WriteReport("START");
  ASSERT_TRUE(qc->GetSerialNumber(false));
  EXPECT_EQ(qc->m_strDriveSN, "AB0041");
  EXPECT_EQ(StoreText("General Info", "SerialNum"), "000041");

  // Bar-code numbers: the slot's scan, counter unsaved; with auto-run on the counter again.
  station.Ini(kStore, "Options", "UseBarCode", "1");
  station.Ini(kStore, "General Info", "Port_No3", "SCAN12345");
  auto scanned = testsupport::StartedRunWorker(3);
  ASSERT_TRUE(scanned->GetSerialNumber(false));
  EXPECT_EQ(scanned->m_strDriveSN, "SCAN12345");
  EXPECT_EQ(StoreText("General Info", "SerialNum"), "000041");
  {
    AutoRunOn autoRun;
    auto counted = testsupport::StartedRunWorker(3);
    ASSERT_TRUE(counted->GetSerialNumber(false));
    EXPECT_EQ(counted->m_strDriveSN, "AB0041");
    EXPECT_EQ(StoreText("General Info", "SerialNum"), "AB0042");
  }
}

TEST(SerialNumber, RefusesWhatCouldRepeatANumber) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  platform::FixedDateGuard date(2024, 3, 5);
  // 24 characters: the record would keep only the first 20 and drop counter digits.
  SetStore(station, {{"General Info", "SerialNumMask", "YYYYMMDD################"},
                     {"General Info", "SerialNumLength", "24"},
                     {"General Info", "SerialNumAddDate", "1"},
                     {"General Info", "SerialNum", "00000000000000000041"}});
  auto worker = testsupport::StartedRunWorker();
  EXPECT_FALSE(worker->GetSerialNumber(false));
  EXPECT_EQ(worker->m_strErrorCode, "S_x22");
  EXPECT_EQ(StoreText("General Info", "SerialNum"), "00000000000000000041");
  EXPECT_EQ(StoreText("Global_Setting", "Last SN"), "");

  SetStore(station,
           {{"Options", "UseBarCode", "1"}, {"General Info", "Port_No1", "ABCDEFGHIJKLMNOPQRSTU"}});
  auto scanned = testsupport::StartedRunWorker();
  EXPECT_FALSE(scanned->GetSerialNumber(false));
  EXPECT_EQ(scanned->m_strErrorCode, "S_x22");

  // A store that is there but cannot be read must not start over at 1.
  platform::DeleteFile(kStore);
  ASSERT_TRUE(platform::CreateDirectory(kStore));
  auto unreadable = testsupport::StartedRunWorker();
  EXPECT_FALSE(unreadable->GetSerialNumber(false));
  EXPECT_EQ(unreadable->m_strErrorCode, "S_x04");
  EXPECT_TRUE(unreadable->m_strDriveSN.empty());
  platform::RemoveDirectory(kStore);

  // A store that cannot be saved: the drive keeps no number that the next drive would receive.
  SetStore(station, {{"General Info", "SerialNum", "00000000000000000041"}});
  ASSERT_EQ(::chmod(platform::HostPath(kStore).c_str(), 0444), 0);
  auto readOnly = testsupport::StartedRunWorker();
  EXPECT_FALSE(readOnly->GetSerialNumber(false));
  EXPECT_EQ(readOnly->m_strErrorCode, "S_x04");
  EXPECT_TRUE(readOnly->m_strDriveSN.empty());
  EXPECT_EQ(StoreText("General Info", "SerialNum"), "00000000000000000041");
  ::chmod(platform::HostPath(kStore).c_str(), 0644);
}

TEST(SerialNumber, ParallelHandOutsAreDistinctAndWithoutGaps) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  constexpr int kThreads = 48, kEach = 200;
  std::vector<std::vector<std::string>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      auto worker = testsupport::StartedRunWorker(t + 1);
      for (int i = 0; i < kEach; ++i) {
        if (!worker->GetSerialNumber(false)) return;
        got[t].push_back(worker->m_strDriveSN);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<long long> numbers;
  size_t total = 0;
  for (const auto& list : got) {
    total += list.size();
    for (const std::string& sn : list) numbers.insert(std::stoll(sn));
  }
  ASSERT_EQ(total, size_t{kThreads * kEach});
  ASSERT_EQ(numbers.size(), total) << "a number was handed out twice";
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), kThreads * kEach);
  EXPECT_EQ(std::stoll(StoreText("General Info", "SerialNum")), kThreads * kEach + 1);
}

// A child process: this test binary running one child test, its fd 3 the write end of a pipe
// whose read end the parent keeps.
struct Child {
  pid_t pid = 0;
  int out = -1;  // read end of the child's fd 3
  int in = -1;   // write end of the child's standard input

  // Lets a child waiting on its standard input go on.
  void Continue() {
    if (in >= 0) ::close(in);
    in = -1;
  }

  // Reads what the child wrote until `lines` lines came, the child closed its end or 60 s passed.
  std::string ReadLines(size_t lines) {
    std::string got;
    size_t seen = 0;
    char buffer[4096];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (seen < lines && std::chrono::steady_clock::now() < deadline) {
      ssize_t n = ::read(out, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) seen += buffer[i] == '\n';
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }
  // Waits for the child's end and returns the rest of what it wrote.
  std::string Finish() {
    Continue();
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::string rest = ReadLines(SIZE_MAX);
    ::close(out);
    return rest;
  }
};

// `extraEnv` ("NAME=value") replaces the test's own variables of those names.
Child SpawnChild(const char* test, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env = extraEnv;
  env.push_back("ZN_SN_CHILD_DIR=" + platform::StationFolder());
  auto overridden = [&](const char* entry) {
    for (const std::string& e : env) {
      size_t name = e.find('=') + 1;
      if (std::strncmp(entry, e.c_str(), name) == 0) return true;
    }
    return false;
  };
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    if (!overridden(*e)) envp.push_back(*e);
  }
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe";
  std::string filter = std::string("--gtest_filter=") + test;
  char* argv[] = {self.data(), filter.data(), nullptr};
  int fds[2], input[2];
  Child child;
  if (::pipe(fds) != 0) return child;
  if (::pipe2(input, O_CLOEXEC) != 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return child;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (posix_spawn(&child.pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
    child.pid = 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  ::close(input[0]);
  child.out = fds[0];
  child.in = input[1];
  return child;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// The child tests below run only as children of the tests after them.
bool ChildStation() {
  const char* dir = std::getenv("ZN_SN_CHILD_DIR");
  if (dir == nullptr) return false;
  platform::SetStationFolder(dir);
  platform::SetProfileFlush(false);
  platform::SetComputerNameOverride(testsupport::kSimComputerName);
  return true;
}

// Hands out numbers until killed (or ZN_SN_CHILD_COUNT of them), each reported on fd 3 after the
// hand-out returned.
TEST(SerialNumberChild, HandsOutUntilKilled) {
  if (!ChildStation()) GTEST_SKIP() << "runs only as the child of a hand-out test";
  const char* count = std::getenv("ZN_SN_CHILD_COUNT");
  long left = count ? std::atol(count) : -1;
  auto worker = testsupport::StartedRunWorker();
  for (; left != 0; --left) {
    if (!worker->GetSerialNumber(false)) break;
    std::string line = worker->m_strDriveSN + "\n";
    if (::write(3, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
  }
}

// Takes the store's lock, says so on fd 3 and holds it until killed.
TEST(SerialNumberChild, HoldsTheStoreLock) {
  if (!ChildStation()) GTEST_SKIP() << "runs only as the child of a hand-out test";
  platform::ProfileFileLock lock(kStore, platform::LockScope::kProcesses);
  ASSERT_TRUE(lock.held());
  ASSERT_EQ(::write(3, "held\n", 5), 5);
  std::this_thread::sleep_for(std::chrono::seconds(120));
}

// Saves a hand-out in two steps, as a program of an older kind does: under the store's lock
// Last SN and then, once the parent lets it go on, SerialNum, both set to ZN_SN_CHILD_NEXT. Says
// "saved" on fd 3 after the first step.
TEST(SerialNumberChild, SavesAHandOutInTwoSteps) {
  if (!ChildStation()) GTEST_SKIP() << "runs only as the child of a hand-out test";
  const char* next = std::getenv("ZN_SN_CHILD_NEXT");
  ASSERT_NE(next, nullptr);
  platform::ProfileFileLock lock(kStore, platform::LockScope::kProcesses);
  ASSERT_TRUE(lock.held());
  ASSERT_TRUE(platform::WritePrivateProfileStringA("Global_Setting", "Last SN", next, kStore));
  ASSERT_EQ(::write(3, "saved\n", 6), 6);
  char c;
  while (::read(0, &c, 1) > 0) {
  }
  ASSERT_TRUE(platform::WritePrivateProfileStringA("General Info", "SerialNum", next, kStore));
}

// Temporary files of interrupted saves beside the store.
size_t StoreTemps() {
  size_t n = 0;
  for (const auto& f : platform::FindFiles("C:\\.SATA_Setting.ini.*.tmp")) n += !f.isDirectory;
  return n;
}

TEST(SerialNumber, KilledHandOutsNeverRepeat) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  std::mt19937 random(20);
  std::vector<std::string> reported;
  for (int run = 0; run < 20; ++run) {
    Child child = SpawnChild("SerialNumberChild.HandsOutUntilKilled", {});
    ASSERT_NE(child.pid, 0);
    // Kill after the child's first few hand-outs plus a random pause, so the kill lands at
    // different points of a hand-out.
    std::string pending = child.ReadLines(1 + random() % 30);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    ::kill(child.pid, SIGKILL);
    pending += child.Finish();
    for (std::string& line : Lines(pending)) reported.push_back(std::move(line));
  }
  ASSERT_GE(reported.size(), 20u);
  std::set<std::string> distinct(reported.begin(), reported.end());
  EXPECT_EQ(distinct.size(), reported.size()) << "a number was reported twice";
  std::string next = StoreText("Global_Setting", "Last SN");
  ASSERT_EQ(next.size(), 20u);
  for (const std::string& sn : reported) {
    ASSERT_EQ(sn.size(), 20u);
    EXPECT_LT(sn, next);
  }
  // The next save clears what the killed savers left beside the store.
  auto worker = testsupport::StartedRunWorker();
  ASSERT_TRUE(worker->GetSerialNumber(false));
  EXPECT_EQ(worker->m_strDriveSN, next);
  EXPECT_EQ(StoreTemps(), 0u);
}

TEST(SerialNumber, ProgramsSharingTheStoreGetDistinctNumbersWithoutGaps) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  constexpr int kPrograms = 4, kEach = 200;
  std::vector<Child> children;
  for (int p = 0; p < kPrograms; ++p) {
    children.push_back(SpawnChild("SerialNumberChild.HandsOutUntilKilled",
                                  {"ZN_SN_CHILD_COUNT=" + std::to_string(kEach)}));
    ASSERT_NE(children.back().pid, 0);
  }
  std::set<long long> numbers;
  size_t total = 0;
  for (Child& child : children) {
    for (const std::string& sn : Lines(child.Finish())) {
      ++total;
      numbers.insert(std::stoll(sn));
    }
  }
  ASSERT_EQ(total, size_t{kPrograms * kEach});
  ASSERT_EQ(numbers.size(), total) << "a number was handed out twice";
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), kPrograms * kEach);
  EXPECT_EQ(std::stoll(StoreText("General Info", "SerialNum")), kPrograms * kEach + 1);
}

TEST(SerialNumber, AHolderKilledWithTheLockFreesIt) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  Child holder = SpawnChild("SerialNumberChild.HoldsTheStoreLock", {});
  ASSERT_NE(holder.pid, 0);
  ASSERT_EQ(holder.ReadLines(1), "held\n");
  // While another program holds the store, a hand-out waits only so long, then fails with the
  // store's error and leaves the drive without a number.
  platform::SetProfileLockWait(std::chrono::milliseconds(300));
  auto waiting = testsupport::StartedRunWorker();
  EXPECT_FALSE(waiting->GetSerialNumber(false));
  EXPECT_EQ(waiting->m_strErrorCode, "S_x04");
  EXPECT_TRUE(waiting->m_strDriveSN.empty());
  ::kill(holder.pid, SIGKILL);
  holder.Finish();
  auto next = testsupport::StartedRunWorker();
  EXPECT_TRUE(next->GetSerialNumber(false)) << next->m_strErrorMsg;
  EXPECT_EQ(next->m_strDriveSN, "00000000000000000001");
  platform::SetProfileLockWait(std::chrono::seconds(20));
}

// A store shared through symbolic links: each program reaches it through a link of its own.
TEST(SerialNumber, ProgramsThroughTwoLinksToOneStoreGetDistinctNumbers) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  const std::string folder = platform::StationFolder();
  const std::string shared = folder + "/shared/SATA_Setting.ini";
  ASSERT_TRUE(platform::CreateDirectoryTree(folder + "/shared"));
  ASSERT_TRUE(platform::WritePrivateProfileStringA("General Info", "SerialNum",
                                                   "00000000000000000001", shared.c_str()));
  std::vector<std::string> drives;
  for (const char* name : {"c_one", "c_two"}) {
    std::string drive = folder + "/" + name;
    ASSERT_TRUE(platform::CreateDirectoryTree(drive));
    ASSERT_EQ(::symlink(shared.c_str(), (drive + "/SATA_Setting.ini").c_str()), 0);
    drives.push_back(drive);
  }
  constexpr int kRounds = 3, kEach = 100;
  std::set<long long> numbers;
  size_t total = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<Child> children;
    for (const std::string& drive : drives) {
      children.push_back(
          SpawnChild("SerialNumberChild.HandsOutUntilKilled",
                     {"ZN_SN_CHILD_COUNT=" + std::to_string(kEach), "ZN_DRIVE_C=" + drive}));
      ASSERT_NE(children.back().pid, 0);
    }
    for (Child& child : children) {
      for (const std::string& sn : Lines(child.Finish())) {
        ++total;
        numbers.insert(std::stoll(sn));
      }
    }
  }
  ASSERT_EQ(total, size_t{kRounds * 2 * kEach});
  EXPECT_EQ(numbers.size(), total) << "a number was handed out twice";
  char next[64] = {};
  platform::GetPrivateProfileStringA("General Info", "SerialNum", "", next, sizeof next,
                                     shared.c_str());
  EXPECT_EQ(std::stoll(next), kRounds * 2 * kEach + 1);
  for (const std::string& drive : drives) {
    struct stat link;
    ASSERT_EQ(::lstat((drive + "/SATA_Setting.ini").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link stays a link";
  }
}

// A store that is there but holds no profile text gives no number and stays as it is: read as
// empty, it would start the numbering again at the first number. A missing store starts there.
TEST(SerialNumber, ADamagedStoreGivesNoNumber) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  struct Case {
    const char* what;
    std::string bytes;  // empty with missing: no store
    bool missing;
  } cases[] = {
      {"empty", "", false},
      {"blank lines only", "\r\n\r\n", false},
      {"NUL bytes", std::string("[General Info]\r\nSerialNum=0000") + std::string(4, '\0'), false},
      {"cut short in a key", "[General Info]\r\nSerialNumMask=AB####\r\nSerialNumLen", false},
      {"cut short in a header", "[General Info]\r\nSerialNumMask=AB####\r\n[Global_Se", false},
      {"missing", "", true},
  };
  const std::string host = platform::HostPath(kStore);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::DeleteFile(kStore);
    if (!c.missing) {
      ASSERT_TRUE(platform::WriteHostFileAtomically(host, c.bytes, false));
    }
    auto worker = testsupport::StartedRunWorker();
    bool given = worker->GetSerialNumber(false);
    if (c.missing) {
      EXPECT_TRUE(given) << worker->m_strErrorMsg;
      EXPECT_EQ(worker->m_strDriveSN, "00000000000000000001");
      continue;
    }
    EXPECT_FALSE(given);
    EXPECT_EQ(worker->m_strErrorCode, "S_x04");
    EXPECT_TRUE(worker->m_strDriveSN.empty());
    std::string bytes;
    ASSERT_TRUE(platform::ReadHostFile(host, &bytes));
    EXPECT_EQ(bytes, c.bytes);
  }
}

// A store shared through hard links: a save would split it into one store per name, so each
// program would count on its own copy. No program hands out a number from it, together or one
// after the other, and its names stay one file.
TEST(SerialNumber, ProgramsOnHardLinkedStoresHandOutNoNumberTwice) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  const std::string folder = platform::StationFolder();
  const std::string text = "[General Info]\r\nSerialNum=00000000000000000041\r\n";
  std::vector<std::string> drives, stores;
  for (const char* name : {"c_one", "c_two"}) {
    drives.push_back(folder + "/" + name);
    stores.push_back(drives.back() + "/SATA_Setting.ini");
    ASSERT_TRUE(platform::CreateDirectoryTree(drives.back()));
  }
  ASSERT_TRUE(platform::WriteHostFileAtomically(stores[0], text, false));
  ASSERT_EQ(::link(stores[0].c_str(), stores[1].c_str()), 0);
  auto run = [&](const std::string& drive) {
    return SpawnChild("SerialNumberChild.HandsOutUntilKilled",
                      {"ZN_SN_CHILD_COUNT=20", "ZN_DRIVE_C=" + drive});
  };
  std::vector<std::string> numbers;
  // Together, then one after the other.
  std::vector<Child> together;
  for (const std::string& drive : drives) together.push_back(run(drive));
  for (Child& child : together) {
    for (std::string& sn : Lines(child.Finish())) numbers.push_back(std::move(sn));
  }
  for (const std::string& drive : drives) {
    Child child = run(drive);
    for (std::string& sn : Lines(child.Finish())) numbers.push_back(std::move(sn));
  }
  EXPECT_EQ(numbers, std::vector<std::string>()) << "numbers from a store about to be split";
  for (const std::string& store : stores) {
    struct stat st;
    ASSERT_EQ(::stat(store.c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u) << store;
    std::string bytes;
    ASSERT_TRUE(platform::ReadHostFile(store, &bytes));
    EXPECT_EQ(bytes, text) << store;
  }
  // Any other write of the store is refused too, and Start names the fault.
  platform::ShareAcrossPrograms(stores[0]);
  EXPECT_FALSE(
      platform::WritePrivateProfileStringA("General Info", "SerialNumEnd", "9", stores[0].c_str()));
  EXPECT_EQ(platform::GetLastError(), 1142u);
  EXPECT_EQ(SnStoreFault(stores[0]),
            stores[0] +
                " cannot be used: it has 2 hard links, which a save would split into "
                "separate stores (share the store through a symbolic link)");
}

// Start's rewrite of Last SN, and any other write of the store, wait for another program that
// is amid a hand-out: landing between its saves would set the store back to a number given out.
TEST(SerialNumber, WritesOfTheStoreWaitForAnotherProgramsHandOut) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  SetStore(station, {{"General Info", "SerialNum", "00000000000000000041"},
                     {"Global_Setting", "Last SN", "00000000000000000041"}});
  Child other = SpawnChild("SerialNumberChild.SavesAHandOutInTwoSteps",
                           {"ZN_SN_CHILD_NEXT=00000000000000000042"});
  ASSERT_NE(other.pid, 0);
  ASSERT_EQ(other.ReadLines(1), "saved\n");
  platform::SetProfileLockWait(std::chrono::milliseconds(300));
  const std::string store = SnStorePath();
  EXPECT_FALSE(SnStoreLastSnFromCounter(store, "00000000000000000001"));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorSharingViolation);
  EXPECT_FALSE(
      platform::WritePrivateProfileStringA("General Info", "SerialNumEnd", "9999", store.c_str()));
  EXPECT_EQ(StoreText("Global_Setting", "Last SN"), "00000000000000000042");
  EXPECT_EQ(StoreText("General Info", "SerialNumEnd"), "");
  other.Finish();
  platform::SetProfileLockWait(std::chrono::seconds(20));

  auto worker = testsupport::StartedRunWorker();
  ASSERT_TRUE(worker->GetSerialNumber(false)) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_strDriveSN, "00000000000000000042") << "41 went to the other program";
  EXPECT_TRUE(SnStoreLastSnFromCounter(store, "00000000000000000001"));
  EXPECT_EQ(StoreText("Global_Setting", "Last SN"), "00000000000000000043");
}

// A hand-out whose save fails gave the drive no number: nothing names one.
TEST(SerialNumber, AFailedSaveLeavesNoNumberInTheRecords) {
  BringUpStation station("");
  ASSERT_TRUE(station.ok());
  SetStore(station, {{"General Info", "SerialNum", "00000000000000000041"}});
  ASSERT_EQ(::chmod(platform::HostPath(kStore).c_str(), 0444), 0);
  auto worker = testsupport::StartedRunWorker();
  EXPECT_FALSE(worker->GetSerialNumber(false));
  ::chmod(platform::HostPath(kStore).c_str(), 0644);
  EXPECT_EQ(worker->m_strErrorCode, "S_x04");
  EXPECT_FALSE(station.ReportHas("Serial Number write to infoblock"));
  EXPECT_FALSE(station.ReportHas("00000000000000000041"));
  for (const std::string& log : {worker->m_strTotalLogPath, worker->m_strRecordSNPath}) {
    char text[64] = {};
    platform::GetPrivateProfileStringA("Serial Number", "Last Serial Number", "", text, sizeof text,
                                       log.c_str());
    EXPECT_STREQ(text, "") << log;
  }
  // The next drive gets the number this one did not.
  auto next = testsupport::StartedRunWorker();
  ASSERT_TRUE(next->GetSerialNumber(false)) << next->m_strErrorMsg;
  EXPECT_EQ(next->m_strDriveSN, "00000000000000000041");
  EXPECT_TRUE(station.ReportHas("   Serial Number write to infoblock: 00000000000000000041 \r\n"));
}

}  // namespace
