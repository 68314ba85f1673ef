// The station every parameter-page test starts from: a temporary station folder with
// .\param.ini naming an MP image whose flash table holds the default drive's flash, the headless
// UI, and the page itself.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/route_state.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "settings/parameter_files.h"
#include "settings/third_page.h"
#include "tests/support/firmware_image_builder.h"
#include "tests/support/flash_package.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_driver.h"

namespace thirdpage {

using namespace settings;

// The simulated station's default flash: 98 3c 98 b3 76 72 08, 4 flashes.
inline const std::array<uint8_t, 7> kDefaultId = {0x98, 0x3c, 0x98, 0xb3, 0x76, 0x72, 0x08};
inline const char* kDefaultIdText = "98 3c 98 b3 76 72 08";

inline std::vector<uint8_t> GoodImage(bool rdt = false) {
  testsupport::ImageSpec spec;
  spec.rdt = rdt;
  spec.normalCode.assign(1024, 0x5A);
  return testsupport::BuildImage(spec);
}

struct Station {
  Station() : guard(dir.path()) {
    platform::SetProfileFlush(false);
    dir.Write("Configuration/System/.keep", "");
    g_CurrentFolder = platform::CurrentFolder();
    ResetParamPaths();
    gbU2AMode = 1;
    Tool("General Info", "TestStation", "MP");
    // 131072 MB (index 5), 4 flashes.
    records.push_back(testsupport::MakeFlashRecord(1, "TH58", kDefaultId, 5, 4));
    WriteMpImage("FW/MP/15002C.bin", {GoodImage()}, records);
    Param("Device Info", "ISP_MPBINCode", ".\\FW\\MP\\15002C.bin");
  }
  ~Station() {
    page.DestroyWindow();
    platform::SetProfileFlush(true);
  }
  void WriteMpImage(const std::string& name, const std::vector<std::vector<uint8_t>>& images,
                    const std::vector<testsupport::FlashRecordBytes>& recs, int64_t count = -1) {
    std::vector<uint8_t> bytes =
        testsupport::ScrambleWithChecksum(testsupport::BuildFlashPackage(images, recs, count));
    dir.Write(name, std::string(bytes.begin(), bytes.end()));
  }
  static void Tool(const char* section, const char* key, const std::string& value) {
    driveini::WriteText(kRUZeriSettingPath, section, key, value);
  }
  static void Param(const char* section, const char* key, const std::string& value) {
    driveini::WriteText(".\\param.ini", section, key, value);
  }
  static std::string Read(const std::string& file, const char* section, const char* key) {
    return driveini::ReadText(file, section, key, "<none>", 512);
  }
  void Open() {
    page.Create();
    page.OnSetActive();
  }
  // "Edit" without Password.cfg.
  void Edit() { ASSERT_TRUE(ui.Click(page, kIdcEdit)); }
  ui::Control* C(int id) { return page.GetDlgItem(id); }
  std::string Text(int id) { return page.GetDlgItemText(id); }
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const ui::ListItem& item : C(kIdcMessages)->Items()) out.push_back(item.text);
    return out;
  }

  testsupport::TempDir dir;
  platform::StationFolderGuard guard;
  testsupport::UiDriver ui;
  std::vector<testsupport::FlashRecordBytes> records;
  CThirdPropertyPage page;
};

}  // namespace thirdpage
