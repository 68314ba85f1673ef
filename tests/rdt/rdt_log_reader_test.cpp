// The whole read-out on a simulated drive that finished its RDT run cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file_ops.h"
#include "tests/support/rdt_station.h"

namespace {

using testsupport::RdtCall;
using testsupport::RdtStation;

constexpr const char* kCleanDrive = "Serial=RDT0001\nRdtSeconds=3540\nRdtDramSeconds=60\n";

TEST(RdtLogReader, CleanDrivePassesAndStatesItsTotalTime) {
  RdtStation station(kCleanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  ASSERT_TRUE(station.Read()) << station.worker->m_strErrorMsg;
  EXPECT_TRUE(station.Has("[ Success ] [end]Read RDT Log ok. \r\n"));
  EXPECT_EQ(station.progress->GetPos(), 34);
  EXPECT_EQ(station.worker->m_nRdtTotalTestSeconds, 3600u);
  EXPECT_EQ(station.worker->m_nRDTResultCode, 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(station.info), 4), "ZNRT");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(station.blockInfo->bytes), 3), "RDT");
  EXPECT_EQ(station.blockInfo->U16(BlockInfoRecord::kCEMapOffset), 0x000F);
  EXPECT_TRUE(station.TempReport().find("[total]CE0,CH0,Die0:") == std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(station.m_dir.File("Rep/RDT")));
}

TEST(RdtLogReader, CsvFilesCarryTheDriveLine) {
  RdtStation station(kCleanDrive);
  ASSERT_TRUE(station.ok()) << station.error();
  RdtCall call;
  call.saveCsv = true;
  ASSERT_TRUE(station.Read(call)) << station.worker->m_strErrorMsg;
  const std::string line =
      "Serial Number: RDT0001   F/W Version: RDT10100   SSD Capacity: 64 GB   AP Version: 2.0a "
      "   Flash Number: 4   FlashID: 98h 3ch 98h b3h 76h 72h 08h\r\n";
  std::string ddr = station.m_dir.Read("Rep/RDT/DDR/DDR_RDT0001_1.csv");
  EXPECT_EQ(ddr.rfind(line, 0), 0u) << ddr.substr(0, 200);
  EXPECT_NE(ddr.find("Cycle,Step,Temp,Results,Time(ms)\r\n1,1,20,SDR Test PASS,30000\r\n"),
            std::string::npos);
  std::string bad = station.m_dir.Read("Rep/RDT/BadBlock/BadBlock_RDT0001_1.csv");
  EXPECT_EQ(bad.rfind(line, 0), 0u);
  EXPECT_EQ(station.m_dir.Read("Rep/RDT/ECCBit/ECCBit_RDT0001_1.csv"),
            line + "CE,Physical block address,Max Error bit per block\r\n");
  // The temperature file is written before the flash ID and AP version are known.
  std::string temperature = station.m_dir.Read("Rep/RDT/Temperature/Temperature_RDT0001_1.csv");
  EXPECT_EQ(temperature.rfind("Serial Number: RDT0001   F/W Version: RDT10100   SSD Capacity: 64 "
                              "GB   AP Version:    Flash Number: 4   FlashID: \r\n"
                              "Cycle,Step,Temp1,Temp2,Temp3,Temp4,Temp5,Temp6,Time(ms)\r\n",
                              0),
            0u)
      << temperature.substr(0, 300);
}

TEST(RdtLogReader, SerialNumberEntersFileNamesAsOneSafeComponent) {
  RdtStation station("Serial=..\\X/Y\nRdtSeconds=60\nRdtDramSeconds=1\n");
  ASSERT_TRUE(station.ok()) << station.error();
  RdtCall call;
  call.saveCsv = true;
  ASSERT_TRUE(station.Read(call)) << station.worker->m_strErrorMsg;
  EXPECT_TRUE(std::filesystem::exists(station.m_dir.File("Rep/RDT/DDR/DDR____X_Y_1.csv")));
}

TEST(RdtLogReader, FailedCommandsNameTheirStepAndLog) {
  struct Case {
    const char* fault;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"8A", "I_T01", "Issue Set AP key command Fail."},
      {"21:13", "I_T08", "Issue GetSystemInfo Command Failed."},
      {"EC", "I_T06", "Issue Identify Command Fail."},
      {"21:51", "I_T51", "Issue Get_RDT_Temperature_Time_Log command Failed !!"},
      {"21:54", "I_T51", "Issue Get_RDT_BadBlock_SpecialLog command Failed !!"},
      {"21:50", "I_T51", "Issue Get_RDT_BadBlock_Log command Failed !!"},
      {"21:52", "I_T51", "Issue Get_RDT_SDR_Log command Failed !!"},
  };
  for (const Case& c : cases) {
    RdtStation station(std::string(kCleanDrive) + "FailCommand=" + c.fault + "\n");
    ASSERT_TRUE(station.ok()) << station.error();
    EXPECT_FALSE(station.Read()) << c.fault;
    EXPECT_EQ(station.worker->m_strErrorCode, c.code) << c.fault;
    EXPECT_EQ(station.worker->m_strErrorMsg, c.message) << c.fault;
    EXPECT_TRUE(station.Has("[ Fail ]  Error Message : " + std::string(c.message)));
  }
}

}  // namespace
