// Who this station PC is: its computer name and its network adapters, as reports and log folder
// names carry them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The computer name is the short host name (up to the first '.'), in upper case, cut to this many
// characters. Bytes other than letters, digits, '-' and '_' become '_', because the name is used
// in file and folder names.
constexpr uint32_t kMaxComputerNameLength = 15;

// *size is the buffer's size in bytes on entry. On success the name and its terminating zero are
// stored and *size becomes the name's length. When the buffer is too small: false,
// kErrorBufferOverflow, and *size becomes the size needed (with the zero).
bool GetComputerNameA(char* buffer, uint32_t* size);
// The same name as a string; empty when it cannot be read.
std::string ComputerName();
// Tests fix the name (normalised as above); an empty name goes back to the host's. The
// environment variable ZN_COMPUTER_NAME, when set, gives the initial value.
void SetComputerNameOverride(const std::string& name);

// Adapter types as the callers print them.
constexpr uint32_t kAdapterTypeOther = 1;
constexpr uint32_t kAdapterTypeEthernet = 6;
constexpr uint32_t kAdapterTypePpp = 23;
constexpr uint32_t kAdapterTypeIeee80211 = 71;
constexpr uint32_t kMaxAdapterAddressLength = 8;

struct AdapterAddress {
  std::string ipAddress;  // dotted text, "0.0.0.0" when none
  std::string ipMask;
};

// One adapter. The address lists always hold at least one entry ("0.0.0.0" when there is none),
// so the first entry may be read without a check; address bytes past addressLength are zero.
struct AdapterInfo {
  std::string adapterName;
  std::string description;
  uint32_t addressLength = 0;
  std::array<uint8_t, kMaxAdapterAddressLength> address{};
  uint32_t index = 0;
  uint32_t type = kAdapterTypeOther;
  bool dhcpEnabled = false;
  std::vector<AdapterAddress> ipAddressList{AdapterAddress{"0.0.0.0", "0.0.0.0"}};
  std::vector<AdapterAddress> gatewayList{AdapterAddress{"0.0.0.0", "0.0.0.0"}};
  AdapterAddress dhcpServer{"0.0.0.0", "0.0.0.0"};
  bool haveWins = false;
  AdapterAddress primaryWinsServer{"0.0.0.0", "0.0.0.0"};
  AdapterAddress secondaryWinsServer{"0.0.0.0", "0.0.0.0"};
};

// The adapters with a hardware address, loopback left out, ordered by interface index.
// Returns kErrorSuccess, kErrorNoData (no adapter), kErrorNotSupported (the system cannot list
// them) or kErrorInvalidParameter (null list).
uint32_t GetAdaptersInfo(std::vector<AdapterInfo>* adapters);

// Tests fix the answer of GetAdaptersInfo (result and list); Clear goes back to the host's.
// The environment variable ZN_MAC_ADDRESS, when set, gives the initial answer: "none" for no
// adapter, or one adapter "eth0" with that address ("00:1A:2B:3C:4D:5E" or with '-').
void SetAdaptersInfoOverride(uint32_t result, const std::vector<AdapterInfo>& adapters);
void ClearAdaptersInfoOverride();

// The adapter that ZN_MAC_ADDRESS describes; false when the text is not six hexadecimal pairs.
bool ParseHardwareAddress(const std::string& text, AdapterInfo* adapter);

}  // namespace platform
