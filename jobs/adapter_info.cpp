#include "jobs/adapter_info.h"

#include <cstdio>

#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/win_error.h"

const char* const kMacAddressFilePath = ".\\PC_MAC_Address.txt";

CAdapterInfo::CAdapterInfo() { Query(); }

void CAdapterInfo::Query() {
  m_strStatus = "Success!";
  uint32_t result = platform::GetAdaptersInfo(&m_adapters);
  switch (result) {
    case platform::kErrorSuccess:
      // The platform hands the whole list at once, so there is no second, larger query.
      if (m_adapters.empty()) {
        m_strStatus = "No net device information!";
      } else {
        FormatNextAdapter();
      }
      break;
    case platform::kErrorNotSupported:
      m_strStatus = "The system not support GetAdaptersInfo API function!";
      break;
    case platform::kErrorBufferOverflow:
      m_strStatus = "Unknow error!";
      break;
    case platform::kErrorNoData:
      m_strStatus = "No net device information!";
      break;
    default:
      break;
  }
}

void CAdapterInfo::FormatNextAdapter() {
  if (m_nCursor >= m_adapters.size()) return;
  const platform::AdapterInfo& adapter = m_adapters[m_nCursor];
  const auto& a = adapter.address;
  m_strMacAddress = Format("%02X:%02X:%02X:%02X:%02X:%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
  m_strDescription = adapter.description;
  m_strType = Format("%d", static_cast<int>(adapter.type));
  m_strIPList.clear();
  for (size_t i = 0; i < adapter.ipAddressList.size(); ++i) {
    if (i) m_strIPList += "\r\n";
    m_strIPList += adapter.ipAddressList[i].ipAddress;
  }
  m_strMask = adapter.ipAddressList.empty() ? std::string()
                                            : Format("%s", adapter.ipAddressList[0].ipMask.c_str());
  m_strGateway = adapter.gatewayList.empty()
                     ? std::string()
                     : Format("%s", adapter.gatewayList[0].ipAddress.c_str());
  m_strWins = adapter.haveWins ? Format("%s", adapter.primaryWinsServer.ipAddress.c_str()) : "N/A";
  m_strDhcp = adapter.dhcpEnabled ? Format("%s", adapter.dhcpServer.ipAddress.c_str()) : "N/A";
  ++m_nCursor;
}

std::string GetStationMacAddress() {
  std::string address = CAdapterInfo().GetMacAddress();
  std::string digits;
  for (char c : address) {
    if (c != ':') digits += c;
  }
  return digits;
}

bool WriteMacAddressFile(const std::string& path, const std::string& macAddress) {
  std::FILE* file = platform::OpenFile(path, "wb");
  if (!file) return false;
  std::string text = Format("[PC Info]\r\nMAC_Address=%s\r\n", macAddress.c_str());
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0) ok = false;
  if (!ok) platform::SetLastError(platform::kErrorWriteFault);
  return ok;
}

bool EnsureMacAddressFile(const std::string& path) {
  if (platform::FileExists(path)) return true;
  return WriteMacAddressFile(path, GetStationMacAddress());
}
