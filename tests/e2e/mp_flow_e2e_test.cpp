// The demo station's MP run from Start: every drive is taken from its flash firmware to a
// finished product (new serial number, good-card mark, the demo's MP image in flash) and its
// cell shows the pass text; drives that fail stop with their code in numeric form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/station_app.h"
#include "drive/error_codes.h"
#include "drive/ini_access.h"
#include "jobs/run_globals.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "sim/controller.h"
#include "sim/station.h"
#include "tests/app/app_fixture.h"
#include "tests/app/page_fixture.h"
#include "tests/e2e/demo_run.h"
#include "ui/color_edit.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;

using e2etest::kDemoDrives;

// A copy of the demo station run headless: Scan, then Start.
class MPDemo : public ::testing::Test, public e2etest::DemoRun {};

// Each text found after the one before it.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts) {
  size_t at = 0;
  for (const std::string& part : parts) {
    size_t found = text.find(part, at);
    ASSERT_NE(found, std::string::npos) << "\"" << part << "\" after offset " << at;
    at = found + part.size();
  }
}

TEST_F(MPDemo, EveryDriveBecomesAFinishedProduct) {
  RunDemo("");
  CPropertyPage_ZNMP& page = Page();
  EXPECT_EQ(page.m_StartedSlotList, kDemoDrives);
  std::vector<std::string> serials;
  for (int slot : kDemoDrives) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(page.m_strResultCode[slot - 1], "0_00");
    EXPECT_EQ(g_SlotTestState[slot - 1].load(), kSlotPass);
    const std::string& cell = m_cells[slot - 1];
    EXPECT_EQ(cell.rfind("Pass*61057 MB*59(64) GB*", 0), 0u) << cell;
    EXPECT_NE(cell.find("*FW Date: 20261201A"), std::string::npos) << cell;
    std::string report = Report(slot);
    std::string volume = slot == 1 ? "   Drive Letter are Locked." : "Drive Letter are Not Locked.";
    ExpectInOrder(report, {std::string(60, '*'), volume, "ROM mode",
                           "Run info CE map=", "flash num=4, ssd size=",
                           "[ Success ] PreFormat-WriteInfo process OK.- Total take ",
                           "[ Success ] GoodCard Mark OK.",
                           "[ Success ] MP PreTest Process Total take(sec): ", "[ End ] Time: "});
    // The drive leaves with the demo's MP image in flash, its good-card mark and a new serial.
    EXPECT_EQ(OnSlot(slot, [](sim::Controller& d) { return d.Config().firmware; }), "SBFB1001");
    uint8_t block[512] = {};
    OnSlot(slot, [&](sim::Controller& d) { return d.GetInfo().Read(0, block, sizeof block); });
    EXPECT_EQ(block[511], 0x01);
    std::string serial(reinterpret_cast<const char*>(block + 18), 20);
    EXPECT_EQ(serial.find("ZN7408D"), std::string::npos) << serial;
    serials.push_back(serial);
  }
  for (size_t i = 1; i < serials.size(); ++i) EXPECT_NE(serials[i], serials[i - 1]);
  EXPECT_EQ(driveini::ReadInt(page.m_strTotalLog, "Total Results", "Total", -1), 5);
  EXPECT_EQ(driveini::ReadInt(page.m_strTotalLog, "Total Results", "Good", -1), 5);
  // The volume the flow locked is free again.
  std::string unlock = Report(1);
  EXPECT_EQ(unlock.find("UN Lock Drive Fail"), std::string::npos);
}

TEST_F(MPDemo, DrivesThatFailStopWithTheirCodes) {
  RunDemo("\n[Slot2]\nKeyRefused=1\n[Slot3]\nPramCrcFail=1\n");
  CPropertyPage_ZNMP& page = Page();
  EXPECT_EQ(page.m_strResultCode[1], "I_V01");
  EXPECT_EQ(page.m_strResultCode[2], "I_C0Ba");
  EXPECT_EQ(m_cells[1].rfind(ErrorCodeNumberText("I_V01"), 0), 0u) << m_cells[1];
  EXPECT_EQ(m_cells[2].rfind(ErrorCodeNumberText("I_C0Ba"), 0), 0u) << m_cells[2];
  for (int slot : {1, 4, 6}) EXPECT_EQ(page.m_strResultCode[slot - 1], "0_00") << slot;
  EXPECT_EQ(driveini::ReadInt(page.m_strTotalLog, "Total Results", "Total", -1), 5);
  EXPECT_EQ(driveini::ReadInt(page.m_strTotalLog, "Total Results", "Good", -1), 3);
  EXPECT_EQ(driveini::ReadInt(page.m_strTotalLog, "Total Results", "Bad", -1), 2);
}

}  // namespace
