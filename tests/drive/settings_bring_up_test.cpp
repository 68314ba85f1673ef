// The settings pages' bring-up against the simulated drive: a drive in boot code gets the MP code
// loaded into RAM; a drive running flash firmware is forced to boot code first.
#include <gtest/gtest.h>

#include <string>

#include "drive/station_utils.h"
#include "tests/support/bring_up_station.h"
#include "tests/support/firmware_image_builder.h"
#include "ui/headless/headless_backend.h"

namespace {

using testsupport::BringUpStation;

std::string WriteImage(BringUpStation& station) {
  testsupport::ImageSpec spec;
  spec.sections = {std::vector<uint8_t>(4096, 0x3C)};
  station.m_dir.Write("FW/.keep", "");
  EXPECT_TRUE(testsupport::WriteBytes(
      station.m_dir.path() + "/FW/Page.bin",
      testsupport::Frame(testsupport::ScrambleWithChecksum(testsupport::BuildImage(spec)))));
  return ".\\FW\\Page.bin";
}

TEST(SettingsBringUp, LoadsTheMpCodeIntoRamWhateverCodeRuns) {
  for (const char* state : {"BOOT", "MPFW"}) {
    SCOPED_TRACE(state);
    BringUpStation station(std::string("FirmwareState=") + state + "\n");
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(kRUZeriSettingPath, "General Info", "TestStation", "MP");
    CSlotWorker worker(1, 11, WriteImage(station), false, true);
    EXPECT_TRUE(worker.OpenDeviceForSettings(true, false, "", false))
        << worker.m_strErrorCode << " " << worker.m_strErrorMsg;
    EXPECT_EQ(station.OnDrive([](sim::Controller& d) { return d.State(); }),
              sim::FirmwareState::kMCode);
  }
}

TEST(SettingsBringUp, FailuresAreShownToTheOperator) {
  ui::headless::HeadlessBackend backend;
  ui::SetBackend(&backend);
  BringUpStation station("FirmwareState=BOOT\n");
  ASSERT_TRUE(station.ok());
  CSlotWorker worker(1, 11, ".\\FW\\Missing.bin", false, true);
  EXPECT_FALSE(worker.OpenDeviceForSettings(true, false, "", false));
  ui::SetBackend(nullptr);
  std::vector<ui::headless::MessageBoxRecord> boxes = backend.MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Create MP BIN File handle Failed: INVALID_HANDLE_VALUE.");
  EXPECT_EQ(boxes[1].text, "ISP Failed.\r\n .\\FW\\Missing.bin");
  EXPECT_EQ(boxes[1].title, ui::AppTitle());  // given none, the application's caption
}

}  // namespace
