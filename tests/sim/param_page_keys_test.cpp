// The drive's firmware version and date in its system information and its SMART protect mode,
// from the station file.
#include <gtest/gtest.h>

#include <string>

#include "sim/controller.h"
#include "sim/station_file.h"

namespace {

TEST(SimParamPageKeys, VersionInSwappedPairsDateAndProtectMode) {
  sim::StationConfig station;
  std::string error;
  ASSERT_TRUE(sim::ParseStationText(
      "[Station]\nSlots=1\n[Slot1]\nDrive=1\nFwVersion=1A2B\nRdtFwDate=Oct052026\n"
      "SmartProtectMode=3\n",
      &station, &error))
      << error;
  const sim::DriveConfig& config = station.slots.at(0).drive;
  EXPECT_EQ(config.smartProtectMode, 3);
  sim::Controller drive(config);
  uint8_t info[512] = {};
  drive.BuildSystemInfo(info);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(info + 348), 4), "A1B2");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(info + 352), 9), "Oct052026");

  sim::StationConfig plain;
  ASSERT_TRUE(sim::ParseStationText("[Station]\nSlots=1\n[Slot1]\nDrive=1\n", &plain, &error));
  sim::Controller other(plain.slots.at(0).drive);
  uint8_t none[512] = {};
  other.BuildSystemInfo(none);
  // Without the key the version is the running revision's last four characters.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(none + 348), 4), "1000");  // "0100" swapped
  EXPECT_EQ(plain.slots.at(0).drive.smartProtectMode, 0);
}

}  // namespace
