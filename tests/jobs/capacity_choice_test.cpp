#include "firmware/capacity_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/support/temp_dir.h"

namespace {

class CapacityChoiceTest : public ::testing::Test {
 protected:
  CapacityChoiceTest() : m_station(m_dir.path()) {
    platform::CreateDirectoryTree(".\\Configuration\\System");
  }
  void Settings(const char* singleCe, const char* capacity, const char* sizes,
                const char* percentKey, const char* percents) {
    platform::WritePrivateProfileStringA("Flash Info", "Flh_SingleCE_Capacity", singleCe,
                                         ".\\paramFDB.ini");
    platform::WritePrivateProfileStringA("General Info", "Capacity", capacity,
                                         ".\\Configuration\\System\\RUZeriSetting.ini");
    platform::WritePrivateProfileStringA("Options", "AutoCapacity_SizeArray", sizes,
                                         ".\\paramFDB.ini");
    platform::WritePrivateProfileStringA("Options", percentKey, percents, ".\\paramFDB.ini");
  }
  capacity::NoteWriter Notes() {
    return [this](const std::string& note) { m_notes.push_back(note); };
  }

  testsupport::TempDir m_dir;
  platform::StationFolderGuard m_station;
  std::vector<std::string> m_notes;
};

TEST_F(CapacityChoiceTest, LargestFittingSizeWithAPercentageWins) {
  // 8 CEs of 32768: 256 GB physical; "default" limits to 240; pairs (480,0) (240,5) (120,10).
  Settings("32768", "default", "120, 480 240", "AutoCapacity_MaxBadPercent_8CE", "10,0,5");
  EXPECT_EQ(capacity::GetCapacity(8, 8 * 32768, Notes()), 240u);
  EXPECT_TRUE(m_notes.empty());

  struct Case {
    const char* singleCe;
    const char* limit;
    const char* sizes;
    const char* percents;
    uint32_t expected;
  } cases[] = {
      // Exactly 960 GB physical: "default" gives 896, the comparison being strict.
      {"122880", "", "960 896", "1 2", 896},
      {"122880", "MaxSize", "960 896", "1 2", 960},
      {"122880", "0", "960 896", "1 2", 960},  // a numeric 0 disables the limit
      {"122880", "900", "960 896", "1 2", 896},
      {"122880", "MaxSize", "960 896", "0 2", 896},    // 960 pairs with 0 and is never chosen
      {"122880", "MaxSize", "960 896 480", "1", 960},  // unpaired sizes are ignored
      {"122880", "MaxSize", "", "1 2", 0},
      {"896", "default", "7", "1", 7},  // 7 GB physical: no standard size below, so no limit
  };
  for (const Case& c : cases) {
    Settings(c.singleCe, c.limit, c.sizes, "AutoCapacity_MaxBadPercent_8CE", c.percents);
    EXPECT_EQ(capacity::GetCapacity(8, 0, nullptr), c.expected)
        << c.singleCe << " " << c.limit << " " << c.sizes << " / " << c.percents;
  }
}

TEST_F(CapacityChoiceTest, DifferingPhysicalSizeIsNotedAndTheSettingsProductUsed) {
  Settings("32768", "MaxSize", "240", "AutoCapacity_MaxBadPercent_4CE", "5");
  EXPECT_EQ(capacity::GetCapacity(4, 1000, Notes()), 0u);  // 128 GB from the settings
  EXPECT_EQ(capacity::GetCapacity(4, 1000, Notes()), 0u);
  EXPECT_EQ(m_notes, (std::vector<std::string>{"PhysicalSize 1000 != 131072",
                                               "PhysicalSize 1000 != 131072"}));
}

TEST_F(CapacityChoiceTest, SelectAutoCapacityGivesThePercentageOfTheFirstSizeNotAbove) {
  Settings("32768", "", "240 480 120", "AutoCapacity_MaxBadPercent_4CE", "5 10 2");
  EXPECT_EQ(capacity::SelectAutoCapacity(4, 300, Notes()), 5);
  EXPECT_EQ(capacity::SelectAutoCapacity(4, 100, Notes()), 10);
  EXPECT_EQ(capacity::SelectAutoCapacity(4, 480, Notes()), 2);
  EXPECT_EQ(m_notes.front(), "Select AutoCapacity_MaxBadPercent_4CE");
  m_notes.clear();
  EXPECT_EQ(capacity::SelectAutoCapacity(2, 300, Notes()), 0);  // no list for 2 CEs
  EXPECT_EQ(m_notes, std::vector<std::string>{"Select AutoCapacity_MaxBadPercent_2CE"});
}

TEST(CapacityLists, TokensSplitAtBlanksAndCommasAndStopAtTheFirstNonDigit) {
  EXPECT_EQ(capacity::ParseSizeList(" 480,,240  120GB x "),
            (std::vector<uint32_t>{480, 240, 120, 0}));
  EXPECT_EQ(capacity::ParsePercentList("5 300 -1"), (std::vector<uint8_t>{5, 44, 255}));
}

}  // namespace
