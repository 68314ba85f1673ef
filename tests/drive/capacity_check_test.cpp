// The capacity check: the physical size rounding, the set-size limits against the simulated
// drive, and the comparison of the info block on the drive with the station's record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drive/physical_size.h"
#include "tests/drive/identity_fixture.h"

namespace drivetest {
namespace {

TEST(PhysicalSize, SnapsToWholeGigabytesOrNearPowersOfTwo) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {122880, 122880}, {123700, 123904}, {123699, 122880}, {500, 512},   {300, 256},
      {400, 400},       {9, 8},           {1000, 1024},     {1800, 1024}, {1900, 2048},
      {60, 64},         {100, 100},       {65536, 65536}};
  for (auto [in, out] : cases) EXPECT_EQ(SnapPhysicalSize(in), out) << in;
}

std::vector<uint8_t> Record() {
  std::vector<uint8_t> r(512, 0);
  std::memcpy(r.data(), "Kestro", 6);
  const char* model = "ZN7408 SATA SSD";  // stored pair-swapped
  for (size_t i = 0; i < 40; ++i) {
    char c = i < std::strlen(model) ? model[i] : ' ';
    r[38 + (i ^ 1)] = static_cast<uint8_t>(c);
  }
  std::memcpy(r.data() + 501, "SBF", 3);
  r[504] = 1;
  r[505] = 0x02;
  return r;
}

// Mode 1: only the info blocks are compared.
TEST(CheckCapacity, InfoBlockComparison) {
  struct Case {
    int pos;
    uint8_t value;
    const char* skipKey;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {20, 'X', nullptr, "", ""},  // serial number
      {511, 0x07, nullptr, "", ""},
      {98, 0x02, nullptr, "I_G15", "Device Type setting(byte-98) NOT matched !!! (00-02)"},
      {480, 0x01, "Skip_WO_Check", "", ""},
      {480, 0x01, nullptr, "I_G15", "Working Order Info(byte_476~491) NOT matched (pos=480)!!!"},
      {504, 0x03, nullptr, "I_G15", "AP Version NOT matched !!! (SBF1.02-SBF3.02)"},
      {504, 0x03, "Skip_APVersion_Check", "", ""},
      {39, 'Q', nullptr, "I_G15", "Model Name NOT matched !!! (QN7408 SATA SSD-ZN7408 SATA SSD)"},
      {101, 0x12, nullptr, "I_G15",
       "Set SSD Size(byte-100~103) NOT matched !!! (00000000-00001200)"},
      {200, 0x09, nullptr, "I_G15", "Info Block NOT correctly! pos=200(00-09)"},
      {2, 'X', nullptr, "I_G03", "Can't Find Info Block on Device -K-e-X-t-r-o"},
  };
  for (const Case& c : cases) {
    IdentityStation station("");
    ASSERT_TRUE(station.m_sim.ok());
    if (c.skipKey) station.Ini(".\\param.ini", "Options", c.skipKey, "1");
    auto worker = StartedWorker();
    std::vector<uint8_t> expected = Record();
    std::vector<uint8_t> read = expected;
    read[static_cast<size_t>(c.pos)] = c.value;
    std::memcpy(worker->m_pInfoBlock2, expected.data(), 512);
    std::memcpy(worker->m_pInfoBlock, read.data(), 512);
    bool ok = worker->CheckCapacity(true);
    EXPECT_EQ(ok, c.code[0] == '\0') << c.pos;
    if (!ok) {
      EXPECT_EQ(worker->m_strErrorCode, c.code);
      EXPECT_EQ(worker->m_strErrorMsg, c.message);
    } else {
      EXPECT_TRUE(station.ReportHas("[ Success ] Check InfoBlock progress OK. \r\n"));
    }
  }
}

// The default simulated drive: 4 CEs, 64 GiB of flash (65536 MiB), IDEMA sectors of 64 GB.
constexpr uint64_t kSectors64 = 97696368ULL + 1953504ULL * 14;

class CapacityOnDrive : public ::testing::Test {
 protected:
  explicit CapacityOnDrive(const std::string& keys = "") : m_station(keys) {
    m_station.Ini(".\\paramFDB.ini", "Flash Info", "Flh_Number", "4");
    m_station.Ini(".\\paramFDB.ini", "Flash Info", "Flh_Capacity", "65536");
    m_station.Ini(".\\paramFDB.ini", "Flash Info", "Flh_ID", "98 3C 98 B3 76 72 08");
  }
  std::unique_ptr<CSlotWorker> Worker(uint32_t testStation) {
    // The drive holds the record the station built.
    std::vector<uint8_t> record = Record();
    m_station.OnDrive([&](sim::Controller& d) { return d.GetInfo().Write(0, record.data(), 512); });
    auto worker = StartedWorker();
    worker->m_nTestStation = testStation;
    std::memcpy(worker->m_pInfoBlock2, record.data(), 512);
    return worker;
  }
  IdentityStation m_station;
};

TEST_F(CapacityOnDrive, SetSizeLimits) {
  ASSERT_TRUE(m_station.m_sim.ok()) << m_station.m_sim.error();
  {
    m_station.Ini(".\\param.ini", "Options", "SetSSDSize", "64");
    auto worker = Worker(3);
    ASSERT_TRUE(worker->CheckCapacity(false)) << worker->m_strErrorMsg;
    EXPECT_EQ(worker->m_PhysicalSize, 65536u);
    EXPECT_TRUE(m_station.ReportHas(Format(
        "   Capacity Setting: %llu - Actually: %llu sectors \r\n",
        static_cast<unsigned long long>(kSectors64), static_cast<unsigned long long>(kSectors64))));
  }
  {
    m_station.Ini(".\\param.ini", "Options", "SetSSDSize", "120");
    auto worker = Worker(3);
    EXPECT_FALSE(worker->CheckCapacity(false));
    EXPECT_EQ(worker->m_strErrorCode, "M_G08");
    EXPECT_EQ(worker->m_strErrorMsg,
              Format("Set Device Capacity Is Not Matched param.ini Setting(234441648-%llu)",
                     static_cast<unsigned long long>(kSectors64)));
  }
  {
    // The factor replaces the IDEMA rule: 120 x 0.5 binary GB.
    m_station.Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "SSDSizePercent",
                  "0.5");
    auto worker = Worker(3);
    EXPECT_FALSE(worker->CheckCapacity(false));
    EXPECT_NE(worker->m_strErrorMsg.find("Setting(125829120-"), std::string::npos);
    m_station.Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "SSDSizePercent",
                  "");
  }
  {
    // QC with the highest address set passes without looking at the set size.
    m_station.Ini(".\\param.ini", "Options", "HPA_Set_Max_Address", std::to_string(kSectors64 - 1));
    auto worker = Worker(5);
    EXPECT_TRUE(worker->CheckCapacity(false)) << worker->m_strErrorMsg;
    m_station.Ini(".\\param.ini", "Options", "HPA_Set_Max_Address", "0");
  }
  {
    m_station.Ini(".\\paramFDB.ini", "Flash Info", "Flh_Capacity", "1000");
    auto worker = Worker(3);
    EXPECT_FALSE(worker->CheckCapacity(false));
    EXPECT_EQ(worker->m_strErrorCode, "M_G11");
    EXPECT_EQ(worker->m_strErrorMsg, "Physical Size Is Not Matched param.ini Setting (1000-65536)");
  }
}

class CapacityOnSmallDrive : public CapacityOnDrive {
 protected:
  CapacityOnSmallDrive() : CapacityOnDrive("Sectors=50000000\n") {}
};

TEST_F(CapacityOnSmallDrive, QcWithoutSetSizeChecksTheRange) {
  ASSERT_TRUE(m_station.m_sim.ok()) << m_station.m_sim.error();
  auto worker = Worker(5);
  EXPECT_FALSE(worker->CheckCapacity(false));
  EXPECT_EQ(worker->m_strErrorCode, "M_G17");
  EXPECT_EQ(worker->m_strErrorMsg, "Device Capacity(24414) Not Match param.ini Setting(65536)");

  // Elsewhere than QC a missing set size checks nothing.
  auto mp = Worker(3);
  EXPECT_TRUE(mp->CheckCapacity(false)) << mp->m_strErrorMsg;
  // Partial sizes are allowed at QC when the settings say so.
  m_station.Ini(".\\param.ini", "Options", "Use Partial Size", "1");
  auto qc = Worker(5);
  EXPECT_TRUE(qc->CheckCapacity(false)) << qc->m_strErrorMsg;
}

// 2 TB: more than 2^31 sectors.
class CapacityOnLargeDrive : public CapacityOnDrive {
 protected:
  CapacityOnLargeDrive() : CapacityOnDrive("Sectors=3907029168\n") {}
};

TEST_F(CapacityOnLargeDrive, QcHighestAddressPastTwoToTheThirtyOne) {
  ASSERT_TRUE(m_station.m_sim.ok()) << m_station.m_sim.error();
  m_station.Ini(".\\param.ini", "Options", "HPA_Set_Max_Address", "3907029167");
  auto set = Worker(5);
  EXPECT_TRUE(set->CheckCapacity(false)) << set->m_strErrorMsg;
  m_station.Ini(".\\param.ini", "Options", "HPA_Set_Max_Address", "3907029166");
  auto off = Worker(5);
  EXPECT_FALSE(off->CheckCapacity(false));
  EXPECT_EQ(off->m_strErrorCode, "M_G08");
  EXPECT_EQ(off->m_strErrorMsg,
            "Set Device Capacity Is Not Matched param.ini Setting(3907029167-3907029166)");
}

// 3 TB: the highest address passes 2^32.
class CapacityOnThreeTerabyteDrive : public CapacityOnDrive {
 protected:
  CapacityOnThreeTerabyteDrive() : CapacityOnDrive("Sectors=5860533168\n") {}
};

TEST_F(CapacityOnThreeTerabyteDrive, QcHighestAddressPastTwoToTheThirtyTwo) {
  ASSERT_TRUE(m_station.m_sim.ok()) << m_station.m_sim.error();
  struct Case {
    const char* setting;
    const char* message;  // empty when it passes
  } cases[] = {
      {"5860533167", ""},
      // 2^32 is a setting of its own, not 0 and no check.
      {"4294967296", "Set Device Capacity Is Not Matched param.ini Setting(5860533167-4294967296)"},
      {"10155500463",
       "Set Device Capacity Is Not Matched param.ini Setting(5860533167-10155500463)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    m_station.Ini(".\\param.ini", "Options", "HPA_Set_Max_Address", c.setting);
    auto worker = Worker(5);
    EXPECT_EQ(worker->CheckCapacity(false), c.message[0] == '\0') << worker->m_strErrorMsg;
    EXPECT_EQ(worker->m_strErrorMsg, c.message);
    EXPECT_EQ(worker->m_strErrorCode, c.message[0] ? "M_G08" : "");
  }
}

}  // namespace
}  // namespace drivetest
