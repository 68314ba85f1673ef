#include "drive/ini_access.h"

#include <vector>

#include "platform/host_identity.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace driveini {

std::string ReadText(const std::string& file, const char* section, const char* key,
                     const char* fallback, uint32_t bufferSize) {
  if (bufferSize == 0) return std::string();
  std::vector<char> buffer(bufferSize, '\0');
  uint32_t n = platform::GetPrivateProfileStringA(section, key, fallback, buffer.data(), bufferSize,
                                                  file.c_str());
  if (n >= bufferSize) n = bufferSize - 1;
  return std::string(buffer.data(), n);
}

std::string ReadTrimmed(const std::string& file, const char* section, const char* key,
                        const char* fallback, uint32_t bufferSize) {
  return Trim(ReadText(file, section, key, fallback, bufferSize));
}

int ReadInt(const std::string& file, const char* section, const char* key, int fallback) {
  return static_cast<int>(platform::GetPrivateProfileIntA(section, key, fallback, file.c_str()));
}

uint32_t ReadUInt(const std::string& file, const char* section, const char* key,
                  uint32_t fallback) {
  return platform::GetPrivateProfileIntA(section, key, static_cast<int>(fallback), file.c_str());
}

bool WriteText(const std::string& file, const char* section, const char* key,
               const std::string& value) {
  // Time-stamped record keys ("[2020-09-24 09:05:07]=SN") go where the Windows call puts them.
  if (key && key[0] == '[') {
    return platform::WritePrivateProfileRecordA(section, key, value.c_str(), file.c_str());
  }
  return platform::WritePrivateProfileStringA(section, key, value.c_str(), file.c_str());
}

std::string HostPath(const std::string& windowsPath) { return platform::HostPath(windowsPath); }

std::string ComputerName(uint32_t bufferSize) {
  std::vector<char> buffer(bufferSize + 1, '\0');
  uint32_t size = bufferSize;
  if (!platform::GetComputerNameA(buffer.data(), &size)) return std::string();
  return std::string(buffer.data());
}

std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace driveini
