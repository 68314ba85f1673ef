// The station PC's network identity: the first adapter's hardware address, which names the slot
// reports and logs, and the file ".\PC_MAC_Address.txt" that keeps it for the readers.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/host_identity.h"

// Queries the adapter list once, at construction, and formats the first adapter's address and
// settings. A PC without adapters gives empty texts and the status "No net device information!".
class CAdapterInfo {
 public:
  CAdapterInfo();
  virtual ~CAdapterInfo() = default;

  // "%02X:%02X:%02X:%02X:%02X:%02X"; empty when there is no adapter.
  std::string GetMacAddress() const { return m_strMacAddress; }
  // Every IP address of the adapter, joined by "\r\n".
  std::string GetIPAddressList() const { return m_strIPList; }
  const std::string& Status() const { return m_strStatus; }
  const std::string& Description() const { return m_strDescription; }
  const std::string& TypeText() const { return m_strType; }
  const std::string& MaskText() const { return m_strMask; }
  const std::string& GatewayText() const { return m_strGateway; }
  const std::string& WinsText() const { return m_strWins; }
  const std::string& DhcpText() const { return m_strDhcp; }

 private:
  void Query();
  // Formats the adapter at the cursor and moves the cursor on.
  void FormatNextAdapter();

  std::vector<platform::AdapterInfo> m_adapters;
  std::string m_strStatus;
  std::string m_strMacAddress;
  std::string m_strDescription;
  std::string m_strType;
  std::string m_strMask;
  std::string m_strIPList;
  std::string m_strGateway;
  std::string m_strWins;
  std::string m_strDhcp;
  size_t m_nCursor = 0;
};

// ".\PC_MAC_Address.txt".
extern const char* const kMacAddressFilePath;

// The first adapter's address as twelve upper-case hexadecimal digits, without separators;
// empty when the PC has no adapter.
std::string GetStationMacAddress();

// Writes the address file as the private-profile layer would create it:
// "[PC Info]\r\nMAC_Address=<address>\r\n". Replaces an existing file. False when it cannot be
// written (last error set).
bool WriteMacAddressFile(const std::string& path, const std::string& macAddress);

// Start's rule: writes the file with GetStationMacAddress() when it does not exist yet; an
// existing file is left as it is. True when the file exists afterwards.
bool EnsureMacAddressFile(const std::string& path = kMacAddressFilePath);
