#include "platform/file_ops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/win_error.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class FileOps : public ::testing::Test {
 protected:
  testsupport::TempDir m_dir;
  platform::StationFolderGuard m_station{m_dir.path()};
};

std::vector<std::string> Names(const std::vector<platform::FoundFile>& found) {
  std::vector<std::string> names;
  for (const auto& f : found) names.push_back(f.name);
  return names;
}

TEST_F(FileOps, FindFilesMatchesWildcardsSortedByName) {
  m_dir.Write("FW/MP/b.bin", "bb");
  m_dir.Write("FW/MP/A.bin", "a");
  m_dir.Write("FW/MP/c.BIN", "c");
  m_dir.Write("FW/MP/notes.txt", "n");
  fs::create_directory(m_dir.File("FW/MP/sub.bin"));
  auto found = platform::FindFiles(".\\fw\\mp\\*.bin");
  EXPECT_EQ(Names(found), (std::vector<std::string>{"A.bin", "b.bin", "c.BIN", "sub.bin"}));
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[1].fullPath, platform::CurrentFolder() + "fw\\mp\\b.bin");
  EXPECT_EQ(found[1].hostPath, m_dir.File("FW/MP/b.bin"));
  EXPECT_EQ(found[1].size, 2u);
  EXPECT_FALSE(found[1].isDirectory);
  EXPECT_TRUE(found[3].isDirectory);
  EXPECT_EQ(platform::GetLastError(), platform::kErrorSuccess);

  // The working folder with "*.*": every entry, never "." or "..".
  auto all = platform::FindFiles("*.*");
  EXPECT_EQ(Names(all), (std::vector<std::string>{"FW"}));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].fullPath, platform::CurrentFolder() + "FW");

  EXPECT_TRUE(platform::FindFiles(".\\FW\\MP\\*.hex").empty());
  EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
  EXPECT_TRUE(platform::FindFiles(".\\nowhere\\*.bin").empty());
  EXPECT_EQ(platform::GetLastError(), platform::kErrorPathNotFound);
}

TEST_F(FileOps, CreateDirectoryAndTree) {
  EXPECT_TRUE(platform::CreateDirectory(".\\Logs"));
  EXPECT_TRUE(fs::is_directory(m_dir.File("Logs")));
  EXPECT_FALSE(platform::CreateDirectory(".\\LOGS"));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorAlreadyExists);
  EXPECT_FALSE(platform::CreateDirectory(".\\a\\b"));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorPathNotFound);

  EXPECT_TRUE(platform::CreateDirectoryTree(".\\logs\\D_Reports\\2026\\"));
  EXPECT_TRUE(fs::is_directory(m_dir.File("Logs/D_Reports/2026")));
  EXPECT_TRUE(platform::CreateDirectoryTree(".\\Logs\\D_Reports"));
  EXPECT_TRUE(platform::CreateDirectoryTree("C:\\MP_SSD_NODE"));
  EXPECT_TRUE(fs::is_directory(m_dir.File("drives/c/MP_SSD_NODE")));
  m_dir.Write("plain", "x");
  EXPECT_FALSE(platform::CreateDirectoryTree(".\\plain\\sub"));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorPathNotFound);

  EXPECT_FALSE(platform::RemoveDirectory(".\\Logs"));  // not empty
  EXPECT_TRUE(platform::RemoveDirectory(".\\Logs\\D_Reports\\2026"));
  EXPECT_FALSE(fs::exists(m_dir.File("Logs/D_Reports/2026")));
}

TEST_F(FileOps, CopyFileReplacesOrRefuses) {
  m_dir.Write("param.ini", "new");
  m_dir.Write("Product.ini", "old");
  EXPECT_FALSE(platform::CopyFile(".\\param.ini", ".\\PRODUCT.INI", true));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorFileExists);
  EXPECT_EQ(m_dir.Read("Product.ini"), "old");
  EXPECT_TRUE(platform::CopyFile(".\\PARAM.ini", ".\\product.ini", false));
  EXPECT_EQ(m_dir.Read("Product.ini"), "new");
  EXPECT_FALSE(fs::exists(m_dir.File("product.ini")));  // the existing file was replaced
  EXPECT_TRUE(platform::CopyFile(".\\param.ini", ".\\fresh.ini", true));
  EXPECT_EQ(m_dir.Read("fresh.ini"), "new");
  fs::permissions(m_dir.File("fresh.ini"), fs::perms::owner_read);
  EXPECT_FALSE(platform::CopyFile(".\\param.ini", ".\\fresh.ini", false));  // read-only
  EXPECT_EQ(platform::GetLastError(), platform::kErrorAccessDenied);
  EXPECT_TRUE(platform::CopyFile(".\\param.ini", ".\\param.ini", false));
  EXPECT_EQ(m_dir.Read("param.ini"), "new");

  EXPECT_FALSE(platform::CopyFile(".\\missing.ini", ".\\x.ini", false));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
  EXPECT_FALSE(platform::CopyFile(".\\param.ini", ".\\nofolder\\x.ini", false));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorPathNotFound);
  fs::create_directory(m_dir.File("adir"));
  EXPECT_FALSE(platform::CopyFile(".\\param.ini", ".\\adir", false));
  EXPECT_FALSE(platform::CopyFile(".\\adir", ".\\y.ini", false));

  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(m_dir.path())) {
    left.push_back(e.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Product.ini", "adir", "fresh.ini", "param.ini"}));
}

// A FIFO or a device named like a file is refused at once: the copy never waits in open() nor
// copies without end.
TEST_F(FileOps, CopyFileTakesOnlyRegularFiles) {
  ASSERT_EQ(mkfifo(m_dir.File("pipe.ini").c_str(), 0666), 0);
  fs::create_symlink("/dev/null", m_dir.File("null.ini"));
  m_dir.Write("real.ini", "[x]\n");
  fs::create_symlink(m_dir.File("real.ini"), m_dir.File("link.ini"));
  auto copy = std::async(std::launch::async,
                         [] { return platform::CopyFile(".\\pipe.ini", ".\\out.ini", false); });
  if (copy.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    int writer = open(m_dir.File("pipe.ini").c_str(), O_WRONLY | O_NONBLOCK);  // frees the open
    if (writer >= 0) close(writer);
    ADD_FAILURE() << "the copy blocked on a FIFO";
  }
  EXPECT_FALSE(copy.get());
  EXPECT_FALSE(platform::CopyFile(".\\null.ini", ".\\out.ini", false));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorAccessDenied);
  EXPECT_FALSE(fs::exists(m_dir.File("out.ini")));
  EXPECT_TRUE(platform::CopyFile(".\\link.ini", ".\\out.ini", false));
  EXPECT_EQ(m_dir.Read("out.ini"), "[x]\n");

  std::vector<std::string> regular;
  for (const auto& f : platform::FindFiles(".\\*.ini")) {
    if (f.isRegular) regular.push_back(f.name);
  }
  EXPECT_EQ(regular, (std::vector<std::string>{"link.ini", "out.ini", "real.ini"}));
}

TEST_F(FileOps, MoveDeleteSizeAndExistence) {
  m_dir.Write("a.txt", "12345");
  uint64_t size = 0;
  EXPECT_TRUE(platform::GetFileSize(".\\A.TXT", &size));
  EXPECT_EQ(size, 5u);
  EXPECT_FALSE(platform::GetFileSize(".\\none.txt", &size));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
  EXPECT_TRUE(platform::FileExists(".\\a.TXT"));
  EXPECT_FALSE(platform::DirectoryExists(".\\a.txt"));
  EXPECT_TRUE(platform::DirectoryExists(".\\"));
  EXPECT_FALSE(platform::FileExists(".\\"));

  m_dir.Write("b.txt", "b");
  EXPECT_FALSE(platform::MoveFile(".\\a.txt", ".\\B.txt"));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorAlreadyExists);
  EXPECT_TRUE(platform::MoveFile(".\\a.txt", ".\\B.txt", true));
  EXPECT_EQ(m_dir.Read("b.txt"), "12345");
  EXPECT_FALSE(fs::exists(m_dir.File("a.txt")));
  EXPECT_TRUE(platform::MoveFile(".\\b.txt", ".\\B.TXT"));  // a change of case only
  EXPECT_EQ(m_dir.Read("B.TXT"), "12345");
  EXPECT_FALSE(platform::MoveFile(".\\gone.txt", ".\\c.txt"));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);

  EXPECT_TRUE(platform::DeleteFile(".\\b.txt"));
  EXPECT_FALSE(fs::exists(m_dir.File("B.TXT")));
  EXPECT_FALSE(platform::DeleteFile(".\\b.txt"));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
  EXPECT_FALSE(platform::DeleteFile(".\\nofolder\\b.txt"));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorPathNotFound);
  fs::create_directory(m_dir.File("dir"));
  EXPECT_FALSE(platform::DeleteFile(".\\dir"));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorAccessDenied);
}

TEST_F(FileOps, OpenFileAndAtomicWriteUseTheMappedPath) {
  std::FILE* f = platform::OpenFile("C:\\report.txt", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("line\r\n", f);
  std::fclose(f);
  EXPECT_EQ(m_dir.Read("drives/c/report.txt"), "line\r\n");
  EXPECT_EQ(platform::OpenFile(".\\nofolder\\r.txt", "rb"), nullptr);
  EXPECT_EQ(platform::GetLastError(), platform::kErrorPathNotFound);

  // A symbolic link is followed: the file it names is replaced, the link stays.
  m_dir.Write("target.ini", "old");
  fs::create_symlink(m_dir.File("target.ini"), m_dir.File("link.ini"));
  platform::FileStamp stamp;
  ASSERT_TRUE(platform::WriteHostFileAtomically(m_dir.File("link.ini"), "new", false, &stamp));
  EXPECT_TRUE(fs::is_symlink(m_dir.File("link.ini")));
  EXPECT_EQ(m_dir.Read("target.ini"), "new");
  EXPECT_EQ(stamp.size, 3u);
  std::string bytes;
  platform::FileStamp readStamp;
  ASSERT_TRUE(platform::ReadHostFile(m_dir.File("target.ini"), &bytes, &readStamp));
  EXPECT_EQ(bytes, "new");
  EXPECT_EQ(readStamp, stamp);

  // A link (relative, through a second link) to a file not yet there: the file is created and
  // the links stay, so every path to it keeps reaching one file.
  fs::create_directory(m_dir.File("shared"));
  fs::create_symlink("shared/first.ini", m_dir.File("second.ini"));
  fs::create_symlink("store.ini", m_dir.File("shared/first.ini"));
  ASSERT_TRUE(platform::WriteHostFileAtomically(m_dir.File("second.ini"), "made", false));
  EXPECT_TRUE(fs::is_symlink(m_dir.File("second.ini")));
  EXPECT_TRUE(fs::is_symlink(m_dir.File("shared/first.ini")));
  EXPECT_EQ(m_dir.Read("shared/store.ini"), "made");
}

// A writer killed mid-save leaves its temporary file; the next replacement of that file removes
// the ones whose process is gone, and only those.
TEST_F(FileOps, ReplacementRemovesTheTemporaryFilesOfGoneWriters) {
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  std::string dead = ".S.ini." + std::to_string(gone) + ".7.tmp";
  std::string live = ".S.ini." + std::to_string(getppid()) + ".7.tmp";
  const std::vector<std::string> kept = {live, ".S.ini.x1.7.tmp",
                                         ".Other.ini." + std::to_string(gone) + ".1.tmp",
                                         "S.ini." + std::to_string(gone) + ".1.tmp"};
  m_dir.Write(dead, "half");
  for (const std::string& name : kept) m_dir.Write(name, "keep");
  for (bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "copy" : "write");
    m_dir.Write(dead, "half");
    if (copy) {
      m_dir.Write("src.ini", "copied");
      ASSERT_TRUE(platform::CopyFile(".\\src.ini", ".\\S.ini", false));
    } else {
      ASSERT_TRUE(platform::WriteHostFileAtomically(m_dir.File("S.ini"), "new", false));
    }
    EXPECT_FALSE(fs::exists(m_dir.File(dead)));
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(m_dir.File(name))) << name;
  }
}

}  // namespace
