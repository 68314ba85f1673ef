// The two transports (tries, pauses, results) and the route rule.
#include <cstring>

#include "device/sata_cmd.h"
#include "platform/debug_output.h"
#include "platform/win_error.h"
#include "tests/device/device_test_fixture.h"

namespace devicetest {
namespace {

using Dir = platform::DataDirection;

bool FailWith(uint32_t error) {
  platform::SetLastError(error);
  return false;
}

class SataCmdTransport : public DeviceTest {};

TEST_F(SataCmdTransport, TenGeneralFailuresGiveOneAfterTheirPauses) {
  backend->onScsi = [](const std::string&, platform::ScsiRequest&) {
    return FailWith(platform::kErrorGenFailure);
  };
  backend->onAta = [](const std::string&, platform::AtaRequest&) {
    return FailWith(platform::kErrorGenFailure);
  };
  CSataCmd cmd(1);
  BYTE block[16] = {0xA1, 0x06};
  int64_t start = platform::ProgramClock();
  EXPECT_EQ(cmd.ScsiPassThrough(1, block, 0, nullptr, 0, 0), 1);
  EXPECT_GE(platform::ProgramClock() - start, 450);
  EXPECT_EQ(backend->requests.size(), 10u);
  EXPECT_EQ(cmd.LastError(), platform::kErrorGenFailure);

  backend->requests.clear();
  start = platform::ProgramClock();
  EXPECT_EQ(cmd.AtaPassThrough(1, block, 0, nullptr, 0, true, false, false, 0), 1);
  EXPECT_GE(platform::ProgramClock() - start, 450);
  EXPECT_EQ(backend->requests.size(), 10u);

  std::vector<BYTE> buf(512);
  EXPECT_FALSE(cmd.IdentifyDevice(buf.data()));
}

TEST_F(SataCmdTransport, AGeneralFailureIsRetriedAndOtherErrorsReturnAtOnce) {
  int calls = 0;
  backend->onScsi = [&](const std::string&, platform::ScsiRequest& r) {
    if (++calls < 3) return FailWith(platform::kErrorGenFailure);
    r.scsiStatus = 0;
    return true;
  };
  CSataCmd cmd(1);
  EXPECT_TRUE(cmd.FlushCache());
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(cmd.LastError(), 0u);

  calls = 0;
  backend->onScsi = [&](const std::string&, platform::ScsiRequest&) {
    ++calls;
    return FailWith(platform::kErrorSemTimeout);
  };
  BYTE block[16] = {};
  EXPECT_EQ(cmd.ScsiPassThrough(1, block, 0, nullptr, 0, 0), 121);
  EXPECT_EQ(calls, 1);
  uint32_t error = 0;
  cmd.GetLastBlock(nullptr, &error);
  EXPECT_EQ(error, 121u);
}

TEST_F(SataCmdTransport, AFailedIoControlWithoutAnErrorIsNoSuccess) {
  backend->onScsi = [](const std::string&, platform::ScsiRequest&) { return FailWith(0); };
  backend->onAta = [](const std::string&, platform::AtaRequest& r) {
    r.current.reg[6] = 0x50;
    return FailWith(0);
  };
  CSataCmd cmd(1);
  BYTE block[16] = {};
  EXPECT_NE(cmd.ScsiPassThrough(1, block, 0, nullptr, 0, 0), 0);
  EXPECT_NE(cmd.AtaPassThrough(1, block, 0, nullptr, 0, true, false, false, 0), 0);
  EXPECT_FALSE(cmd.FlushCache());
}

TEST_F(SataCmdTransport, AnUnopenableDriveGivesMinus256AfterTenOpenTries) {
  backend->failAllOpens = true;
  CSataCmd cmd(4);
  BYTE block[16] = {};
  int64_t start = platform::ProgramClock();
  EXPECT_EQ(cmd.ScsiPassThrough(4, block, 0, nullptr, 0, 0), -256);
  EXPECT_GE(platform::ProgramClock() - start, 45);
  EXPECT_EQ(backend->opens, std::vector<std::string>(10, "/fake/dev4"));
  EXPECT_TRUE(backend->requests.empty());
  EXPECT_EQ(cmd.AtaPassThrough(4, block, 0, nullptr, 0, true, false, false, 0), -256);
  EXPECT_EQ(backend->opens.size(), 20u);
}

TEST_F(SataCmdTransport, ScsiAndAtaStatusesComeBack) {
  backend->onScsi = [](const std::string&, platform::ScsiRequest& r) {
    r.scsiStatus = 2;
    return true;
  };
  uint8_t status = 0x51;
  backend->onAta = [&](const std::string&, platform::AtaRequest& r) {
    r.current.reg[0] = 0x04;
    r.current.reg[6] = status;
    return true;
  };
  CSataCmd cmd(1);
  BYTE block[16] = {};
  EXPECT_EQ(cmd.ScsiPassThrough(1, block, 0, nullptr, 0, 0), 2);
  EXPECT_FALSE(cmd.FlushCache());
  EXPECT_EQ(cmd.AtaPassThrough(1, block, 0, nullptr, 0, true, false, false, 0), 0x51);
  EXPECT_EQ(cmd.CurrentTaskFile()[0], 0x04);
  status = 0x40;
  EXPECT_EQ(cmd.AtaPassThrough(1, block, 0, nullptr, 0, true, false, false, 0), 0);
}

// RETURN STATUS on the SCSI route asks for the registers with CK_COND: the answer is the sense
// as a translator returns it (recorded, both formats) and the result follows the ATA status.
TEST_F(SataCmdTransport, SmartReturnStatusTakesItsRegistersFromTheSense) {
  struct Case {
    const char* name;
    uint8_t scsiStatus;
    const char* sense;
    bool ok;
    BYTE mid, high;
  } cases[] = {
      {"descriptor, threshold exceeded", 2,
       "72 01 00 1D 00 00 00 0E 09 0C 00 00 00 00 00 00 00 F4 00 2C A0 50", true, 0xF4, 0x2C},
      // As libata of Linux 6.1 answers it for a disk without an exceeded threshold.
      {"descriptor, good", 2, "72 01 00 1D 00 00 00 0E 09 0C 00 00 00 00 00 00 00 4F 00 C2 A0 50",
       true, 0x4F, 0xC2},
      {"fixed, threshold exceeded", 2, "70 00 01 00 50 A0 00 0A 00 00 F4 2C 00 1D", true, 0xF4,
       0x2C},
      {"descriptor, refused", 2,
       "72 0B 00 00 00 00 00 0E 09 0C 00 04 00 00 00 00 00 4F 00 C2 A0 51", false, 0x4F, 0xC2},
      {"no registers handed back", 0, "", true, 0, 0},
      {"check condition without registers", 2, "70 00 05 00 00 00 00 0A 00 00 00 00 24 00", false,
       0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    backend->requests.clear();
    backend->onScsi = [&](const std::string&, platform::ScsiRequest& r) {
      auto sense = Hex(c.sense, 0);
      r.scsiStatus = c.scsiStatus;
      r.senseLength = static_cast<uint8_t>(sense.size());
      if (!sense.empty()) std::memcpy(r.sense, sense.data(), sense.size());
      return true;
    };
    CSataCmd cmd(1);
    EXPECT_EQ(cmd.SmartReturnStatus(), c.ok);
    ASSERT_EQ(backend->requests.size(), 1u);
    EXPECT_EQ(backend->requests[0].Cdb(), Hex("A1 06 20 DA 00 00 4F C2 A0 B0"));
    EXPECT_EQ(cmd.CurrentTaskFile()[3], c.mid);
    EXPECT_EQ(cmd.CurrentTaskFile()[4], c.high);
  }
  // The ATA route hands the registers back as they are.
  gbAtaPassThrough = 1;
  route::SetPortAtaRoute(1, 1);
  backend->onAta = [](const std::string&, platform::AtaRequest& r) {
    r.current.reg[3] = 0xF4;
    r.current.reg[4] = 0x2C;
    r.current.reg[6] = 0x50;
    return true;
  };
  CSataCmd cmd(1);
  EXPECT_TRUE(cmd.SmartReturnStatus());
  EXPECT_EQ(cmd.CurrentTaskFile()[3], 0xF4);
  EXPECT_EQ(cmd.CurrentTaskFile()[4], 0x2C);
}

TEST_F(SataCmdTransport, RequestBuildersKeepTheirLimits) {
  CSataCmd cmd(1);
  platform::ScsiRequest request;
  request.timeoutSeconds = 77;
  BYTE cdb[17] = {0x12};
  EXPECT_EQ(cmd.BuildScsiPassThrough(&request, 17, cdb, 1, 36, 10), -1);
  EXPECT_EQ(request.timeoutSeconds, 77u);
  EXPECT_EQ(cmd.BuildScsiPassThrough(&request, 6, cdb, 1, 36, 10), 0);
  EXPECT_EQ(request.cdbLength, 6);
  EXPECT_EQ(request.senseInfoLength, 24);

  platform::AtaRequest ata;
  BYTE prev[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  BYTE cur[8] = {9, 10, 11, 12, 13, 14, 15, 16};
  cmd.BuildAtaPassThrough(&ata, prev, cur, platform::kAtaFlagsDataIn, 512, 30, true, false);
  EXPECT_EQ(ata.ataFlags, platform::kAtaFlagsDataIn | platform::kAtaFlagsDrdyRequired);
  EXPECT_EQ(ata.previous.reg[0], 0);  // only 48-bit requests carry the previous task file
  EXPECT_EQ(ata.current.reg[7], 16);
}

// ---- Route rule -----------------------------------------------------------------------------

class SataCmdRoute : public DeviceTest {};

// In physical-drive mode a three-way command reaches the drive behind the tester (never the ATA
// route), so a read that reports success has read something.
TEST_F(SataCmdRoute, PhysicalDriveModeSendsThreeWayCommandsOnTheScsiRoute) {
  gbU2AMode = 0;
  gbAtaPassThrough = 1;
  CSataCmd cmd(3);
  std::vector<BYTE> buf(4096, 0x11);
  EXPECT_TRUE(cmd.IdentifyDevice(buf.data()));
  EXPECT_EQ(buf[0], 0xA5);
  EXPECT_TRUE(cmd.ReadDmaExt2(buf.data(), 8, 0x01020304, 0));
  EXPECT_EQ(cmd.GetSystemInfo(buf.data(), 1), 1);
  EXPECT_EQ(cmd.GetICFWName(buf.data()), 1);
  std::fill(buf.begin(), buf.end(), 0x11);
  EXPECT_EQ(cmd.CardDetect(buf.data()), 1);
  EXPECT_EQ(buf[13], 0xA5);
  EXPECT_EQ(buf[14], 0x11);
  EXPECT_EQ(cmd.PowerResetCard(1, 2, 3, true), 1);  // sent only in this mode
  ASSERT_EQ(backend->requests.size(), 6u);
  for (const auto& r : backend->requests) {
    EXPECT_FALSE(r.ata);
    EXPECT_EQ(r.path, "\\\\.\\PhysicalDrive3");
  }
  EXPECT_EQ(backend->requests[0].Cdb(), Hex("A1 08 0E 00 01 00 00 00 00 EC"));
  EXPECT_EQ(backend->requests[1].Cdb(), Hex("85 15 0E 00 00 00 08 01 04 00 03 00 02 00 25"));
  EXPECT_EQ(backend->requests[2].Cdb(), Hex("A1 08 0E 13 01 00 00 00 A0 21"));
  EXPECT_EQ(backend->requests[3].Cdb(), Hex("08 F2 50 60 01"));  // never translated
  EXPECT_EQ(backend->requests[4].Cdb(), Hex("08 F2 50 00 01 00 00 00 00 00 00 01"));
  EXPECT_EQ(backend->requests[4].scsi.dataLength, 14u);
  EXPECT_EQ(backend->requests[5].Cdb(), Hex("08 F2 85 01 00 02 03 00 01"));
}

TEST_F(SataCmdRoute, PhysicalDriveModeStillSendsItsOwnCommands) {
  gbU2AMode = 0;
  CSataCmd cmd(3);
  std::vector<BYTE> buf(1024);
  ASSERT_TRUE(cmd.WriteSectorsExt2(buf.data(), 1024, 0x12345678, 0x9ABC));  // ATA route only
  ASSERT_EQ(cmd.JumpToBoot(), 1);            // R3s: translated, without data
  ASSERT_TRUE(cmd.EraseAllBlock(2, false));  // R3s: data-in without data
  ASSERT_TRUE(cmd.VendorWrite_CC());         // R3s: with its 512 zero bytes
  ASSERT_TRUE(cmd.SecurityErasePrepare());   // RS: untranslated
  ASSERT_EQ(cmd.ClearCurrentBuffer(), 1);    // sent only in this mode
  ASSERT_EQ(backend->requests.size(), 6u);
  for (const auto& r : backend->requests) EXPECT_EQ(r.path, "\\\\.\\PhysicalDrive3");

  const auto& w = backend->requests[0];
  ASSERT_TRUE(w.ata);
  EXPECT_EQ(w.ataRequest.ataFlags, 0x0D);  // DRDY | DATA_OUT | 48-bit
  EXPECT_EQ(w.ataRequest.dataLength, 1024u);
  const uint8_t cur[8] = {0, 2, 0x78, 0x56, 0x34, 0, 0x34, 0};
  const uint8_t prev[8] = {0, 0, 0x12, 0xBC, 0x9A, 0, 0x34, 0};
  EXPECT_EQ(0, std::memcmp(w.ataRequest.current.reg, cur, 8));
  EXPECT_EQ(0, std::memcmp(w.ataRequest.previous.reg, prev, 8));

  EXPECT_EQ(backend->requests[1].Cdb(), Hex("A1 0A 06 0F 01 00 20 00 A0 31"));
  EXPECT_EQ(backend->requests[1].scsi.dataLength, 0u);
  EXPECT_EQ(backend->requests[1].scsi.timeoutSeconds, 5u);
  EXPECT_EQ(backend->requests[2].Cdb(), Hex("A1 0A 06 26 01 00 20 02 A0 31"));
  EXPECT_EQ(backend->requests[2].scsi.direction, Dir::kUnspecified);
  EXPECT_EQ(backend->requests[2].scsi.timeoutSeconds, 360u);
  EXPECT_EQ(backend->requests[3].dataOut, std::vector<uint8_t>(512, 0));
  EXPECT_EQ(backend->requests[4].Cdb(), Hex("08 F2 71 00 F3 00 00 00 00 00 A0 00"));
  EXPECT_EQ(backend->requests[5].Cdb(), Hex("08 F2 50 24 01 00 00 00 00 00 00 01"));
}

TEST_F(SataCmdRoute, IdentifyProbeTakesTheAtaRouteWhenItAnswers) {
  gbAtaPassThrough = 1;
  CSataCmd cmd(6);
  std::vector<BYTE> buf(4096);
  testsupport::TempDir debug;
  platform::SetDebugOutputTarget(debug.File("debug.txt"));
  ASSERT_TRUE(cmd.IdentifyDevice(buf.data()));
  platform::SetDebugOutputTarget("");
  EXPECT_NE(debug.Read("debug.txt").find("port-6 - 1"), std::string::npos);
  EXPECT_EQ(gbPortAtaRoute[6], 1);
  ASSERT_EQ(backend->requests.size(), 1u);
  const auto& id = backend->requests[0];
  ASSERT_TRUE(id.ata);
  EXPECT_EQ(id.path, "/fake/dev6");
  EXPECT_EQ(id.ataRequest.ataFlags, 0x03);
  EXPECT_EQ(id.ataRequest.dataLength, 512u);
  const uint8_t idRegs[8] = {0, 1, 0, 0, 0, 0, 0xEC, 0};
  EXPECT_EQ(0, std::memcmp(id.ataRequest.current.reg, idRegs, 8));

  // Every R3 command of the port now goes on the ATA route, 48-bit ones in their own order.
  ASSERT_TRUE(cmd.ReadDmaExt2(buf.data(), 8, 0x12345678, 0x9ABC));
  const auto& rd = backend->requests[1];
  ASSERT_TRUE(rd.ata);
  EXPECT_EQ(rd.ataRequest.ataFlags, 0x1B);  // DRDY | DATA_IN | 48-bit | DMA
  const uint8_t cur[8] = {0, 8, 0x78, 0x56, 0x34, 0, 0x25, 0};
  const uint8_t prev[8] = {0, 0, 0x12, 0xBC, 0x9A, 0, 0x25, 0};
  EXPECT_EQ(0, std::memcmp(rd.ataRequest.current.reg, cur, 8));
  EXPECT_EQ(0, std::memcmp(rd.ataRequest.previous.reg, prev, 8));
  EXPECT_EQ(std::vector<uint8_t>(cmd.CommandBlock(), cmd.CommandBlock() + 16),
            Hex("08 F2 48 25 08 00 78 56 34 12 BC 9A"));

  ASSERT_TRUE(cmd.WriteDma(buf.data(), 1024, 0x10));
  EXPECT_EQ(backend->requests[2].ataRequest.ataFlags, 0x15);  // DRDY | DATA_OUT | DMA
  ASSERT_EQ(cmd.DevSlpControl(1), 1);  // a native block as a 48-bit request without data
  const auto& ds = backend->requests[3];
  ASSERT_TRUE(ds.ata);
  EXPECT_EQ(ds.ataRequest.ataFlags, 0x09);
  EXPECT_EQ(ds.ataRequest.current.reg[1], 1);
  EXPECT_EQ(ds.ataRequest.current.reg[6], 0x05);
  ASSERT_EQ(cmd.GetICFWName(buf.data()), 1);
  EXPECT_EQ(backend->requests[4].ataRequest.ataFlags, 0x1B);
  // Tester and RS commands keep the SCSI route.
  ASSERT_EQ(cmd.SetCardPower(1, 2, 3, 4), 1);
  ASSERT_TRUE(cmd.SecurityErasePrepare());
  EXPECT_FALSE(backend->requests[5].ata);
  EXPECT_FALSE(backend->requests[6].ata);
  EXPECT_EQ(backend->requests[6].Cdb(), Hex("A1 06 00 00 00 00 00 00 A0 F3"));
}

TEST_F(SataCmdRoute, IdentifyFallsBackToTheScsiRoute) {
  gbAtaPassThrough = 1;
  gbPortAtaRoute[7] = 1;
  backend->onAta = [](const std::string&, platform::AtaRequest& r) {
    r.current.reg[6] = 0x51;
    return true;
  };
  CSataCmd cmd(7);
  std::vector<BYTE> buf(1024);
  ASSERT_TRUE(cmd.IdentifyDevice(buf.data()));
  EXPECT_EQ(gbPortAtaRoute[7], 0);
  ASSERT_EQ(backend->requests.size(), 2u);
  EXPECT_TRUE(backend->requests[0].ata);
  EXPECT_EQ(backend->requests[1].Cdb(), Hex("A1 08 0E 00 01 00 00 00 00 EC"));
  // The port now takes the SCSI route, with 48-bit commands as ATA PASS-THROUGH(16).
  ASSERT_TRUE(cmd.ReadDmaExt2(buf.data(), 1, 0, 0));
  EXPECT_EQ(backend->requests[2].scsi.cdb[0], 0x85);

  backend->onScsi = [](const std::string&, platform::ScsiRequest&) {
    return FailWith(platform::kErrorSemTimeout);
  };
  EXPECT_FALSE(cmd.IdentifyDevice(buf.data()));
}

TEST_F(SataCmdRoute, ExtendedByteLengthFormsUseTheAtaRouteOnEveryPort) {
  gbAtaPassThrough = 1;
  CSataCmd cmd(8);  // its route entry is 0
  std::vector<BYTE> buf(1024);
  ASSERT_TRUE(cmd.ReadDmaExt(buf.data(), 1024, 0x100, 0));
  ASSERT_TRUE(cmd.ReadSectors(buf.data(), 512, 0));
  ASSERT_EQ(backend->requests.size(), 2u);
  EXPECT_TRUE(backend->requests[0].ata);
  EXPECT_EQ(backend->requests[0].ataRequest.ataFlags, 0x0B);  // no DMA flag
  EXPECT_EQ(backend->requests[0].ataRequest.current.reg[1], 2);
  EXPECT_FALSE(backend->requests[1].ata);
}

// A host with several disks besides the tester's lists ports past the route table.
TEST_F(SataCmdRoute, APortPastTheRouteTableTakesTheScsiRoute) {
  {
    std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
    rootdevice::SetEntry(&g_RootDevice, 29, "node30", "/fake/dev30");
    rootdevice::SetCount(&g_RootDevice, 30);
  }
  std::vector<BYTE> buf(512);
  CSataCmd outside(30);
  EXPECT_TRUE(outside.ReadDmaExt2(buf.data(), 1, 0x100, 0));
  EXPECT_EQ(outside.CardDetect(buf.data()), 1);
  EXPECT_EQ(outside.DevSlpControl(1), 1);
  ASSERT_EQ(backend->requests.size(), 3u);
  for (const RecordedRequest& r : backend->requests) {
    EXPECT_FALSE(r.ata);
    EXPECT_EQ(r.path, "/fake/dev30");
  }
  EXPECT_EQ(backend->requests[0].scsi.cdb[0], 0x85);
  EXPECT_EQ(backend->requests[1].Cdb(), Hex("A1 1E 2E 00 01"));
  EXPECT_EQ(backend->requests[2].Cdb(), Hex("A1 1E 2E 01 01 00 00 00 00 EF"));

  // With the ATA route flag the probe still runs, but only the table's ports keep its result.
  gbAtaPassThrough = 1;
  backend->requests.clear();
  ASSERT_TRUE(outside.IdentifyDevice(buf.data()));
  ASSERT_TRUE(outside.ReadSectors(buf.data(), 512, 0));
  ASSERT_EQ(backend->requests.size(), 2u);
  EXPECT_TRUE(backend->requests[0].ata);
  EXPECT_FALSE(backend->requests[1].ata);
  EXPECT_EQ(route::PortAtaRouteOf(30), 0);

  // Past the ROOT_Device list there is no drive to open.
  gbAtaPassThrough = 0;
  backend->opens.clear();
  CSataCmd far(500);
  EXPECT_EQ(far.ScsiPassThrough(500, buf.data(), 0, nullptr, 0, 0), -256);
  EXPECT_FALSE(far.FlushCache());
  EXPECT_TRUE(backend->opens.empty());
}

TEST_F(SataCmdRoute, AnEmptyRootDeviceEntryCannotBeOpened) {
  {
    std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
    rootdevice::SetEntry(&g_RootDevice, 8, "", "NULL");
  }
  CSataCmd cmd(9);
  EXPECT_FALSE(cmd.FlushCache());
  EXPECT_TRUE(backend->opens.empty());
}

// ---- Operations with their own result rules ---------------------------------------------------

class SataCmdResults : public DeviceTest {};

TEST_F(SataCmdResults, AccessKeyInPhysicalDriveModeTellsAcceptedFromRefused) {
  gbU2AMode = 0;
  BYTE reply[16] = {};
  backend->onScsi = [&](const std::string&, platform::ScsiRequest& r) {
    if (r.data) std::memcpy(r.data, reply, 16);
    r.scsiStatus = 0;
    return true;
  };
  CSataCmd cmd(2);
  reply[1] = 1, reply[2] = 1, reply[6] = 0x50;
  EXPECT_EQ(cmd.SetAPKey(true), 1);
  const auto& r = backend->requests[0];
  EXPECT_EQ(r.Cdb(), Hex("08 F2 71 00 8A 00 5A A5 37 74 A0 00"));
  EXPECT_EQ(r.scsi.direction, Dir::kIn);
  EXPECT_EQ(r.scsi.dataLength, 16u);
  reply[6] = 0x51;
  EXPECT_EQ(cmd.SetAPKey(true), 2);
  EXPECT_EQ(cmd.SetAPKey(false), 1);
  EXPECT_EQ(backend->requests.back().scsi.dataLength, 0u);
  backend->onScsi = [](const std::string&, platform::ScsiRequest&) {
    return FailWith(platform::kErrorSemTimeout);
  };
  EXPECT_EQ(cmd.SetAPKey(true), 0);
  EXPECT_EQ(cmd.SetAPKey(false), 0);
}

TEST_F(SataCmdResults, AccessKeyAndCardDetectOnAnAtaRoutePort) {
  gbAtaPassThrough = 1;
  gbPortAtaRoute[2] = 1;
  CSataCmd cmd(2);
  BYTE buf[14] = {};
  EXPECT_EQ(cmd.SetAPKey(true), 1);
  EXPECT_EQ(cmd.CardDetect(buf), 1);
  ASSERT_EQ(backend->requests.size(), 2u);
  const uint8_t key[8] = {0, 0x5A, 0xA5, 0x37, 0x74, 0xA0, 0x8A, 0};
  for (const auto& r : backend->requests) {
    ASSERT_TRUE(r.ata);
    EXPECT_EQ(r.ataRequest.ataFlags, 0x01);
    EXPECT_EQ(0, std::memcmp(r.ataRequest.current.reg, key, 8));
  }
}

TEST_F(SataCmdResults, CardVoltageNeedsAClearReply) {
  BYTE reply[16] = {};
  backend->onScsi = [&](const std::string&, platform::ScsiRequest& r) {
    std::memcpy(r.data, reply, 16);
    return true;
  };
  CSataCmd cmd(1);
  EXPECT_EQ(cmd.AdjustCardVoltage(3), 1);
  EXPECT_EQ(backend->requests[0].Cdb(), Hex("08 F2 50 18 03 00 00 00 00 00 00 01"));
  for (int i : {10, 11, 12}) {
    std::memset(reply, 0, sizeof reply);
    reply[i] = 1;
    EXPECT_EQ(cmd.AdjustCardVoltage(3), 0) << i;
  }
}

TEST_F(SataCmdResults, BridgeCommandsOfTheStationModeAndTheirPauses) {
  CSataCmd cmd(1);
  EXPECT_EQ(cmd.PowerResetCard(1, 2, 3, false), 1);
  EXPECT_EQ(cmd.ClearCurrentBuffer(), 1);
  EXPECT_TRUE(backend->requests.empty());
  int64_t start = platform::ProgramClock();
  EXPECT_EQ(cmd.PowerResetTester(0), 1);
  EXPECT_GE(platform::ProgramClock() - start, 95);
  EXPECT_EQ(backend->requests.size(), 1u);
}

TEST_F(SataCmdResults, ScanBadParameterRetriesUntilASendSucceeds) {
  int calls = 0;
  backend->onScsi = [&](const std::string&, platform::ScsiRequest& r) {
    r.scsiStatus = ++calls < 4 ? 2 : 0;
    return true;
  };
  CSataCmd cmd(1);
  BYTE buf[512] = {};
  int64_t start = platform::ProgramClock();
  EXPECT_EQ(cmd.SetScanBadParameter(buf), 1);
  EXPECT_EQ(calls, 4);
  EXPECT_GE(platform::ProgramClock() - start, 450);
  EXPECT_EQ(backend->requests[0].Cdb(), Hex("A1 0A 06 70 01 00 10 00 A0 31"));

  calls = -100;
  EXPECT_EQ(cmd.SetScanBadParameter(buf), 0);
  EXPECT_EQ(calls, -90);
}

TEST_F(SataCmdResults, ReadUsbPageClearsTheBufferFirst) {
  backend->onScsi = [](const std::string&, platform::ScsiRequest& r) {
    r.scsiStatus = 2;
    return true;
  };
  CSataCmd cmd(1);
  std::vector<BYTE> page(528, 0xEE);
  EXPECT_EQ(cmd.ReadUSBPage(page.data(), 528), 0);
  EXPECT_EQ(page, std::vector<BYTE>(528, 0));
}

}  // namespace
}  // namespace devicetest
