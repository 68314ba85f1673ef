#include "platform/host_identity.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "platform/win_error.h"

namespace platform {

namespace {

struct Overrides {
  std::mutex mutex;
  std::optional<std::string> computerName;
  std::optional<uint32_t> adaptersResult;
  std::vector<AdapterInfo> adapters;

  Overrides() {
    if (const char* name = std::getenv("ZN_COMPUTER_NAME"); name != nullptr && *name != '\0') {
      computerName = name;
    }
    if (const char* mac = std::getenv("ZN_MAC_ADDRESS"); mac != nullptr) {
      AdapterInfo adapter;
      if (std::strcmp(mac, "none") == 0) {
        adaptersResult = kErrorNoData;
      } else if (ParseHardwareAddress(mac, &adapter)) {
        adaptersResult = kErrorSuccess;
        adapters.push_back(adapter);
      }
    }
  }
};

Overrides& TheOverrides() {
  static Overrides overrides;
  return overrides;
}

std::string NormalisedComputerName(const std::string& hostName) {
  std::string name = hostName.substr(0, hostName.find('.'));
  if (name.size() > kMaxComputerNameLength) name.resize(kMaxComputerNameLength);
  for (char& c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x80 && std::isalnum(u)) {
      c = static_cast<char>(std::toupper(u));
    } else if (c != '-' && c != '_') {
      c = '_';
    }
  }
  return name;
}

bool ReadComputerName(std::string* name) {
  {
    Overrides& overrides = TheOverrides();
    std::lock_guard<std::mutex> lock(overrides.mutex);
    if (overrides.computerName) {
      *name = NormalisedComputerName(*overrides.computerName);
      return true;
    }
  }
  char host[256] = {};
  if (gethostname(host, sizeof(host) - 1) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  *name = NormalisedComputerName(host);
  if (name->empty()) *name = "LOCALHOST";
  return true;
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// The kernel's driver name for an interface backed by a device; empty for a virtual one.
std::string DriverName(const std::string& interfaceName) {
  char target[512];
  std::string link = "/sys/class/net/" + interfaceName + "/device/driver";
  ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
  if (length <= 0) return "";
  target[length] = '\0';
  const char* slash = std::strrchr(target, '/');
  return slash != nullptr ? slash + 1 : target;
}

std::string Ipv4Text(const in_addr& address) {
  char text[INET_ADDRSTRLEN] = {};
  if (inet_ntop(AF_INET, &address, text, sizeof(text)) == nullptr) return "0.0.0.0";
  return text;
}

// Default gateways by interface name, from the kernel's routing table.
std::map<std::string, std::string> DefaultGateways() {
  std::map<std::string, std::string> gateways;
  FILE* file = std::fopen("/proc/net/route", "r");
  if (file == nullptr) return gateways;
  char line[512];
  while (std::fgets(line, sizeof(line), file) != nullptr) {
    char name[IFNAMSIZ + 1] = {};
    unsigned int destination = 0, gateway = 0, flags = 0;
    if (std::sscanf(line, "%16s %8x %8x %x", name, &destination, &gateway, &flags) != 4) continue;
    constexpr unsigned int kRouteGateway = 0x2;
    if (destination != 0 || (flags & kRouteGateway) == 0) continue;
    in_addr address{};
    address.s_addr = gateway;  // printed in the kernel's byte order, which is the address's
    gateways.emplace(name, Ipv4Text(address));
  }
  std::fclose(file);
  return gateways;
}

uint32_t ReadHostAdapters(std::vector<AdapterInfo>* adapters) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return kErrorNotSupported;
  struct Found {
    AdapterInfo info;
    bool physical = false;
  };
  std::vector<Found> found;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_name == nullptr) continue;
    if (entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK) != 0) {
      continue;
    }
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    if (link->sll_halen == 0 || link->sll_hatype == ARPHRD_LOOPBACK) continue;
    std::string name = entry->ifa_name;
    if (name.empty() || name.size() > IFNAMSIZ || name.find('/') != std::string::npos ||
        name[0] == '.') {
      continue;
    }
    Found adapter;
    adapter.info.adapterName = name;
    adapter.info.index = static_cast<uint32_t>(link->sll_ifindex);
    adapter.info.addressLength = std::min<uint32_t>(link->sll_halen, kMaxAdapterAddressLength);
    std::memcpy(adapter.info.address.data(), link->sll_addr, adapter.info.addressLength);
    std::string driver = DriverName(name);
    adapter.physical = !driver.empty();
    adapter.info.description = adapter.physical ? driver : name;
    std::string base = "/sys/class/net/" + name;
    if (PathExists(base + "/wireless") || PathExists(base + "/phy80211")) {
      adapter.info.type = kAdapterTypeIeee80211;
    } else if (link->sll_hatype == ARPHRD_ETHER) {
      adapter.info.type = kAdapterTypeEthernet;
    } else if (link->sll_hatype == ARPHRD_PPP) {
      adapter.info.type = kAdapterTypePpp;
    }
    found.push_back(adapter);
  }
  // IPv4 addresses; alias labels ("eth0:1") belong to their interface.
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_name == nullptr ||
        entry->ifa_addr->sa_family != AF_INET) {
      continue;
    }
    std::string name = entry->ifa_name;
    name = name.substr(0, name.find(':'));
    for (Found& adapter : found) {
      if (adapter.info.adapterName != name) continue;
      AdapterAddress address;
      address.ipAddress = Ipv4Text(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr);
      address.ipMask =
          entry->ifa_netmask != nullptr && entry->ifa_netmask->sa_family == AF_INET
              ? Ipv4Text(reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr)
              : "0.0.0.0";
      std::vector<AdapterAddress>& ips = adapter.info.ipAddressList;
      if (ips.size() == 1 && ips[0].ipAddress == "0.0.0.0") ips.clear();
      ips.push_back(address);
    }
  }
  freeifaddrs(list);

  std::map<std::string, std::string> gateways = DefaultGateways();
  for (Found& adapter : found) {
    auto it = gateways.find(adapter.info.adapterName);
    if (it != gateways.end()) adapter.info.gatewayList[0].ipAddress = it->second;
  }
  // Adapters on a device come before virtual ones, so the station's identity is its network
  // card's address; within each group the kernel's index order.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.physical != b.physical) return a.physical;
    return a.info.index < b.info.index;
  });
  adapters->clear();
  for (Found& adapter : found) adapters->push_back(std::move(adapter.info));
  return adapters->empty() ? kErrorNoData : kErrorSuccess;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool GetComputerNameA(char* buffer, uint32_t* size) {
  if (size == nullptr || (buffer == nullptr && *size != 0)) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  std::string name;
  if (!ReadComputerName(&name)) return false;
  uint32_t needed = static_cast<uint32_t>(name.size()) + 1;
  if (*size < needed) {
    *size = needed;
    SetLastError(kErrorBufferOverflow);
    return false;
  }
  std::memcpy(buffer, name.c_str(), needed);
  *size = needed - 1;
  return true;
}

std::string ComputerName() {
  std::string name;
  return ReadComputerName(&name) ? name : std::string();
}

void SetComputerNameOverride(const std::string& name) {
  Overrides& overrides = TheOverrides();
  std::lock_guard<std::mutex> lock(overrides.mutex);
  if (name.empty()) {
    overrides.computerName.reset();
  } else {
    overrides.computerName = name;
  }
}

uint32_t GetAdaptersInfo(std::vector<AdapterInfo>* adapters) {
  if (adapters == nullptr) return kErrorInvalidParameter;
  {
    Overrides& overrides = TheOverrides();
    std::lock_guard<std::mutex> lock(overrides.mutex);
    if (overrides.adaptersResult) {
      *adapters = overrides.adapters;
      return *overrides.adaptersResult;
    }
  }
  return ReadHostAdapters(adapters);
}

void SetAdaptersInfoOverride(uint32_t result, const std::vector<AdapterInfo>& adapters) {
  Overrides& overrides = TheOverrides();
  std::lock_guard<std::mutex> lock(overrides.mutex);
  overrides.adaptersResult = result;
  overrides.adapters = adapters;
}

void ClearAdaptersInfoOverride() {
  Overrides& overrides = TheOverrides();
  std::lock_guard<std::mutex> lock(overrides.mutex);
  overrides.adaptersResult.reset();
  overrides.adapters.clear();
}

bool ParseHardwareAddress(const std::string& text, AdapterInfo* adapter) {
  // "XX:XX:XX:XX:XX:XX": 17 characters, one separator between pairs.
  if (adapter == nullptr || text.size() != 17) return false;
  AdapterInfo parsed;
  for (size_t i = 0; i < 6; ++i) {
    int high = HexValue(text[i * 3]);
    int low = HexValue(text[i * 3 + 1]);
    if (high < 0 || low < 0) return false;
    if (i < 5 && text[i * 3 + 2] != ':' && text[i * 3 + 2] != '-') return false;
    parsed.address[i] = static_cast<uint8_t>(high * 16 + low);
  }
  parsed.addressLength = 6;
  parsed.adapterName = "eth0";
  parsed.description = "eth0";
  parsed.index = 1;
  parsed.type = kAdapterTypeEthernet;
  *adapter = parsed;
  return true;
}

}  // namespace platform
