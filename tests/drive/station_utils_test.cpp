#include "drive/station_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "drive/slot_worker.h"
#include "platform/file_ops.h"
#include "tests/drive/drive_fixture.h"

namespace drivetest {
namespace {

const char* const kSetting = ".\\Configuration\\System\\RUZeriSetting.ini";

class StationUtils : public DriveFixture {};

TEST_F(StationUtils, StationWordsAndDefault) {
  struct Case {
    const char* word;
    int code;
  } cases[] = {{"EraseAll", 0},   {"rdt", 1},     {"RDTResult", 2}, {"CSB", 2},      {"0MB", 2},
               {"MP", 3},         {"EraseMP", 4}, {"FQC", 5},       {"UpdateFW", 6}, {"ReRDT", 7},
               {"SortMP", 8},     {"SortRDT", 9}, {"ScanBB", 10},   {"RMADBG", 11},  {"Foo", 1},
               {"RDTResultX", 2}, {" QC ", 5}};
  for (const Case& c : cases) {
    Ini(kSetting, "General Info", "TestStation", c.word);
    EXPECT_EQ(GetTestStation(), c.code) << c.word;
  }
  EXPECT_EQ(GetStageFolderName(12), "04_MP");
  EXPECT_EQ(GetStageFolderName(0), "01_EraseAll");
  EXPECT_EQ(GetStageFolderName(11), "12_RMADBG");
}

TEST_F(StationUtils, EraseTypeFromPretestStationAndDebugOverride) {
  struct Case {
    const char* pretest;
    const char* station;
    int type;
  } cases[] = {{"2", "MP", 9},  {"0", "SortMP", 5}, {"0", "QC", 0},      {"1", "QC", 5},
               {"3", "RDT", 1}, {"0", "ReRDT", 1},  {"0", "EraseAll", 9}};
  for (const Case& c : cases) {
    Ini(".\\param.ini", "Options", "Pretest", c.pretest);
    Ini(kSetting, "General Info", "TestStation", c.station);
    EXPECT_EQ(GetEraseType(), c.type) << c.pretest << " " << c.station;
  }
  Ini(".\\Configuration\\System\\Debug.ini", "DEBUG", "EraseType", "3");
  EXPECT_EQ(GetEraseType(), 3);
}

TEST_F(StationUtils, FlashMapAndCeTypeList) {
  Ini(kSetting, "General Info", "BoardType", "None");
  EXPECT_EQ(GetBoardFlashMapIni(0), "");
  Ini(kSetting, "General Info", "BoardType", "B1");
  EXPECT_EQ(GetBoardFlashMapIni(0), "");  // no FlashNo
  Ini(kSetting, "General Info", "FlashNo", "F4");
  m_dir.Write("Configuration/Flash Map Cfg/b1.ini", "[F4]\r\nCE2= U12 \r\n");
  EXPECT_EQ(GetBoardFlashMapIni(2), "U12");

  Ini(kSetting, "General Info", "FlashTypeFile", "types.ini");
  Ini(kSetting, "General Info", "FlashCEType", "T1");
  m_dir.Write("Configuration/Flash Map Cfg/types.ini",
              "[T1]\r\nF0=CE0,CE1,CE3;CE4,\r\nF2=CE9,\r\n");
  EXPECT_EQ(GetFlashCETypeList(), (1u << 0) | (1u << 1) | (1u << 3) | (1u << 9));
}

TEST_F(StationUtils, MakeDirectoryPathAndFolderSize) {
  EXPECT_EQ(MakeDirectoryPath(".\\a\\b\\c"), 1);
  EXPECT_TRUE(platform::DirectoryExists(".\\a\\b\\c"));
  EXPECT_EQ(MakeDirectoryPath(".\\a\\b\\c"), 1);
  m_dir.Write("a/one.bin", std::string(10, 'x'));
  m_dir.Write("a/b/two.bin", std::string(5, 'x'));
  EXPECT_EQ(GetFolderSize(".\\a"), 15u);
  EXPECT_EQ(GetFolderSize(".\\missing"), 0u);
  m_dir.Write("file", "x");
  EXPECT_EQ(MakeDirectoryPath(".\\file\\sub"), 0);
}

TEST_F(StationUtils, CaptionFileByLanguage) {
  const char* files[] = {".\\Configuration\\System\\ENG.ini", ".\\Configuration\\System\\CHS.ini",
                         ".\\Configuration\\System\\CHT.ini"};
  for (int language = 1; language <= 3; ++language) {
    Ini(kSetting, "General Info", "Language", std::to_string(language));
    EXPECT_EQ(GetLanguageIniPath(), files[language - 1]);
  }
}

// Without a Language setting the session's locale chooses: only Chinese of Taiwan and of China
// have their own caption files.
TEST_F(StationUtils, CaptionFileBySystemLanguage) {
  const char* saved = std::getenv("LANG");
  std::string kept = saved ? saved : "";
  const struct {
    const char* lang;
    const char* file;
  } cases[] = {
      {"zh_TW.UTF-8", "CHT.ini"}, {"zh_TW", "CHT.ini"},      {"zh_CN.GB2312", "CHS.ini"},
      {"zh_CN", "CHS.ini"},       {"zh_HK.UTF-8", "ENG.ini"}, {"zh_SG.GBK", "ENG.ini"},
      {"zh_MO", "ENG.ini"},       {"en_US.UTF-8", "ENG.ini"}, {"", "ENG.ini"},
  };
  for (const char* language : {"0", "7"}) {
    Ini(kSetting, "General Info", "Language", language);
    for (const auto& c : cases) {
      setenv("LANG", c.lang, 1);
      EXPECT_EQ(GetLanguageIniPath(), std::string(".\\Configuration\\System\\") + c.file)
          << c.lang << " Language=" << language;
    }
  }
  if (saved) {
    setenv("LANG", kept.c_str(), 1);
  } else {
    unsetenv("LANG");
  }
}

TEST_F(StationUtils, SafePathComponentKeepsTextButNotSeparators) {
  EXPECT_EQ(SafePathComponent("SN-123_A.b"), "SN-123_A.b");
  EXPECT_EQ(SafePathComponent("a/b\\c:d"), "a_b_c_d");
  EXPECT_EQ(SafePathComponent(".."), "__");
  EXPECT_EQ(SafePathComponent("x...y"), "x___y");
}

class Volumes : public DriveFixture {};

TEST_F(Volumes, LocksLowestLetterOfTheDriveSkippingCdromAndSystemLetters) {
  // Port 1's drive is device number 3.
  m_drive->volumes = {
      {'C', {3, false}}, {'E', {3, true}}, {'F', {5, false}}, {'G', {3, false}}, {'H', {3, false}}};
  CSlotWorker worker(1, 1, 1, ".\\Rep", nullptr, nullptr);
  EXPECT_FALSE(worker.DismountAndUnlockVolume());  // nothing locked yet
  ASSERT_TRUE(worker.LockVolume());
  EXPECT_TRUE(m_drive->volumes.at('G').locked);
  EXPECT_FALSE(m_drive->volumes.at('C').locked);
  EXPECT_FALSE(m_drive->volumes.at('E').locked);
  ASSERT_TRUE(worker.DismountAndUnlockVolume());
  EXPECT_TRUE(m_drive->volumes.at('G').dismounted);
  EXPECT_FALSE(m_drive->volumes.at('G').locked);
  EXPECT_FALSE(worker.DismountAndUnlockVolume());

  ASSERT_TRUE(worker.DeleteDriveLayout());
  EXPECT_TRUE(m_drive->volumes.at('G').layoutDeleted);

  char letter = 0;
  EXPECT_FALSE(worker.DriveLetterOfDeviceNumber(platform::GetLogicalDrives(), 9, &letter));
  m_drive->volumes = {{'C', {3, false}}};
  EXPECT_FALSE(worker.LockVolume());
}

}  // namespace
}  // namespace drivetest
