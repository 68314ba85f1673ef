// The SG_IO back end: what it builds and decodes, its numbering of drives, and a real device when
// one is accessible.
#include "platform/sgio_device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/win_error.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::AtaRequest;
using platform::AtaTaskFile;

std::vector<uint8_t> Hex(const char* text) {
  std::vector<uint8_t> out;
  unsigned v;
  int n;
  while (std::sscanf(text, "%x%n", &v, &n) == 1) {
    out.push_back(static_cast<uint8_t>(v));
    text += n;
  }
  return out;
}

// Eight task-file bytes, zeros after those given.
std::vector<uint8_t> Padded(const char* text) {
  auto v = Hex(text);
  v.resize(8, 0);
  return v;
}

AtaTaskFile Regs(const char* text) {
  AtaTaskFile t;
  auto bytes = Hex(text);
  if (!bytes.empty()) std::memcpy(t.reg, bytes.data(), std::min<size_t>(bytes.size(), 8));
  return t;
}

TEST(SgioAtaPassThrough16, ProtocolDirectionAndCheckConditionFollowTheFlags) {
  struct Case {
    const char* name;
    uint16_t flags;
    const char* current;
    const char* previous;
    const char* cdb;
  } cases[] = {
      {"non-data asks for the registers", 0x01, "03 05 01 02 03 A0 EF", "",
       "85 06 20 00 03 00 05 00 01 00 02 00 03 A0 EF 00"},
      {"PIO data-in without CK_COND", 0x03, "00 01 00 00 00 A0 EC", "",
       "85 08 0E 00 00 00 01 00 00 00 00 00 00 A0 EC 00"},
      {"PIO data-out", 0x05, "00 01 00 20 00 A0 31", "",
       "85 0A 06 00 00 00 01 00 00 00 20 00 00 A0 31 00"},
      {"DMA data-in", 0x13, "00 02 10 00 00 E0 C8", "",
       "85 0C 0E 00 00 00 02 00 10 00 00 00 00 E0 C8 00"},
      {"48-bit DMA data-out carries the high halves", 0x1D, "00 08 78 56 34 00 35",
       "00 01 12 BC 9A 00 35", "85 0D 06 00 00 01 08 12 78 BC 56 9A 34 40 35 00"},
      {"48-bit non-data", 0x09, "00 00 00 00 00 40 27", "00 00 00 00 00 00 27",
       "85 07 20 00 00 00 00 00 00 00 00 00 00 40 27 00"},
      {"28-bit ignores the previous task file", 0x01, "00 00 00 00 00 A0 E7", "11 22 33 44 55",
       "85 06 20 00 00 00 00 00 00 00 00 00 00 A0 E7 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AtaRequest r;
    r.ataFlags = c.flags;
    r.current = Regs(c.current);
    r.previous = Regs(c.previous);
    uint8_t cdb[16];
    platform::sgio::BuildAtaPassThrough16(r, cdb);
    EXPECT_EQ(std::vector<uint8_t>(cdb, cdb + 16), Hex(c.cdb));
  }
}

TEST(SgioSense, AtaRegistersComeFromBothSenseFormats) {
  struct Case {
    const char* name;
    const char* sense;
    bool found;
    const char* current;   // error, count, LBA low, mid, high, device, status
    const char* previous;  // -, count 15:8, LBA 31:24, 39:32, 47:40
  } cases[] = {
      {"descriptor with ATA Return, 48-bit",
       "72 01 00 1D 00 00 00 0E 09 0C 01 04 00 05 AB 01 CD 02 EF 03 E0 51", true,
       "04 05 01 02 03 E0 51", "00 00 AB CD EF"},
      {"descriptor, 28-bit leaves the previous registers clear",
       "72 01 00 1D 00 00 00 0E 09 0C 00 00 00 01 00 00 00 00 00 00 A0 50", true,
       "00 01 00 00 00 A0 50", ""},
      {"descriptor after another descriptor",
       "72 0B 00 00 00 00 00 1A 00 0A 80 00 00 00 00 00 00 00 00 00 "
       "09 0C 00 04 00 00 00 00 00 00 00 00 A0 51",
       true, "04 00 00 00 00 A0 51", ""},
      {"deferred descriptor sense",
       "73 01 00 1D 00 00 00 0E 09 0C 00 00 00 02 00 00 00 00 00 00 A0 50", true,
       "00 02 00 00 00 A0 50", ""},
      {"descriptor without ATA Return",
       "72 05 24 00 00 00 00 0C 00 0A 80 00 00 00 00 00 00 00 00 00", false, "", ""},
      {"descriptor cut short", "72 01 00 1D 00 00 00 0E 09 0C 00 04 00", false, "", ""},
      {"fixed with ATA information available",
       "70 00 01 00 50 A0 05 0A 00 11 22 33 00 1D 00 00 00 00", true, "00 05 11 22 33 A0 50", ""},
      {"fixed, valid bit set", "F0 00 01 00 50 40 00 0A 00 00 00 00 00 1D", true,
       "00 00 00 00 00 40 50", ""},
      {"fixed, aborted with the ATA status", "70 00 0B 04 51 A0 00 0A 00 00 00 00 00 00", true,
       "04 00 00 00 00 A0 51", ""},
      {"fixed, aborted without ATA information", "70 00 0B 00 00 00 00 0A 00 00 00 00 00 00", false,
       "", ""},
      // As libata of Linux 6.1 answers a refused vendor read and a PIO read with CK_COND.
      {"fixed, registers in bytes 8-11", "70 00 0B 00 00 00 00 0A 04 41 A0 01 00 00 00 00 00 00",
       true, "04 01 00 00 00 A0 41", ""},
      {"fixed, bytes 8-11 without an error",
       "70 00 0B 00 00 00 00 0A 00 58 00 01 00 00 00 00 00 00", false, "", ""},
      {"fixed, information available in bytes 8-11", "70 00 01 00 00 00 00 0A 00 50 A0 00 00 1D",
       true, "00 00 00 00 00 A0 50", ""},
      {"fixed, illegal request", "70 00 05 00 00 00 00 0A 00 00 00 00 24 00", false, "", ""},
      {"too short", "72 01 00", false, "", ""},
      {"no sense", "00 00 00 00 00 00 00 00 00 00 00 00 00 00", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto sense = Hex(c.sense);
    AtaTaskFile current, previous;
    ASSERT_EQ(platform::sgio::DecodeAtaReturn(sense.data(), sense.size(), &current, &previous),
              c.found);
    if (!c.found) continue;
    EXPECT_EQ(std::vector<uint8_t>(current.reg, current.reg + 8), Padded(c.current));
    EXPECT_EQ(std::vector<uint8_t>(previous.reg, previous.reg + 8), Padded(c.previous));
  }
}

TEST(SgioSense, AtaRequestsCompleteFromStatusAndSense) {
  using platform::sgio::CompleteAtaRequest;
  AtaRequest r;
  r.ataFlags = 0x0B;
  r.current = Regs("00 08 00 00 00 40 25");
  EXPECT_EQ(CompleteAtaRequest(0, nullptr, 0, &r), 0u);
  EXPECT_EQ(r.current.reg[6], 0x50);
  EXPECT_EQ(r.current.reg[1], 0x08);  // the rest as sent

  auto sense = Hex("72 01 00 1D 00 00 00 0E 09 0C 01 00 00 05 AB 01 CD 02 EF 03 E0 50");
  EXPECT_EQ(CompleteAtaRequest(2, sense.data(), sense.size(), &r), 0u);
  EXPECT_EQ(std::vector<uint8_t>(r.current.reg, r.current.reg + 8), Padded("00 05 01 02 03 E0 50"));
  EXPECT_EQ(r.previous.reg[2], 0xAB);

  auto aborted = Hex("70 00 0B 00 00 00 00 0A 00 00 00 00 00 00");
  EXPECT_EQ(CompleteAtaRequest(2, aborted.data(), aborted.size(), &r), 0u);
  EXPECT_EQ(r.current.reg[0], 0x04);
  EXPECT_EQ(r.current.reg[6], 0x51);

  EXPECT_EQ(CompleteAtaRequest(0x08, nullptr, 0, &r), platform::kErrorGenFailure);
  EXPECT_EQ(CompleteAtaRequest(0x18, nullptr, 0, &r), platform::kErrorIoDevice);
}

TEST(SgioErrors, HostAndDriverStatesMapToTheRetryRules) {
  using namespace platform;
  struct Case {
    uint16_t host, driver;
    uint32_t error;
  } cases[] = {
      {0x00, 0x00, kErrorSuccess},
      {0x00, 0x08, kErrorSuccess},
      {0x00, 0x18, kErrorSuccess},
      {0x03, 0x00, kErrorSemTimeout},
      {0x05, 0x00, kErrorSemTimeout},
      {0x00, 0x06, kErrorSemTimeout},
      {0x01, 0x00, kErrorDeviceNotConnected},
      {0x04, 0x00, kErrorDeviceNotConnected},
      {0x0F, 0x00, kErrorDeviceNotConnected},
      {0x02, 0x00, kErrorGenFailure},
      {0x08, 0x00, kErrorGenFailure},
      {0x0E, 0x00, kErrorGenFailure},
      {0x00, 0x01, kErrorGenFailure},
      {0x07, 0x00, kErrorIoDevice},
      {0x00, 0x07, kErrorIoDevice},
      {0x06, 0x00, kErrorCrc},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sgio::ErrorFromSgResult(c.host, c.driver), c.error)
        << "host " << c.host << " driver " << c.driver;
  }
}

TEST(SgioPaths, PhysicalDriveNamesAreParsedStrictly) {
  uint32_t n = 99;
  EXPECT_TRUE(platform::sgio::ParsePhysicalDrive("\\\\.\\PhysicalDrive12", &n));
  EXPECT_EQ(n, 12u);
  EXPECT_TRUE(platform::sgio::ParsePhysicalDrive("\\\\.\\physicaldrive0", &n));
  EXPECT_EQ(n, 0u);
  for (const char* bad : {"\\\\.\\PhysicalDrive", "\\\\.\\PhysicalDrive1x", "PhysicalDrive1",
                          "\\\\.\\PhysicalDrive99999999999", "\\\\.\\E:"}) {
    EXPECT_FALSE(platform::sgio::ParsePhysicalDrive(bad, &n)) << bad;
  }
}

class SgioFakeSysfs : public ::testing::Test {
 protected:
  void SetUp() override {
    AddSg("sg0", "1:0:0:0");
    AddSg("sg1", "1:0:2:0");
    AddSg("sg2", "0:0:0:0");
    AddSg("sg3", "10:0:0:0");
    fs::create_directories(Sys() / "class" / "scsi_generic" / "sg9");  // no device link
    fs::create_directories(Sys() / "class" / "block" / "sdb");
    fs::create_directory_symlink("../../../devices/host1/target1:0:2/1:0:2:0",
                                 Sys() / "class" / "block" / "sdb" / "device");
    m_dir.Write("sys/class/block/sdb/dev", "250:16\n");
    fs::create_directories(Dev());
  }
  void AddSg(const char* name, const char* address) {
    fs::path dir = Sys() / "class" / "scsi_generic" / name;
    fs::create_directories(dir);
    fs::create_directory_symlink(std::string("../../../devices/host/target/") + address,
                                 dir / "device");
  }
  fs::path Sys() const { return fs::path(m_dir.path()) / "sys"; }
  fs::path Dev() const { return fs::path(m_dir.path()) / "dev"; }

  testsupport::TempDir m_dir;
};

TEST_F(SgioFakeSysfs, PhysicalDrivesAreNumberedBySCSIAddress) {
  auto devices = platform::sgio::ListSgDevices(Sys().string());
  ASSERT_EQ(devices.size(), 4u);
  EXPECT_EQ(devices[0].name, "sg2");
  EXPECT_EQ(devices[1].name, "sg0");
  EXPECT_EQ(devices[2].name, "sg1");
  EXPECT_EQ(devices[3].name, "sg3");  // host 10 after host 1
  EXPECT_EQ(devices[3].host, 10);

  platform::SgioBackend backend(Sys().string(), Dev().string());
  EXPECT_TRUE(backend.Claims("\\\\.\\PhysicalDrive3"));
  EXPECT_TRUE(backend.Claims(Dev().string() + "/sdb"));
  EXPECT_FALSE(backend.Claims("\\\\.\\E:"));
  EXPECT_FALSE(backend.Claims("/sim/slot1"));
  EXPECT_EQ(backend.HostPath("\\\\.\\PhysicalDrive1"), Dev().string() + "/sg0");
  EXPECT_EQ(backend.HostPath("\\\\.\\PhysicalDrive4"), "");
  uint32_t number = 0;
  EXPECT_TRUE(backend.DriveNumberOf(Dev().string() + "/sdb", &number));
  EXPECT_EQ(number, 2u);
  EXPECT_TRUE(backend.DriveNumberOf(Dev().string() + "/sg3", &number));
  EXPECT_EQ(number, 3u);
  EXPECT_FALSE(backend.DriveNumberOf(Dev().string() + "/sdz", &number));
}

TEST_F(SgioFakeSysfs, MissingDrivesFailToOpenWithNotFound) {
  platform::SgioBackend backend(Sys().string(), Dev().string());
  uint32_t error = 0;
  EXPECT_EQ(backend.Open("\\\\.\\PhysicalDrive7", &error), nullptr);
  EXPECT_EQ(error, platform::kErrorFileNotFound);
  error = 0;
  EXPECT_EQ(backend.Open("\\\\.\\PhysicalDrive0", &error), nullptr);  // no /dev node
  EXPECT_EQ(error, platform::kErrorFileNotFound);
}

// A node that opens but does not speak SG_IO (a plain file here) still gives its number and the
// size sysfs records for its disk.
TEST_F(SgioFakeSysfs, OpenedNodeGivesNumberAndGeometry) {
  {
    std::FILE* f = std::fopen((Dev() / "sg0").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  {
    std::FILE* f = std::fopen((Dev() / "sdb").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  fs::path disk = Sys() / "class" / "scsi_generic" / "sg0" / "device";
  fs::remove(disk);
  fs::path real = Sys() / "devices" / "host1" / "1:0:0:0";
  fs::create_directories(real / "block" / "sdc" / "queue");
  fs::create_directory_symlink(real, disk);
  m_dir.Write("sys/devices/host1/1:0:0:0/block/sdc/dev", "250:32\n");
  fs::create_directory_symlink(real / "block" / "sdc", Sys() / "class" / "block" / "sdc");
  {
    std::FILE* f = std::fopen((real / "block" / "sdc" / "size").c_str(), "w");
    std::fputs("1953525168\n", f);
    std::fclose(f);
  }
  {
    std::FILE* f =
        std::fopen((real / "block" / "sdc" / "queue" / "logical_block_size").c_str(), "w");
    std::fputs("512\n", f);
    std::fclose(f);
  }

  platform::SgioBackend backend(Sys().string(), Dev().string());
  uint32_t error = 0;
  auto handle = backend.Open("\\\\.\\PhysicalDrive1", &error);
  ASSERT_NE(handle, nullptr) << error;
  platform::StorageDeviceNumber number;
  ASSERT_TRUE(handle->GetDeviceNumber(&number));
  EXPECT_EQ(number.deviceNumber, 1u);
  platform::DiskGeometry geometry;
  ASSERT_TRUE(handle->GetDriveGeometry(&geometry));
  EXPECT_EQ(geometry.diskSize, 1953525168ull * 512);
  EXPECT_EQ(geometry.bytesPerSector, 512u);
  EXPECT_EQ(geometry.cylinders, static_cast<int64_t>(1953525168ull / (255 * 63)));

  platform::ScsiRequest r;
  EXPECT_FALSE(handle->ScsiPassThrough(r));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorNotSupported);
  EXPECT_FALSE(handle->LockVolume());
  EXPECT_EQ(platform::GetLastError(), platform::kErrorNotSupported);

  auto byPath = backend.Open((Dev() / "sdb").string(), &error);
  ASSERT_NE(byPath, nullptr) << error;
  ASSERT_TRUE(byPath->GetDeviceNumber(&number));
  EXPECT_EQ(number.deviceNumber, 2u);
}

// A real SCSI generic device, when this machine has one we may open.
TEST(SgioRealDevice, InquiryAnswers) {
  platform::SgioBackend backend;
  auto devices = platform::sgio::ListSgDevices("/sys");
  std::unique_ptr<platform::DeviceHandle> handle;
  for (size_t i = 0; i < devices.size() && !handle; ++i) {
    uint32_t error = 0;
    handle = backend.Open("\\\\.\\PhysicalDrive" + std::to_string(i), &error);
  }
  if (!handle) GTEST_SKIP() << "no accessible /dev/sg device";
  platform::ScsiRequest r;
  uint8_t data[36] = {};
  r.cdb[0] = 0x12;
  r.cdb[4] = sizeof data;
  r.cdbLength = 6;
  r.direction = platform::DataDirection::kIn;
  r.data = data;
  r.dataLength = sizeof data;
  r.timeoutSeconds = 10;
  ASSERT_TRUE(handle->ScsiPassThrough(r)) << platform::GetLastError();
  EXPECT_EQ(r.scsiStatus, 0);
  EXPECT_GT(r.dataTransferred, 0u);
}

}  // namespace
