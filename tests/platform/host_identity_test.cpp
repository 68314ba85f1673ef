#include "platform/host_identity.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/win_error.h"

namespace {

class HostIdentity : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::SetComputerNameOverride("");
    platform::ClearAdaptersInfoOverride();
  }
};

TEST_F(HostIdentity, ComputerNameIsShortUpperCaseAndFitsSixteenBytes) {
  char buffer[16] = {};
  uint32_t size = sizeof(buffer);
  ASSERT_TRUE(platform::GetComputerNameA(buffer, &size));
  std::string name = buffer;
  EXPECT_EQ(size, name.size());
  EXPECT_FALSE(name.empty());
  EXPECT_LE(name.size(), platform::kMaxComputerNameLength);
  for (char c : name) {
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(c)) ||
                std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '_')
        << name;
  }
  EXPECT_EQ(platform::ComputerName(), name);
}

TEST_F(HostIdentity, ComputerNameBufferRules) {
  platform::SetComputerNameOverride("bench-07");
  char buffer[16];
  uint32_t size = 8;  // no room for the zero
  EXPECT_FALSE(platform::GetComputerNameA(buffer, &size));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorBufferOverflow);
  EXPECT_EQ(size, 9u);
  ASSERT_TRUE(platform::GetComputerNameA(buffer, &size));
  EXPECT_EQ(size, 8u);
  EXPECT_STREQ(buffer, "BENCH-07");
  EXPECT_FALSE(platform::GetComputerNameA(buffer, nullptr));
  size = 0;
  EXPECT_FALSE(platform::GetComputerNameA(nullptr, &size));
  EXPECT_EQ(size, 9u);
}

TEST_F(HostIdentity, ComputerNameIsNormalised) {
  struct Case {
    const char* host;
    const char* name;
  } cases[] = {
      {"station-07.lab.example", "STATION-07"},
      {"averyveryverylongstationname", "AVERYVERYVERYLO"},
      {"a b/c\\d:e", "A_B_C_D_E"},
      {"Line_3", "LINE_3"},
  };
  for (const Case& c : cases) {
    platform::SetComputerNameOverride(c.host);
    EXPECT_EQ(platform::ComputerName(), c.name) << c.host;
  }
}

TEST_F(HostIdentity, HostAdaptersHaveAddressesAndAddressLists) {
  std::vector<platform::AdapterInfo> adapters;
  uint32_t result = platform::GetAdaptersInfo(&adapters);
  ASSERT_TRUE(result == platform::kErrorSuccess || result == platform::kErrorNoData) << result;
  EXPECT_EQ(result == platform::kErrorNoData, adapters.empty());
  for (const auto& adapter : adapters) {
    EXPECT_NE(adapter.adapterName, "lo");
    EXPECT_GT(adapter.addressLength, 0u);
    EXPECT_LE(adapter.addressLength, platform::kMaxAdapterAddressLength);
    EXPECT_FALSE(adapter.ipAddressList.empty());
    EXPECT_FALSE(adapter.gatewayList.empty());
  }
  EXPECT_EQ(platform::GetAdaptersInfo(nullptr), platform::kErrorInvalidParameter);
}

TEST_F(HostIdentity, OverrideFixesTheAdapterList) {
  platform::AdapterInfo adapter;
  ASSERT_TRUE(platform::ParseHardwareAddress("00-1A-2B-3C-4D-5E", &adapter));
  adapter.ipAddressList = {{"192.0.2.10", "255.255.255.0"}, {"192.0.2.11", "255.255.255.0"}};
  platform::SetAdaptersInfoOverride(platform::kErrorSuccess, {adapter});
  std::vector<platform::AdapterInfo> adapters;
  ASSERT_EQ(platform::GetAdaptersInfo(&adapters), platform::kErrorSuccess);
  ASSERT_EQ(adapters.size(), 1u);
  const uint8_t expected[] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0, 0};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(adapters[0].address[i], expected[i]) << i;
  EXPECT_EQ(adapters[0].addressLength, 6u);
  EXPECT_EQ(adapters[0].ipAddressList.size(), 2u);

  platform::SetAdaptersInfoOverride(platform::kErrorNotSupported, {});
  EXPECT_EQ(platform::GetAdaptersInfo(&adapters), platform::kErrorNotSupported);
  EXPECT_TRUE(adapters.empty());
}

TEST_F(HostIdentity, HardwareAddressTextMustBeSixHexPairs) {
  platform::AdapterInfo adapter;
  EXPECT_TRUE(platform::ParseHardwareAddress("aa:bb:cc:dd:ee:ff", &adapter));
  EXPECT_EQ(adapter.address[5], 0xFF);
  for (const char* bad : {"", "00:1A:2B:3C:4D", "00:1A:2B:3C:4D:5G",
                          "00:1A:2B:3C:4D:5E:", "001A2B3C4D5E", "00:1A:2B:3C:4D;5E"}) {
    EXPECT_FALSE(platform::ParseHardwareAddress(bad, &adapter)) << bad;
  }
}

}  // namespace
