// The bad-table page on a simulated station: the port list, the start of a task, and each task's
// status line and files against the simulated drive.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drive/slot_worker.h"
#include "platform/file_ops.h"
#include "platform/host_identity.h"
#include "sim/controller.h"
#include "tests/support/ata_trace.h"
#include "tests/support/demo_images.h"
#include "tests/support/sim_slot_fixture.h"
#include "tests/support/ui_driver.h"
#include "viewers/bad_table_page.h"

namespace {

using testsupport::SimSlotStation;
using testsupport::UiDriver;
using Page = CPropertyPage_DBT;

constexpr const char* kMapFile = "drives/c/MP_SSD_NODE/AutoMapping.ini";

class BadTable : public ::testing::Test {
 public:
  explicit BadTable(const std::string& keys = "", const std::string& stationKeys = "",
                    uint32_t drives = 1)
      : m_station(drives == 1 ? testsupport::OneSlotStation(keys, stationKeys)
                              : testsupport::SimDrives(drives),
                  1000, testsupport::RunFolders(), drives) {}

  void SetUp() override {
    ASSERT_TRUE(m_station.ok()) << m_station.error();
    platform::SetComputerNameOverride("STATION1");
    std::vector<uint8_t> image = testsupport::DemoMpBinFile();
    m_station.m_dir.Write("FW/MP_Demo.bin", std::string(image.begin(), image.end()));
    m_station.m_dir.Write("out/.keep", "");
    m_station.Ini(".\\param.ini", "Device Info", "ISP_MPBINCode",
                  std::string(".\\") + testsupport::kDemoMpBinName);
    m_station.Ini(".\\param.ini", "General Info", "WorkingNo", "W1");
    m_station.m_dir.Write(kMapFile, "");
    ASSERT_TRUE(m_page.Create());
  }
  void TearDown() override {
    m_page.JoinTask();
    m_page.DestroyWindow();
  }

  // Drops the port list down and picks port 1.
  void ChoosePort() {
    ASSERT_TRUE(m_driver.DropDown(m_page, Page::kIdPort));
    ASSERT_TRUE(m_driver.Pick(m_page, Page::kIdPort, "1"));
    ASSERT_EQ(m_page.m_nPort, 1);
  }
  // Presses a task button and waits for its thread; returns the status line.
  std::string Run(int button) {
    EXPECT_TRUE(m_driver.Click(m_page, button));
    m_page.JoinTask();
    m_driver.Pump();
    return m_page.GetDlgItemText(Page::kIdStatus);
  }
  std::string Read(const std::string& name) const { return m_station.m_dir.Read(name); }
  bool Exists(const std::string& name) const {
    return platform::FileExists(m_station.m_dir.path() + "/" + name);
  }
  std::vector<uint8_t> Param() {
    return m_station.OnDrive([](sim::Controller& d) {
      auto p = d.GetBbt().Param();
      return std::vector<uint8_t>(p.begin(), p.end());
    });
  }

  SimSlotStation m_station;
  UiDriver m_driver;
  Page m_page;
};

TEST_F(BadTable, GetBbtSavesTheListFileAndTheTableImage) {
  ChoosePort();
  m_driver.AnswerFileDialog(".\\out\\x.txt");
  ASSERT_TRUE(m_driver.Click(m_page, Page::kIdGetBbt));
  // The task waits for its save dialog, which only this thread can show: it is still running.
  for (int id :
       {Page::kIdPort, Page::kIdGetBbt, Page::kIdWriteBbt, Page::kIdEraseAll, Page::kIdOpenFile}) {
    EXPECT_FALSE(m_page.GetDlgItem(id)->IsWindowEnabled()) << id;
  }
  EXPECT_TRUE(m_page.GetDlgItem(Page::kIdZnBbt)->IsWindowEnabled());
  m_page.JoinTask();
  EXPECT_EQ(m_page.GetDlgItemText(Page::kIdStatus),
            "Pass(CheckSum OK, from RDT), please re-plug in!!");
  std::string list = Read("out/x.txt");
  EXPECT_NE(list.find("[BBT Parameter]"), std::string::npos);
  EXPECT_NE(list.find("// Done"), std::string::npos);
  std::string image = Read("out/x.dll");
  std::vector<uint8_t> param = Param();
  uint32_t sectors = param[46] | param[47] << 8;
  ASSERT_EQ(image.size(), sectors * 512u + 128u);
  EXPECT_EQ(std::memcmp(image.data(), param.data(), 64), 0);
  EXPECT_EQ(image.compare(64, 4, "ZNRT"), 0);
  EXPECT_GT(m_page.GetDlgItem(Page::kIdText)->GetCount(), 0);
  // The RDT record's dynamic CE map went to the drive.
  EXPECT_EQ(m_station.OnDrive([](sim::Controller& d) { return d.CeMapSet(); }), 0x000F);
  for (int id :
       {Page::kIdPort, Page::kIdGetBbt, Page::kIdWriteBbt, Page::kIdEraseAll, Page::kIdOpenFile}) {
    EXPECT_TRUE(m_page.GetDlgItem(id)->IsWindowEnabled()) << id;
  }
  EXPECT_NE(Read("W1_STATION1/QC/D_Reports/STATION1_1_Report.txt").size(), 0u);
}

struct LineCase {
  const char* keys;
  bool znBbt;
  const char* line;
};

class BadTableLine : public ::testing::TestWithParam<LineCase> {};

// Each station answers Get BBT with its own line; the controls come back after every one.
TEST_P(BadTableLine, GetBbtEndsInItsLine) {
  const LineCase& c = GetParam();
  struct T : BadTable {
    explicit T(const char* keys) : BadTable(keys) {}
    void TestBody() override {}
  } t(c.keys);
  t.SetUp();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  if (std::string(c.line) == "Fail, 0x300, Get Bad Table fail!!") {
    t.m_station.OnDrive([](sim::Controller& d) {
      d.GetBbt().RemoveParam();
      return 0;
    });
  }
  t.ChoosePort();
  t.m_page.CheckDlgButton(Page::kIdZnBbt, c.znBbt ? 1 : 0);
  t.m_driver.AnswerFileDialog(".\\out\\y.txt");
  EXPECT_EQ(t.Run(Page::kIdGetBbt), c.line);
  for (int id :
       {Page::kIdPort, Page::kIdGetBbt, Page::kIdWriteBbt, Page::kIdEraseAll, Page::kIdOpenFile}) {
    EXPECT_TRUE(t.m_page.GetDlgItem(id)->IsWindowEnabled()) << id;
  }
  if (!c.znBbt && std::string(c.line).rfind("Pass", 0) == 0) {
    EXPECT_EQ(t.Read("out/y.sot").size() % (16 * 512), 0u);
    EXPECT_GT(t.Read("out/y.sot").size(), 0u);
    EXPECT_FALSE(t.Exists("out/y.dll"));
  }
  t.TearDown();
}

INSTANTIATE_TEST_SUITE_P(
    Stations, BadTableLine,
    ::testing::Values(LineCase{"FailCommand=21:61\n", true, "Fail, 0x42B, IC ver Error"},
                      LineCase{"NoRDTInfo=1\n", true,
                               "Pass(CheckSum Fail, Not from RDT), please re-plug in!!"},
                      LineCase{"", false, "Pass(CheckSum Fail, Not from RDT), please re-plug in!!"},
                      LineCase{"", true, "Fail, 0x300, Get Bad Table fail!!"},
                      LineCase{"FailCommand=21:47\n", false, "Fail, 0x340, Get Bad Table fail!!"}));

// One CE of one plane: the whole checked length of the table lies inside it.
class BadTableOneCe : public BadTable {
 public:
  BadTableOneCe() : BadTable("CE=1\nPlanes=1\nBadBlocks=0:5,0:9\n") {}
};

TEST_F(BadTableOneCe, WriteBbtTakesTheListFileWithTheDrivesRecord) {
  ChoosePort();
  m_driver.AnswerFileDialog(".\\out\\own.txt");
  ASSERT_EQ(Run(Page::kIdGetBbt), "Pass(CheckSum OK, from RDT), please re-plug in!!");
  auto table = [&] {
    return m_station.OnDrive([](sim::Controller& d) { return d.GetBbt().Table(); });
  };
  std::vector<uint8_t> before = table();

  m_station.m_sim.StartTrace();
  m_driver.CancelFileDialog();
  EXPECT_EQ(Run(Page::kIdWriteBbt), "Fail, 0xFFF, Load BBT File:  failed!!!");
  for (const std::string& line : m_station.m_sim.TraceLines()) {
    EXPECT_EQ(line.find(" OUT ") != std::string::npos && line.find(" 81 ") != std::string::npos,
              false)
        << line;
  }

  m_driver.AnswerFileDialog(".\\out\\own.txt");
  EXPECT_EQ(Run(Page::kIdWriteBbt), "Pass, please re-plug in!!");
  EXPECT_TRUE(m_driver.MessageTexts().empty()) << "written without a question";
  std::vector<uint8_t> after = table();
  ASSERT_EQ(after.size(), before.size());
  auto index = [&](uint32_t block) {
    return m_station.OnDrive([&](sim::Controller& d) { return d.GetBbt().IndexOf(0, block); });
  };
  for (uint32_t block : {5u, 9u}) {
    EXPECT_NE(before[index(block)], 0) << block;
    EXPECT_NE(after[index(block)], 0) << block;
  }
  for (uint32_t block : {0u, 6u, 1000u}) EXPECT_EQ(after[index(block)], 0) << block;
  ASSERT_GT(m_page.GetDlgItem(Page::kIdText)->GetCount(), 0);
  EXPECT_EQ(m_page.GetDlgItem(Page::kIdText)->GetLBText(0).substr(0, 1), "[");

  // A record that differs from the drive's, or a file cut before "// Done": the drive's record
  // stands in for the file's.
  std::string text = Read("out/own.txt");
  size_t at = text.find("RAW =", text.find("[BBT Parameter]"));
  ASSERT_NE(at, std::string::npos);
  std::string other = text;
  other.replace(at + 5, 3, " 00");
  m_station.m_dir.Write("out/other.txt", other);
  m_driver.AnswerFileDialog(".\\out\\other.txt");
  EXPECT_EQ(Run(Page::kIdWriteBbt), "Pass, please re-plug in!!");
  ASSERT_NE(text.find("// Done"), std::string::npos);
  m_station.m_dir.Write("out/cut.txt", text.substr(0, text.find("// Done")));
  m_driver.AnswerFileDialog(".\\out\\cut.txt");
  EXPECT_EQ(Run(Page::kIdWriteBbt), "Pass, please re-plug in!!");
  after = table();
  for (uint32_t block : {5u, 9u}) EXPECT_NE(after[index(block)], 0) << block;

  // A file over the read bound fails as a file that cannot be read (read whole, a file of
  // gigabytes would exhaust the memory).
  m_station.m_dir.Write("out/huge.txt", "");
  std::filesystem::resize_file(m_station.m_dir.File("out/huge.txt"), platform::kMaxReadBytes + 1);
  m_driver.AnswerFileDialog(".\\out\\huge.txt");
  EXPECT_EQ(Run(Page::kIdWriteBbt), "Fail, 0xFFF, Load BBT File: .\\out\\huge.txt failed!!!");
}

// Four CEs of two planes: the table is shorter than the length the drive's geometry checks.
TEST_F(BadTable, WriteBbtRefusesATableShorterThanItsCheckedLength) {
  ChoosePort();
  m_driver.AnswerFileDialog(".\\out\\own.txt");
  ASSERT_EQ(Run(Page::kIdGetBbt), "Pass(CheckSum OK, from RDT), please re-plug in!!");
  m_station.m_sim.StartTrace();
  m_driver.AnswerFileDialog(".\\out\\own.txt");
  EXPECT_EQ(Run(Page::kIdWriteBbt), "Fail, 0x300, BBT Info BBTSize error!!!");
  std::string report = Read("W1_STATION1/QC/D_Reports/STATION1_1_Report.txt");
  EXPECT_NE(report.find("BBT Info BBTSize error!!!"), std::string::npos);
}

TEST_F(BadTable, SotWriterRefusesOtherFiles) {
  ChoosePort();
  m_station.m_dir.Write("out/A.SOT", std::string(16 * 512, 0));
  m_station.m_dir.Write("out/short.sot", std::string(16383, 0));
  m_page.CheckDlgButton(Page::kIdZnBbt, 0);
  m_driver.AnswerFileDialog(".\\out\\A.SOT");
  EXPECT_EQ(Run(Page::kIdWriteBbt), "File error, not '*.sot' file!!");
  m_driver.AnswerFileDialog(".\\out\\short.sot");
  EXPECT_EQ(Run(Page::kIdWriteBbt), "Fail, 0xFFF, Load BBT File: .\\out\\short.sot failed!!!");
}

TEST_F(BadTable, SotFileGoesBackCeByCe) {
  ChoosePort();
  m_page.CheckDlgButton(Page::kIdZnBbt, 0);
  m_driver.AnswerFileDialog(".\\out\\t.txt");
  ASSERT_EQ(Run(Page::kIdGetBbt), "Pass(CheckSum Fail, Not from RDT), please re-plug in!!");
  std::string sot = Read("out/t.sot");
  ASSERT_FALSE(sot.empty());
  m_driver.AnswerFileDialog(".\\out\\t.sot");
  EXPECT_EQ(Run(Page::kIdWriteBbt), "Pass, please re-plug in!!");
  EXPECT_TRUE(m_driver.MessageTexts().empty()) << "written without a question";
  // The drive keeps what was sent for CE 0: the file's first record, summed.
  std::vector<uint8_t> kept = m_station.OnDrive(
      [](sim::Controller& d) { return d.GetThirdBbt().Sectors(d.GetFlash(), 0); });
  ASSERT_GE(kept.size(), 512u);
  uint32_t sum = 0;
  for (int i = 0; i < 510; ++i) sum += static_cast<uint8_t>(sot[i]);
  EXPECT_EQ(kept[510] | kept[511] << 8, static_cast<int>(sum & 0xFFFF));
  EXPECT_EQ(std::memcmp(kept.data(), sot.data(), 510), 0);
}

// 1,000 blocks per CE: two records a CE.
class BadTableThousand : public BadTable {
 public:
  BadTableThousand() : BadTable("CE=1\nDies=1\nPlanes=2\nBlocksPerPlane=500\n") {}
};

TEST_F(BadTableThousand, SotRecordsGoOutSummedToTheFittedCesOnly) {
  ChoosePort();
  std::string record(512, '\0');
  record.replace(0, 4, "ZNBT");
  record.replace(4, 500, std::string(500, '\x40'));
  record[504] = static_cast<char>(1000 & 0xFF);
  record[505] = static_cast<char>(1000 >> 8);
  std::string file;
  for (int i = 0; i < 16 * 2; ++i) file += record;
  m_station.m_dir.Write("out/k.sot", file);
  m_page.CheckDlgButton(Page::kIdZnBbt, 0);
  m_driver.AnswerFileDialog(".\\out\\k.sot");
  EXPECT_EQ(Run(Page::kIdWriteBbt), "Pass, please re-plug in!!");
  std::vector<uint8_t> param = Param();
  for (uint32_t ce = 0; ce < 16; ++ce) {
    uint8_t selector = param[4 + ce];
    bool written =
        m_station.OnDrive([&](sim::Controller& d) { return d.GetThirdBbt().Written(selector); });
    EXPECT_EQ(written, ce == 0) << ce;
  }
  std::vector<uint8_t> kept = m_station.OnDrive(
      [&](sim::Controller& d) { return d.GetThirdBbt().Sectors(d.GetFlash(), param[4]); });
  ASSERT_EQ(kept.size(), 4 * 512u);
  EXPECT_EQ(kept[510], 0x29);
  EXPECT_EQ(kept[511], 0x7F);
  EXPECT_EQ(kept[2 * 512 + 510], 0);  // the second record goes as the file has it

  // Records without a mark and a file longer than 16 blocks go as they are.
  std::string plain(16 * 2 * 512 + 700, '\x01');
  m_station.m_dir.Write("out/plain.sot", plain);
  m_driver.AnswerFileDialog(".\\out\\plain.sot");
  EXPECT_EQ(Run(Page::kIdWriteBbt), "Pass, please re-plug in!!");
  kept = m_station.OnDrive(
      [&](sim::Controller& d) { return d.GetThirdBbt().Sectors(d.GetFlash(), param[4]); });
  ASSERT_EQ(kept.size(), 4 * 512u);
  EXPECT_EQ(kept[0], 1);
  EXPECT_EQ(kept[510] | kept[511] << 8, 510);
}

struct EraseCase {
  const char* keys;
  const char* polling;  // use_polling of .\param.ini; null leaves it out
  const char* line;
  uint64_t pollingFlag;  // LBA low of the erase command the drive got
};

// The erase command's LBA (low byte the polling flag, mid 0x20, high the erase type).
std::vector<uint64_t> EraseCommands(const std::vector<std::string>& trace) {
  std::vector<uint64_t> lbas;
  for (const testsupport::TracedCommand& t : testsupport::DecodeTrace(trace)) {
    if (t.features == 0x26 && (t.lba >> 8 & 0xFF) == 0x20) lbas.push_back(t.lba & 0xFFFFFF);
  }
  return lbas;
}

// "Erase All" starts at the press, without a question; polling only for use_polling exactly 1.
TEST(BadTableErase, StartsAtThePressAndPollsOnlyForOne) {
  EraseCase cases[] = {
      {"FailCommand=31:26\n", "1", "Fail, 0x302, Issue EraseAllBlock Command Failed, Mode=0x09", 1},
      {"", "1", "Pass, please re-plug in!!", 1},
      {"", "2", "Pass, please re-plug in!!", 0},
      {"", nullptr, "Pass, please re-plug in!!", 0}};
  for (const EraseCase& c : cases) {
    SCOPED_TRACE(c.polling ? c.polling : "(none)");
    struct T : BadTable {
      explicit T(const char* keys) : BadTable(keys) {}
      void TestBody() override {}
    } t(c.keys);
    t.SetUp();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    t.ChoosePort();
    if (c.polling) t.m_station.Ini(".\\param.ini", "Options", "use_polling", c.polling);
    t.m_station.m_sim.StartTrace();
    EXPECT_EQ(t.Run(Page::kIdEraseAll), c.line);
    EXPECT_TRUE(t.m_driver.MessageTexts().empty());
    std::vector<uint64_t> erases = EraseCommands(t.m_station.m_sim.TraceLines());
    ASSERT_FALSE(erases.empty());
    for (uint64_t lba : erases) EXPECT_EQ(lba, 0x092000u | c.pollingFlag);
    std::string report = t.Read("W1_STATION1/EA/D_Reports/STATION1_1_Report.txt");
    EXPECT_NE(report.find("Do EraseAll Block, Type=0x09"), std::string::npos) << report;
    if (c.line[0] == 'P') {
      EXPECT_NE(report.find("Full Erase All Block OK(09)- "), std::string::npos) << report;
    }
    t.TearDown();
  }
}

TEST_F(BadTable, HiddenButtonStoresTheTableInTheConfigurationFolder) {
  struct Case {
    const char* rdt;
    const char* line;
  } cases[] = {{"", "Pass(CheckSum OK, from RDT), please re-plug in!!"},
               {"remove", "Pass(CheckSum Fail, Not from RDT), please re-plug in!!"}};
  ChoosePort();
  for (const Case& c : cases) {
    if (std::string(c.rdt) == "remove") {
      m_station.OnDrive([](sim::Controller& d) {
        d.GetBbt().RemoveRdtInfo();
        return 0;
      });
    }
    m_station.m_dir.Write("Configuration/BBT/BBT.txt", "old");
    m_station.m_dir.Write("Configuration/BBT/BBT.dll", "old");
    // The button is hidden: only its handler can be reached.
    EXPECT_FALSE(m_driver.Click(m_page, Page::kIdButton3));
    m_page.OnBnClickedButton3();
    m_page.JoinTask();
    EXPECT_EQ(m_page.GetDlgItemText(Page::kIdStatus), c.line);
    EXPECT_NE(Read("Configuration/BBT/BBT.txt").find("// Done"), std::string::npos);
    std::vector<uint8_t> param = Param();
    EXPECT_EQ(Read("Configuration/BBT/BBT.dll").size(), (param[46] | param[47] << 8) * 512u + 128u);
  }
}

TEST(SotChannelAddress, FromModeDiesAndRecord) {
  struct Case {
    uint32_t mode, dies;
    uint8_t e, p28, p29, p2a, p2b, p2c;
    uint64_t mask;  // 0: no CE mask
    bool ok, taken;
    uint8_t address;
  } cases[] = {
      {1, 2, 1, 8, 1, 2, 4, 1, 0, true, true, 3},    {1, 2, 1, 8, 0, 2, 4, 1, 0, true, true, 1},
      {2, 1, 0x09, 8, 0, 0, 0, 0, 0, true, true, 3},  // (9 >> 3) + 2 x 1
      {3, 1, 1, 8, 0, 0, 0, 0, 0, false, false, 0},  {1, 1, 1, 0, 0, 0, 0, 0, 0, false, false, 0},
      {1, 1, 1, 8, 1, 0, 4, 1, 0, false, false, 0},  {1, 1, 1, 8, 1, 2, 4, 0, 0, false, false, 0},
      {1, 2, 1, 8, 0, 0, 0, 0, 0x2, true, false, 0},
  };
  for (const Case& c : cases) {
    CSlotWorker worker(1, 11, "", false, false);
    worker.m_nCENumberMode = c.mode;
    worker.m_nDiePerCE = c.dies;
    worker.m_bPhysicalCEIndex = c.mask != 0;
    worker.m_qwCEPresentMap = c.mask;
    uint8_t p[64] = {};
    p[4] = c.e;
    p[0x28] = c.p28, p[0x29] = c.p29, p[0x2A] = c.p2a, p[0x2B] = c.p2b, p[0x2C] = c.p2c;
    uint8_t address = 0;
    bool taken = true;
    EXPECT_EQ(SotChannelAddress(worker, p, 0, &address, &taken), c.ok) << c.mode << " " << c.p28;
    EXPECT_EQ(taken, c.taken);
    if (c.taken) {
      EXPECT_EQ(address, c.address);
    }
  }
}

// Mapping by hub with owners on record: they keep their ports, whatever the list order.
TEST(BadTablePorts, RecordedOwnersKeepTheirPortsAndListAsText) {
  SimSlotStation station("[Station]\nSlots=2\n[Slot1]\nDrive=1\n[Slot2]\nDrive=1\n", 1000,
                         testsupport::RunFolders(), 2);
  ASSERT_TRUE(station.ok()) << station.error();
  UiDriver driver;
  // Port 1's owner is not plugged in now.
  std::string text =
      "[Port0]\r\nPortNode=gone\r\n[Port1]\r\nPortNode=" + station.m_sim.slot(1).NodeName() +
      "\r\n[Port9]\r\nPortNode=" + station.m_sim.slot(2).NodeName() + "\r\n";
  station.m_dir.Write(kMapFile, text);
  for (int mode : {1, 2}) {
    Page page;
    page.m_mappingType = [mode] { return mode; };
    ASSERT_TRUE(page.Create());
    ASSERT_TRUE(driver.DropDown(page, Page::kIdPort));
    ui::Control* combo = page.GetDlgItem(Page::kIdPort);
    ASSERT_EQ(combo->GetCount(), 2) << mode;
    EXPECT_EQ(combo->GetLBText(0), "10");
    EXPECT_EQ(combo->GetLBText(1), "2");
    EXPECT_EQ(page.m_PortDrive[2], 1u);
    EXPECT_EQ(page.m_PortDrive[10], 2u);
    EXPECT_EQ(page.m_PortDrive[1], 0u);
    ASSERT_TRUE(driver.Pick(page, Page::kIdPort, "10"));
    EXPECT_EQ(page.m_nPort, 2);
    page.DestroyWindow();
  }
}

// Two drives on ports 1 and 2. The field alone names the drive a task runs on and the slot its
// report is under: a number typed over the last choice takes the drive listed under it, and a
// number that names no listed drive starts nothing and says so.
TEST(BadTableDisk, TheFieldNamesTheDriveAndTheReportsSlot) {
  struct Task {
    int button;
    const char* folder;
  } tasks[] = {{Page::kIdEraseAll, "EA"}, {Page::kIdGetBbt, "QC"}, {Page::kIdWriteBbt, "QC"}};
  struct Case {
    const char* pick;
    const char* typed;  // null: the choice stands
    int slot;           // 0: no task starts
  } cases[] = {{"1", "2", 2}, {"2", " 1 ", 1}, {"2", nullptr, 2}, {"1", "7", 0}, {"1", "2x", 0}};
  for (const Task& task : tasks) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << task.button << " pick " << c.pick << " typed "
                                      << (c.typed ? c.typed : "(none)"));
      struct T : BadTable {
        T() : BadTable("", "", 2) {}
        void TestBody() override {}
      } t;
      t.SetUp();
      ASSERT_FALSE(::testing::Test::HasFatalFailure());
      ASSERT_TRUE(t.m_driver.DropDown(t.m_page, Page::kIdPort));
      ASSERT_TRUE(t.m_driver.Pick(t.m_page, Page::kIdPort, c.pick));
      if (c.typed) {
        ASSERT_TRUE(t.m_driver.Type(t.m_page, Page::kIdPort, c.typed));
      }
      if (task.button != Page::kIdEraseAll) t.m_driver.CancelFileDialog();
      t.m_station.m_sim.StartTrace();
      t.Run(task.button);
      size_t onSlot[3] = {};
      for (const std::string& line : t.m_station.m_sim.TraceLines()) {
        if (line.rfind("slot01 ", 0) == 0) ++onSlot[1];
        if (line.rfind("slot02 ", 0) == 0) ++onSlot[2];
      }
      std::string reports = std::string("W1_STATION1/") + task.folder + "/D_Reports/STATION1_";
      for (int slot : {1, 2}) {
        EXPECT_EQ(onSlot[slot] != 0, slot == c.slot) << "commands on drive " << slot;
        std::string report = t.Read(reports + std::to_string(slot) + "_Report.txt");
        EXPECT_EQ(report.find("SlotNo:" + std::to_string(slot)) != std::string::npos,
                  slot == c.slot)
            << report;
      }
      if (c.slot == 0) {
        EXPECT_EQ(t.m_driver.MessageTexts(),
                  std::vector<std::string>{std::string("Disk ") + c.typed + " has no drive."});
        EXPECT_EQ(t.m_page.m_nPort, -1);
      } else {
        EXPECT_TRUE(t.m_driver.MessageTexts().empty());
      }
      for (int id : {Page::kIdPort, Page::kIdGetBbt, Page::kIdWriteBbt, Page::kIdEraseAll}) {
        EXPECT_TRUE(t.m_page.GetDlgItem(id)->IsWindowEnabled()) << id;
      }
      t.TearDown();
    }
  }
}

TEST_F(BadTable, PortListAndStart) {
  // No mapping file: an empty list, and a start does nothing.
  std::remove((m_station.m_dir.path() + "/" + kMapFile).c_str());
  EXPECT_TRUE(m_driver.DropDown(m_page, Page::kIdPort));
  EXPECT_EQ(m_page.GetDlgItem(Page::kIdPort)->GetCount(), 0);
  EXPECT_EQ(m_page.m_nPort, -1);
  m_page.SetStatus("old");
  EXPECT_TRUE(m_driver.Click(m_page, Page::kIdGetBbt));
  EXPECT_FALSE(m_page.TaskRunning());
  EXPECT_EQ(m_page.GetDlgItemText(Page::kIdStatus), "");

  m_station.m_dir.Write(kMapFile, "");
  ChoosePort();
  EXPECT_TRUE(m_driver.Type(m_page, Page::kIdPort, "99"));
  m_page.GetDlgItem(Page::kIdPort)->SetCurSel(ui::kErr);
  m_page.OnCbnSelchangePort();
  EXPECT_EQ(m_page.m_nPort, -1);
  EXPECT_EQ(ReplacePathEnding(".\\a.txt\\b.txt", ".dll"), ".\\a.txt\\b.dll");
}

}  // namespace
