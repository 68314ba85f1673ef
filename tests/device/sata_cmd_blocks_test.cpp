// Exact command blocks of the command tables, on the routes they take.
#include <cstring>
#include <functional>

#include "device/sata_cmd.h"
#include "device/sata_settings.h"
#include "tests/device/device_test_fixture.h"

namespace devicetest {
namespace {

using Dir = platform::DataDirection;

struct Row {
  const char* name;
  std::function<bool(CSataCmd&, BYTE*)> call;
  const char* cdb;
  Dir direction;
  uint32_t length;
  uint32_t timeout;
};

class SataCmdBlocks : public DeviceTest {};

TEST_F(SataCmdBlocks, IdentifyOnScsiRouteIsPassThrough12) {
  CSataCmd cmd(1);
  std::vector<BYTE> buf(512);
  ASSERT_TRUE(cmd.IdentifyDevice(buf.data()));
  ASSERT_EQ(backend->requests.size(), 1u);
  const auto& r = backend->requests[0];
  EXPECT_FALSE(r.ata);
  EXPECT_EQ(r.path, "/fake/dev1");
  EXPECT_EQ(r.Cdb(), Hex("A1 08 0E 00 01 00 00 00 00 EC"));
  EXPECT_EQ(r.scsi.direction, Dir::kIn);
  EXPECT_EQ(r.scsi.dataLength, 512u);
  EXPECT_EQ(r.scsi.timeoutSeconds, 30u);
  EXPECT_EQ(r.scsi.cdbLength, 16);
  EXPECT_EQ(r.scsi.senseInfoLength, 24);
  EXPECT_EQ(buf[0], 0xA5);  // the data came into the caller's buffer
  // Opened, dismounted and closed around the one try; the route entry is not touched.
  EXPECT_EQ(backend->dismounts, 1);
  EXPECT_EQ(backend->closes, 1);
  EXPECT_EQ(gbPortAtaRoute[1], 0);
}

TEST_F(SataCmdBlocks, ReadDmaExt48OnScsiRouteBecomesPassThrough16) {
  CSataCmd cmd(5);
  std::vector<BYTE> buf(8 * 512);
  ASSERT_TRUE(cmd.ReadDmaExt2(buf.data(), 8, 0x12345678, 0x9ABC));
  ASSERT_EQ(backend->requests.size(), 1u);
  const auto& r = backend->requests[0];
  EXPECT_EQ(r.Cdb(), Hex("85 15 0E 00 00 00 08 12 78 BC 56 9A 34 00 25 00"));
  EXPECT_EQ(r.scsi.direction, Dir::kIn);
  EXPECT_EQ(r.scsi.dataLength, 4096u);
  BYTE block[16];
  uint32_t error = 99;
  cmd.GetLastBlock(block, &error);
  EXPECT_EQ(std::vector<BYTE>(block, block + 16), r.Cdb());
  EXPECT_EQ(error, 0u);
}

// One row per table form, on a SCSI-route port with gbU2AMode set.
TEST_F(SataCmdBlocks, EveryFormOnTheScsiRoute) {
  const Row rows[] = {
      {"ReadSectors", [](CSataCmd& c, BYTE* b) { return c.ReadSectors(b, 1024, 0x0A123456); },
       "A1 08 0E 00 02 56 34 12 EA 20", Dir::kIn, 1024, 30},
      // A byte length that is not a whole number of sectors keeps its length.
      {"ReadSectorsOddLength", [](CSataCmd& c, BYTE* b) { return c.ReadSectors(b, 1000, 0); },
       "A1 08 0E 00 01 00 00 00 E0 20", Dir::kIn, 1000, 30},
      {"WriteSectors", [](CSataCmd& c, BYTE* b) { return c.WriteSectors(b, 512, 0x10); },
       "A1 0A 06 00 01 10 00 00 E0 30", Dir::kOut, 512, 30},
      {"ReadDma", [](CSataCmd& c, BYTE* b) { return c.ReadDma(b, 1536, 5); },
       "A1 14 0E 00 03 05 00 00 E0 C8", Dir::kIn, 1536, 30},
      {"WriteDma", [](CSataCmd& c, BYTE* b) { return c.WriteDma(b, 512, 0); },
       "A1 16 06 00 01 00 00 00 E0 CA", Dir::kOut, 512, 30},
      {"DmaReadDDR", [](CSataCmd& c, BYTE* b) { return c.DmaReadDDR(b, 2, 0x100) == 1; },
       "A1 14 0E 00 02 00 01 00 E0 C8", Dir::kIn, 1024, 30},
      {"SmartReadData", [](CSataCmd& c, BYTE* b) { return c.SmartReadData(b); },
       "A1 08 0E D0 01 00 4F C2 A0 B0", Dir::kIn, 512, 30},
      {"SmartReturnStatus", [](CSataCmd& c, BYTE*) { return c.SmartReturnStatus(); },
       "A1 06 20 DA 00 00 4F C2 A0 B0", Dir::kUnspecified, 0, 30},
      {"FlushCache", [](CSataCmd& c, BYTE*) { return c.FlushCache(); },
       "A1 06 00 00 00 00 00 00 A0 E7", Dir::kUnspecified, 0, 30},
      {"SecurityEraseUnit", [](CSataCmd& c, BYTE* b) { return c.SecurityEraseUnit(b); },
       "A1 0A 06 00 01 00 10 00 A0 F4", Dir::kOut, 512, 30},
      {"DownloadMicrocode",
       [](CSataCmd& c, BYTE* b) { return c.DownloadMicrocode(b, 0x0102, 0x0304); },
       "A1 0A 06 03 02 01 04 03 A0 92", Dir::kOut, 0x102 * 512, 30},
      {"ReadNativeMaxAddressUntranslated",
       [](CSataCmd& c, BYTE*) { return c.ReadNativeMaxAddress(); },
       "08 F2 71 00 F8 00 00 00 00 00 A0 00", Dir::kUnspecified, 0, 30},
      {"SetMaxAddressUntranslated",
       [](CSataCmd& c, BYTE*) { return c.SetMaxAddress(0x01234567, false); },
       "08 F2 71 00 F9 00 01 67 45 23 E1 01", Dir::kUnspecified, 0, 30},
      {"GetSystemInfo", [](CSataCmd& c, BYTE* b) { return c.GetSystemInfo(b, 2) == 1; },
       "A1 08 0E 13 02 00 00 00 A0 21", Dir::kIn, 1024, 30},
      {"GetFlashIDShortTimeOut", [](CSataCmd& c, BYTE* b) { return c.GetFlashID(b, 3) == 1; },
       "A1 08 0E 14 01 00 00 03 A0 21", Dir::kIn, 512, 6},
      {"ReadUniqueID", [](CSataCmd& c, BYTE* b) { return c.ReadUniqueID(b, 2, 0x0304) == 1; },
       "A1 08 0E 16 01 04 03 02 A0 21", Dir::kIn, 512, 30},
      {"ReadInfoBlock3", [](CSataCmd& c, BYTE* b) { return c.DirectReadInfoBlock(b, 3); },
       "A1 08 0E 28 02 03 00 00 A0 21", Dir::kIn, 1024, 30},
      {"ReadInfoBlock1", [](CSataCmd& c, BYTE* b) { return c.DirectReadInfoBlock(b, 1); },
       "A1 08 0E 28 01 01 00 00 A0 21", Dir::kIn, 512, 30},
      {"WriteInfoBlock3", [](CSataCmd& c, BYTE* b) { return c.DirectWriteInfoBlock(b, 3) == 1; },
       "A1 0A 06 25 04 03 00 00 A0 31", Dir::kOut, 2048, 30},
      {"UpdateInfoCodeWrite", [](CSataCmd& c, BYTE* b) { return c.UpdateInfoCode(b, false) == 1; },
       "A1 0A 06 29 01 01 00 00 A0 31", Dir::kOut, 512, 30},
      {"Read4ByteReg", [](CSataCmd& c, BYTE* b) { return c.Read4ByteReg(b, 0x44) == 1; },
       "A1 08 0E 61 01 00 44 00 A0 21", Dir::kIn, 512, 30},
      {"DirectWriteSRAM", [](CSataCmd& c, BYTE* b) { return c.DirectWriteSRAM(b, 4, 1, 2) == 1; },
       "A1 0A 06 24 04 00 01 02 A0 31", Dir::kOut, 2048, 30},
      {"CutEFuseUntranslated", [](CSataCmd& c, BYTE*) { return c.DoCutEFuse(9, 0x5A) == 1; },
       "08 F2 71 03 31 27 01 09 5A 00 A0 01", Dir::kOut, 512, 30},
      {"ISPProgramPRAM", [](CSataCmd& c, BYTE* b) { return c.ISPProgramPRAM(b, 2, 1) == 1; },
       "A1 0A 06 40 02 00 01 00 A0 31", Dir::kOut, 1024, 30},
      {"ISPProgramPRAMICode",
       [](CSataCmd& c, BYTE* b) { return c.ISPProgramPRAMICode(b, 1, 0xAA, 0xBB) == 1; },
       "A1 0A 06 BD 01 00 BB AA A0 31", Dir::kOut, 512, 30},
      {"ISPProgramFlash", [](CSataCmd& c, BYTE*) { return c.ISPProgramFlash() == 1; },
       "A1 0A 06 41 01 00 20 00 A0 31", Dir::kOut, 512, 30},
      {"JumpToBoot", [](CSataCmd& c, BYTE*) { return c.JumpToBoot() == 1; },
       "A1 0A 06 0F 01 00 20 00 A0 31", Dir::kOut, 512, 5},
      {"EraseAllBlockMax", [](CSataCmd& c, BYTE*) { return c.EraseAllBlock(0x11, true); },
       "A1 0A 06 26 01 01 20 11 A0 31", Dir::kOut, 512, 360},
      {"PreFormatMode0", [](CSataCmd& c, BYTE* b) { return c.PreFormat(b, 0, true); },
       "A1 0A 06 08 02 01 10 01 A0 31", Dir::kOut, 1024, 360},
      {"PreFormatMode2", [](CSataCmd& c, BYTE* b) { return c.PreFormat(b, 2, false); },
       "A1 0A 06 08 01 00 10 00 A0 31", Dir::kOut, 512, 360},
      {"ReadBBT", [](CSataCmd& c, BYTE* b) { return c.ReadBBT(b, 2, 7, 0x1234) == 1; },
       "A1 08 0E 7F 02 07 34 12 A0 21", Dir::kIn, 1024, 360},
      {"WriteBBTByteOffset", [](CSataCmd& c, BYTE* b) { return c.WriteBBT(b, 1, 1, 0x20400) == 1; },
       "A1 0A 06 81 01 01 02 01 A0 31", Dir::kOut, 512, 360},
      {"CacheWriteFlash",
       [](CSataCmd& c, BYTE* b) { return c.CacheWriteFlash(b, 0x0A, 0x0B, 0x0C, 2) == 1; },
       "A1 0A 06 21 02 0C 0A 0B A0 31", Dir::kOut, 1024, 30},
      {"VenderInitialPadAndDrive",
       [](CSataCmd& c, BYTE* b) { return c.VenderInitialPadAndDrive(b, 6) == 1; },
       "A1 0A 06 AA 02 00 00 06 A0 31", Dir::kOut, 1024, 30},
      {"DetectThermalSensorNoData", [](CSataCmd& c, BYTE*) { return c.DetectThermalSensor(3); },
       "A1 0A 06 52 01 00 20 00 A3 31", Dir::kUnspecified, 0, 30},
      {"RDTBadBlockSpecialLog",
       [](CSataCmd& c, BYTE* b) { return c.GetRDTBadBlockSpecialLog(b, 1, 0x0201) == 1; },
       "A1 08 0E 54 01 00 01 02 A0 21", Dir::kIn, 512, 30},
      {"SetAPKeyReadyMade", [](CSataCmd& c, BYTE*) { return c.SetAPKey(true) == 1; },
       "A1 06 00 00 5A A5 37 74 A0 8A", Dir::kUnspecified, 0, 30},
      {"ICFWNameNeverTranslated", [](CSataCmd& c, BYTE* b) { return c.GetICFWName(b) == 1; },
       "08 F2 50 60 01", Dir::kIn, 16, 30},
      {"CardDetectNative00", [](CSataCmd& c, BYTE* b) { return c.CardDetect(b) == 1; },
       "A1 1E 2E 00 01", Dir::kIn, 14, 30},
      {"DevSlpControlNative50", [](CSataCmd& c, BYTE*) { return c.DevSlpControl(1) == 1; },
       "A1 1E 2E 01 01 00 00 00 00 EF", Dir::kUnspecified, 0, 30},
      {"DevSlpSetFeature", [](CSataCmd& c, BYTE*) { return c.DevSlpSetFeature(0) == 1; },
       "A1 1E 2E 00 01 00 00 00 00 EF", Dir::kIn, 14, 30},
      {"ReadUSBPage", [](CSataCmd& c, BYTE* b) { return c.ReadUSBPage(b, 528) == 1; }, "08 F2 A0",
       Dir::kIn, 528, 30},
      {"GetTesterFwVersion", [](CSataCmd& c, BYTE* b) { return c.GetTesterFwVersion(b) == 1; },
       "08 F2 50 30 FF 00 00 00 00 00 00 01", Dir::kIn, 16, 30},
      {"PowerGroundShort", [](CSataCmd& c, BYTE* b) { return c.PowerGroundShort(b, 16) == 1; },
       "08 F2 99 00 00 00 00 00 00 00 00 01", Dir::kIn, 16, 30},
      {"SetCardPower", [](CSataCmd& c, BYTE*) { return c.SetCardPower(1, 2, 3, 4) == 1; },
       "08 F2 84 01 02 03 04 00 01", Dir::kUnspecified, 0, 30},
      {"PowerResetTester", [](CSataCmd& c, BYTE*) { return c.PowerResetTester(7) == 1; },
       "08 F2 90 80 00 07", Dir::kUnspecified, 0, 30},
      {"GetCardCurrent", [](CSataCmd& c, BYTE* b) { return c.GetCardCurrent(b, 16) == 1; },
       "08 F2 50 20 00 00 00 00 00 00 00 01", Dir::kIn, 16, 30},
  };
  std::vector<BYTE> buf(0x102 * 512);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    backend->requests.clear();
    CSataCmd cmd(2);
    EXPECT_TRUE(row.call(cmd, buf.data()));
    ASSERT_EQ(backend->requests.size(), 1u);
    const auto& r = backend->requests[0];
    EXPECT_FALSE(r.ata);
    EXPECT_EQ(r.path, "/fake/dev2");
    EXPECT_EQ(r.Cdb(), Hex(row.cdb));
    EXPECT_EQ(r.scsi.direction, row.direction);
    EXPECT_EQ(r.scsi.dataLength, row.length);
    EXPECT_EQ(r.scsi.timeoutSeconds, row.timeout);
  }
}

TEST_F(SataCmdBlocks, CommandsWithoutCallerDataSendZeros) {
  CSataCmd cmd(2);
  ASSERT_EQ(cmd.ResetCard(), 1);
  ASSERT_EQ(backend->requests.size(), 1u);
  EXPECT_EQ(backend->requests[0].dataOut, std::vector<uint8_t>(512, 0));
}

TEST_F(SataCmdBlocks, TranslationOfTheRemainingForms) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      // Non-data with a count in byte 11 carries it as the count.
      {"08 F2 71 00 EF 03 00 00 00 00 A0 05", "A1 06 0E 03 05 00 00 00 A0 EF"},
      {"08 F2 71 00 EF 03 07 00 00 00 A0 00", "A1 06 00 03 07 00 00 00 A0 EF"},
      {"08 F2 71 42 EF 03 07 00 00 00 A0 00", "A1 00 00 03 07 00 00 00 A0 EF"},
      {"08 F2 71 09 31 41 01 00 20 00 A0 01", "A1 0A 06 41 01 00 20 00 A0 31"},
      {"08 F2 71 89 CA 00 01 00 00 00 E0 01", "A1 16 06 00 01 00 00 00 E0 CA"},
      // 48-bit: the commands of the table, command 0, any other command.
      {"08 F2 48 24 01 02 11 22 33 44 55 66", "85 09 0E 00 00 02 01 44 11 55 22 66 33 00 24 00"},
      {"08 F2 48 34 01 00 11 00 00 00 00 00", "85 0B 06 00 00 00 01 00 11 00 00 00 00 00 34 00"},
      {"08 F2 48 35 01 00 11 00 00 00 00 00", "85 17 06 00 00 00 01 00 11 00 00 00 00 00 35 00"},
      {"08 F2 48 00 00 00 00 00 00 00 00 00", "85 07 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"08 F2 48 27 01 00 00 00 00 00 00 00", "85 00 00 00 00 00 01 00 00 00 00 00 00 00 27 00"},
      // Native 0x50 without a sub-code keeps features and command 0; other blocks stay.
      {"08 F2 50 00 09 00 00 00 00 00 00 01", "A1 1E 2E 00 01"},
      {"08 F2 84 01 02 03 04 00 01", "08 F2 84 01 02 03 04 00 01"},
      {"12 00 00 00 24", "12 00 00 00 24"},
  };
  CSataCmd cmd(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::vector<uint8_t> block = Hex(c.in);
    cmd.TranslateToSat(block.data());
    EXPECT_EQ(block, Hex(c.out));
  }
}

TEST_F(SataCmdBlocks, NativeAndExtendedBlocksStayOnAnAtaRoutePort) {
  gbPortAtaRoute[3] = 1;
  CSataCmd cmd(3);
  for (const char* in : {"08 F2 50 05 01", "08 F2 48 25 08 00 78 56 34 12 BC 9A"}) {
    std::vector<uint8_t> block = Hex(in);
    cmd.TranslateToSat(block.data());
    EXPECT_EQ(block, Hex(in));
  }
}

TEST_F(SataCmdBlocks, TimeOutsAreReadFromParamIniAtEveryCall) {
  CSataCmd cmd(1);
  std::vector<BYTE> buf(1024);
  WriteStationFile("param.ini", "[General Info]\r\nScsiTimeOut=45\r\nScsiTimeOutMax=900\r\n");
  ASSERT_TRUE(cmd.IdentifyDevice(buf.data()));
  ASSERT_TRUE(cmd.PreFormat(buf.data(), 0, false));
  WriteStationFile("param.ini", "[General Info]\r\nScsiTimeOut=12\r\n");
  ASSERT_TRUE(cmd.FlushCache());
  ASSERT_TRUE(cmd.ReadBBT(buf.data(), 1, 0, 0));
  ASSERT_EQ(backend->requests.size(), 4u);
  EXPECT_EQ(backend->requests[0].scsi.timeoutSeconds, 45u);
  EXPECT_EQ(backend->requests[1].scsi.timeoutSeconds, 900u);
  EXPECT_EQ(backend->requests[2].scsi.timeoutSeconds, 12u);
  EXPECT_EQ(backend->requests[3].scsi.timeoutSeconds, 360u);
}

}  // namespace
}  // namespace devicetest
