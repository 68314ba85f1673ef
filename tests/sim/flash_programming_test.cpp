// The simulated drive's flash programming, erase-all job, info code and ISP-code erase, sent as
// a host would send them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "sim/controller.h"
#include "tests/sim/sim_test_util.h"
#include "tests/support/sim_fixture.h"

namespace {

using platform::DataDirection;
using simtest::PhysicalDrive;
using simtest::Send;
using simtest::SendKey;

simtest::Reply VendorRead(uint8_t sub, uint8_t count, uint8_t low, uint8_t mid, uint8_t high) {
  return Send(PhysicalDrive(1), {0xA1, 0x08, 0x0E, sub, count, low, mid, high, 0xA0, 0x21},
              DataDirection::kIn, count * 512u);
}
simtest::Reply VendorWrite(uint8_t sub, uint8_t count, uint8_t low, uint8_t mid, uint8_t high,
                           const std::vector<uint8_t>& data) {
  return Send(PhysicalDrive(1), {0xA1, 0x0A, 0x06, sub, count, low, mid, high, 0xA0, 0x31},
              DataDirection::kOut, count * 512u, data);
}
bool Accepted(const simtest::Reply& r) { return r.ioOk && r.request.scsiStatus == 0; }
std::vector<uint8_t> CardState() {
  return Send(PhysicalDrive(1), {0x08, 0xF2, 0x50, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0x01},
              DataDirection::kIn, 14)
      .data;
}
std::string Revision() {
  auto r = Send(PhysicalDrive(1), {0xA1, 0x08, 0x0E, 0, 1, 0, 0, 0, 0xA0, 0xEC}, DataDirection::kIn,
                512);
  return simtest::AtaString(r.data.data(), 23, 4);
}

// Seed and body of a normal code of 32 + 130 sectors carrying its revision at bytes 512-519.
std::vector<uint8_t> NormalCode(const std::string& revision) {
  std::vector<uint8_t> code(162 * 512);
  for (size_t i = 0; i < code.size(); ++i) code[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  std::copy(revision.begin(), revision.end(), code.begin() + 512);
  return code;
}
std::vector<uint8_t> Part(const std::vector<uint8_t>& code, size_t offset, size_t bytes) {
  return std::vector<uint8_t>(code.begin() + offset, code.begin() + offset + bytes);
}

constexpr const char* kMCodeDrive = "[Station]\nSlots=1\n[Slot1]\nFirmwareState=MPCODE\n";

TEST(FlashProgramming, StoresReadsBackAndStartsTheCodeAfterTheJump) {
  testsupport::SimStation sim(std::string(kMCodeDrive) + "ProgramSeconds=3\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  platform::ClockSpeedGuard fast(1000);
  std::vector<uint8_t> code = NormalCode("SBF42001");
  SendKey(PhysicalDrive(1));
  EXPECT_FALSE(Accepted(VendorWrite(0x41, 1, 0, 0x20, 0, {}))) << "nothing to program";
  ASSERT_TRUE(Accepted(VendorWrite(0x80, 32, 0, 0, 0, Part(code, 0, 16384))));
  EXPECT_FALSE(Accepted(VendorWrite(0x82, 128, 0, 0, 0, Part(code, 16384, 65536))))
      << "pieces of a flash download carry LBA high 1";
  ASSERT_TRUE(Accepted(VendorWrite(0x82, 128, 0, 0, 1, Part(code, 16384, 65536))));
  ASSERT_TRUE(Accepted(VendorWrite(0x82, 2, 0, 1, 1, Part(code, 16384 + 65536, 1024))));
  ASSERT_TRUE(Accepted(VendorWrite(0x41, 1, 0, 0x20, 0, {})));
  EXPECT_EQ(CardState()[13], 0x80) << "busy while programming";
  platform::Sleep(3100);
  EXPECT_EQ(CardState()[13], 0x50);

  EXPECT_EQ(VendorRead(0x31, 32, 0, 0, 0).data, Part(code, 0, 16384));
  EXPECT_EQ(VendorRead(0x31, 128, 0, 0, 1).data, Part(code, 16384, 65536));
  std::vector<uint8_t> tail = Part(code, 16384 + 65536, 1024);
  tail.resize(4096, 0);
  EXPECT_EQ(VendorRead(0x31, 8, 0, 1, 1).data, tail) << "never programmed: zeros";

  EXPECT_EQ(Revision(), "SBB10100");
  ASSERT_TRUE(Accepted(VendorWrite(0x0F, 1, 0, 0x20, 0, {})));
  EXPECT_EQ(Revision(), "SBF42001");
  sim.slot(1).Inspect([](sim::Controller* d, auto&, auto*) {
    d->PowerOff();
    d->PowerOn();
    return 0;
  });
  EXPECT_EQ(Revision(), "SBF42001") << "kept in flash";
}

TEST(FlashProgramming, PiecesWithAGapAreNotProgrammedAndBootSelectHoldsBootCode) {
  testsupport::SimStation sim(kMCodeDrive);
  ASSERT_TRUE(sim.ok());
  std::vector<uint8_t> code = NormalCode("RDT42001");
  SendKey(PhysicalDrive(1));
  ASSERT_TRUE(Accepted(VendorWrite(0x80, 32, 0, 0, 0, Part(code, 0, 16384))));
  ASSERT_TRUE(Accepted(VendorWrite(0x82, 2, 0, 1, 1, Part(code, 16384, 1024))));
  EXPECT_FALSE(Accepted(VendorWrite(0x41, 1, 0, 0x20, 0, {}))) << "piece 0 missing";

  ASSERT_TRUE(Accepted(VendorWrite(0x80, 32, 0, 0, 0, Part(code, 0, 16384))));
  ASSERT_TRUE(Accepted(VendorWrite(0x41, 1, 0, 0x20, 0, {})));
  std::vector<uint8_t> select(512, 0);
  uint32_t address = sim::kRegBootSelect;
  std::memcpy(select.data(), &address, 4);
  select[4] = 2;
  ASSERT_TRUE(Accepted(VendorWrite(0x60, 1, 0, 1, 0, select)));
  ASSERT_TRUE(Accepted(VendorWrite(0x0F, 1, 0, 0x20, 0, {})));
  EXPECT_EQ(Revision(), "SBR10100");
  SendKey(PhysicalDrive(1));
  select[4] = 0;
  ASSERT_TRUE(Accepted(VendorWrite(0x60, 1, 0, 1, 0, select)));
  ASSERT_TRUE(Accepted(VendorWrite(0x01, 1, 0, 0x20, 0, {})));
  EXPECT_EQ(Revision(), "RDT42001") << "the seed's revision, RDT firmware";
}

TEST(EraseAllJob, BusyThenEndStateAndResultUntilTheNextCommand) {
  testsupport::SimStation sim(std::string(kMCodeDrive) +
                              "EraseSeconds=2\nEraseResult=07\nBadBlocks=0:5\n");
  ASSERT_TRUE(sim.ok());
  platform::ClockSpeedGuard fast(1000);
  SendKey(PhysicalDrive(1));
  ASSERT_TRUE(Accepted(VendorWrite(0x26, 1, 1, 0x20, 0x09, {})));
  EXPECT_EQ(CardState()[13], 0x80);
  platform::Sleep(2100);
  ASSERT_TRUE(Accepted(VendorWrite(0xCC, 1, 0, 0, 0, {})));
  std::vector<uint8_t> state = CardState();
  EXPECT_EQ(state[13], 0x50);
  EXPECT_EQ(state[7], 0x07) << "result byte in LBA low";
  VendorRead(0x13, 1, 0, 0, 0);
  EXPECT_EQ(CardState()[7], 0x00);
}

TEST(EraseAllJob, TableJobRebuildsTheAreaFromTheFlash) {
  testsupport::SimStation sim(std::string(kMCodeDrive) + "EraseSeconds=0\nBadBlocks=0:5,1:9\n");
  ASSERT_TRUE(sim.ok());
  auto table = [&]() {
    return sim.slot(1).Inspect(
        [](sim::Controller* d, auto&, auto*) { return d->GetBbt().Table(); });
  };
  std::vector<uint8_t> derived = table();
  sim.slot(1).Inspect([](sim::Controller* d, auto&, auto*) {
    d->GetBbt().SetTable(std::vector<uint8_t>(d->GetBbt().TableSectors() * 512, 0x04));
    return 0;
  });
  SendKey(PhysicalDrive(1));
  ASSERT_TRUE(Accepted(VendorWrite(0x26, 1, 0, 0x20, 0x09, {})));
  EXPECT_NE(table(), derived) << "a plain erase keeps the table";
  ASSERT_TRUE(Accepted(VendorWrite(0x26, 1, 0, 0x20, 0x10, {})));
  EXPECT_EQ(table(), derived);
}

TEST(InfoCode, KeptAcrossReadsAndRemovedIspCodeBootsBootCode) {
  testsupport::SimStation sim("[Station]\nSlots=1\n[Slot1]\n");
  ASSERT_TRUE(sim.ok());
  SendKey(PhysicalDrive(1));
  std::vector<uint8_t> first = VendorRead(0x29, 1, 0, 0, 0).data;
  EXPECT_EQ(VendorRead(0x29, 1, 0, 0, 0).data, first);
  std::vector<uint8_t> written(512, 0x3C);
  ASSERT_TRUE(Accepted(VendorWrite(0x29, 1, 1, 0, 0, written)));
  EXPECT_EQ(VendorRead(0x29, 1, 0, 0, 0).data, written);

  ASSERT_TRUE(Accepted(VendorRead(0x46, 1, 0, 0, 0)));
  EXPECT_EQ(Revision(), "SBF10100") << "runs on until the power goes";
  sim.slot(1).Inspect([](sim::Controller* d, auto&, auto*) {
    d->PowerOff();
    d->PowerOn();
    return 0;
  });
  EXPECT_EQ(Revision(), "SBR10100");
}

TEST(StationFile, EraseKeysAreHexadecimalBytes) {
  testsupport::SimStation good(std::string(kMCodeDrive) + "EraseEndState=FF\n");
  EXPECT_TRUE(good.ok()) << good.error();
  testsupport::SimStation bad(std::string(kMCodeDrive) + "EraseEndState=zz\n");
  EXPECT_FALSE(bad.ok());
  EXPECT_NE(bad.error().find("EraseEndState"), std::string::npos);
}

}  // namespace
