#include "platform/profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/format.h"
#include "platform/paths.h"
#include "platform/win_error.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::string_literals;

constexpr const char* kFile = ".\\t.ini";

class Profile : public ::testing::Test {
 protected:
  testsupport::TempDir m_dir;
  platform::StationFolderGuard m_station{m_dir.path()};
};

// Runs one read and returns the bytes it wrote with their terminators: a value and its NUL; a
// list, each name with its NUL, and the list's final NUL (two when the list was cut, which fills
// the buffer; an empty list is two NULs).
std::string Read(const char* section, const char* key, const char* def, uint32_t size,
                 uint32_t* ret) {
  std::vector<char> buf(size + 8, 'X');
  *ret = platform::GetPrivateProfileStringA(section, key, def, buf.data(), size, kFile);
  size_t len = *ret + 1;
  if (!section || !key) {
    if (*ret == 0) len = 2;
    if (*ret + 2 == size) len = size;
  }
  if (len > size) len = size;
  return std::string(buf.data(), len);
}

struct ReadCase {
  const char* what;
  std::string text;
  const char* section;
  const char* key;
  const char* def;
  uint32_t size;
  std::string expected;  // with terminators
  uint32_t ret;
};

TEST_F(Profile, ReadsAsWindowsDoes) {
  const std::string lists = "[S]\r\na=1\r\nB=2\r\na=3\r\n;c=4\r\nnoeq\r\n[Two]\r\n[s]\r\nd=5\r\n";
  const ReadCase cases[] = {
      {"plain value", "[General Info]\r\nTestStation=MP\r\n", "General Info", "TestStation", "x",
       64, "MP\0"s, 2},
      {"names ignore case", "[general INFO]\r\nteststation=RDT\r\n", "General Info", "TestStation",
       "x", 64, "RDT\0"s, 3},
      {"blanks trimmed", "  [ Sec ]  \r\n \t Key  =  va lue \t \r\n", "Sec", "Key", "", 64,
       "va lue\0"s, 6},
      {"LF file", "[S]\nk=v\n", "S", "k", "", 64, "v\0"s, 1},
      {"double quotes go", "[S]\r\nk=\"  x  \"\r\n", "S", "k", "", 64, "  x  \0"s, 5},
      {"single quotes go", "[S]\r\nk='y'\r\n", "S", "k", "", 64, "y\0"s, 1},
      {"unmatched quotes stay", "[S]\r\nk=\"z'\r\n", "S", "k", "", 64, "\"z'\0"s, 3},
      {"lone quote stays", "[S]\r\nk=\"\r\n", "S", "k", "", 64, "\"\0"s, 1},
      {"equals inside value", "[S]\r\nk=a=b\r\n", "S", "k", "", 64, "a=b\0"s, 3},
      {"first key wins", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "", 64, "1\0"s, 1},
      {"repeated section is one", "[S]\r\na=1\r\n[T]\r\n[s]\r\na=2\r\nb=3\r\n", "S", "b", "", 64,
       "3\0"s, 1},
      {"repeated section first key", "[S]\r\na=1\r\n[T]\r\n[s]\r\na=2\r\n", "S", "a", "", 64,
       "1\0"s, 1},
      {"empty value is present", "[S]\r\nk=\r\n", "S", "k", "dflt", 64, "\0"s, 0},
      {"line without = ignored", "[S]\r\nflag\r\n", "S", "flag", "dflt", 64, "dflt\0"s, 4},
      {"comment ignored", "[S]\r\n;k=v\r\n", "S", "k", "dflt", 64, "dflt\0"s, 4},
      {"key before sections ignored", "k=v\r\n[S]\r\n", "S", "k", "dflt", 64, "dflt\0"s, 4},
      {"broken header keeps section", "[S]\r\n[Broken\r\nk=v\r\n", "S", "k", "", 64, "v\0"s, 1},
      {"byte-order mark skipped", "\xEF\xBB\xBF[S]\r\nk=v\r\n", "S", "k", "", 64, "v\0"s, 1},
      {"8-bit bytes kept", "[S]\r\nCaption=\xB2\xE2\xCA\xD4\r\n", "S", "Caption", "", 64,
       "\xB2\xE2\xCA\xD4\0"s, 4},
      {"missing key gives default", "[S]\r\n", "S", "k", "dflt", 64, "dflt\0"s, 4},
      {"missing section gives default", "[S]\r\nk=v\r\n", "T", "k", "dflt", 64, "dflt\0"s, 4},
      {"default loses trailing blanks", "", "S", "k", "dflt \t ", 64, "dflt\0"s, 4},
      {"null default is empty", "", "S", "k", nullptr, 64, "\0"s, 0},
      {"value cut to buffer", "[S]\r\nk=ABCDEFGH\r\n", "S", "k", "", 5, "ABCD\0"s, 4},
      {"default cut to buffer", "", "S", "k", "LONGDEFAULT", 5, "LONG\0"s, 4},
      {"buffer of one", "[S]\r\nk=v\r\n", "S", "k", "", 1, "\0"s, 0},
      {"key names", lists, "S", nullptr, "dflt", 64, "a\0B\0d\0\0"s, 6},
      {"key names cut", lists, "S", nullptr, "", 4, "a\0\0\0"s, 2},
      {"key names of missing section", lists, "Nope", nullptr, "dflt", 64, "\0\0"s, 0},
      {"section names", lists, nullptr, nullptr, "", 64, "S\0Two\0\0"s, 6},
      {"section names cut", lists, nullptr, "ignored", "", 5, "S\0T\0\0"s, 3},
      {"section names of empty file", "", nullptr, nullptr, "", 64, "\0\0"s, 0},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_dir.Write("t.ini", c.text);
    uint32_t ret = 0;
    EXPECT_EQ(Read(c.section, c.key, c.def, c.size, &ret), c.expected);
    EXPECT_EQ(ret, c.ret);
  }
}

TEST_F(Profile, SectionListsItsKeyLines) {
  m_dir.Write("t.ini", "[S]\r\na = 1\r\n; note\r\nb=\"q\"\r\nnoeq\r\n[T]\r\nc=3\r\n");
  char buf[64];
  uint32_t ret = platform::GetPrivateProfileSectionA("s", buf, sizeof buf, kFile);
  EXPECT_EQ(std::string(buf, ret + 1), "a=1\0b=\"q\"\0noeq\0\0"s);
  ret = platform::GetPrivateProfileSectionA("S", buf, 7, kFile);
  EXPECT_EQ(ret, 5u);
  EXPECT_EQ(std::string(buf, 7), "a=1\0b\0\0"s);
  ret = platform::GetPrivateProfileSectionA("Nope", buf, sizeof buf, kFile);
  EXPECT_EQ(std::string(buf, ret + 2), "\0\0"s);
  ret = platform::GetPrivateProfileSectionNamesA(buf, sizeof buf, kFile);
  EXPECT_EQ(std::string(buf, ret + 1), "S\0T\0\0"s);
}

TEST_F(Profile, IntParsesLeadingDigits) {
  struct IntCase {
    const char* line;  // null: the key is missing
    int def;
    int expected;
  } cases[] = {
      {"k=123", 9, 123}, {"k=  -45", 9, -45}, {"k=+7", 9, 7},      {"k=0x1F", 9, 31},
      {"k=0X10", 9, 16}, {"k=-0x10", 9, -16}, {"k=12abc", 9, 12},  {"k=abc", 9, 0},
      {"k=", 9, 0},      {"k=0x", 9, 0},      {"k=\"42\"", 9, 42}, {"k = 8 ", 9, 8},
      {nullptr, 77, 77}, {nullptr, -1, -1},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.line ? c.line : "missing");
    m_dir.Write("t.ini", "[S]\r\n" + std::string(c.line ? c.line : "other=1") + "\r\n");
    EXPECT_EQ(static_cast<int>(platform::GetPrivateProfileIntA("S", "k", c.def, kFile)),
              c.expected);
  }
  EXPECT_EQ(static_cast<int>(platform::GetPrivateProfileIntA("T", "k", 5, kFile)), 5);
  EXPECT_EQ(static_cast<int>(platform::GetPrivateProfileIntA("S", "k", 6, ".\\missing.ini")), 6);
}

TEST_F(Profile, MissingFileReadsDefaultsAndCreatesNothing) {
  char buf[16];
  std::memset(buf, 'X', sizeof buf);
  EXPECT_EQ(platform::GetPrivateProfileStringA("S", "k", "dflt", buf, sizeof buf, ".\\none.ini"),
            4u);
  EXPECT_STREQ(buf, "dflt");
  EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
  EXPECT_EQ(
      platform::GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, ".\\none.ini"), 0u);
  EXPECT_EQ(std::string(buf, 2), "\0f"s) << "only the first byte is written";
  EXPECT_EQ(platform::GetPrivateProfileStringA("S", "k", "dflt", buf, sizeof buf, nullptr), 4u);
  EXPECT_FALSE(std::filesystem::exists(m_dir.File("none.ini")));
}

struct WriteCase {
  const char* what;
  bool exists;
  std::string before;
  std::function<bool()> write;
  std::string after;
};

TEST_F(Profile, WritesKeepEverythingElse) {
  using platform::WritePrivateProfileSectionA;
  using platform::WritePrivateProfileStringA;
  const char* f = kFile;
  const WriteCase cases[] = {
      {"missing file is created with CRLF", false, "",
       [&] { return WritePrivateProfileStringA("S", "k", "v", f); }, "[S]\r\nk=v\r\n"},
      {"empty file", true, "", [&] { return WritePrivateProfileStringA("S", "k", "v", f); },
       "[S]\r\nk=v\r\n"},
      {"value replaced in place", true,
       "; head\r\n[S]\r\na=1\r\n; note\r\nb = 2 \r\n\r\n[T]\r\nc=3\r\n",
       [&] { return WritePrivateProfileStringA("s", "B", "5", f); },
       "; head\r\n[S]\r\na=1\r\n; note\r\nb=5\r\n\r\n[T]\r\nc=3\r\n"},
      {"new key ends its section", true, "[S]\r\na=1\r\n\r\n; about T\r\n[T]\r\nc=3\r\n",
       [&] { return WritePrivateProfileStringA("S", "n", "9", f); },
       "[S]\r\na=1\r\nn=9\r\n\r\n; about T\r\n[T]\r\nc=3\r\n"},
      {"new key in empty section", true, "[S]\r\n[T]\r\n",
       [&] { return WritePrivateProfileStringA("S", "n", "9", f); }, "[S]\r\nn=9\r\n[T]\r\n"},
      {"new section at the end, LF kept", true, "[S]\na=1\n",
       [&] { return WritePrivateProfileStringA("T", "x", "y", f); }, "[S]\na=1\n[T]\nx=y\n"},
      {"last line without ending", true, "[S]\na=1",
       [&] { return WritePrivateProfileStringA("S", "b", "2", f); }, "[S]\na=1\nb=2\n"},
      {"header without ending", true, "[S]",
       [&] { return WritePrivateProfileStringA("S", "a", "1", f); }, "[S]\r\na=1\r\n"},
      {"mixed endings kept", true, "[S]\r\na=1\nb=2\r\n",
       [&] { return WritePrivateProfileStringA("S", "a", "7", f); }, "[S]\r\na=7\nb=2\r\n"},
      {"8-bit value written as bytes", true, "[S]\r\n",
       [&] { return WritePrivateProfileStringA("S", "c", "\xB2\xE2", f); },
       "[S]\r\nc=\xB2\xE2\r\n"},
      {"value cut at line break", true, "[S]\r\n",
       [&] { return WritePrivateProfileStringA("S", "k", "v1\r\n[X]\r\ny=z", f); },
       "[S]\r\nk=v1\r\n"},
      {"null value deletes every line of the key", true, "[S]\r\na=1\r\nb=2\r\nA=3\r\n",
       [&] { return WritePrivateProfileStringA("S", "a", nullptr, f); }, "[S]\r\nb=2\r\n"},
      {"deleting a missing key changes nothing", true, "[S]\r\nb=2\r\n",
       [&] { return WritePrivateProfileStringA("S", "a", nullptr, f); }, "[S]\r\nb=2\r\n"},
      {"null key deletes the section", true, "[S]\r\na=1\r\n; c\r\n[T]\r\nb=2\r\n[s]\r\nc=3\r\n",
       [&] { return WritePrivateProfileStringA("S", nullptr, nullptr, f); }, "[T]\r\nb=2\r\n"},
      {"section replaced, comments stay", true, "[S]\r\n; keep\r\na=1\r\nb=2\r\n[T]\r\nc=3\r\n",
       [&] { return WritePrivateProfileSectionA("S", "x=1\0y=2\0", f); },
       "[S]\r\n; keep\r\nx=1\r\ny=2\r\n[T]\r\nc=3\r\n"},
      {"section written when missing", true, "[T]\r\nc=3\r\n",
       [&] { return WritePrivateProfileSectionA("S", "x=1\0", f); },
       "[T]\r\nc=3\r\n[S]\r\nx=1\r\n"},
      {"section emptied", true, "[S]\r\na=1\r\n[T]\r\n",
       [&] { return WritePrivateProfileSectionA("S", "\0", f); }, "[S]\r\n[T]\r\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(m_dir.File("t.ini"));
    if (c.exists) m_dir.Write("t.ini", c.before);
    EXPECT_TRUE(c.write());
    EXPECT_EQ(m_dir.Read("t.ini"), c.after);
  }
  // Nothing but the file itself is left in the folder (no temporary files).
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(m_dir.path())) {
    if (e.path().filename() != "drives") ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

TEST_F(Profile, WrittenValuesReadBack) {
  ASSERT_TRUE(platform::WritePrivateProfileStringA("General Info", "SerialNum", "000123", kFile));
  ASSERT_TRUE(platform::WritePrivateProfileStringA("General Info", "Count", "-3", kFile));
  char buf[32];
  platform::GetPrivateProfileStringA("general info", "serialnum", "", buf, sizeof buf, kFile);
  EXPECT_STREQ(buf, "000123");
  EXPECT_EQ(static_cast<int>(platform::GetPrivateProfileIntA("General Info", "Count", 0, kFile)),
            -3);
}

TEST_F(Profile, RefusesNamesThatWouldBreakTheFile) {
  m_dir.Write("t.ini", "[S]\r\na=1\r\n");
  EXPECT_FALSE(platform::WritePrivateProfileStringA("S", "a=b", "1", kFile));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorInvalidParameter);
  EXPECT_FALSE(platform::WritePrivateProfileStringA("S", "a\r\n[T]", "1", kFile));
  EXPECT_FALSE(platform::WritePrivateProfileStringA("S", "", "1", kFile));
  EXPECT_FALSE(platform::WritePrivateProfileStringA("x]y", "k", "1", kFile));
  EXPECT_FALSE(platform::WritePrivateProfileStringA(nullptr, "k", "1", kFile));
  EXPECT_FALSE(platform::WritePrivateProfileStringA("S", "k", "1", nullptr));
  EXPECT_EQ(m_dir.Read("t.ini"), "[S]\r\na=1\r\n");
}

TEST_F(Profile, RecordsGoNewestFirstAfterTheSectionsKeys) {
  m_dir.Write("t.ini", "[Results List]\r\nCount=2\r\n\r\n[Base Info]\r\nWorkOrder=A\r\n");
  ASSERT_TRUE(platform::WritePrivateProfileRecordA("Results List", "[a~b,01]", "x", kFile));
  ASSERT_TRUE(platform::WritePrivateProfileRecordA("Results List", "[a~c,02]", "y\nz", kFile));
  // The same key again is a new line: a record line reads back as a header, never as a key.
  ASSERT_TRUE(platform::WritePrivateProfileRecordA("Results List", "[a~c,02]", "w", kFile));
  EXPECT_EQ(m_dir.Read("t.ini"),
            "[Results List]\r\nCount=2\r\n[a~c,02]=w\r\n[a~c,02]=y\r\n[a~b,01]=x\r\n\r\n"
            "[Base Info]\r\nWorkOrder=A\r\n");
  ASSERT_TRUE(platform::WritePrivateProfileRecordA("Error List", "[t]   SlotNo:01", "--S", kFile));
  EXPECT_NE(m_dir.Read("t.ini").find("WorkOrder=A\r\n[Error List]\r\n[t]   SlotNo:01=--S\r\n"),
            std::string::npos);
  EXPECT_FALSE(platform::WritePrivateProfileRecordA("Error List", "plain", "1", kFile));
  EXPECT_FALSE(platform::WritePrivateProfileRecordA("Error List", "[a]=b", "1", kFile));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorInvalidParameter);
}

TEST_F(Profile, SameValueLeavesTheFileAlone) {
  m_dir.Write("t.ini", "[S]\r\na=1\r\n");
  struct stat before, after;
  ASSERT_EQ(stat(m_dir.File("t.ini").c_str(), &before), 0);
  EXPECT_TRUE(platform::WritePrivateProfileStringA("S", "a", "1", kFile));
  ASSERT_EQ(stat(m_dir.File("t.ini").c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(Profile, WindowsPathsFindTheExistingFileWhateverItsCase) {
  m_dir.Write("Configuration/System/RUZeriSetting.ini", "[General Info]\r\nTestStation=QC\r\n");
  const char* path = ".\\configuration\\SYSTEM\\ruzerisetting.INI";
  char buf[16];
  platform::GetPrivateProfileStringA("General Info", "TestStation", "", buf, sizeof buf, path);
  EXPECT_STREQ(buf, "QC");
  ASSERT_TRUE(platform::WritePrivateProfileStringA("General Info", "SlotNumber", "48", path));
  EXPECT_EQ(m_dir.Read("Configuration/System/RUZeriSetting.ini"),
            "[General Info]\r\nTestStation=QC\r\nSlotNumber=48\r\n");
  EXPECT_FALSE(std::filesystem::exists(m_dir.File("configuration")));

  // "%c:\SATA_Setting.ini" with the current folder's drive stays inside the station folder.
  std::string sn = Format("%c:\\SATA_Setting.ini", platform::CurrentFolder()[0]);
  ASSERT_TRUE(platform::WritePrivateProfileStringA("General Info", "SerialNum", "7", sn.c_str()));
  EXPECT_EQ(m_dir.Read("drives/c/SATA_Setting.ini"), "[General Info]\r\nSerialNum=7\r\n");
}

TEST_F(Profile, OutsideChangesAreSeenAtOnce) {
  m_dir.Write("t.ini", "[S]\r\nk=aaaa\r\n");
  char buf[16];
  platform::GetPrivateProfileStringA("S", "k", "", buf, sizeof buf, kFile);
  EXPECT_STREQ(buf, "aaaa");
  // Same size, same moment: only the bytes tell the versions apart.
  m_dir.Write("t.ini", "[S]\r\nk=bbbb\r\n");
  platform::GetPrivateProfileStringA("S", "k", "", buf, sizeof buf, kFile);
  EXPECT_STREQ(buf, "bbbb");
  // An old file is trusted on its stamp; a change of it still changes the stamp.
  m_dir.Write("t.ini", "[S]\r\nk=cccc\r\n");
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, m_dir.File("t.ini").c_str(), old, 0), 0);
  platform::GetPrivateProfileStringA("S", "k", "", buf, sizeof buf, kFile);
  EXPECT_STREQ(buf, "cccc");
  m_dir.Write("t.ini", "[S]\r\nk=dd\r\n");
  platform::GetPrivateProfileStringA("S", "k", "", buf, sizeof buf, kFile);
  EXPECT_STREQ(buf, "dd");
  std::filesystem::remove(m_dir.File("t.ini"));
  platform::GetPrivateProfileStringA("S", "k", "gone", buf, sizeof buf, kFile);
  EXPECT_STREQ(buf, "gone");
}

TEST_F(Profile, SeveralValuesOfASectionInOneWrite) {
  m_dir.Write("t.ini", "[Total Results]\r\nTotal = 4\r\n; note\r\nGood=3\r\n[Time]\r\nEnd=x\r\n");
  ASSERT_TRUE(platform::WritePrivateProfileValuesA(
      "Total Results", {{"Total", "5"}, {"good", "4"}, {"Bad", "1"}}, kFile));
  EXPECT_EQ(m_dir.Read("t.ini"),
            "[Total Results]\r\nTotal=5\r\n; note\r\nGood=4\r\nBad=1\r\n[Time]\r\nEnd=x\r\n");
  // A bad name among them: nothing is written.
  EXPECT_FALSE(
      platform::WritePrivateProfileValuesA("Total Results", {{"Total", "6"}, {"a=b", "1"}}, kFile));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorInvalidParameter);
  EXPECT_EQ(m_dir.Read("t.ini"),
            "[Total Results]\r\nTotal=5\r\n; note\r\nGood=4\r\nBad=1\r\n[Time]\r\nEnd=x\r\n");

  // Keys of several sections, a new one among them; a bad section name writes nothing.
  ASSERT_TRUE(platform::WritePrivateProfileValuesA(
      {{"Time", "End", "y"}, {"total results", "Total", "6"}, {"New", "k", "v"}}, kFile));
  const std::string after =
      "[Total Results]\r\nTotal=6\r\n; note\r\nGood=4\r\nBad=1\r\n[Time]\r\nEnd=y\r\n"
      "[New]\r\nk=v\r\n";
  EXPECT_EQ(m_dir.Read("t.ini"), after);
  EXPECT_FALSE(
      platform::WritePrivateProfileValuesA({{"Time", "End", "z"}, {"a]b", "k", "1"}}, kFile));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorInvalidParameter);
  EXPECT_EQ(m_dir.Read("t.ini"), after);
}

// Another program holding a file's lock, reached through a link of its own; the target itself
// and a link of this program meet the same lock, before the file is there and after.
TEST_F(Profile, AFileSharedAcrossProgramsHasOneLockWhateverItsName) {
  std::filesystem::create_directory(m_dir.File("shared"));
  std::filesystem::create_directory(m_dir.File("other"));
  ASSERT_EQ(symlink(m_dir.File("shared/store.ini").c_str(), m_dir.File("a.ini").c_str()), 0);
  ASSERT_EQ(symlink(m_dir.File("shared/store.ini").c_str(), m_dir.File("other/b.ini").c_str()), 0);
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    close(release[1]);
    platform::ProfileFileLock lock(".\\other\\b.ini", platform::LockScope::kProcesses);
    if (!lock.held() || write(held[1], "x", 1) != 1) _exit(1);
    char c;
    while (read(release[0], &c, 1) > 0) {
    }
    _exit(0);
  }
  close(held[1]);
  close(release[0]);
  char c = 0;
  ASSERT_EQ(read(held[0], &c, 1), 1);
  platform::SetProfileLockWait(std::chrono::milliseconds(100));
  {
    platform::ProfileFileLock lock(".\\a.ini", platform::LockScope::kProcesses);
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(platform::GetLastError(), platform::kErrorSharingViolation);
  }
  // Marked through one name, written through another: the write waits for the other program.
  platform::ShareAcrossPrograms(".\\a.ini");
  EXPECT_FALSE(platform::WritePrivateProfileStringA("S", "k", "2", ".\\shared\\store.ini"));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorSharingViolation);
  EXPECT_FALSE(std::filesystem::exists(m_dir.File("shared/store.ini")));
  close(release[1]);
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(held[0]);
  platform::SetProfileLockWait(std::chrono::seconds(20));

  EXPECT_TRUE(platform::WritePrivateProfileStringA("S", "k", "2", ".\\other\\b.ini"));
  EXPECT_EQ(m_dir.Read("shared/store.ini"), "[S]\r\nk=2\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(m_dir.File("other/b.ini")));
  EXPECT_TRUE(std::filesystem::exists(m_dir.File("shared/.store.ini.lock")));
  EXPECT_FALSE(std::filesystem::exists(m_dir.File(".a.ini.lock")));
  EXPECT_FALSE(std::filesystem::exists(m_dir.File("other/.b.ini.lock")));
}

TEST_F(Profile, FailedWriteLeavesTheOldFileIntact) {
  const std::string old = "[S]\r\n; keep me\r\na=1\r\n";
  m_dir.Write("t.ini", old);
  // A file limit makes the new file's write fail half way (root ignores folder permissions).
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = old.size();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written = platform::WritePrivateProfileStringA("S", "b", "a long new value", kFile);
  uint32_t error = platform::GetLastError();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  EXPECT_NE(error, platform::kErrorSuccess);
  EXPECT_EQ(m_dir.Read("t.ini"), old);
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(m_dir.path())) {
    if (e.path().filename() != "drives") ++entries;
  }
  EXPECT_EQ(entries, 1u);  // no temporary file left behind
  char buf[16];
  platform::GetPrivateProfileStringA("S", "b", "none", buf, sizeof buf, kFile);
  EXPECT_STREQ(buf, "none");
}

TEST_F(Profile, ReadOnlyFileIsRefused) {
  m_dir.Write("t.ini", "[S]\r\na=1\r\n");
  chmod(m_dir.File("t.ini").c_str(), 0444);
  EXPECT_FALSE(platform::WritePrivateProfileStringA("S", "a", "2", kFile));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorAccessDenied);
  EXPECT_EQ(m_dir.Read("t.ini"), "[S]\r\na=1\r\n");
  EXPECT_EQ(platform::GetPrivateProfileIntA("S", "a", 0, kFile), 1u);
}

TEST_F(Profile, WriteIntoAFolderThatCannotExistFails) {
  m_dir.Write("blocker", "a plain file");
  EXPECT_FALSE(platform::WritePrivateProfileStringA("S", "k", "v", ".\\blocker\\t.ini"));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorPathNotFound);
  EXPECT_FALSE(platform::WritePrivateProfileStringA("S", "k", "v", ".\\nofolder\\t.ini"));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorPathNotFound);
  std::filesystem::create_directory(m_dir.File("adir"));
  EXPECT_FALSE(platform::WritePrivateProfileStringA("S", "k", "v", ".\\adir"));
  EXPECT_EQ(m_dir.Read("blocker"), "a plain file");
}

class ProfileThreads : public Profile {
 protected:
  void SetUp() override { platform::SetProfileFlush(false); }
  void TearDown() override { platform::SetProfileFlush(true); }
};

TEST_F(ProfileThreads, CounterUnderTheFileLockLosesNoUpdate) {
  constexpr int kThreads = 16, kIncrements = 200;
  m_dir.Write("t.ini", "; counters\r\n[Total Results]\r\nTotal=0\r\n");
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < kIncrements; ++i) {
        platform::ProfileFileLock lock(".\\T.INI");
        int total =
            static_cast<int>(platform::GetPrivateProfileIntA("Total Results", "Total", 0, kFile));
        platform::WritePrivateProfileStringA("Total Results", "Total",
                                             Format("%d", total + 1).c_str(), kFile);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(m_dir.Read("t.ini"),
            Format("; counters\r\n[Total Results]\r\nTotal=%d\r\n", kThreads * kIncrements));
}

TEST_F(ProfileThreads, LockCoversAFileNotYetCreatedWhateverItsSpelling) {
  constexpr int kThreads = 8, kIncrements = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      const char* spelling = (t % 2) ? ".\\NEW.ini" : ".\\new.INI";
      for (int i = 0; i < kIncrements; ++i) {
        platform::ProfileFileLock lock(spelling);
        int n = static_cast<int>(platform::GetPrivateProfileIntA("Results", "Pass", 0, spelling));
        platform::WritePrivateProfileStringA("Results", "Pass", Format("%d", n + 1).c_str(),
                                             spelling);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(static_cast<int>(platform::GetPrivateProfileIntA("Results", "Pass", 0, ".\\new.ini")),
            kThreads * kIncrements);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()),
                          std::filesystem::directory_iterator()),
            1);  // one file, spelled as its first writer spelled it
}

TEST_F(ProfileThreads, WritersOfDifferentKeysLoseNone) {
  constexpr int kThreads = 8, kKeys = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int k = 0; k < kKeys; ++k) {
        std::string section = Format("Port%d", t);
        platform::WritePrivateProfileStringA(section.c_str(), Format("Key%d", k).c_str(),
                                             Format("%d", t * 1000 + k).c_str(), kFile);
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < kKeys; ++k) {
      EXPECT_EQ(static_cast<int>(platform::GetPrivateProfileIntA(
                    Format("Port%d", t).c_str(), Format("Key%d", k).c_str(), -1, kFile)),
                t * 1000 + k);
    }
  }
}

TEST_F(ProfileThreads, ReadersNeverSeeAPartialFile) {
  m_dir.Write("t.ini", "[S]\r\nmarker=present\r\n");
  std::atomic<bool> stop{false};
  std::atomic<int> misses{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&] {
      char buf[16];
      while (!stop.load()) {
        platform::GetPrivateProfileStringA("S", "marker", "", buf, sizeof buf, kFile);
        if (std::strcmp(buf, "present") != 0) misses.fetch_add(1);
      }
    });
  }
  for (int i = 0; i < 300; ++i) {
    platform::WritePrivateProfileStringA("S", Format("k%d", i % 20).c_str(),
                                         std::string(static_cast<size_t>(i % 50), 'x').c_str(),
                                         kFile);
  }
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(misses.load(), 0);
}

}  // namespace
