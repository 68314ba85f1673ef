// The flash timing window scan on a simulated drive.
#include <gtest/gtest.h>

#include <string>

#include "tests/drive/identity_fixture.h"
#include "tests/support/ata_trace.h"

namespace {

using drivetest::IdentityStation;
using drivetest::StartedWorker;

// Two channels of two banks, one die; windows read 64..320, write 48..336.
constexpr const char* kDrive = "Channels=2\nCE=4\nDies=1\nSdllDelays=192/192,176/208\n";

uint32_t PageWrites(IdentityStation& station) {
  return station.OnDrive([](sim::Controller& d) { return d.FlashPageWrites(); });
}

TEST(TimingWindow, DefaultSweepCentresTheWindows) {
  IdentityStation station(kDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = StartedWorker();
  ASSERT_TRUE(worker->ScanWindow()) << worker->m_strErrorCode << " " << worker->m_strErrorMsg;
  EXPECT_TRUE(station.ReportHas("   Scan Window: \r\n"));
  EXPECT_TRUE(station.ReportHas("   Duty : 0 Bank : 1  Die : 0 \r\n"));
  EXPECT_TRUE(
      station.ReportHas("   CH 0 Read-Min : 64 Read-Max : 320 Write-Min : 48 Write-Max : "
                        "336 (Range R=256/W=288) \r\n"));
  EXPECT_TRUE(station.ReportHas("   LDPC Error Bit : 0x03FF  \r\n"));
  EXPECT_TRUE(station.ReportHas("   Scan Window Process OK- Total take "));
  EXPECT_EQ(PageWrites(station), 4u);
  EXPECT_EQ(worker->ScanSummary, "CH0sw:R=257/W=289*CH1sw:R=257/W=289");
  EXPECT_EQ(worker->ScanReadDelta[0], 0x8000u);
  EXPECT_EQ(worker->ScanReadDelta[1], 0x0010u);
  EXPECT_EQ(worker->ScanWriteDelta[0], 0x8000u);
  EXPECT_EQ(worker->ScanWriteDelta[1], 0x8010u);
  EXPECT_EQ(worker->ScanBestDuty[0], 0u);
  EXPECT_EQ(worker->ScanChannelMapping[0], 3u);
  EXPECT_EQ(worker->ScanChannelMapping[1], 3u);
  EXPECT_EQ(worker->ScanWindowTable[0][((1 * 2 + 1) * 1 + 0) * 4 + 1], 320u);  // ch 1 bank 1
}

TEST(TimingWindow, WindowFaultsFailTheirChecks) {
  struct Case {
    const char* keys;
    const char* chkChCe;  // RUZeriSetting ChkCHCE; empty: unset
    const char* code;     // empty: passes
    const char* message;
    const char* line;  // a further report line; may be empty
  };
  const Case cases[] = {
      {"SdllWindows=r0.1:64-96\n", "", "D_S14",
       "     Duty_0 CH_0 Bank_1 Die_0 : Read Win = 32  < 50 !!", ""},
      {"SdllWindows=w0.0:336-48\n", "", "D_S15",
       "     Duty_0CH_0 Bank_0 Die_0 : Write_Min : 336  > Write_Max : 48 !!", ""},
      {"SdllWindows=r0.0:400-200\n", "", "D_S15",
       "     Duty_0 CH_0 Bank_0 Die_0 : Read_Min : 400  > Read_Max : 200 !!", ""},
      {"SdllWindows=r0:64-0x210\n", "", "F_x09", "Scan Window - Flash Timing fail!!!", ""},
      {"SdllWindows=r1:64-0x210\n", "", "F_x09", "Scan Window - Flash Timing fail!!!", ""},
      {"SdllWindows=r1:64-0x210\n", "0", "", "", ""},
      // A missing edge at the chosen duty leaves no window.
      {"SdllWindows=w1.0:48-none\n", "", "D_S14",
       "     Duty_0 CH_1 Bank_0 Die_0 : Write Win = 0  < 50 !!",
       "   Issue Can Not Find CH1-Write-Max Bank : 0 Die : 0 Data : 0xAAAA!!! \r\n"},
      {"SdllWindows=w1.0:48-none\n", "", "D_S14", "", "   Fail Duty : 0 \r\n"},
      // A missing minimum compares as 0xAAAA.
      {"SdllWindows=w1.0:none-336\n", "", "D_S15",
       "     Duty_0CH_1 Bank_0 Die_0 : Write_Min : 43690  > Write_Max : 336 !!", ""},
      {"FailCommand=31:21\n", "", "T_x17", "Issue CACHE_WRITE_FLASH Command Failed !!!", ""},
      {"FailCommand=21:12\n", "", "I_S21", "Issue DirectReadSRAM Command Failed !!!", ""},
      {"FailCommand=21:61\n", "", "I_x33", "Failed! Read4ByteReg command Failed !!", ""},
      {"FailCommand=31:60\n", "", "I_x33", "Failed! Write4ByteReg command Failed !!", ""},
      {"FailCommand=31:24\n", "", "I_x33", "Failed! DirectWriteSRAM command Failed !!", ""},
      {"SdllFail=0.1.0\n", "", "D_S14", "     Duty_0 CH_0 Bank_1 Die_0 : Read Win = 0  < 50 !!",
       "   Scan_SDLL Command Abort!!.Duty:0 Bank:1  Die:0 \r\n"},
  };
  for (const Case& c : cases) {
    IdentityStation station(std::string(kDrive) + c.keys);
    ASSERT_TRUE(station.ok()) << station.error();
    if (c.chkChCe[0]) {
      station.Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "ChkCHCE",
                  c.chkChCe);
    }
    auto worker = StartedWorker();
    EXPECT_EQ(worker->ScanWindow(), c.code[0] == '\0') << c.keys;
    EXPECT_EQ(worker->m_strErrorCode, c.code) << c.keys;
    if (c.message[0]) {
      EXPECT_EQ(worker->m_strErrorMsg, c.message) << c.keys;
    }
    if (c.line[0]) {
      EXPECT_TRUE(station.ReportHas(c.line)) << c.keys << c.line;
    }
  }
}

TEST(TimingWindow, EveryDutyFailedNamesTheFailingCe) {
  IdentityStation station(std::string(kDrive) + "SdllWindows=w0.1:none-336\n");
  ASSERT_TRUE(station.ok()) << station.error();
  station.Ini(".\\param.ini", "Options", "End_REB_Duty", "16");
  auto worker = StartedWorker();
  EXPECT_FALSE(worker->ScanWindow());
  EXPECT_EQ(worker->m_strErrorCode, "I_x96");
  EXPECT_EQ(worker->m_strErrorMsg, "Issue Can Not Find Window!!!  CE_1");
  const std::string report = station.Report();
  for (int duty = 0; duty < 16; ++duty) {
    EXPECT_NE(report.find("   Fail Duty : " + std::to_string(duty) + " \r\n"), std::string::npos)
        << duty;
  }
  EXPECT_NE(report.find("   Mapping0: 3 Mapping1: 3 \r\n"), std::string::npos);
  size_t failCeLines = 0;
  for (size_t at = report.find("FailCE["); at != std::string::npos;
       at = report.find("FailCE[", at + 1)) {
    ++failCeLines;
  }
  EXPECT_EQ(failCeLines, 16u);
  EXPECT_NE(report.find("   FailCE[0][1]= 1 \r\n"), std::string::npos);
  EXPECT_NE(report.find("   FailCE[1][1]= 0 \r\n"), std::string::npos);
}

TEST(TimingWindow, UnsupportedGeometryFailsBeforeAnyScanCommand) {
  struct Case {
    const char* keys;
    const char* endDuty;
  };
  const Case cases[] = {
      {"Channels=1\nCE=16\nDies=1\nBlocksPerPlane=16\n", "0"},  // 16 banks on one channel
      {"Channels=2\nCE=4\nDies=1\n", "17"},
      {"Channels=2\nCE=4\nDies=1\n", "-1"},
  };
  for (const Case& c : cases) {
    IdentityStation station(c.keys);
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\param.ini", "Options", "End_REB_Duty", c.endDuty);
    auto worker = StartedWorker();
    station.m_sim.StartTrace();
    EXPECT_FALSE(worker->ScanWindow()) << c.keys;
    EXPECT_EQ(worker->m_strErrorCode, "D_x16") << c.keys;
    EXPECT_EQ(PageWrites(station), 0u);
    for (const auto& t : testsupport::DecodeTrace(station.m_sim.TraceLines())) {
      EXPECT_FALSE(t.command == 0x31 && (t.features == 0xAA || t.features == 0xAB)) << c.keys;
    }
  }
}

TEST(TimingWindow, RefusedPadSetUpNamesTheFailingCesAndTheirLocations) {
  struct Case {
    const char* keys;
    const char* message;
  };
  const Case cases[] = {
      {"PadSetupFail=0:0\n", "Issue Vender_InitialPadAndDrive Command Failed !!!"},
      {"PadSetupFail=4:0x7\n",
       "Issue Vender_InitialPadAndDrive Command Failed !!!  Fail CE: 0,1,2,[U10,U1]"},
  };
  for (const Case& c : cases) {
    IdentityStation station(std::string(kDrive) + c.keys);
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "BoardType", "B1");
    station.Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "FlashNo", "F4");
    station.m_dir.Write("Configuration/Flash Map Cfg/B1.ini",
                        "[F4]\r\nCE0=U10\r\nCE1=U1\r\nCE2=U10\r\n");
    auto worker = StartedWorker();
    worker->m_wCEMap = 0x0F;
    EXPECT_FALSE(worker->ScanWindow());
    EXPECT_EQ(worker->m_strErrorCode, "I_x101");
    EXPECT_EQ(worker->m_strErrorMsg, c.message);
    EXPECT_EQ(PageWrites(station), 0u);
  }
}

TEST(TimingWindow, PadBlockSettingsAndOneChannel) {
  IdentityStation station("Channels=1\nCE=2\nDies=1\n");
  ASSERT_TRUE(station.ok()) << station.error();
  station.Ini(".\\param.ini", "Options", "Scan_LDPC_Error_Bit", " 1F4 ");
  station.Ini(".\\param.ini", "Scan_SDLL_Para", "Byte_18", "AB");
  auto worker = StartedWorker();
  ASSERT_TRUE(worker->ScanWindow()) << worker->m_strErrorMsg;
  EXPECT_TRUE(station.ReportHas("   LDPC Error Bit : 0x01AB  \r\n"));
  // No pass covers a channel: both best duties stay 0 and channel 0 is checked twice against
  // centres of 0.
  EXPECT_EQ(worker->ScanBestDuty[0], 0u);
  EXPECT_EQ(worker->ScanBestDuty[1], 0u);
  EXPECT_EQ(worker->ScanReadDelta[0], 0x8000u | 192u);
  EXPECT_EQ(worker->ScanSummary, "CH0sw:R=1/W=1*CH1sw:R=1/W=1");
  EXPECT_EQ(PageWrites(station), 2u);
}

}  // namespace
