// Image paths that name no regular file: a folder (an empty image key names the station folder),
// a FIFO or a device. Each loader gives its open failure at once, as for a missing file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "drive/path_globals.h"
#include "platform/paths.h"
#include "tests/support/bring_up_station.h"

namespace {

class ImagePathKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_station.ok()) << m_station.error();
    m_station.m_dir.Write("FW/.keep", "");
    m_savedFolder = g_CurrentFolder;
    g_CurrentFolder = platform::CurrentFolder();  // as the program sets it at start-up
  }
  void TearDown() override { g_CurrentFolder = m_savedFolder; }
  std::string Image() const { return m_station.m_dir.File("FW/MP.bin"); }

  testsupport::BringUpStation m_station{"FirmwareState=BOOT\n"};
  std::string m_savedFolder;
};

struct Kind {
  const char* what;
  const char* key;  // ISP_MPBINCode
  std::function<void(const std::string&)> make;
};

const Kind kKinds[] = {
    {"empty key: the station folder", "", [](const std::string&) {}},
    {"folder", ".\\FW\\MP.bin", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); }},
    {"FIFO", ".\\FW\\MP.bin", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
    {"/dev/zero", ".\\FW\\MP.bin",
     [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
};

TEST_F(ImagePathKinds, RamLoaderGivesItsOpenFailureAfterBothRetries) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.what);
    k.make(Image());
    m_station.Ini(".\\param.ini", "Device Info", "ISP_MPBINCode", k.key);
    auto worker = testsupport::StartedRunWorker();
    EXPECT_FALSE(worker->IspToPram(false));
    EXPECT_EQ(worker->m_strErrorCode, "S_C01");
    std::string alt = g_CurrentFolder + (k.key[0] ? "MP.bin" : "");
    EXPECT_EQ(worker->m_strErrorMsg,
              "Create MP BIN File handle Failed: INVALID_HANDLE_VALUE. ErrorCode : " +
                  std::string(k.key[0] ? "2" : "5") + " \r\n     " + k.key + "\r\n     " + alt);
    EXPECT_EQ(m_station.ReportCount("ISPPRAM, retry Create BIN File handle!!"), 2u);
    std::filesystem::remove(Image());
  }
}

TEST_F(ImagePathKinds, DownloadLoaderGivesItsOpenFailure) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.what);
    k.make(Image());
    m_station.Ini(".\\param.ini", "Device Info", "ISP_MPBINCode", k.key);
    auto worker = testsupport::StartedRunWorker();
    EXPECT_FALSE(worker->IspMpBinByDownloadMicrocode());
    EXPECT_EQ(worker->m_strErrorCode, "S_F01");
    EXPECT_EQ(worker->m_strErrorMsg, "Create MP BIN File handle Failed: INVALID_HANDLE_VALUE.");
    std::filesystem::remove(Image());
  }
}

}  // namespace
