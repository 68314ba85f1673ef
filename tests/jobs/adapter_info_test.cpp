#include "jobs/adapter_info.h"

#include <gtest/gtest.h>

#include "platform/host_identity.h"
#include "platform/paths.h"
#include "platform/win_error.h"
#include "tests/support/temp_dir.h"

namespace {

platform::AdapterInfo Adapter(std::initializer_list<uint8_t> bytes) {
  platform::AdapterInfo adapter;
  adapter.addressLength = 6;
  size_t i = 0;
  for (uint8_t b : bytes) adapter.address[i++] = b;
  return adapter;
}

// Puts the host's own adapter list back after each test.
class AdapterInfoTest : public ::testing::Test {
 protected:
  ~AdapterInfoTest() override { platform::ClearAdaptersInfoOverride(); }
};

TEST_F(AdapterInfoTest, FirstAdapterGivesColonAddressAndBareFileValue) {
  platform::AdapterInfo first = Adapter({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
  first.description = "Onboard LAN";
  first.type = platform::kAdapterTypeEthernet;
  first.ipAddressList = {{"192.168.1.20", "255.255.255.0"}, {"10.0.0.5", "255.0.0.0"}};
  first.gatewayList = {{"192.168.1.1", "0.0.0.0"}};
  first.dhcpEnabled = true;
  first.dhcpServer = {"192.168.1.2", "0.0.0.0"};
  platform::SetAdaptersInfoOverride(platform::kErrorSuccess,
                                    {first, Adapter({0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF})});
  CAdapterInfo info;
  EXPECT_EQ(info.Status(), "Success!");
  EXPECT_EQ(info.GetMacAddress(), "00:1A:2B:3C:4D:5E");
  EXPECT_EQ(info.GetIPAddressList(), "192.168.1.20\r\n10.0.0.5");
  EXPECT_EQ(info.Description(), "Onboard LAN");
  EXPECT_EQ(info.TypeText(), "6");
  EXPECT_EQ(info.MaskText(), "255.255.255.0");
  EXPECT_EQ(info.GatewayText(), "192.168.1.1");
  EXPECT_EQ(info.WinsText(), "N/A");
  EXPECT_EQ(info.DhcpText(), "192.168.1.2");
  EXPECT_EQ(GetStationMacAddress(), "001A2B3C4D5E");
}

TEST_F(AdapterInfoTest, LongAdapterListStillYieldsTheFirstAddress) {
  // Far more records than a 4096-byte list holds.
  std::vector<platform::AdapterInfo> many;
  for (int i = 0; i < 64; ++i) {
    platform::AdapterInfo a = Adapter({0x02, 0, 0, 0, 0, static_cast<uint8_t>(i)});
    a.description = std::string(120, 'd');
    many.push_back(a);
  }
  platform::SetAdaptersInfoOverride(platform::kErrorSuccess, many);
  EXPECT_EQ(CAdapterInfo().GetMacAddress(), "02:00:00:00:00:00");
}

TEST_F(AdapterInfoTest, FailuresLeaveAnEmptyAddressWithTheirStatus) {
  struct Case {
    uint32_t result;
    const char* status;
  } cases[] = {
      {platform::kErrorNoData, "No net device information!"},
      {platform::kErrorNotSupported, "The system not support GetAdaptersInfo API function!"},
      {platform::kErrorSuccess, "No net device information!"},  // an empty list
  };
  for (const Case& c : cases) {
    platform::SetAdaptersInfoOverride(c.result, {});
    CAdapterInfo info;
    EXPECT_EQ(info.Status(), c.status) << c.result;
    EXPECT_EQ(info.GetMacAddress(), "");
    EXPECT_EQ(GetStationMacAddress(), "");
  }
}

TEST_F(AdapterInfoTest, AddressFileIsWrittenByteForByteOnlyWhenMissing) {
  testsupport::TempDir dir;
  platform::StationFolderGuard station(dir.path());
  platform::SetAdaptersInfoOverride(platform::kErrorSuccess,
                                    {Adapter({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E})});
  ASSERT_TRUE(EnsureMacAddressFile());
  EXPECT_EQ(dir.Read("PC_MAC_Address.txt"), "[PC Info]\r\nMAC_Address=001A2B3C4D5E\r\n");

  dir.Write("PC_MAC_Address.txt", "[PC Info]\r\nMAC_Address=0000000000AA\r\n");
  ASSERT_TRUE(EnsureMacAddressFile());
  EXPECT_EQ(dir.Read("PC_MAC_Address.txt"), "[PC Info]\r\nMAC_Address=0000000000AA\r\n");

  // No adapter: the file is still written, with an empty value, so readers fall back to the name.
  platform::SetAdaptersInfoOverride(platform::kErrorNoData, {});
  ASSERT_TRUE(EnsureMacAddressFile(".\\Other\\..\\Empty.txt"));
  EXPECT_EQ(dir.Read("Empty.txt"), "[PC Info]\r\nMAC_Address=\r\n");
}

}  // namespace
