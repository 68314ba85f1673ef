#include "settings/captions.h"

#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "platform/code_page.h"

namespace settings {

std::string ReadCaptionKey(const std::string& section, const std::string& key) {
  std::string file = GetLanguageIniPath();
  return platform::CaptionFileText(
      file, driveini::ReadTrimmed(file, section.c_str(), key.c_str(), "", 260));
}

std::string ReadCaption(const std::string& section, int controlId,
                        const std::vector<CaptionKey>& table) {
  const char* key = "Unknown";
  for (const CaptionKey& entry : table) {
    if (entry.id == controlId) key = entry.key;
  }
  return ReadCaptionKey(section, key);
}

}  // namespace settings
