// Tester detection over the physical drives, against the recording back end.
#include "device/sata_tester_port.h"

#include <cstring>
#include <map>

#include "platform/win_error.h"
#include "tests/device/device_test_fixture.h"

namespace devicetest {
namespace {

struct FakeDrive {
  std::string product = "SATA TESTER-S";
  std::string slot = "01";  // two characters at page bytes 118 and 120
  std::string bridge = "KESTRO";
  uint16_t vendorId = 0x0D7D;
  uint16_t productId = 0x144F;
  uint8_t inquiryStatus = 0;
};

class TesterDetection : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    backend->onScsi = [this](const std::string& path, platform::ScsiRequest& r) {
      return Answer(path, r);
    };
  }

  bool Answer(const std::string& path, platform::ScsiRequest& r) {
    unsigned number = 0;
    if (std::sscanf(path.c_str(), "\\\\.\\PhysicalDrive%u", &number) != 1) return false;
    auto it = drives.find(number);
    if (it == drives.end()) {
      platform::SetLastError(platform::kErrorInvalidParameter);
      return false;
    }
    const FakeDrive& d = it->second;
    auto* data = static_cast<uint8_t*>(r.data);
    if (r.cdb[0] == 0x12) {
      ++inquiries;
      std::memset(data, ' ', r.dataLength);
      std::memcpy(data + 16, d.product.data(), std::min<size_t>(d.product.size(), 16));
      r.scsiStatus = d.inquiryStatus;
      return true;
    }
    if (r.cdb[0] == 0x08 && r.cdb[1] == 0xF2 && r.cdb[2] == 0xA0) {
      std::memset(data, 0, r.dataLength);
      data[8] = static_cast<uint8_t>(d.vendorId), data[9] = static_cast<uint8_t>(d.vendorId >> 8);
      data[10] = static_cast<uint8_t>(d.productId);
      data[11] = static_cast<uint8_t>(d.productId >> 8);
      data[118] = static_cast<uint8_t>(d.slot[0]);
      data[120] = static_cast<uint8_t>(d.slot[1]);
      std::memcpy(data + 196, d.bridge.data(), 6);
      r.scsiStatus = 0;
      return true;
    }
    r.scsiStatus = 2;
    return true;
  }

  std::map<uint32_t, FakeDrive> drives;
  int inquiries = 0;
};

TEST_F(TesterDetection, APcWithoutTestersAsksEveryDriveOnce) {
  drives[0].product = "Samsung SSD 870";
  CSataTesterPort port;
  EXPECT_FALSE(port.DetectTesters());
  EXPECT_EQ(backend->opens.size(), 25u);
  EXPECT_EQ(backend->opens.back(), "\\\\.\\PhysicalDrive24");
  EXPECT_EQ(inquiries, 1);
}

TEST_F(TesterDetection, FindsTheBridgesWithTheirSlots) {
  drives[2].slot = "0A";
  drives[5].slot = "2f";
  drives[5].product = "SATA3-TESTER v3";
  drives[5].bridge = "ZnMark";
  drives[7].product = "SATA TESTER-S2 LONGER";  // only 13 characters are compared
  drives[7].slot = "30";
  drives[9].slot = "G3";               // a non-digit counts 0
  drives[11].product = "SATA TESTER";  // not a tester
  drives[11].slot = "0B";
  drives[12].bridge = "OTHERS";
  drives[12].slot = "0C";
  drives[13].vendorId = 0x1234;
  drives[13].slot = "0D";
  drives[14].inquiryStatus = 2;
  drives[14].slot = "0E";
  CSataTesterPort port;
  ASSERT_TRUE(port.DetectTesters());
  EXPECT_EQ(port.SlotDrive(10), 2u);
  EXPECT_EQ(port.SlotDrive(47), 5u);
  EXPECT_EQ(port.SlotDrive(48), 7u);
  EXPECT_EQ(port.SlotDrive(3), 9u);
  for (uint32_t slot : {11u, 12u, 13u, 14u}) EXPECT_EQ(port.SlotDrive(slot), 0u) << slot;

  // The queries: INQUIRY of 36 bytes and the 528-byte page, 10 s each, one open per query.
  const auto& inquiry = backend->requests[0];
  EXPECT_EQ(inquiry.Cdb(), Hex("12 00 00 00 24"));
  EXPECT_EQ(inquiry.scsi.dataLength, 36u);
  EXPECT_EQ(inquiry.scsi.timeoutSeconds, 10u);
  bool sawPage = false;
  for (const auto& r : backend->requests) {
    if (r.scsi.cdb[0] != 0x08) continue;
    sawPage = true;
    EXPECT_EQ(r.Cdb(), Hex("08 F2 A0"));
    EXPECT_EQ(r.scsi.dataLength, 528u);
    EXPECT_EQ(r.scsi.direction, platform::DataDirection::kIn);
  }
  EXPECT_TRUE(sawPage);
}

TEST_F(TesterDetection, SlotZeroOrAboveTheTableStopsDetection) {
  for (const char* bad : {"00", "31"}) {
    SCOPED_TRACE(bad);
    drives.clear();
    drives[1].slot = "04";
    drives[3].slot = bad;
    CSataTesterPort port;
    EXPECT_FALSE(port.DetectTesters());
    EXPECT_EQ(port.SlotDrive(4), 1u);  // entered before the bad one
  }
}

TEST_F(TesterDetection, AssignedTesterIsTheOnlyEntryLeft) {
  drives[1].slot = "03";
  drives[2].slot = "04";
  drives[6].slot = "28";
  WriteStationFile("TesterSetting.ini", "[Options]\r\nAssign_Tester= 3 \r\n");
  CSataTesterPort port;
  ASSERT_TRUE(port.DetectTesters());
  EXPECT_EQ(port.SlotDrive(3), 1u);
  EXPECT_EQ(port.SlotDrive(4), 0u);
  EXPECT_EQ(port.SlotDrive(40), 0u);
}

TEST_F(TesterDetection, EveryEntryIsClearedBeforeDetecting) {
  drives[4].slot = "28";  // slot 40, beyond the first 25 entries
  drives[6].slot = "02";
  CSataTesterPort port;
  ASSERT_TRUE(port.DetectTesters());
  EXPECT_EQ(port.SlotDrive(40), 4u);
  drives.erase(4);
  ASSERT_TRUE(port.DetectTesters());
  EXPECT_EQ(port.SlotDrive(40), 0u);
  EXPECT_EQ(port.SlotDrive(2), 6u);
}

TEST_F(TesterDetection, QueriesReturnTheOpenErrorOrTheStatus) {
  CSataTesterPort port;
  backend->unopenable.push_back("\\\\.\\PhysicalDrive3");
  EXPECT_EQ(port.Inquiry(3), static_cast<int>(platform::kErrorFileNotFound));
  EXPECT_EQ(port.Data(), nullptr);
  drives[1].inquiryStatus = 2;
  EXPECT_EQ(port.Inquiry(1), 2);
  EXPECT_EQ(port.ReadUSBPage(9), static_cast<int>(platform::kErrorInvalidParameter));
  uint8_t cdb[17] = {};
  EXPECT_EQ(port.BuildPassThrough(17, cdb, 1, 36, 10), -1);
}

}  // namespace
}  // namespace devicetest
