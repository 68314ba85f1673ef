#include <gtest/gtest.h>

#include "tests/sim/sim_test_util.h"
#include "tests/support/sim_fixture.h"

namespace {

using platform::DataDirection;
using simtest::PhysicalDrive;
using simtest::Send;

constexpr const char* kTesters =
    "[Station]\nSlots=3\nTester=1\nFirstPhysicalDrive=2\nTesterKind=4\nTesterVoltage=2\n"
    "TesterProduct=SATA TESTER-S\nTesterVendor=KESTRO\nCurrentOffset=0x0120\n"
    "[Slot1]\nCurrentmA=200\n[Slot3]\n";

TEST(TesterBridge, InquiryAndUsbPageNameTheTesterAndItsSlot) {
  testsupport::SimStation sim(kTesters);
  ASSERT_TRUE(sim.ok()) << sim.error();
  // Slot 2 holds no drive: its bridge still answers as a tester port.
  for (uint32_t slot = 1; slot <= 3; ++slot) {
    auto inquiry = Send(PhysicalDrive(slot + 1), {0x12, 0, 0, 0, 36, 0}, DataDirection::kIn, 36);
    ASSERT_TRUE(inquiry.ioOk) << slot;
    EXPECT_EQ(std::string(inquiry.data.begin() + 16, inquiry.data.begin() + 29), "SATA TESTER-S");
    auto page = Send(PhysicalDrive(slot + 1), {0x08, 0xF2, 0xA0}, DataDirection::kIn, 528);
    ASSERT_EQ(page.request.scsiStatus, 0);
    ASSERT_EQ(page.request.dataTransferred, 528u);
    const uint8_t* p = page.data.data();
    EXPECT_EQ(p[8] | p[9] << 8, 0x0D7D);
    EXPECT_EQ(p[10] | p[11] << 8, 0x144F);
    EXPECT_EQ(p[118], '0');
    EXPECT_EQ(p[120], static_cast<uint8_t>('0' + slot));
    EXPECT_EQ(std::string(p + 196, p + 202), "KESTRO");
    EXPECT_EQ(std::string(p + 458, p + 462), "TUCR");
    EXPECT_EQ(p[462] << 8 | p[463], 0x0120);
    EXPECT_EQ(p[484], 4);
    EXPECT_EQ(p[486], 2);
  }
  // Numbers outside the station open nothing.
  EXPECT_EQ(Send(PhysicalDrive(0), {0x12, 0, 0, 0, 36, 0}, DataDirection::kIn, 36).lastError, 2u);
}

TEST(TesterBridge, SlotNumberDigitsAreHexadecimal) {
  testsupport::SimStation sim("[Station]\nSlots=26\n[Slot26]\n");
  ASSERT_TRUE(sim.ok());
  auto page = Send(PhysicalDrive(26), {0x08, 0xF2, 0xA0}, DataDirection::kIn, 528);
  EXPECT_EQ(page.data[118], '1');
  EXPECT_EQ(page.data[120], 'A');
}

TEST(TesterBridge, CardDetectReportsPresenceAndTheDriveStatus) {
  testsupport::SimStation sim(kTesters);
  ASSERT_TRUE(sim.ok());
  // Native form.
  auto present = Send(PhysicalDrive(2), {0x08, 0xF2, 0x50, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0x01},
                      DataDirection::kIn, 14);
  ASSERT_EQ(present.request.scsiStatus, 0);
  EXPECT_EQ(present.data[5], 1);
  EXPECT_EQ(present.data[7], 0);
  EXPECT_EQ(present.data[13], 0x50);
  auto empty = Send(PhysicalDrive(3), {0x08, 0xF2, 0x50, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0x01},
                    DataDirection::kIn, 14);
  EXPECT_NE(empty.data[7], 0);
  EXPECT_EQ(empty.data[5], 4);
  // Translated form (protocol 15, CK_COND): the bridge answers with the same 14 bytes.
  auto translated = Send(PhysicalDrive(2), {0xA1, 0x1E, 0x2E, 0x00, 0x01, 0, 0, 0, 0, 0x00},
                         DataDirection::kIn, 14);
  EXPECT_EQ(translated.request.scsiStatus, 0);
  EXPECT_EQ(translated.data, present.data);
  // Powered off the status reads 0; a refused command leaves 0x51.
  Send(PhysicalDrive(2), {0x08, 0xF2, 0x84, 0, 48, 0, 0, 0, 1}, DataDirection::kUnspecified, 0);
  auto off = Send(PhysicalDrive(2), {0x08, 0xF2, 0x50, 0x00, 0x01}, DataDirection::kIn, 14);
  EXPECT_EQ(off.data[13], 0x00);
  Send(PhysicalDrive(2), {0x08, 0xF2, 0x84, 1, 53, 0, 0, 0, 1}, DataDirection::kUnspecified, 0);
  Send(PhysicalDrive(2), {0xA1, 0x08, 0x0E, 0x13, 1, 0, 0, 0, 0xA0, 0x21}, DataDirection::kIn,
       512);  // vendor read without the key
  auto refused = Send(PhysicalDrive(2), {0x08, 0xF2, 0x50, 0x00, 0x01}, DataDirection::kIn, 14);
  EXPECT_EQ(refused.data[13], 0x51);
}

TEST(TesterBridge, BusyAfterPowerOnForTheConfiguredPolls) {
  testsupport::SimStation sim("[Station]\nSlots=1\n[Slot1]\nBusyPolls=2\n");
  ASSERT_TRUE(sim.ok());
  Send(PhysicalDrive(1), {0x08, 0xF2, 0x85, 32}, DataDirection::kUnspecified, 0);
  std::vector<uint8_t> states;
  for (int i = 0; i < 3; ++i) {
    states.push_back(
        Send(PhysicalDrive(1), {0x08, 0xF2, 0x50, 0x00, 1}, DataDirection::kIn, 14).data[13]);
  }
  EXPECT_EQ(states, (std::vector<uint8_t>{0x80, 0x80, 0x50}));
}

TEST(TesterBridge, CurrentShortTestVersionAndVoltage) {
  testsupport::SimStation sim(
      "[Station]\nSlots=2\nTesterKind=4\nTesterFirmware=0x0312\n[Slot1]\nCurrentmA=200\n"
      "[Slot2]\nPowerShort=3V3\n");
  ASSERT_TRUE(sim.ok());
  auto current = Send(PhysicalDrive(1), {0x08, 0xF2, 0x50, 0x20, 0, 0, 0, 0, 0, 0, 0, 1},
                      DataDirection::kIn, 16);
  double raw = current.data[10] * 256 + current.data[11];
  EXPECT_NEAR(raw * 0.0763 / 100.0 / 20.0 * 1000.0, 200.0, 0.1);
  auto max = Send(PhysicalDrive(1), {0x08, 0xF2, 0x50, 0x24, 0, 0, 0, 0, 0, 0, 0, 1},
                  DataDirection::kIn, 16);
  EXPECT_EQ(max.data[0] * 256 + max.data[1], raw);
  auto version = Send(PhysicalDrive(1), {0x08, 0xF2, 0x50, 0x30, 0xFF, 0, 0, 0, 0, 0, 0, 1},
                      DataDirection::kIn, 16);
  EXPECT_EQ(version.data[8], 0x03);
  EXPECT_EQ(version.data[9], 0x12);
  auto voltage = Send(PhysicalDrive(1), {0x08, 0xF2, 0x50, 0x18, 3, 0, 0, 0, 0, 0, 0, 1},
                      DataDirection::kIn, 16);
  EXPECT_EQ(voltage.request.scsiStatus, 0);
  EXPECT_EQ(voltage.data[10] | voltage.data[11] | voltage.data[12], 0);
  auto healthy =
      Send(PhysicalDrive(1), {0x08, 0xF2, 0x99, 0, 0, 0, 0, 0, 0, 0, 0, 1}, DataDirection::kIn, 16);
  EXPECT_EQ(healthy.data[7] | healthy.data[8], 0);
  auto shorted =
      Send(PhysicalDrive(2), {0x08, 0xF2, 0x99, 0, 0, 0, 0, 0, 0, 0, 0, 1}, DataDirection::kIn, 16);
  EXPECT_EQ(shorted.data[7], 0);
  EXPECT_EQ(shorted.data[8], 1);
}

TEST(TesterBridge, NativeAtaBlocksReachTheDrive) {
  testsupport::SimStation sim("[Station]\nSlots=2\n[Slot1]\n[Slot2]\nKeyRefused=1\n");
  ASSERT_TRUE(sim.ok());
  // The key as a native 28-bit block, non-data with a 16-byte data-in: the task file comes back.
  auto key = Send(PhysicalDrive(1),
                  {0x08, 0xF2, 0x71, 0x00, 0x8A, 0x00, 0x5A, 0xA5, 0x37, 0x74, 0xA0, 0x5A},
                  DataDirection::kIn, 16);
  ASSERT_EQ(key.request.scsiStatus, 0);
  EXPECT_EQ(key.data[1], 1);
  EXPECT_EQ(key.data[2], 1);
  EXPECT_EQ(key.data[6], 0x50);
  // Announced as PIO in, the key still ends without data: the task file comes back.
  auto announced = Send(PhysicalDrive(1),
                        {0x08, 0xF2, 0x71, 0x01, 0x8A, 0x00, 0x5A, 0xA5, 0x37, 0x74, 0xA0, 0x5A},
                        DataDirection::kIn, 16);
  EXPECT_EQ(announced.request.scsiStatus, 0);
  EXPECT_EQ(announced.data[6], 0x50);
  // A drive that does not enable its key answers other registers but the command goes through.
  auto refused = Send(PhysicalDrive(2),
                      {0x08, 0xF2, 0x71, 0x00, 0x8A, 0x00, 0x5A, 0xA5, 0x37, 0x74, 0xA0, 0x5A},
                      DataDirection::kIn, 16);
  EXPECT_EQ(refused.request.scsiStatus, 0);
  EXPECT_FALSE(refused.data[1] == 1 && refused.data[2] == 1);
  // The firmware name through the bridge: the revision, byte-swapped per word.
  auto name = Send(PhysicalDrive(1), {0x08, 0xF2, 0x50, 0x60, 0x01}, DataDirection::kIn, 16);
  EXPECT_EQ(simtest::AtaString(name.data.data(), 0, 4), "SBF10100");
  // IDENTIFY as a native 28-bit PIO-in block.
  auto identify = Send(PhysicalDrive(1), {0x08, 0xF2, 0x71, 0x01, 0xEC, 0, 1, 0, 0, 0, 0xA0, 1},
                       DataDirection::kIn, 512);
  EXPECT_EQ(simtest::AtaString(identify.data.data(), 10, 10), "SIM00000001         ");
  // READ DMA EXT as a native 48-bit block.
  auto read = Send(PhysicalDrive(1), {0x08, 0xF2, 0x48, 0x25, 1, 0, 8, 0, 0, 0, 0, 0},
                   DataDirection::kIn, 512);
  EXPECT_EQ(read.request.scsiStatus, 0);
  EXPECT_EQ(read.request.dataTransferred, 512u);
}

TEST(TesterBridge, HostPortDriveIsNotATester) {
  testsupport::SimStation sim("[Station]\nSlots=1\nTester=0\n[Slot1]\nModel=ZN7408 SSD\n");
  ASSERT_TRUE(sim.ok());
  auto inquiry = Send(PhysicalDrive(1), {0x12, 0, 0, 0, 36, 0}, DataDirection::kIn, 36);
  EXPECT_EQ(std::string(inquiry.data.begin() + 8, inquiry.data.begin() + 16), "ATA     ");
  EXPECT_EQ(std::string(inquiry.data.begin() + 16, inquiry.data.begin() + 26), "ZN7408 SSD");
  auto page = Send(PhysicalDrive(1), {0x08, 0xF2, 0xA0}, DataDirection::kIn, 528);
  EXPECT_EQ(page.request.scsiStatus, 2);
  EXPECT_EQ(page.request.sense[2], 0x05);
}

}  // namespace
