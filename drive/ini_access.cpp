#include "drive/ini_access.h"

#include <vector>

#include "platform/file_ops.h"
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

namespace {

bool IsBlankOrKeyLine(const std::string& line) {
  std::string t = Trim(line);
  return t.empty() || (t[0] != '[');
}

// A record whose key is a bracketed time stamp ("[2020-09-24 09:05:07]=SN"). Windows writes such
// a key as given; when the file is read again the line reads as a section of its own, so the
// section keeps only its header, the next record goes right after the header, and no record is
// ever replaced. The INI layer refuses such keys, so the line is placed here, under the file's
// writers' lock, as Windows places it.
bool InsertRecordLine(const std::string& file, const char* section, const char* key,
                      const std::string& value) {
  platform::ProfileFileLock lock(file);
  std::string host = platform::HostPath(file);
  std::string text;
  if (platform::FileExists(file) && !platform::ReadHostFile(host, &text)) return false;
  std::string cleanValue = value.substr(0, value.find_first_of("\r\n"));
  std::string record = std::string(key) + "=" + cleanValue + "\r\n";
  // Find the header of the section (names match without regard to case).
  size_t pos = 0;
  size_t insertAt = std::string::npos;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t next = nl == std::string::npos ? text.size() : nl + 1;
    std::string t = Trim(text.substr(pos, next - pos));
    if (insertAt == std::string::npos && t.size() >= 2 && t[0] == '[') {
      size_t close = t.find(']');
      if (close != std::string::npos &&
          platform::EqualsNoCase(Trim(t.substr(1, close - 1)), Trim(section))) {
        // After the header and the key lines that follow it, up to the next bracketed line.
        size_t after = next;
        size_t lastKeyEnd = next;
        while (after < text.size()) {
          size_t lineEnd = text.find('\n', after);
          size_t following = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
          std::string line = text.substr(after, following - after);
          if (!IsBlankOrKeyLine(line)) break;
          if (!Trim(line).empty()) lastKeyEnd = following;
          after = following;
        }
        insertAt = lastKeyEnd;
        break;
      }
    }
    pos = next;
  }
  if (insertAt == std::string::npos) {
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    text += "[" + std::string(section) + "]\r\n" + record;
  } else {
    if (insertAt > 0 && text[insertAt - 1] != '\n') record = "\r\n" + record;
    text.insert(insertAt, record);
  }
  if (!platform::WriteHostFileAtomically(host, text, false)) return false;
  platform::WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());  // drop cache
  return true;
}

}  // namespace

bool WriteText(const std::string& file, const char* section, const char* key,
               const std::string& value) {
  if (key && key[0] == '[') return InsertRecordLine(file, section, key, value);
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
