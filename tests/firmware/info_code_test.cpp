// The info-code update and the ISP-code erase against the simulated drive, which keeps the info
// code it is sent.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/clock.h"
#include "tests/support/bring_up_station.h"

namespace {

using testsupport::BringUpStation;
using InfoCode = std::array<uint8_t, 512>;

InfoCode DriveInfoCode(BringUpStation& station) {
  return station.OnDrive([](sim::Controller& d) { return d.InfoCode(); });
}

TEST(UpdateInfoCode, MarkNameAndDateOverWhatWasRead) {
  struct Case {
    const char* name;
    int setCustomFwName;
    const char* stored;  // bytes 79-86; null: 78-86 stay as read
  };
  const Case cases[] = {
      {"ABCDEFGH", 1, "BADCFEHG"},
      {"ABCDEFGHI", 1, "BADCFEHG"},  // cut to the field, 87-88 untouched
      {"ABC", 1, "BA C    "},
      {"ABCDEFGH", 0, nullptr},
  };
  platform::FixedDateGuard date(2026, 12, 25, 13, 45);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + std::to_string(c.setCustomFwName));
    BringUpStation station("FirmwareState=MPCODE\n");
    ASSERT_TRUE(station.ok());
    station.Ini(".\\param.ini", "Options", "Set Firmware Name", c.name);
    station.Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "SetCustomFwName",
                std::to_string(c.setCustomFwName));
    InfoCode before = DriveInfoCode(station);
    auto worker = testsupport::StartedRunWorker();
    ASSERT_TRUE(worker->UpdateInfoCode()) << worker->m_strErrorMsg;
    InfoCode after = DriveInfoCode(station);

    EXPECT_EQ(std::string(after.begin(), after.begin() + 6), "Kestro");
    if (c.stored != nullptr) {
      EXPECT_EQ(after[78], 0x33);
      EXPECT_EQ(std::string(after.begin() + 79, after.begin() + 87), c.stored);
    } else {
      EXPECT_TRUE(std::equal(after.begin() + 78, after.begin() + 87, before.begin() + 78));
    }
    EXPECT_EQ(after[506], 0xC6);
    EXPECT_EQ(after[507], 0xB9);
    EXPECT_EQ(after[508], 0xB5);
    // Everything else is what the drive held.
    for (size_t i = 6; i < 512; ++i) {
      if ((i >= 78 && i <= 86) || (i >= 506 && i <= 508)) continue;
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
    EXPECT_TRUE(std::equal(after.begin(), after.end(), worker->m_pInfoBlock2));
  }
}

TEST(UpdateInfoCode, CommandFailuresShareOneCode) {
  struct Case {
    const char* fault;
    bool erase;
    const char* message;
  };
  const Case cases[] = {
      {"FailCommand=21:29\n", false, "Update Info Code - Read fail!!!"},
      {"FailCommand=31:29\n", false, "Update Info Code - Write fail!!!"},
      {"FailCommand=21:46\n", true, "Erase ISP Code fail!!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    BringUpStation station("FirmwareState=MPCODE\n" + std::string(c.fault));
    ASSERT_TRUE(station.ok()) << station.error();
    auto worker = testsupport::StartedRunWorker();
    EXPECT_FALSE(c.erase ? worker->EraseIspCode() : worker->UpdateInfoCode());
    EXPECT_EQ(worker->m_strErrorCode, "M_x04");
    EXPECT_EQ(worker->m_strErrorMsg, c.message);
    EXPECT_TRUE(station.ReportHas(c.message));
  }
}

TEST(EraseIspCode, TheDriveBootsItsBootCodeAfterwards) {
  BringUpStation station("FirmwareState=MPFW\n");
  ASSERT_TRUE(station.ok());
  auto worker = testsupport::StartedRunWorker();
  ASSERT_TRUE(worker->EraseIspCode()) << worker->m_strErrorMsg;
  sim::FirmwareState state = station.OnDrive([](sim::Controller& d) {
    d.PowerOff();
    d.PowerOn();
    return d.State();
  });
  EXPECT_EQ(state, sim::FirmwareState::kBoot);
}

}  // namespace
