// The program-RAM download with the package entry given by the caller (after a plane change),
// the settings pages' variant that chooses by flash ID, and the message boxes of the loaders'
// checksum failure.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "tests/support/bring_up_station.h"
#include "tests/support/firmware_image_builder.h"
#include "tests/support/ui_driver.h"
#include "tests/support/vendor_trace.h"

namespace {

using testsupport::BringUpStation;
using testsupport::ImageSpec;

std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 17);
  return v;
}

// An image whose program-RAM code tells which one was loaded: one section of n sectors.
std::vector<uint8_t> ImageOfSectors(size_t sectors, bool breakSums = false) {
  ImageSpec spec;
  spec.sections = {Bytes(sectors * 512, static_cast<uint8_t>(sectors))};
  spec.normalCode = Bytes(20480, 3);
  spec.breakPramSum = breakSums;
  spec.breakNormalSum = breakSums;
  return testsupport::BuildImage(spec);
}

std::vector<uint8_t> Stored(const std::vector<uint8_t>& content, bool breakSum = false) {
  return testsupport::Frame(testsupport::ScrambleWithChecksum(content, breakSum));
}

uint32_t PramSizeOf(size_t sectors) { return static_cast<uint32_t>(16384 + sectors * 512); }

class TypedPram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_station.ok()) << m_station.error();
    m_station.m_dir.Write("FW/.keep", "");
    m_station.Ini(".\\param.ini", "Device Info", "ISP_MPBINCode", ".\\FW\\MP.bin");
  }
  void WriteFile(const std::vector<uint8_t>& bytes, const char* name = "MP.bin") {
    ASSERT_TRUE(testsupport::WriteBytes(m_station.m_dir.path() + "/FW/" + name, bytes));
  }
  void Boot() {
    m_station.OnDrive([](sim::Controller& d) {
      d.SetState(sim::FirmwareState::kBoot);
      return 0;
    });
  }
  BringUpStation m_station{"FirmwareState=BOOT\n"};
};

TEST_F(TypedPram, LoadsThePackageEntryNamedExactly) {
  WriteFile(Stored(
      testsupport::BuildPackage({{"8311", ImageOfSectors(1)}, {"8312", ImageOfSectors(2)}})));
  m_station.Ini(".\\paramFDB.ini", "Flash Info", "Flh_MPBinType", "8311");
  std::string debugFile = m_station.m_dir.path() + "/debug.txt";
  platform::SetDebugOutputTarget(debugFile);
  auto worker = testsupport::StartedRunWorker();
  bool loaded = worker->IspMPBinCode("8312");
  platform::SetDebugOutputTarget("");
  ASSERT_TRUE(loaded) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_dwPramCodeSize, PramSizeOf(2)) << "the named entry, not the setting's";
  EXPECT_TRUE(m_station.ReportHas("[ Success ] ISP Program PRAM OK- Total take "));
  std::ifstream in(debugFile);
  std::stringstream debug;
  debug << in.rdbuf();
  EXPECT_NE(debug.str().find("8312"), std::string::npos) << "the type goes to the debugger";

  // Not trimmed: no entry is "8312 ".
  Boot();
  auto padded = testsupport::StartedRunWorker();
  EXPECT_FALSE(padded->IspMPBinCode("8312 "));
  EXPECT_EQ(padded->m_strErrorCode, "S_C06");

  // A single image loads whatever the type.
  WriteFile(Stored(ImageOfSectors(3)));
  Boot();
  auto single = testsupport::StartedRunWorker();
  EXPECT_TRUE(single->IspMPBinCode("XXXX")) << single->m_strErrorMsg;
  EXPECT_EQ(single->m_dwPramCodeSize, PramSizeOf(3));
}

TEST_F(TypedPram, SettingsVariantUsesThePackageIdsWithoutTheFlashDataBase) {
  testsupport::UiDriver ui;
  uint8_t id[7] = {0x98, 0x3C, 0x98, 0xB3, 0x76, 0x72, 0x08};  // the simulated drive's
  uint8_t other[7] = {0x2C, 0xD3, 0x1C, 0x32, 0xC6, 0x00, 0x00};
  testsupport::PackageFlashId mine{"TL02", {}};
  testsupport::PackageFlashId theirs{"TL01", {}};
  std::memcpy(mine.flashId, id, 7);
  std::memcpy(theirs.flashId, other, 7);
  m_station.Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "UseFlashDBFile",
                "1");
  WriteFile(Stored(testsupport::BuildPackage(
                {{"TL01", ImageOfSectors(1)}, {"TL02", ImageOfSectors(2, true)}}, {theirs, mine})),
            "Page.bin");
  auto worker = testsupport::StartedRunWorker();
  ASSERT_TRUE(worker->IspMpBinToPram(".\\FW\\Page.bin", true)) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_dwPramCodeSize, PramSizeOf(2));
  EXPECT_TRUE(ui.MessageTexts().empty());

  // A flash ID the package does not list leaves the image empty.
  WriteFile(Stored(testsupport::BuildPackage({{"TL01", ImageOfSectors(1)}}, {theirs})), "Page.bin");
  Boot();
  auto unlisted = testsupport::StartedRunWorker();
  EXPECT_FALSE(unlisted->IspMpBinToPram(".\\FW\\Page.bin", true));
  EXPECT_EQ(unlisted->m_strErrorCode, "S_C06");
  ASSERT_EQ(ui.MessageTexts().size(), 1u);
  EXPECT_EQ(ui.MessageTexts()[0], unlisted->m_strErrorMsg);
}

// With FlashInfo.ini in the program's folder, UseFlashDBFile decides whether the data base or
// the package's own flash IDs name the image.
TEST_F(TypedPram, SettingsVariantTakesTheFlashDataBaseWhenAskedTo) {
  uint8_t id[7] = {0x98, 0x3C, 0x98, 0xB3, 0x76, 0x72, 0x08};  // the simulated drive's
  testsupport::PackageFlashId mine{"TL02", {}};
  std::memcpy(mine.flashId, id, 7);
  WriteFile(Stored(testsupport::BuildPackage(
                {{"TL01", ImageOfSectors(1)}, {"TL02", ImageOfSectors(2)}}, {mine})),
            "Page.bin");
  const char* info = ".\\Configuration\\System\\FlashInfo.ini";
  m_station.Ini(info, "General Info", "TotalCount", "1");
  m_station.Ini(info, "Flh_0", "Flh_ID", "98 3C 98 B3 76 72 08");
  m_station.Ini(info, "Flh_0", "Flh_MPBinType", "TL01");
  struct Case {
    const char* useFlashDb;
    size_t sectors;
  };
  for (const Case& c : {Case{"1", 1}, Case{"0", 2}}) {
    SCOPED_TRACE(c.useFlashDb);
    m_station.Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "UseFlashDBFile",
                  c.useFlashDb);
    Boot();
    auto worker = testsupport::StartedRunWorker();
    ASSERT_TRUE(worker->IspMpBinToPram(".\\FW\\Page.bin", true)) << worker->m_strErrorMsg;
    EXPECT_EQ(worker->m_dwPramCodeSize, PramSizeOf(c.sectors));
  }
}

TEST(TypedPramSingle, SingleImageLoadsWithoutAskingTheFlashId) {
  BringUpStation station("FirmwareState=BOOT\n");
  ASSERT_TRUE(station.ok()) << station.error();
  station.m_dir.Write("FW/.keep", "");
  ASSERT_TRUE(
      testsupport::WriteBytes(station.m_dir.path() + "/FW/Page.bin", Stored(ImageOfSectors(2))));
  auto worker = testsupport::StartedRunWorker();
  station.StartTrace();
  EXPECT_TRUE(worker->IspMpBinToPram(".\\FW\\Page.bin", true)) << worker->m_strErrorMsg;
  EXPECT_EQ(worker->m_dwPramCodeSize, PramSizeOf(2));
  auto all = testsupport::TracedCommands(station.m_sim.TraceLines());
  EXPECT_TRUE(testsupport::VendorCommands(all, 0x21, 0x14).empty()) << "no flash-ID read";
}

TEST_F(TypedPram, ChecksumFailuresOfTheLoaders) {
  testsupport::UiDriver ui;
  WriteFile(Stored(ImageOfSectors(1), true));
  struct Case {
    const char* name;
    bool (*load)(CSlotWorker&);
    const char* code;
    const char* message;
    bool box;
  };
  const Case cases[] = {
      {"program RAM", [](CSlotWorker& w) { return w.IspToPram(false); }, "S_C04",
       "MP Bin Code Fail", true},
      {"flash", [](CSlotWorker& w) { return w.IspToFlash(false, false, ""); }, "S_F04",
       "MP Bin Code Fail", true},
      {"flash check", [](CSlotWorker& w) { return w.VerifyFlashCode(); }, "S_F04",
       "MP Bin Code Fail!", false},
      {"settings pages", [](CSlotWorker& w) { return w.IspMpBinToPram(".\\FW\\MP.bin", false); },
       "S_C04", "MP Bin Code Fail!!!", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t boxes = ui.MessageTexts().size();
    auto worker = testsupport::StartedRunWorker();
    EXPECT_FALSE(c.load(*worker));
    EXPECT_EQ(worker->m_strErrorCode, c.code);
    EXPECT_EQ(worker->m_strErrorMsg, c.message);
    std::vector<std::string> texts = ui.MessageTexts();
    ASSERT_EQ(texts.size(), boxes + (c.box ? 1 : 0));
    if (c.box) {
      EXPECT_EQ(texts.back().rfind("MP Bin Code Fail", 0), 0u);
    }
  }
}

}  // namespace
