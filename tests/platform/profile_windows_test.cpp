// The private-profile calls against more of Windows' behaviour: every line end, cut name lists,
// the integer call's null arguments, paths that are no regular file, and files changed by another
// process while a copy is cached.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/win_error.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::string_literals;

constexpr const char* kFile = ".\\t.ini";

class ProfileWindows : public ::testing::Test {
 protected:
  std::string Get(const char* section, const char* key, const char* def = "",
                  const char* file = kFile) {
    char buf[128];
    uint32_t n = platform::GetPrivateProfileStringA(section, key, def, buf, sizeof buf, file);
    return std::string(buf, n);
  }
  // A list call's bytes up to and including its final NUL.
  static std::string List(const char* buf, uint32_t ret) { return std::string(buf, ret + 1); }

  testsupport::TempDir m_dir;
  platform::StationFolderGuard m_station{m_dir.path()};
};

// Runs `work` in a child process and waits for it, so the change comes from another program.
void InOtherProcess(const std::function<void()>& work) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

void WriteInPlace(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(1);
  close(fd);
}

void WriteByRename(const std::string& path, const std::string& text) {
  WriteInPlace(path + ".new", text);
  if (rename((path + ".new").c_str(), path.c_str()) != 0) _exit(1);
}

TEST_F(ProfileWindows, CrLfLfAndCrAloneReadAlike) {
  const std::string text =
      "; settings\n[Alpha]\n Key = \"quoted\" \nOther=2\nflag\n[beta]\nx=0x10\n[ALPHA]\nlast=3";
  for (const std::string eol : {"\r\n", "\n", "\r"}) {
    std::string file;
    for (char c : text) file += c == '\n' ? eol : std::string(1, c);
    SCOPED_TRACE(eol == "\r" ? "CR" : eol == "\n" ? "LF" : "CR LF");
    m_dir.Write("t.ini", file);
    char buf[128];
    EXPECT_EQ(List(buf, platform::GetPrivateProfileSectionNamesA(buf, sizeof buf, kFile)),
              "Alpha\0beta\0\0"s);
    EXPECT_EQ(
        List(buf, platform::GetPrivateProfileStringA("alpha", nullptr, "", buf, sizeof buf, kFile)),
        "Key\0Other\0last\0\0"s);
    EXPECT_EQ(List(buf, platform::GetPrivateProfileSectionA("ALPHA", buf, sizeof buf, kFile)),
              "Key=\"quoted\"\0Other=2\0flag\0last=3\0\0"s);
    EXPECT_EQ(Get("ALPHA", "KEY"), "quoted");
    EXPECT_EQ(Get("Alpha", "last"), "3");
    EXPECT_EQ(platform::GetPrivateProfileIntA("BETA", "x", 9, kFile), 16u);
  }
}

TEST_F(ProfileWindows, WritesAfterALastLineEndedByCrAlone) {
  struct Case {
    const char* what;
    std::string text;
    std::string afterNewSection;
  } cases[] = {
      {"CR LF file", "[OP Setting]\r\nSetUIPage=6D\r",
       "[OP Setting]\r\nSetUIPage=6D\r[SN Record]\r\nSN0001=Pass\r\n"},
      {"CR file", "[OP Setting]\rSetUIPage=6D\r",
       "[OP Setting]\rSetUIPage=6D\r[SN Record]\rSN0001=Pass\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_dir.Write("t.ini", c.text);
    ASSERT_TRUE(platform::WritePrivateProfileStringA("SN Record", "SN0001", "Pass", kFile));
    EXPECT_EQ(m_dir.Read("t.ini"), c.afterNewSection);
    EXPECT_EQ(Get("SN Record", "SN0001", "missing"), "Pass");
    EXPECT_EQ(Get("OP Setting", "SetUIPage"), "6D");
    m_dir.Write("t.ini", c.text);
    ASSERT_TRUE(platform::WritePrivateProfileStringA("OP Setting", "Mode", "2", kFile));
    EXPECT_EQ(Get("OP Setting", "Mode", "missing"), "2");
    EXPECT_EQ(Get("OP Setting", "SetUIPage"), "6D");
  }
}

TEST_F(ProfileWindows, SectionNameListAtEveryBufferSize) {
  m_dir.Write("t.ini", "[Alpha]\r\n[B]\r\n[Gamma]\r\n");
  const std::string full = "Alpha\0B\0Gamma\0\0"s;
  for (uint32_t size = 1; size <= full.size() + 2; ++size) {
    SCOPED_TRACE(size);
    std::vector<char> buf(size + 4, 'X');
    uint32_t ret = platform::GetPrivateProfileSectionNamesA(buf.data(), size, kFile);
    std::string got(buf.data(), buf.size());
    // A list that fills the buffer to its last byte is answered as cut.
    if (size > full.size()) {
      EXPECT_EQ(ret, full.size() - 1);
      EXPECT_EQ(got.substr(0, full.size()), full);
      EXPECT_EQ(got.substr(full.size()), std::string(buf.size() - full.size(), 'X'));
    } else if (size >= 2) {
      EXPECT_EQ(ret, size - 2);
      EXPECT_EQ(got.substr(0, size), full.substr(0, size - 2) + "\0\0"s);
      EXPECT_EQ(got.substr(size), "XXXX");
    } else {
      EXPECT_EQ(ret, 0u);
      EXPECT_EQ(got, "\0XXXX"s);
    }
  }
  std::vector<char> buf(8, 'X');
  EXPECT_EQ(platform::GetPrivateProfileSectionNamesA(buf.data(), 8, ".\\none.ini"), 0u);
  EXPECT_EQ(std::string(buf.data(), 8), "\0XXXXXXX"s) << "a missing file writes one byte";
}

TEST_F(ProfileWindows, IntWithNullArguments) {
  m_dir.Write("t.ini", "[12 rows]\r\n7up=1\r\n[Empty]\r\n");
  struct Case {
    const char* file;
    const char* section;
    const char* key;
    int expected;  // default 5
  } cases[] = {
      {kFile, nullptr, nullptr, 12},         // the first section name, read as a number
      {kFile, nullptr, "7up", 12},           //
      {kFile, "12 rows", nullptr, 7},        // the first key name
      {kFile, "Empty", nullptr, 5},          // an empty list gives the default
      {kFile, "Missing", nullptr, 5},        //
      {".\\none.ini", nullptr, nullptr, 5},  //
      {nullptr, nullptr, nullptr, 0},        // whatever the default
      {nullptr, nullptr, "7up", 0},          //
      {nullptr, "12 rows", nullptr, 5},      //
      {nullptr, "12 rows", "7up", 5},        //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file ? c.file : "null") + " " + (c.section ? c.section : "null") +
                 " " + (c.key ? c.key : "null"));
    EXPECT_EQ(static_cast<int>(platform::GetPrivateProfileIntA(c.section, c.key, 5, c.file)),
              c.expected);
  }
}

TEST_F(ProfileWindows, PathsThatAreNoRegularFileAreRefusedAtOnce) {
  const std::string path = m_dir.File("t.ini");
  // What is there, and why it cannot be read.
  EXPECT_EQ(platform::ProfileUnreadableReason(kFile), "");  // missing: defaults, as meant
  m_dir.Write("t.ini", "[S]\r\nk=v\r\n");
  EXPECT_EQ(platform::ProfileUnreadableReason(kFile), "");
  std::filesystem::remove(path);
  struct Kind {
    const char* what;
    std::function<void()> make;
  } kinds[] = {
      {"it is a FIFO, not a regular file", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
      {"it is a device, not a regular file",
       [&] { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }},
      {"it is a folder, not a file", [&] { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }},
      {"it is a socket, not a regular file",
       [&] {
         int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         ASSERT_LT(path.size(), sizeof addr.sun_path);
         std::strcpy(addr.sun_path, path.c_str());
         ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
         close(fd);
       }},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    k.make();
    EXPECT_EQ(platform::ProfileUnreadableReason(kFile), k.what);
    EXPECT_EQ(Get("S", "k", "dflt"), "dflt");
    EXPECT_EQ(platform::GetLastError(), platform::kErrorAccessDenied);
    EXPECT_EQ(platform::GetPrivateProfileIntA("S", "k", 9, kFile), 9u);
    EXPECT_FALSE(platform::WritePrivateProfileStringA("S", "k", "v", kFile));
    std::string bytes;
    EXPECT_FALSE(platform::ReadHostFile(path, &bytes));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorAccessDenied);
    for (const char* mode : {"rb", "wb", "ab+"}) {
      EXPECT_EQ(platform::OpenFile(kFile, mode), nullptr) << mode;
      EXPECT_EQ(platform::GetLastError(), platform::kErrorAccessDenied) << mode;
    }
    std::filesystem::remove(path);
  }
}

// Bytes that are no settings a program or an editor would leave, against text that reads as
// it is (line ends of every kind, a byte-order mark, 8-bit text, a last line without its end).
TEST_F(ProfileWindows, FilesThatHoldNoProfileTextAreUnreadable) {
  struct Case {
    std::string bytes;
    const char* why;  // "" for profile text
  } cases[] = {
      {"[S]\r\nk=v\r\n", ""},
      {"\xEF\xBB\xBF[S]\nk=v", ""},
      {"; comment\r[S]\rk=\xC4\xE3\xBA\xC3\r[T]", ""},
      {"[S]\r\nk=\r\nbare line\r\n\tk2 = \"v\"", ""},
      {"[S]\r\nk=v\r\n; a comment without its end", ""},
      {"", "it is empty"},
      {"\xEF\xBB\xBF \r\n\t\r\n", "it is empty"},
      {"[S]\r\nk=v\0\0\0"s, "it holds binary data (byte 0x00 at offset 8), not text"},
      {"\x7F"
       "ELF\x02\x01",
       "it holds binary data (byte 0x02 at offset 4), not text"},
      {"k=v\r\nj=w\r\n", "it holds no section"},
      {"[S]\r\nk=v\r\n[T\r\nj=w\r\n", "the section header on line 3 is never closed"},
      {"\xEF\xBB\xBF[S", "the section header on line 1 is never closed"},
      {"[S]\r\nk=v\r\nSerialNu", "it is cut short in line 3"},
      {"[S]\r\nk=v\r\nSerialNum=", "it is cut short in line 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    m_dir.Write("t.ini", c.bytes);
    EXPECT_EQ(platform::ProfileUnreadableReason(kFile), c.why);
    // Found damaged, the file is not written over while it stays as it was found.
    EXPECT_EQ(platform::WritePrivateProfileStringA("S", "k", "new", kFile), !*c.why);
    if (*c.why) {
      EXPECT_EQ(platform::GetLastError(), 1392u);
      EXPECT_EQ(m_dir.Read("t.ini"), c.bytes);
    }
  }
  // Mended from outside, it is written again.
  m_dir.Write("t.ini", "[S]\r\nk=v\r\n");
  EXPECT_TRUE(platform::WritePrivateProfileStringA("S", "k", "new", kFile));
}

TEST_F(ProfileWindows, FilesOverTheBoundAreNotRead) {
  const std::string path = m_dir.File("t.ini");
  m_dir.Write("t.ini", "[S]\r\nk=v\r\n");
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(platform::kMaxReadBytes + 1)), 0);
  EXPECT_EQ(Get("S", "k", "dflt"), "dflt");
  EXPECT_EQ(platform::ProfileUnreadableReason(kFile), "it is larger than 64 MiB");
  std::string bytes;
  EXPECT_FALSE(platform::ReadHostFile(path, &bytes));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorNotEnoughMemory);
  EXPECT_TRUE(bytes.empty());
}

TEST_F(ProfileWindows, ChangesByAnotherProcessAreReadAfresh) {
  const std::string path = m_dir.File("t.ini");
  m_dir.Write("t.ini", "[S]\r\nk=aaaa\r\n");
  EXPECT_EQ(Get("S", "k"), "aaaa");
  EXPECT_EQ(Get("S", "k"), "aaaa");
  // Same length, same second, written in place: size and inode stay.
  InOtherProcess([&] { WriteInPlace(path, "[S]\r\nk=bbbb\r\n"); });
  EXPECT_EQ(Get("S", "k"), "bbbb");
  // Another length, replaced by a rename, as editors save.
  InOtherProcess([&] { WriteByRename(path, "[S]\r\nk=cc\r\n"); });
  EXPECT_EQ(Get("S", "k"), "cc");
  // An old file, changed with its time stamp put back.
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
  EXPECT_EQ(Get("S", "k"), "cc");
  InOtherProcess([&] {
    WriteInPlace(path, "[S]\r\nk=dd\r\n");
    utimensat(AT_FDCWD, path.c_str(), old, 0);
  });
  EXPECT_EQ(Get("S", "k"), "dd");
  InOtherProcess([&] { unlink(path.c_str()); });
  EXPECT_EQ(Get("S", "k", "gone"), "gone");
}

TEST_F(ProfileWindows, NamesFoundMissingOrInAnotherCaseFollowTheFolder) {
  EXPECT_EQ(Get("S", "k", "none", ".\\Late.ini"), "none");
  EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
  EXPECT_EQ(Get("S", "k", "none", ".\\Late.ini"), "none");
  InOtherProcess([&] { WriteByRename(m_dir.File("late.INI"), "[S]\r\nk=found\r\n"); });
  EXPECT_EQ(Get("S", "k", "none", ".\\Late.ini"), "found");
  // The exact spelling, once it exists, wins over the other case.
  InOtherProcess([&] { WriteInPlace(m_dir.File("Late.ini"), "[S]\r\nk=exact\r\n"); });
  EXPECT_EQ(Get("S", "k", "none", ".\\Late.ini"), "exact");
  // A missing folder on the way.
  EXPECT_EQ(Get("S", "k", "none", ".\\Sub\\Deep\\x.ini"), "none");
  InOtherProcess([&] {
    mkdir(m_dir.File("sub").c_str(), 0755);
    mkdir(m_dir.File("sub/deep").c_str(), 0755);
    WriteInPlace(m_dir.File("sub/deep/X.ini"), "[S]\r\nk=deep\r\n");
  });
  EXPECT_EQ(Get("S", "k", "none", ".\\Sub\\Deep\\x.ini"), "deep");
  // Our own write of a file found missing is read at once.
  EXPECT_EQ(Get("S", "k", "none", ".\\own.ini"), "none");
  ASSERT_TRUE(platform::WritePrivateProfileStringA("S", "k", "mine", ".\\own.ini"));
  EXPECT_EQ(Get("S", "k", "none", ".\\own.ini"), "mine");
}

}  // namespace
