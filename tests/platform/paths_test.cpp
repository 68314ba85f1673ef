#include "platform/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/format.h"
#include "tests/support/temp_dir.h"

namespace {

class Paths : public ::testing::Test {
 protected:
  testsupport::TempDir m_dir;
  platform::StationFolderGuard m_station{m_dir.path()};
  std::string S(const std::string& rest) const { return m_dir.path() + rest; }
};

TEST_F(Paths, WindowsFormsMapIntoTheStationFolder) {
  std::string current = platform::CurrentFolder();
  struct {
    std::string windows;
    std::string host;
  } cases[] = {
      {".\\param.ini", S("/param.ini")},
      {"param.ini", S("/param.ini")},
      {".\\Configuration\\System\\", S("/Configuration/System/")},
      {".\\FW\\..\\.\\x.bin", S("/x.bin")},
      {"Configuration/System/a.ini", S("/Configuration/System/a.ini")},
      {"C:\\MP_SSD_NODE\\AutoMapping.ini", S("/drives/c/MP_SSD_NODE/AutoMapping.ini")},
      {"d:\\Reports\\x.txt", S("/drives/d/Reports/x.txt")},
      {"C:AutoMapping.ini", S("/drives/c/AutoMapping.ini")},
      {"C:\\..\\..\\etc\\passwd", S("/drives/c/etc/passwd")},
      {"\\root.ini", S("/drives/c/root.ini")},
      {"\\\\srv\\share\\f.txt", S("/drives/unc/srv/share/f.txt")},
      {current + "param.ini", S("/param.ini")},
      {Format("%c:\\SATA_Setting.ini", current[0]), S("/drives/c/SATA_Setting.ini")},
      {"/abs/host\\x.ini", "/abs/host/x.ini"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.windows);
    EXPECT_EQ(platform::HostPath(c.windows), c.host);
  }
  EXPECT_TRUE(std::filesystem::is_directory(S("/drives/c")));
}

TEST_F(Paths, CurrentFolderIsTheStationInWindowsForm) {
  std::string expected = "C:" + m_dir.path() + "\\";
  for (char& ch : expected) {
    if (ch == '/') ch = '\\';
  }
  EXPECT_EQ(platform::CurrentFolder(), expected);
  // Callers compare paths built from it without regard to case.
  std::string lower = platform::CurrentFolder();
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (lower != platform::CurrentFolder()) {
    EXPECT_EQ(platform::HostPath(lower + "param.ini"), S("/param.ini"));
  }
  EXPECT_EQ(platform::FullWindowsPath(".\\FW\\MP\\..\\x.bin"),
            platform::CurrentFolder() + "FW\\x.bin");
  EXPECT_EQ(platform::FullWindowsPath("c:/a/./b/"), "c:\\a\\b\\");
  EXPECT_EQ(platform::FullWindowsPath("."), platform::CurrentFolder());
  EXPECT_EQ(platform::StationFolder(), m_dir.path());
}

TEST_F(Paths, ExistingNamesAreFoundWhateverTheirCase) {
  m_dir.Write("Configuration/System/RUZeriSetting.ini", "x");
  EXPECT_EQ(platform::HostPath(".\\CONFIGURATION\\system\\ruzerisetting.INI"),
            S("/Configuration/System/RUZeriSetting.ini"));
  // Beyond the first missing component the caller's spelling is kept.
  EXPECT_EQ(platform::HostPath(".\\configuration\\NewDir\\File.TXT"),
            S("/Configuration/NewDir/File.TXT"));
  // An exact match wins over another case.
  m_dir.Write("a.ini", "1");
  m_dir.Write("A.ini", "2");
  EXPECT_EQ(platform::HostPath(".\\A.ini"), S("/A.ini"));
  EXPECT_EQ(platform::HostPath(".\\a.INI"), S("/A.ini"));  // first in byte order
  // Drive folders resolve case too.
  m_dir.Write("drives/c/MP_SSD_NODE/AutoMapping.ini", "m");
  EXPECT_EQ(platform::HostPath("c:\\mp_ssd_node\\automapping.ini"),
            S("/drives/c/MP_SSD_NODE/AutoMapping.ini"));
}

TEST_F(Paths, DriveFolderComesFromSetterThenEnvironmentThenDefault) {
  EXPECT_EQ(platform::DriveFolder('e'), S("/drives/e"));
  std::filesystem::create_directories(S("/env-e"));
  setenv("ZN_DRIVE_E", S("/env-e").c_str(), 1);
  EXPECT_EQ(platform::HostPath("E:\\f.txt"), S("/env-e/f.txt"));
  platform::SetDriveFolder('E', S("/set-e"));
  EXPECT_EQ(platform::HostPath("e:\\f.txt"), S("/set-e/f.txt"));
  platform::SetDriveFolder('e', "");
  EXPECT_EQ(platform::HostPath("E:\\f.txt"), S("/env-e/f.txt"));
  unsetenv("ZN_DRIVE_E");
  EXPECT_EQ(platform::HostPath("E:\\f.txt"), S("/drives/e/f.txt"));
  EXPECT_EQ(platform::DriveFolder('1'), "");
}

TEST_F(Paths, StationFolderMustExist) {
  EXPECT_FALSE(platform::SetStationFolder(S("/missing")));
  EXPECT_EQ(platform::StationFolder(), m_dir.path());
  m_dir.Write("file", "x");
  EXPECT_FALSE(platform::SetStationFolder(S("/file")));
  EXPECT_EQ(platform::StationFolder(), m_dir.path());
}

TEST_F(Paths, GuardRestoresTheSettings) {
  platform::SetDriveFolder('q', "/somewhere");
  {
    testsupport::TempDir other;
    platform::StationFolderGuard guard(other.path());
    EXPECT_EQ(platform::StationFolder(), other.path());
    EXPECT_EQ(platform::DriveFolder('q'), other.path() + "/drives/q");
  }
  EXPECT_EQ(platform::StationFolder(), m_dir.path());
  EXPECT_EQ(platform::DriveFolder('q'), "/somewhere");
  platform::SetDriveFolder('q', "");
}

TEST_F(Paths, ProgramFolderIsTheRunningProgramsFolder) {
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(platform::ProgramFolder(), exe.substr(0, exe.rfind('/')));
  platform::SetProgramFolder(m_dir.path());
  EXPECT_EQ(platform::ProgramFolder(), m_dir.path());
  platform::SetProgramFolder("");
  EXPECT_EQ(platform::ProgramFolder(), exe.substr(0, exe.rfind('/')));
}

TEST(Wildcards, MatchAsWindowsDoes) {
  struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "abc", true},
      {"*.*", "a.b.c", true},
      {"*", "x", true},
      {"*.bin", "MP.BIN", true},
      {"*.bin", "a.bin.bak", false},
      {"*.bin", "bin", false},
      {"?.ini", "a.ini", true},
      {"?.ini", "ab.ini", false},
      {"a*b*c", "aXXbYc", true},
      {"a*b*c", "aXXbYcd", false},
      {"abc.*", "ABC", true},
      {"abc.*", "abc.ini", true},
      {"#*.bin", "#12.bin", true},
      {"", "", true},
      {"x", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
  EXPECT_LT(platform::CompareNamesNoCase("a.bin", "B.bin"), 0);
  EXPECT_GT(platform::CompareNamesNoCase("_x", "a"), 0);  // '_' sorts after upper-case letters
  EXPECT_TRUE(platform::EqualsNoCase("Param.INI", "param.ini"));
}

}  // namespace
